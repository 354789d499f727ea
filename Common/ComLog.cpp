// The program log: Nimbrel.log in the user data folder.
#include "ComLog.h"

#include "Platform.h"
#include "TextDecoding.h"
#include "kywxFileCommon.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/thread.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Serialises every write to the log, from any thread.
wxCriticalSection LogLock;

// A C stream that is closed when it goes out of scope (unless closed before).
class CFile {
public:
    CFile(const wxString& path, const char* mode) : m_file(wxFopen(path, mode)) {}
    ~CFile()
    {
        if (m_file)
            std::fclose(m_file);
    }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    bool IsOpened() const { return m_file != nullptr; }
    // Writes all bytes; false on a short write.
    bool Write(const std::string& bytes)
    {
        return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size();
    }
    // Flushes and closes; false when buffered data could not be written.
    bool Close()
    {
        FILE* f = m_file;
        m_file = nullptr;
        const bool flushed = std::fflush(f) == 0;
        const bool closed = std::fclose(f) == 0;
        return flushed && closed;
    }
    // Reads the file from byte offset from to its end (the whole file when
    // from lies past its end: the file was started again since). When that
    // part holds at most limit bytes it is read whole. Otherwise head
    // receives its first limit / 2 bytes up to the last line end among them,
    // tail its last limit / 2 bytes from the first line start among them, and
    // leftOut the count of bytes between the two. False on a read error.
    bool ReadHeadAndTail(size_t limit, unsigned long long from, std::string& head, std::string& tail,
                         size_t& leftOut)
    {
        leftOut = 0;
        struct stat st;
        if (::fstat(::fileno(m_file), &st) != 0 || !S_ISREG(st.st_mode))
            return Skip(from) && ReadAll(head);
        const unsigned long long whole = static_cast<unsigned long long>(st.st_size);
        if (from > whole)
            from = 0;
        if (from > 0 && ::fseeko(m_file, static_cast<off_t>(from), SEEK_SET) != 0)
            return false;
        if (whole - from <= limit)
            return ReadAll(head);
        const size_t size = static_cast<size_t>(whole - from);
        const size_t half = limit / 2;
        head.resize(half);
        head.resize(std::fread(&head[0], 1, half, m_file));
        if (::fseeko(m_file, static_cast<off_t>(whole - half), SEEK_SET) != 0)
            return false;
        tail.resize(half);
        tail.resize(std::fread(&tail[0], 1, half, m_file));
        const size_t lastEnd = head.find_last_of('\n');
        if (lastEnd != std::string::npos)
            head.resize(lastEnd);  // the line end itself goes too
        if (!head.empty() && head.back() == '\r')
            head.pop_back();
        const size_t firstEnd = tail.find('\n');
        if (firstEnd != std::string::npos)
            tail.erase(0, firstEnd + 1);
        leftOut = size - head.size() - tail.size();  // the head's line end counted in
        return !std::ferror(m_file);
    }
    // Reads past the next count bytes of a stream that cannot seek; false on
    // a read error.
    bool Skip(unsigned long long count)
    {
        char buffer[65536];
        while (count > 0) {
            const size_t n = std::fread(buffer, 1, std::min<unsigned long long>(count, sizeof(buffer)), m_file);
            if (n == 0)
                return !std::ferror(m_file);
            count -= n;
        }
        return true;
    }
    // Reads the whole rest of the file; false on a read error.
    bool ReadAll(std::string& bytes)
    {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), m_file)) > 0)
            bytes.append(buffer, n);
        return !std::ferror(m_file);
    }

private:
    FILE* m_file;
};

std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

// Decodes text-file bytes as the program's text reader does: a byte-order
// mark decides when there is one, otherwise UTF-8 when the bytes are valid
// UTF-8, otherwise the fallback code page.
wxString DecodeText(const std::string& bytes)
{
    if (bytes.empty())
        return wxString();
    wxString text;
    if (!TextDecoding::DecodeMarkedText(bytes, text)) {
        // Bytes the fallback code page leaves undefined: read them as
        // Latin-1, which maps every byte, rather than lose the text.
        text = TextDecoding::Latin1ToString(bytes);
    }
    return text;
}

