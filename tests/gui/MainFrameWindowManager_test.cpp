// The main window as users run it, under a window manager: a window that
// starts maximised gives back its saved size when it is restored, and at its
// minimum size every control shows whole.
//
// Each test runs again in a child process of this program on an X server of
// its own, with openbox managing it where the test asks for that: a window
// manager on the X server the other window tests share would change what
// they see, and what the toolkit learns of a window manager's frame it learns
// once per process, with the first window it shows. The test process starts
// the server and the window manager, runs the child, and checks its result
// and that neither the toolkit nor its drawing library printed a warning.
#include "CommandTestSupport.h"
#include "GuiTestSupport.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "Platform.h"
#include "TestSupport.h"
#include "WeatherPlot.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Set in the child: the kind of display it runs on.
constexpr const char* DisplayKindVariable = "NIMBREL_TEST_DISPLAY_KIND";
constexpr const char* Managed = "openbox";
constexpr const char* Bare = "bare";

bool InChild()
{
    return std::getenv(DisplayKindVariable) != nullptr;
}

bool ChildIsManaged()
{
    const char* kind = std::getenv(DisplayKindVariable);
    return kind && std::strcmp(kind, Managed) == 0;
}

// Full path of a program found on PATH, "" when there is none.
std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// argv and environment for execve, built before fork (nothing is allocated
// in the child).
struct Command {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::vector<char*> argv;
    std::vector<char*> envp;

    Command(std::vector<std::string> arguments,
            const std::vector<std::pair<std::string, std::string>>& set)
        : args(std::move(arguments))
    {
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const auto& [name, value] : set)
                replaced = replaced || entry.rfind(name + "=", 0) == 0;
            if (!replaced)
                env.push_back(entry);
        }
        for (const auto& [name, value] : set)
            env.push_back(name + "=" + value);
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
};

// Starts the command with its output going to outputPath ("" for nowhere)
// and keepFd left open; it ends with the signal when the test process ends
// first. The child's id, or -1.
pid_t Spawn(Command& command, const std::string& outputPath, int endSignal, int keepFd = -1)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, endSignal);
    const int out = open(outputPath.empty() ? "/dev/null" : outputPath.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0)
        _exit(126);
    dup2(out, 1);
    dup2(out, 2);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0)
        dup2(in, 0);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            close(fd);
    execve(command.argv[0], command.argv.data(), command.envp.data());
    _exit(127);
}

// Waits for the child to end: its exit code, 128 + signal, or -1 when it
// still runs after timeoutMs.
int WaitExit(pid_t pid, int timeoutMs)
{
    for (int waited = 0;; waited += 20) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (waited >= timeoutMs)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    if (WaitExit(pid, 5000) < 0) {
        kill(pid, SIGKILL);
        WaitExit(pid, 5000);
    }
    pid = -1;
}

// An X server of the test's own, with openbox managing it when asked. Both
// end with the object, and with the test process should it die first.
class PrivateDisplay {
public:
    explicit PrivateDisplay(bool managed)
    {
        char folder[] = "/tmp/nimbrel-display-XXXXXX";
        if (!mkdtemp(folder)) {
            Error = "no temporary folder";
            return;
        }
        m_folder = folder;
        StartServer();
        if (Error.empty() && managed)
            StartWindowManager();
    }
    ~PrivateDisplay()
    {
        Stop(m_wm);
        Stop(m_server);
        if (!m_folder.empty())
            std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    const std::string& Name() const { return m_name; }
    const std::string& Folder() const { return m_folder; }
    std::string Error;  // "" when the display is ready

private:
    void StartServer()
    {
        const std::string xvfb = FindProgram("Xvfb");
        if (xvfb.empty()) {
            Error = "Xvfb is not installed";
            return;
        }
        int ready[2];
        if (pipe(ready) != 0) {
            Error = "no pipe";
            return;
        }
        // The server picks a free display number and writes it when it takes
        // connections.
        Command command({xvfb, "-displayfd", std::to_string(ready[1]), "-screen", "0",
                         "1280x1024x24", "-nolisten", "tcp"},
                        {});
        m_server = Spawn(command, m_folder + "/xvfb.log", SIGTERM, ready[1]);
        close(ready[1]);
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && poll(&wait, 1, 20000) > 0) {
            char chunk[16];
            const ssize_t n = read(ready[0], chunk, sizeof chunk);
            if (n <= 0)
                break;
            number.append(chunk, static_cast<size_t>(n));
        }
        close(ready[0]);
        if (number.empty() || number.find('\n') == std::string::npos) {
            Error = "Xvfb did not start: " + test::ReadBytes(m_folder + "/xvfb.log");
            return;
        }
        m_name = ":" + number.substr(0, number.find('\n'));
    }

