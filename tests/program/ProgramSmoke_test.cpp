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
            setenv("HOME", m_home.c_str(), 1);
            setenv("GDK_BACKEND", "x11", 1);
            setenv("NO_AT_BRIDGE", "1", 1);
            const std::string err = m_home + "/stderr.txt";
            freopen(err.c_str(), "w", stderr);
            execl(NIMBREL_EXE, NIMBREL_EXE, static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // The visible main window's X id, "" when it does not appear in time.
    std::string FindMainWindow(int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 250) {
            const std::string id = Shell("xdotool search --onlyvisible --name '^Nimbrel$' 2>/dev/null | head -n 1");
            if (!id.empty())
                return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return "";
    }

    std::string m_home;
    pid_t m_pid = -1;
};

TEST_F(ProgramSmoke, StartsShowsItsWindowAndClosesCleanlyOnAltF4)
{
    Start();
    const std::string window = FindMainWindow(20000);
    ASSERT_FALSE(window.empty()) << "no visible window titled Nimbrel";

    const std::string geometry = Shell("xdotool getwindowgeometry " + window + " | sed -n 's/.*Geometry: //p'");
    int width = 0, height = 0;
    ASSERT_EQ(sscanf(geometry.c_str(), "%dx%d", &width, &height), 2) << geometry;
    EXPECT_GE(width, 400);
    EXPECT_GE(height, 300);

    // The splash is gone once the main window is up; give the window the
    // focus and press the Exit accelerator.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Shell("xdotool windowfocus --sync " + window + " key --clearmodifiers alt+F4");
    int code = WaitExit(m_pid, 10000);
    if (code < 0) {
        // A key press can be lost while the window manager-less server moves
        // focus; press once more before declaring a hang.
        Shell("xdotool windowfocus --sync " + window + " key --clearmodifiers alt+F4");
        code = WaitExit(m_pid, 10000);
    }
    ASSERT_EQ(code, 0) << ReadFile(m_home + "/stderr.txt");
    m_pid = -1;

    const std::string log = ReadFile(m_home + "/.Nimbrel/Nimbrel.log");
    EXPECT_NE(log.find("\"Nimbrel version 1.6- START PROGRAM\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"Nimbrel version 1.6- END PROGRAM\""), std::string::npos) << log;
    EXPECT_FALSE(ReadFile(m_home + "/.Nimbrel/Nimbrel.ini").empty());

    const std::string err = ReadFile(m_home + "/stderr.txt");
    EXPECT_EQ(err.find("Gtk-CRITICAL"), std::string::npos) << err;
    EXPECT_EQ(err.find("Gtk-WARNING"), std::string::npos) << err;
}

}  // namespace
