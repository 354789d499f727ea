/*
 * Gives tests file access, scratch folders, log recording and a way to run code in a separate
 * process. TempDir builds below the home directory, so HOME must be set before one is created.
 * LogCapture swaps the log target in its constructor and puts the old one back in its destructor,
 * so both must run on the same thread, and nested captures must end in reverse order. RunInChild
 * forks, and the child sends the body's text through a pipe that the parent drains before it
 * collects the exit status.
 */
#include "TestSupport.h"

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <ftw.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <exception>

#include <atomic>
#include <fstream>
#include <sstream>

namespace test {

wxString DataPath(const wxString& name)
{
    return wxString(NIMBREL_TEST_DATA) + "/" + name;
}

std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool WriteBytes(const wxString& path, const std::string& bytes)
{
    std::ofstream out(path.utf8_string(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

TempDir::TempDir()
{
    // Shared by all instances and atomic, so threads get different numbers, while the pid
    // separates processes that use the same HOME. Process 812 starts with t812-0, then t812-1.
    static std::atomic<int> counter{0};
    wxString base = wxGetHomeDir() + "/tmp";
    wxFileName::Mkdir(base, 0777, wxPATH_MKDIR_FULL);
    for (;;) {
        m_path = wxString::Format("%s/t%d-%d", base, static_cast<int>(getpid()), counter++);
        if (!wxFileName::DirExists(m_path) && wxFileName::Mkdir(m_path, 0777))
            break;
    }
}

TempDir::~TempDir()
{
    wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
}

wxString TempDir::File(const wxString& name) const
{
    return m_path + "/" + name;
}

class LogCapture::Target : public wxLog {
public:
    std::vector<Entry> entries;

protected:
    // The bare message, without the time stamp and level word of the formatter.
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        entries.push_back({level, msg});
    }
};

LogCapture::LogCapture() : m_target(new Target)
{
    // wxWidgets keeps a separate target for each thread other than the main one, so the destructor
    // has to make the same choice.
    if (wxThread::IsMain())
        m_previous = wxLog::SetActiveTarget(m_target);
    else
        m_previous = wxLog::SetThreadActiveTarget(m_target);
}

LogCapture::~LogCapture()
{
    if (wxThread::IsMain())
        wxLog::SetActiveTarget(m_previous);
    else
        wxLog::SetThreadActiveTarget(m_previous);
    // Deleted only after the previous target is back, since a log call in between would reach a
    // freed object.
    delete m_target;
}

const std::vector<LogCapture::Entry>& LogCapture::Entries() const
{
    return m_target->entries;
}

std::vector<wxString> LogCapture::Errors() const
{
    std::vector<wxString> out;
    for (const auto& e : m_target->entries)
        if (e.level == wxLOG_Error || e.level == wxLOG_FatalError)
            out.push_back(e.text);
    return out;
}

std::vector<wxString> LogCapture::Texts() const
{
    std::vector<wxString> out;
    for (const auto& e : m_target->entries)
        out.push_back(e.text);
    return out;
}

bool LogCapture::Contains(const wxString& part) const
{
    for (const auto& e : m_target->entries)
        if (e.text.Contains(part))
            return true;
    return false;
}

void LogCapture::Clear()
{
    m_target->entries.clear();
}

namespace {

constexpr uid_t kNobody = 65534;

int HandToNobody(const char* path, const struct stat*, int, FTW*)
{
    // A non-zero result ends the nftw walk at the first entry that cannot be handed over.
    return lchown(path, kNobody, kNobody) == 0 ? 0 : -1;
}

// Lets the unprivileged user reach and use folder.
void PrepareFolder(const wxString& folder)
{
    if (folder.empty())
        return;
    std::string path = folder.utf8_string();
    // FTW_PHYS keeps the walk from following symbolic links, so what they point to outside the
    // folder keeps its owner.
    nftw(path.c_str(), HandToNobody, 16, FTW_PHYS);
    // For "/tmp/a/b" this visits "/tmp/a" and "/tmp", then stops at the leading slash. Only the
    // search bit for others is added.
    for (;;) {
        const size_t slash = path.find_last_of('/');
        if (slash == std::string::npos || slash == 0)
            break;
        path.erase(slash);
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH))
            chmod(path.c_str(), (st.st_mode & 07777) | S_IXOTH);
    }
}

}  // namespace

bool RunningAsRoot()
{
    return geteuid() == 0;
}

std::string RunInChild(const std::function<std::string()>& body, bool unprivileged,
                       const wxString& folder)
{
    const bool drop = unprivileged && RunningAsRoot();
    if (drop)
        PrepareFolder(folder);
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe for the child";
    // Output still buffered at the fork would be copied into the child and could be printed twice.
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return "fork failed";
    }
    if (pid == 0) {
        close(fds[0]);
        std::string result;
        // The user id goes last, because without root the process could no longer change its
        // groups.
        if (drop && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            result = "could not become an unprivileged user";
        } else {
            try {
                result = body();
            } catch (const std::exception& e) {
                result = std::string("exception: ") + e.what();
            } catch (...) {
                result = "unknown exception";
            }
        }
        size_t done = 0;
        while (done < result.size()) {
            const ssize_t n = write(fds[1], result.data() + done, result.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        close(fds[1]);
        // _exit skips exit handlers and static destructors, which belong to the parent's test run.
        _exit(0);
    }
    // While the parent holds this write end open, its read loop would never see end of file.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    // Reading comes before waitpid because a child whose text overfills the pipe blocks until
    // someone reads.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Text is added even when the body sent nothing, so a crash never looks like the empty success
    // result.
    if (WIFSIGNALED(status))
        return text + "child ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return text + "child ended with status " + std::to_string(WEXITSTATUS(status));
    return text;
}

}  // namespace test