    void StartWindowManager()
    {
        const std::string openbox = FindProgram("openbox");
        // openbox runs the start-up command once it manages the screen.
        const std::string mark = m_folder + "/managing";
        Command command({openbox, "--sm-disable", "--startup", "touch " + mark},
                        {{"DISPLAY", m_name}});
        m_wm = Spawn(command, m_folder + "/openbox.log", SIGTERM);
        for (int waited = 0; waited < 20000; waited += 20) {
            if (access(mark.c_str(), F_OK) == 0)
                return;
            if (WaitExit(m_wm, 0) >= 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Error = "openbox did not start: " + test::ReadBytes(m_folder + "/openbox.log");
    }

    std::string m_folder;
    std::string m_name;
    pid_t m_server = -1;
    pid_t m_wm = -1;
};

// In the test process: runs the current test again in a child on a display
// of its own of each kind (openbox or a bare server) and checks that it
// passes with no warning printed. Skips when openbox is not installed.
void RunOnPrivateDisplays(std::initializer_list<const char*> kinds)
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const bool managed = std::strcmp(kind, Managed) == 0;
        if (managed && FindProgram("openbox").empty())
            GTEST_SKIP() << "openbox is not installed (scripts/deps.sh installs it)";
        PrivateDisplay display(managed);
        ASSERT_EQ(display.Error, "");
        const std::string output = display.Folder() + "/child.txt";
        Command command({"/proc/self/exe", filter},
                        {{"DISPLAY", display.Name()}, {DisplayKindVariable, kind}});
        pid_t child = Spawn(command, output, SIGKILL);
        ASSERT_GT(child, 0);
        const int code = WaitExit(child, 240000);
        if (code < 0)
            Stop(child);
        const std::string text = test::ReadBytes(output);
        EXPECT_EQ(code, 0) << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
        EXPECT_FALSE(test::HasToolkitWarning(text) || text.find("*** BUG ***") != std::string::npos)
            << text;
    }
}

