// The station database zip: one UTF-8 CSV file of the station's identity and
// all of its records in ascending order of UTC time.
#include "WeatherListZip.h"

#include "ComLog.h"
#include "Platform.h"
#include "StationCsvReader.h"
#include "TextDecoding.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace StationCsv;

namespace {

// Compression of the CSV entry. Level 4 saves ten years of half-hourly
// records in well under a second (zlib's default 6 takes about twice as long)
// for a zip about 6% larger; any level reads back the same.
constexpr int kZipLevel = 4;
// Output is handed to the zip stream in blocks of about this size.
constexpr size_t kWriteBlock = 1 << 20;

// The CSV entry of a station zip, read straight from the file with the zip
// stream (not through the toolkit's archive file system, which caches
// archives globally, is not thread-safe and cannot open folders whose name
// holds "#").
class CsvEntry {
public:
    explicit CsvEntry(const wxString& path) : m_file(path, "rb"), m_zip(m_file, wxConvUTF8) {}

    // Opens "<zip base name>.csv", else the first "*.csv" entry.
    bool Open(const wxString& path)
    {
        if (!m_file.IsOk() || !m_zip.IsOk())
            return false;
        const wxString preferred = wxFileName(path).GetName() + ".csv";
        std::vector<std::unique_ptr<wxZipEntry>> entries;
        wxZipEntry* chosen = nullptr;
        wxZipEntry* firstCsv = nullptr;
        while (!chosen && entries.size() < 10000) {
            std::unique_ptr<wxZipEntry> entry(m_zip.GetNextEntry());
            if (!entry)
                break;
            if (!entry->IsDir()) {
                const wxString name = entry->GetInternalName();
                if (name == preferred)
                    chosen = entry.get();
                if (!firstCsv && name.EndsWith(".csv"))
                    firstCsv = entry.get();
            }
            entries.push_back(std::move(entry));
        }
        if (!chosen)
            chosen = firstCsv;
        if (chosen)
            m_name = chosen->GetInternalName();
        if (!chosen || !m_zip.OpenEntry(*chosen))
            return false;
        m_size = chosen->GetSize();
        return true;
    }

    wxInputStream& Stream() { return m_zip; }
    // The entry found ("" when the zip holds no CSV entry).
    const wxString& Name() const { return m_name; }
    wxFileOffset DeclaredSize() const { return m_size; }
    // A read of the entry failed (damaged data, wrong check sum).
    bool ReadFailed() const
    {
        const wxStreamError state = m_zip.GetLastError();
        return state != wxSTREAM_NO_ERROR && state != wxSTREAM_EOF;
    }

private:
    wxFFileInputStream m_file;
    wxZipInputStream m_zip;
    wxString m_name;
    wxFileOffset m_size = wxInvalidOffset;
};

// The whole entry in memory; false when it is larger than any station
// database.
bool ReadWhole(CsvEntry& entry, std::string& bytes)
{
    wxInputStream& in = entry.Stream();
    const wxFileOffset declared = entry.DeclaredSize();
    constexpr size_t chunk = 1 << 20;
    // One read more than the declared size meets the end of the entry.
    bytes.resize(declared > 0 && size_t(declared) < kMaxEntrySize ? size_t(declared) + 1 : chunk);
    size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > kMaxEntrySize)
                return false;
            bytes.resize(used + std::max(chunk, used / 2));
        }
        in.Read(&bytes[used], bytes.size() - used);
        const size_t got = in.LastRead();
        used += got;
        if (got == 0 || !in.IsOk())
            break;
    }
    bytes.resize(used);
    return true;
}

}  // namespace

