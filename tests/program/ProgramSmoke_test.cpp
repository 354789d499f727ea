// The real executable as a user starts it: under the test's X server with an
// empty home, its window found by title through the X server, closed by a
// real key press, leaving its log lines and preferences file behind.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits for the child to end; -1 when it is still running after timeoutMs.
int WaitExit(pid_t pid, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

class ProgramSmoke : public testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/nimbrel-smoke-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        m_home = templ;
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "the test runs under an X server";
    }
    void TearDown() override
    {
        if (m_pid > 0 && WaitExit(m_pid, 0) < 0) {
            kill(m_pid, SIGKILL);
            WaitExit(m_pid, 5000);
        }
        Shell("rm -rf '" + m_home + "'");
    }

    void Start()
    {
        m_pid = fork();
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0) {
            // A user whose home is empty: no settings of the one running the tests.
            setenv("HOME", m_home.c_str(), 1);
            for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                  "XDG_DOCUMENTS_DIR"})
                unsetenv(v);
            setenv("GDK_BACKEND", "x11", 1);
            setenv("NO_AT_BRIDGE", "1", 1);
            const std::string out = m_home + "/stdout.txt";
            const std::string err = m_home + "/stderr.txt";
            if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
                _exit(126);
            execl(NIMBREL_EXE, NIMBREL_EXE, static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // The visible main window's X id (the window titled Nimbrel of the
    // started process), "" when it does not appear in time.
    std::string FindMainWindow(int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 250) {
            // This program's own window: another one may share the X server.
            const std::string id = Shell("xdotool search --all --onlyvisible --pid " + std::to_string(m_pid) +
                                         " --name '^Nimbrel$' 2>/dev/null | head -n 1");
            if (!id.empty())
                return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return "";
    }

    // Presses Alt+F4 in the window and waits for the program to end; its exit
    // code, or -1 when it still runs.
    int CloseWithAltF4(const std::string& window)
    {
        Shell("xdotool windowfocus --sync " + window + " key --clearmodifiers alt+F4");
        int code = WaitExit(m_pid, 10000);
        if (code < 0) {
            // A key press can be lost while the window manager-less server
            // moves the focus; press once more before declaring a hang.
            Shell("xdotool windowfocus --sync " + window + " key --clearmodifiers alt+F4");
            code = WaitExit(m_pid, 10000);
        }
        if (code >= 0)
            m_pid = -1;
        return code;
    }

    // A visible window of the started process whose title matches the
    // pattern (a regular expression); "" when none appears in time.
    std::string FindWindow(const std::string& pattern, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 100) {
            const std::string id = Shell("xdotool search --all --onlyvisible --pid " + std::to_string(m_pid) +
                                         " --name '" + pattern + "' 2>/dev/null | head -n 1");
            if (!id.empty())
                return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "";
    }

    // Whether the window is still on screen after timeoutMs.
    bool StaysVisible(const std::string& window, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 100) {
            const std::string shown = Shell("xdotool search --all --onlyvisible --pid " +
                                            std::to_string(m_pid) + " --name '.' 2>/dev/null");
            if (("\n" + shown + "\n").find("\n" + window + "\n") == std::string::npos)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

    // Presses the keys (xdotool's names, one press each) in the window. A
    // window that goes away while a key is down can make xdotool end before
    // it lets the key go, and the X server would repeat the key into the
    // next window: let the keys go in a run of their own.
    static void Keys(const std::string& window, const std::string& keys)
    {
        Shell("xdotool windowfocus --sync " + window + " key --clearmodifiers --delay 150 " + keys +
              " 2>/dev/null; xdotool keyup " + keys + " 2>/dev/null");
    }

    // The help window, opened by the keys pressed in the window; "" when it
    // does not appear.
    std::string OpenHelp(const std::string& window, const std::string& keys)
    {
        Keys(window, keys);
        std::string help = FindWindow("^Help", 5000);
        if (help.empty()) {
            // A key press lost while the focus moved: once more.
            Keys(window, keys);
            help = FindWindow("^Help", 5000);
        }
        return help;
    }

    // Closes the help window with Escape; false when it stays.
    bool CloseHelp(const std::string& help)
    {
        Keys(help, "Escape");
        return !StaysVisible(help, 3000);
    }

    // Width and height of the X window; false when they cannot be read.
    static bool WindowSize(const std::string& window, int& width, int& height)
    {
        const std::string geometry =
            Shell("xdotool getwindowgeometry " + window + " | sed -n 's/.*Geometry: //p'");
        return sscanf(geometry.c_str(), "%dx%d", &width, &height) == 2;
    }

    std::string Stderr() const { return ReadFile(m_home + "/stderr.txt"); }

    static bool HasToolkitWarning(const std::string& text)
    {
        for (const char* mark : {"Gtk-", "GLib-", "Gdk-", "CRITICAL", "WARNING"})
            if (text.find(mark) != std::string::npos)
                return true;
        return false;
    }

    std::string m_home;
    pid_t m_pid = -1;
};

TEST_F(ProgramSmoke, StartsShowsItsWindowAndClosesCleanlyOnAltF4)
{
    Start();
    const std::string window = FindMainWindow(20000);
    ASSERT_FALSE(window.empty()) << "no visible window titled Nimbrel\n" << Stderr();

    int width = 0, height = 0;
    ASSERT_TRUE(WindowSize(window, width, height));
    EXPECT_GE(width, 400);
    EXPECT_GE(height, 300);

    // Let the window settle, then press the Exit accelerator.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(CloseWithAltF4(window), 0) << Stderr();

    const std::string log = ReadFile(m_home + "/.Nimbrel/Nimbrel.log");
    EXPECT_NE(log.find("\"Nimbrel version 1.6- START PROGRAM\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"Nimbrel version 1.6- END PROGRAM\""), std::string::npos) << log;
    EXPECT_LT(log.find("START PROGRAM"), log.find("END PROGRAM"));
    const std::string ini = ReadFile(m_home + "/.Nimbrel/Nimbrel.ini");
    for (const char* key : {"[INIT]", "LAST_X=", "LAST_Y=", "MAX=0", "DATABASE_PATH=", "[Option]",
                            "Parameter1=", "[Recent]"})
        EXPECT_NE(ini.find(key), std::string::npos) << key << " in\n" << ini;

    const std::string err = Stderr();
    EXPECT_FALSE(HasToolkitWarning(err)) << err;
}

// A window made larger through the X server comes back at that size at the
// next start.
TEST_F(ProgramSmoke, NextStartHasTheSizeTheWindowWasClosedWith)
{
    Start();
    std::string window = FindMainWindow(20000);
    ASSERT_FALSE(window.empty()) << Stderr();
    int width = 0, height = 0;
    ASSERT_TRUE(WindowSize(window, width, height));
    const int wanted[2] = {width + 150, height + 100};
    Shell("xdotool windowsize --sync " + window + " " + std::to_string(wanted[0]) + " " +
          std::to_string(wanted[1]));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(WindowSize(window, width, height));
    ASSERT_EQ(width, wanted[0]);
    ASSERT_EQ(height, wanted[1]);
    ASSERT_EQ(CloseWithAltF4(window), 0) << Stderr();

    Start();
    window = FindMainWindow(20000);
    ASSERT_FALSE(window.empty()) << Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(WindowSize(window, width, height));
    EXPECT_EQ(width, wanted[0]);
    EXPECT_EQ(height, wanted[1]);
    ASSERT_EQ(CloseWithAltF4(window), 0) << Stderr();

    // Two starts, two ends.
    const std::string log = ReadFile(m_home + "/.Nimbrel/Nimbrel.log");
    size_t starts = 0, ends = 0;
    for (size_t at = 0; (at = log.find("- START PROGRAM", at)) != std::string::npos; ++at)
        ++starts;
    for (size_t at = 0; (at = log.find("- END PROGRAM", at)) != std::string::npos; ++at)
        ++ends;
    EXPECT_EQ(starts, 2u) << log;
    EXPECT_EQ(ends, 2u) << log;
    const std::string err = Stderr();
    EXPECT_FALSE(HasToolkitWarning(err)) << err;
}

// However the help was opened, closing it and then the main window ends the
// process: the help window must not keep the program running.
TEST_F(ProgramSmoke, TheProgramEndsAfterItsHelpWasOpenedAndClosed)
{
    struct Way {
        const char* name;
        const char* keys;
    };
    const Way ways[] = {
        {"F1", "F1"},
        {"Ctrl+F1", "ctrl+F1"},
        {"Help > Licence", "alt+h l"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Start();
        const std::string window = FindMainWindow(20000);
        ASSERT_FALSE(window.empty()) << Stderr();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const std::string help = OpenHelp(window, way.keys);
        ASSERT_FALSE(help.empty()) << "no help window\n" << Stderr();
        ASSERT_TRUE(CloseHelp(help));
        ASSERT_EQ(CloseWithAltF4(window), 0) << Stderr();
        const std::string log = ReadFile(m_home + "/.Nimbrel/Nimbrel.log");
        EXPECT_NE(log.find("- END PROGRAM"), std::string::npos) << log;
    }
}

TEST_F(ProgramSmoke, TheProgramEndsWhenClosedWhileItsHelpIsOpen)
{
    Start();
    const std::string window = FindMainWindow(20000);
    ASSERT_FALSE(window.empty()) << Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string help = OpenHelp(window, "F1");
    ASSERT_FALSE(help.empty()) << "no help window\n" << Stderr();
    ASSERT_EQ(CloseWithAltF4(window), 0) << Stderr();
    const std::string err = Stderr();
    EXPECT_FALSE(HasToolkitWarning(err)) << err;
}

// Help asked for in a modal dialog answers there and gives the dialog back;
// the program still ends after both are closed.
TEST_F(ProgramSmoke, HelpFromADialogClosesBackToItAndTheProgramStillEnds)
{
    Start();
    const std::string window = FindMainWindow(20000);
    ASSERT_FALSE(window.empty()) << Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Keys(window, "alt+v p");
    std::string options = FindWindow("^Nimbrel View Options$", 5000);
    if (options.empty()) {
        Keys(window, "alt+v p");
        options = FindWindow("^Nimbrel View Options$", 5000);
    }
    ASSERT_FALSE(options.empty()) << "no options dialog\n" << Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string help = OpenHelp(options, "F1");
    ASSERT_FALSE(help.empty()) << "no help window\n" << Stderr();
    ASSERT_TRUE(CloseHelp(help));
    EXPECT_TRUE(StaysVisible(options, 1000)) << "Escape in the help reached the dialog";
    Keys(options, "Escape");
    EXPECT_FALSE(StaysVisible(options, 3000));
    ASSERT_EQ(CloseWithAltF4(window), 0) << Stderr();
}

// An address typed into Add New Data URL, the help opened from it with F1 and
// closed with Escape midway, is added whole: the field keeps its insertion
// point, so the key typed next goes on from it instead of replacing the text.
TEST_F(ProgramSmoke, TypingGoesOnAfterHelpFromAddNewDataUrl)
{
    Start();
    const std::string window = FindMainWindow(20000);
    ASSERT_FALSE(window.empty()) << Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Tools, then its third item: BOM Main Page, BOM Latest Weather, Add New Data URL.
    Keys(window, "alt+t Down Down Return");
    std::string dialog = FindWindow("^Add New Data URL$", 5000);
    if (dialog.empty()) {
        Keys(window, "Escape Escape");
        Keys(window, "alt+t Down Down Return");
        dialog = FindWindow("^Add New Data URL$", 5000);
    }
    ASSERT_FALSE(dialog.empty()) << "no Add New Data URL dialog\n" << Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Shell("xdotool windowfocus --sync " + dialog + " type --delay 50 'example.org/abc'");
    const std::string help = OpenHelp(dialog, "F1");
    ASSERT_FALSE(help.empty()) << "no help window\n" << Stderr();
    ASSERT_TRUE(CloseHelp(help));
    ASSERT_TRUE(StaysVisible(dialog, 500)) << "Escape in the help reached the dialog";
    Shell("xdotool windowfocus --sync " + dialog + " type X");
    Keys(dialog, "Return");
    EXPECT_FALSE(StaysVisible(dialog, 3000));
    const std::string list = Shell("find '" + m_home + "' -name BOM_URL_List.txt | head -n 1");
    ASSERT_FALSE(list.empty()) << "no URL list written\n"
                               << ReadFile(m_home + "/.Nimbrel/Nimbrel.log");
    const std::string urls = ReadFile(list);
    EXPECT_EQ(urls.substr(0, urls.find_first_of("\r\n")), "https://example.org/abcX") << urls;
    ASSERT_EQ(CloseWithAltF4(window), 0) << Stderr();
}

}  // namespace