// The child's side: a preferences file, the main window and its closing.
class WindowManagerTest : public testing::Test {
protected:
    void SetUp() override { wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE); }
    void TearDown() override
    {
        if (m_frame) {
            m_frame->Destroy();
            test::PumpUntilIdle();
        }
    }

    static void WritePreferences(const std::string& ini)
    {
        wxFileName::Mkdir(Platform::UserDataFolder(), 0777, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(test::WriteBytes(Platform::PreferencesFile().GetFullPath(), ini));
    }

    static std::string Preference(const std::string& key)
    {
        const std::string ini = "\n" + test::ReadBytes(Platform::PreferencesFile().GetFullPath());
        const size_t at = ini.find("\n" + key + "=");
        if (at == std::string::npos)
            return "<absent>";
        const size_t start = at + key.size() + 2;
        return ini.substr(start, ini.find_first_of("\r\n", start) - start);
    }

    MainFrame* Make()
    {
        m_frame = new MainFrame(nullptr, wxID_ANY);
        return m_frame;
    }

    void CloseAndWait()
    {
        ASSERT_TRUE(m_frame->Close());
        ASSERT_TRUE(test::PumpUntil([&] { return m_frame.get() == nullptr; }, 10000));
    }

    // Waits until the window's size stays the same for a while (the window
    // manager may answer a request in more than one step); the size.
    static wxSize SettledSize(wxWindow* window)
    {
        wxSize last = window->GetSize();
        for (int still = 0, rounds = 0; still < 5 && rounds < 100; ++rounds) {
            test::PumpUntilIdle(300);
            const wxSize now = window->GetSize();
            still = now == last ? still + 1 : 0;
            last = now;
        }
        return last;
    }

    // Asks the X server, and so the window manager, to resize this process's
    // main window.
    static void ResizeThroughWindowManager(int width, int height)
    {
        const std::string find = "xdotool search --all --onlyvisible --pid " +
                                 std::to_string(getpid()) + " --name '^Nimbrel$'";
        const std::string command = "w=$(" + find + " | head -n 1); [ -n \"$w\" ] && " +
                                    "xdotool windowsize $w " + std::to_string(width) + " " +
                                    std::to_string(height);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    wxWeakRef<MainFrame> m_frame;
};

std::string Text(const wxRect& r)
{
    std::ostringstream out;
    out << r.x << "," << r.y << " " << r.width << "x" << r.height;
    return out.str();
}

std::string Text(const wxSize& s)
{
    std::ostringstream out;
    out << s.x << "x" << s.y;
    return out.str();
}

// Every control of the window shows whole: inside the client area and inside
// each window it stands in, no smaller than the least size the layout gives
// it, and overlapping no other control, the menu bar or the status bar.
void ExpectEveryControlWhole(MainFrame* frame)
{
    struct Named {
        const char* name;
        wxWindow* window;
    };
    const std::vector<Named> controls = {
        {"Product ID label", frame->ProductIdLabel}, {"Product ID", frame->ProductIdField},
        {"WMO ID label", frame->WmoIdLabel},         {"WMO ID", frame->WmoIdField},
        {"Site Name label", frame->SiteNameLabel},   {"Site Name", frame->SiteNameField},
        {"First Entry label", frame->FirstEntryLabel}, {"First Entry", frame->FirstEntryField},
        {"Last Entry label", frame->LastEntryLabel}, {"Last Entry", frame->LastEntryField},
        {"Latitude label", frame->LatitudeLabel},    {"Latitude", frame->LatitudeField},
        {"Longitude label", frame->LongitudeLabel},  {"Longitude", frame->LongitudeField},
        {"Start Date label", frame->StartDateLabel}, {"Start Date", frame->StartDatePicker},
        {"End Date label", frame->EndDateLabel},     {"End Date", frame->EndDatePicker},
        {"Parameter 1", frame->Parameter1Choice},    {"Min Scale 1 label", frame->Min1Label},
        {"Min Scale 1", frame->Min1Field},           {"Max Scale 1 label", frame->Max1Label},
        {"Max Scale 1", frame->Max1Field},           {"Parameter 2", frame->Parameter2Choice},
        {"Min Scale 2 label", frame->Min2Label},     {"Min Scale 2", frame->Min2Field},
        {"Max Scale 2 label", frame->Max2Label},     {"Max Scale 2", frame->Max2Field},
        {"chart", frame->State.Chart},
    };
    const wxRect client(frame->ClientToScreen(wxPoint(0, 0)), frame->GetClientSize());
    std::vector<Named> all = controls;
    all.push_back({"menu bar", frame->GetMenuBar()});
    all.push_back({"status bar", frame->GetStatusBar()});
    for (const Named& c : controls) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.window, nullptr);
        const wxRect r = c.window->GetScreenRect();
        EXPECT_TRUE(client.Contains(r)) << Text(r) << " outside the client area " << Text(client);
        for (wxWindow* p = c.window->GetParent(); p && p != frame; p = p->GetParent())
            EXPECT_TRUE(p->GetScreenRect().Contains(r))
                << Text(r) << " outside its " << p->GetName() << " " << Text(p->GetScreenRect());
        const wxSize least = c.window->GetEffectiveMinSize();
        EXPECT_GE(r.width, least.x) << Text(r) << " least " << Text(least);
        EXPECT_GE(r.height, least.y) << Text(r) << " least " << Text(least);
    }
    EXPECT_GE(frame->State.Chart->GetSize().x, 400);
    EXPECT_GE(frame->State.Chart->GetSize().y, 300);
    const wxSize bar = frame->GetStatusBar()->GetSize();
    EXPECT_GE(bar.y, frame->GetStatusBar()->GetBestSize().y);
    EXPECT_GE(frame->GetMenuBar()->GetSize().y, frame->GetMenuBar()->GetBestSize().y);
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(all[i].window->GetScreenRect().Intersects(all[j].window->GetScreenRect()))
                << all[i].name << " " << Text(all[i].window->GetScreenRect()) << " overlaps "
                << all[j].name << " " << Text(all[j].window->GetScreenRect());
}

}  // namespace