// Splits text into lines as a line reader returns them: a line ends at CR LF,
// LF or CR, the line end not included; text that ends with a line end gives a
// last, empty line (the read that meets the end of the file), and empty text
// gives one empty line.
std::vector<wxString> SplitLines(const wxString& text)
{
    std::vector<wxString> lines;
    wxString current;
    for (auto it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r') {
                auto next = it + 1;
                if (next != text.end() && *next == '\n')
                    it = next;
            }
        } else {
            current += c;
        }
    }
    lines.push_back(current);
    return lines;
}

int Digits(const wxString& text, size_t pos, size_t count)
{
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        const wxUniChar c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + static_cast<int>(c.GetValue() - '0');
    }
    return value;
}

// Reads the stamp "YYYY-MM-DD,HH:MM:SS" (local time) from the first 19
// characters of a log line; false when they are not exactly such a stamp.
bool ParseStamp(const wxString& line, wxDateTime& stamp)
{
    if (line.length() < 19)
        return false;
    static const char layout[] = "dddd-dd-dd,dd:dd:dd";
    for (size_t i = 0; i < 19; ++i) {
        if (layout[i] != 'd' && line[i] != wxUniChar(layout[i]))
            return false;
    }
    const int year = Digits(line, 0, 4), month = Digits(line, 5, 2), day = Digits(line, 8, 2);
    const int hour = Digits(line, 11, 2), minute = Digits(line, 14, 2), second = Digits(line, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return false;
    const auto wxMonth = static_cast<wxDateTime::Month>(month - 1);
    if (day > wxDateTime::GetNumberOfDays(wxMonth, year))
        return false;
    wxDateTime parsed(static_cast<wxDateTime::wxDateTime_t>(day), wxMonth, year,
                      static_cast<wxDateTime::wxDateTime_t>(hour),
                      static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
    if (!parsed.IsValid())
        return false;
    stamp = parsed;
    return true;
}

bool IsAsciiDigit(const wxString& line)
{
    return !line.empty() && line[0] >= '0' && line[0] <= '9';
}

// Creates the log folder when it is missing: the last level only.
void MakeLogFolder(const wxFileName& file)
{
    const wxString folder = file.GetPath();
    if (folder.empty() || wxFileName::DirExists(folder))
        return;
    wxLogNull quiet;  // a failure shows up as the failed open that follows
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, 0);
}

}  // namespace

ComLog::ComLog()
{
    const wxString appName = wxTheApp ? wxTheApp->GetAppName() : wxString("Nimbrel");
    File = wxFileName(Platform::UserDataFolder(), appName, "log");
    Path = File.GetFullPath();
}

bool ComLog::LogMessage(wxString message)
{
    wxCriticalSectionLocker lock(LogLock);
    Path = File.GetFullPath();
    if (message.empty())
        return true;

    MakeLogFolder(File);
    bool result = false;
    CFile log(Path, "ab");
    if (!log.IsOpened()) {
        wxLogError("Error - Failed to open file:\n%s", Path);
    } else {
        const wxString line = wxDateTime::Now().Format("%Y-%m-%d,%H:%M:%S") + "," +
                              QuoteCsvField(ShortenText(message, MaxMessageLength), true);
        const bool written = log.Write(Utf8(line) + Platform::LineEnd);
        result = log.Close() && written;
        if (!result)
            wxLogError("Error Writing to File:\n%s", Path);
    }
    if (!result)
        wxLogError("Error saving to log file:\n%s", Path);
    return result;
}

bool ComLog::LogError(const wxString& message)
{
    wxLogError("%s", message);
    return LogMessage(message);
}

void ComLog::LogOpenFailed(const wxString& fileName)
{
    LogError("Error - Failed to open file: " + fileName);
}

void ComLog::LogFileNotFound(const wxString& fileName)
{
    LogError("Error - File not found: " + fileName);
}

void ComLog::LogWriteError(const wxString& fileName)
{
    LogError("Error Writing to File: " + fileName);
}