namespace {

// A file output stream that keeps the system's reason for the first failed
// write. The zip stream is never told of a failure: its own failure paths
// crash the process when its output fails part-way (in its destructor, after
// a write of the entry's header failed). Once a write has failed, every
// further byte is dropped and only counted, so that the zip stream finishes
// in its normal way; the caller then asks Error().
class FileWriter : public wxOutputStream {
public:
    explicit FileWriter(const wxString& path)
        : m_fd(::open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666))
    {
        if (m_fd < 0)
            Fail(errno);
    }
    ~FileWriter() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool IsSeekable() const override { return true; }
    bool SyncToDisk()
    {
        if (m_error == 0 && ::fsync(m_fd) != 0)
            Fail(errno);
        return m_error == 0;
    }
    bool Close() override
    {
        if (m_fd >= 0) {
            if (::close(m_fd) != 0)
                Fail(errno);
            m_fd = -1;
        }
        return m_error == 0;
    }
    bool Opened() const { return m_fd >= 0; }
    int Error() const { return m_error; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        const char* bytes = static_cast<const char*>(buffer);
        size_t done = 0;
        while (m_error == 0 && done < size) {
            const ssize_t n = ::write(m_fd, bytes + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                Fail(n < 0 ? errno : ENOSPC);
            else
                done += static_cast<size_t>(n);
        }
        m_pos += static_cast<wxFileOffset>(size);
        return size;
    }
    wxFileOffset OnSysSeek(wxFileOffset pos, wxSeekMode mode) override
    {
        const wxFileOffset to = mode == wxFromStart ? pos : mode == wxFromCurrent ? m_pos + pos
                                                                                  : wxInvalidOffset;
        if (to < 0)
            return wxInvalidOffset;
        if (m_error == 0 && ::lseek(m_fd, static_cast<off_t>(to), SEEK_SET) < 0)
            Fail(errno);
        m_pos = to;
        return m_pos;
    }
    wxFileOffset OnSysTell() const override { return m_pos; }

private:
    void Fail(int error)
    {
        if (m_error == 0)
            m_error = error ? error : EIO;
    }

    int m_fd;
    int m_error = 0;
    wxFileOffset m_pos = 0;
};

// Writes the whole zip into out; false at the first failure.
bool WriteZipTo(const WeatherList& list, FileWriter& out)
{
    wxZipOutputStream zip(out, kZipLevel, wxConvUTF8);
    bool ok = zip.IsOk() && zip.PutNextEntry(list.DatabaseFileName(wxString(), wxString()) + ".csv",
                                             wxDateTime::Now());
    if (ok) {
        std::string text;
        text.reserve(kWriteBlock + 4096);
        AppendHead(text, list);
        const CompassNames names = CompassNamesOf(list.compass_points);
        for (const WeatherRecord& record : list.records) {
            AppendRecordLine(text, record, names);
            if (text.size() >= kWriteBlock) {
                ok = zip.WriteAll(text.data(), text.size()) && zip.IsOk() && out.Error() == 0;
                text.clear();
                if (!ok)
                    break;
            }
        }
        if (ok && !text.empty())
            ok = zip.WriteAll(text.data(), text.size()) && zip.IsOk() && out.Error() == 0;
        ok = zip.CloseEntry() && ok;
    }
    // Closing writes the zip's directory.
    ok = zip.Close() && ok;
    return ok && out.Error() == 0;
}

}  // namespace

bool WriteStationZip(const WeatherList& list, const wxString& path, bool sync, wxString& reason)
{
    wxLogNull quiet;  // the callers report failures
    reason.clear();
    FileWriter file(path);
    bool ok = file.Opened() && WriteZipTo(list, file);
    if (ok && sync)
        ok = file.SyncToDisk();
    ok = file.Close() && ok;
    if (!ok) {
        const int error = file.Error();
        reason = error ? wxString(std::strerror(error), *wxConvCurrent)
                       : wxString("the zip could not be written");
    }
    return ok;
}

bool WriteStationZip(const WeatherList& list, const wxString& path, bool sync)
{
    wxString reason;
    return WriteStationZip(list, path, sync, reason);
}

bool WeatherList::SaveToZip(wxString path)
{
    ComLog().LogMessage("Save to wxZip: " + path);
    return WriteStationZip(*this, path, false);
}

