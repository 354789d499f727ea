#include "TestSupport.h"

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <unistd.h>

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

}  // namespace test