bool ComLog::DeleteOlderThan(const wxDateTime& cutoff)
{
    wxCriticalSectionLocker lock(LogLock);
    Path = File.GetFullPath();
    wxFileName temp(File);
    temp.SetFullName("temp.log");
    const wxString tempPath = temp.GetFullPath();

    if (!wxFileName::FileExists(Path))
        return true;

    bool result = false;
    std::string bytes;
    {
        CFile in(Path, "rb");
        if (!in.IsOpened()) {
            wxLogError("Error - Failed to open file:\n%s", Path);
            wxLogError("Error pruning log file:\n%s", Path);
            return false;
        }
        if (!in.ReadAll(bytes)) {
            wxLogError("Error Reading from File:\n%s", Path);
            wxLogError("Error pruning log file:\n%s", Path);
            return false;
        }
    }

    const std::vector<wxString> lines = SplitLines(DecodeText(bytes));
    wxDateTime stamp(1, wxDateTime::Jan, 2000, 0, 0, 0);
    size_t stop = 0;
    for (;; ++stop) {
        const wxString& line = lines[stop];
        if (IsAsciiDigit(line))
            ParseStamp(line, stamp);
        if (stop + 1 == lines.size() || !stamp.IsEarlierThan(cutoff))
            break;
    }
    if (stop == 0)
        return true;  // the first line is already recent enough: nothing to drop

    std::string kept("\xEF\xBB\xBF");
    for (size_t i = stop; i < lines.size(); ++i) {
        if (!lines[i].empty())
            kept += Utf8(lines[i]) + Platform::LineEnd;
    }
    CFile out(tempPath, "wb");
    if (!out.IsOpened()) {
        wxLogError("Error - Failed to open file:\n%s", tempPath);
    } else {
        const bool written = out.Write(kept);
        const bool closed = out.Close();
        if (!written || !closed) {
            wxLogError("Error Writing to File:\n%s", tempPath);
        } else {
            bool renamed;
            {
                wxLogNull quiet;  // reported below in the log's own words
                renamed = Platform::ReplaceFileAtomically(tempPath, Path);
            }
            if (!renamed)
                wxLogError("Error overwriting old log file:\n%s", Path);
            result = renamed;
        }
    }
    if (!result)
        wxLogError("Error pruning log file:\n%s", Path);
    return result;
}

bool ComLog::LogFromTextFile(const wxString& path)
{
    return LogFromTextFile(path, static_cast<size_t>(-1));
}

bool ComLog::LogFromTextFile(const wxString& path, size_t maxBytes, wxFileOffset from)
{
    Path = File.GetFullPath();
    if (path.empty())
        return true;
    if (!LogMessage("Log From File : " + path))
        return false;
    if (!wxFileName::FileExists(path)) {
        LogMessage("Error - File not found: " + path);
        return false;
    }
    std::string bytes;
    std::string tail;
    size_t leftOut = 0;
    bool readOk;
    {
        CFile in(path, "rb");
        if (!in.IsOpened()) {
            LogMessage("Error - Failed to open file: " + path);
            return false;
        }
        readOk = in.ReadHeadAndTail(maxBytes, from > 0 ? static_cast<unsigned long long>(from) : 0,
                                     bytes, tail, leftOut);
    }
    std::string copied;
    for (const wxString& line : SplitLines(DecodeText(bytes)))
        copied += "*" + Utf8(line) + Platform::LineEnd;
    if (leftOut > 0) {
        copied += "*[... " + std::to_string(leftOut) + " bytes of the file left out ...]" +
                  Platform::LineEnd;
        for (const wxString& line : SplitLines(DecodeText(tail)))
            copied += "*" + Utf8(line) + Platform::LineEnd;
    }

    wxCriticalSectionLocker lock(LogLock);
    MakeLogFolder(File);
    CFile log(Path, "ab");
    if (!log.IsOpened()) {
        wxLogError("Error - Failed to open file:\n%s", Path);
        return false;
    }
    // What was read before a read error is still copied.
    const bool written = log.Write(copied);
    const bool closed = log.Close();
    if (!readOk)
        wxLogError("Error Reading from File:\n%s", path);
    if (!written || !closed)
        wxLogError("Error Writing to File:\n%s", Path);
    return readOk && written && closed;
}