// A window that starts maximised stands at its saved size when it is
// restored. Closed maximised, it writes the flag and keeps the saved size for
// the next start; closed at its normal size, it writes that size. The first
// start is the program's own (the splash before the window): that window
// learns the window manager's frame only as it is shown, the later ones know
// it from the start.
TEST_F(WindowManagerTest, AMaximisedStartIsRestoredToTheSavedSize)
{
    if (!InChild()) {
        RunOnPrivateDisplays({Managed});
        return;
    }
    WritePreferences("[INIT]\nLAST_X=1202\nLAST_Y=875\nMAX=1\n");
    struct Start {
        const char* what;
        bool asProgram;
        bool closedMaximised;
    };
    const Start starts[] = {
        {"program start (the splash first), closed maximised", true, true},
        {"second window, closed maximised", false, true},
        {"third window, closed restored", false, false},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.what);
        MainFrame* frame = nullptr;
        if (start.asProgram) {
            ASSERT_TRUE(wxGetApp().OnInit());
            frame = dynamic_cast<MainFrame*>(wxGetApp().GetTopWindow());
            ASSERT_NE(frame, nullptr);
            m_frame = frame;
        } else {
            frame = Make();
            frame->Show();
        }
        ASSERT_TRUE(test::PumpUntil([&] { return frame->IsMaximized(); }, 10000));
        test::PumpUntilIdle();
        test::StderrCapture errors;
        frame->Maximize(false);
        ASSERT_TRUE(test::PumpUntil([&] { return !frame->IsMaximized(); }, 10000));
        EXPECT_EQ(Text(SettledSize(frame)), "1202x875");
        if (start.closedMaximised) {
            frame->Maximize(true);
            ASSERT_TRUE(test::PumpUntil([&] { return frame->IsMaximized(); }, 10000));
            test::PumpUntilIdle();
        }
        CloseAndWait();
        const std::string err = errors.Text();
        EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
        EXPECT_EQ(Preference("MAX"), start.closedMaximised ? "1" : "0");
        EXPECT_EQ(Preference("LAST_X"), "1202");
        EXPECT_EQ(Preference("LAST_Y"), "875");
    }
}

// Shrunk as far as it goes, the window still shows every control whole: with
// a saved size, after a maximised start, and with the fitted size; under
// openbox and on a bare X server.
TEST_F(WindowManagerTest, AtItsMinimumSizeEveryControlShowsWhole)
{
    if (!InChild()) {
        RunOnPrivateDisplays({Managed, Bare});
        return;
    }
    struct Case {
        const char* what;
        const char* ini;
        bool maximised;
        const char* normalSize;  // the size before shrinking, "" for the fitted one
    };
    const Case cases[] = {
        {"saved size", "[INIT]\nLAST_X=1202\nLAST_Y=875\nMAX=0\n", false, "1202x875"},
        {"saved size, maximised", "[INIT]\nLAST_X=1202\nLAST_Y=875\nMAX=1\n", true, "1202x875"},
        {"fitted size, maximised", "[INIT]\nMAX=1\n", true, ""},
        {"fitted size", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WritePreferences(c.ini);
        MainFrame* frame = Make();
        frame->Show();
        if (c.maximised && ChildIsManaged()) {
            ASSERT_TRUE(test::PumpUntil([&] { return frame->IsMaximized(); }, 10000));
            test::PumpUntilIdle();
            frame->Maximize(false);
            ASSERT_TRUE(test::PumpUntil([&] { return !frame->IsMaximized(); }, 10000));
        }
        const wxSize normal = SettledSize(frame);
        if (*c.normalSize) {
            EXPECT_EQ(Text(normal), c.normalSize);
        }
        // As small as the window manager lets it be, as the user would drag
        // it; without one, as small as the toolkit lets it be.
        test::StderrCapture errors;
        if (ChildIsManaged())
            ResizeThroughWindowManager(300, 200);
        else
            frame->SetSize(300, 200);
        const wxSize least = SettledSize(frame);
        EXPECT_EQ(Text(least), Text(frame->GetMinSize()));
        ExpectEveryControlWhole(frame);
        const std::string err = errors.Text();
        EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
        frame->Destroy();
        test::PumpUntilIdle();
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
    }
}