namespace {

// What the reader found, for the messages.
enum class LoadOutcome { Ok, NoEntry, ReadError, TooLarge, Mismatch, NoData };

LoadOutcome ReadStationZip(WeatherList& list, const wxString& path, wxString& entryName,
                           const char*& mismatch)
{
    // The station fields as they were, for a second reading of the text.
    const wxString copyright = list.copyright, product = list.history_product,
                   wmo = list.wmo, name = list.name;
    const double lat = list.lat, lon = list.lon;

    // The toolkit's own words on a damaged zip ("error reading zip local
    // header") would stand beside the program's message: they are kept quiet,
    // and the caller reports what went wrong.
    wxLogNull quiet;
    ParseResult result;
    bool notUtf8 = false;
    {
        CsvEntry entry(path);
        if (!entry.Open(path)) {
            entryName = entry.Name();
            return LoadOutcome::NoEntry;
        }
        entryName = entry.Name();
        if (entry.DeclaredSize() > static_cast<wxFileOffset>(kMaxEntrySize))
            return LoadOutcome::TooLarge;
        ComLog().LogMessage("Zipped CSV: " + path + "#zip:" + entryName);
        StreamLines lines(entry.Stream());
        result = ParseStationCsv(list, lines);
        if (lines.TooLarge())
            return LoadOutcome::TooLarge;
        if (entry.ReadFailed())
            return LoadOutcome::ReadError;
        notUtf8 = lines.NotUtf8();
    }

    if (notUtf8) {
        // Not UTF-8: decode the whole text (Windows-1252, or UTF-16/32 by its
        // mark) and read it again.
        list.records.clear();
        list.copyright = copyright;
        list.history_product = product;
        list.wmo = wmo;
        list.name = name;
        list.lat = lat;
        list.lon = lon;
        CsvEntry entry(path);
        std::string bytes;
        if (!entry.Open(path)) {
            entryName = entry.Name();
            return LoadOutcome::NoEntry;
        }
        if (!ReadWhole(entry, bytes))
            return LoadOutcome::TooLarge;
        if (entry.ReadFailed())
            return LoadOutcome::ReadError;
        const std::string text = TextDecoding::DecodeToUtf8(std::move(bytes));
        TextLines lines(text);
        result = ParseStationCsv(list, lines);
    }

    switch (result.outcome) {
    case ParseResult::Mismatch:
        mismatch = result.error;
        return LoadOutcome::Mismatch;
    case ParseResult::NoData:
        return LoadOutcome::NoData;
    case ParseResult::Ok:
        break;
    }
    return LoadOutcome::Ok;
}

}  // namespace

bool WeatherList::LoadFromZip(wxString path)
{
    ComLog().LogMessage("Load from wxZip: " + path);
    records.clear();

    bool ok = false;
    if (!wxFileName::FileExists(path)) {
        ComLog().LogFileNotFound(path);
    } else {
        wxString entryName;
        const char* mismatch = nullptr;
        switch (ReadStationZip(*this, path, entryName, mismatch)) {
        case LoadOutcome::Ok:
            ok = true;
            break;
        case LoadOutcome::NoEntry:
            // The search's result: the entry found, or nothing.
            ComLog().LogFileNotFound(entryName.empty() ? wxString() : path + "#zip:" + entryName);
            break;
        case LoadOutcome::ReadError:
            ComLog().LogError("Error Reading from File: " + path + "#zip:" + entryName);
            break;
        case LoadOutcome::TooLarge:
            ComLog().LogError("Error - File too large: " + path + "#zip:" + entryName);
            break;
        case LoadOutcome::Mismatch:
            ComLog().LogError(mismatch);
            break;
        case LoadOutcome::NoData:
            wxLogError("No data entries in zip file:\n%s\n", path);
            ComLog().LogMessage("No data entries in zip file: " + path);
            break;
        }
    }

    if (ok) {
        file_path = path;
        UpdateDateRange();
        CalcRainRate();
    } else {
        records.clear();
        file_path.clear();
        UpdateDateRange();
    }
    modified = false;
    return ok;
}
