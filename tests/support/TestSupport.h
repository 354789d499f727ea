// Helpers shared by every test executable.
#pragma once

#include <wx/log.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test {

// Full path of a file under tests/data.
wxString DataPath(const wxString& name);

// The whole content of a file as bytes ("" when it cannot be read).
std::string ReadBytes(const wxString& path);
// Writes bytes to a file, replacing it; false on failure.
bool WriteBytes(const wxString& path, const std::string& bytes);

// A fresh folder below the test HOME, removed with everything in it at scope end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const wxString& Path() const { return m_path; }
    // Path of a file inside the folder.
    wxString File(const wxString& name) const;

private:
    wxString m_path;
};

// Collects what the toolkit's log functions receive on the calling thread
// while it lives, instead of showing or printing it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Entry {
        wxLogLevel level;
        wxString text;
    };
    const std::vector<Entry>& Entries() const;
    std::vector<wxString> Errors() const;  // wxLOG_Error and wxLOG_FatalError texts, in order
    std::vector<wxString> Texts() const;   // every text, in order
    bool Contains(const wxString& part) const;  // any message contains the text
    void Clear();

private:
    class Target;
    Target* m_target;
    wxLog* m_previous;
};

// Runs body in a child process of its own and returns the text it returns:
// "" for success, else what went wrong. A child that dies (a crash, a signal)
// gives a text saying so. Use it for what must not touch the test process: a
// file-size limit, a crash to be proved absent, or dropped privileges.
// With unprivileged set and the tests running as root (as in CI), the child
// first becomes the ordinary user "nobody", so that permissions apply to it;
// folder is then handed to that user and the folders above it made
// searchable, so that the child can work in it.
std::string RunInChild(const std::function<std::string()>& body, bool unprivileged = false,
                       const wxString& folder = wxString());
// True when the tests run as root.
bool RunningAsRoot();

}  // namespace test
