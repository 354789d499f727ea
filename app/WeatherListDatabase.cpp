// The station database: a zip holding one UTF-8 CSV file of the station's
// identity and all of its records in ascending order of UTC time.
#include "WeatherList.h"

#include "CLocale.h"
#include "ComLog.h"
#include "Platform.h"
#include "kywxFileCommon.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/strconv.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Compression of the CSV entry. Level 6 (zlib's default) keeps the files as
// small as the program always wrote them and is fast enough for ten years of
// half-hourly records.
constexpr int kZipLevel = 4;
// Output is handed to the zip stream in blocks of about this size.
constexpr size_t kWriteBlock = 1 << 20;
// An entry larger than this is not a station database (ten years of
// half-hourly records take about 30 MB); refusing it keeps a damaged or
// hostile zip from exhausting memory.
constexpr size_t kMaxEntrySize = size_t(512) << 20;

// ---------------------------------------------------------------------------
// Platform: durable file replacement
// ---------------------------------------------------------------------------

// Flushes a written file to the disk.
bool SyncFile(FILE* fp)
{
    if (!fp || std::fflush(fp) != 0)
        return false;
#ifdef _WIN32
    return true;
#else
    return ::fsync(::fileno(fp)) == 0;
#endif
}

// Makes a rename inside folder durable.
void SyncFolder(const wxString& folder)
{
#ifndef _WIN32
    int fd = ::open(folder.fn_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

// Replaces to by from in one atomic step: at every moment to names either
// the old or the new file.
bool ReplaceFileAtomically(const wxString& from, const wxString& to)
{
#ifdef _WIN32
    return wxRenameFile(from, to, true);
#else
    return ::rename(from.fn_str(), to.fn_str()) == 0;
#endif
}

// A second name for an existing file (a hard link where the file system has
// them, else a copy).
bool LinkOrCopy(const wxString& from, const wxString& to)
{
#ifndef _WIN32
    if (::link(from.fn_str(), to.fn_str()) == 0)
        return true;
#endif
    return wxCopyFile(from, to, true);
}

// Creates a new empty file in folder whose name no other save uses, and
// returns its path ("" on failure).
wxString CreateUniqueFile(const wxString& folder, const wxString& extension)
{
    static std::atomic<unsigned> counter{0};
    wxLogNull quiet;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        wxFileName file(folder, wxString::Format("temp-%lu-%u", wxGetProcessId(), counter++),
                        extension);
        wxString path = file.GetFullPath();
        wxFile f;
        if (f.Create(path, false, wxS_DEFAULT))
            return path;
        if (!wxFileExists(path))
            return wxString();
    }
    return wxString();
}

// ---------------------------------------------------------------------------
// UTF-8 and CSV cells
// ---------------------------------------------------------------------------

bool IsValidUtf8(const char* data, size_t size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < size) {
        // ASCII runs, eight bytes at a time.
        while (i + 8 <= size) {
            uint64_t block;
            std::memcpy(&block, s + i, 8);
            if (block & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= size)
            break;
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= size)
            return false;
        for (size_t k = 1; k <= n; ++k) {
            unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

bool IsValidUtf8(const std::string& s)
{
    return IsValidUtf8(s.data(), s.size());
}

// Windows-1252 bytes as UTF-8 (the fallback for text that is not UTF-8).
std::string Cp1252ToUtf8(std::string_view in)
{
    static const uint16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(in.size() + in.size() / 8);
    for (char ch : in) {
        auto c = static_cast<unsigned char>(ch);
        uint32_t cp = c >= 0x80 && c <= 0x9F ? high[c - 0x80] : c;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// The CSV text as UTF-8 without byte-order mark: UTF-8 with or without its
// mark, UTF-16 or UTF-32 with a mark, else Windows-1252.
std::string DecodeCsvText(std::string&& raw)
{
    if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        if (IsValidUtf8(raw.data() + 3, raw.size() - 3)) {
            raw.erase(0, 3);
            return std::move(raw);
        }
        return Cp1252ToUtf8(std::string_view(raw).substr(3));
    }
    if (IsValidUtf8(raw))
        return std::move(raw);
    bool wideMark = raw.size() >= 2 && ((raw[0] == '\xFF' && raw[1] == '\xFE') ||
                                        (raw[0] == '\xFE' && raw[1] == '\xFF'));
    if (raw.size() >= 4 && raw.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0)
        wideMark = true;
    if (wideMark) {
        wxConvAuto conv(wxFONTENCODING_CP1252);
        wxString text(raw.data(), conv, raw.size());
        if (!text.empty())
            return text.utf8_string();
    }
    return Cp1252ToUtf8(raw);
}

// Each "\n" as CR LF, as every line of the file ends.
void AppendWithCrLf(std::string& out, std::string_view text)
{
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
}

// A UTF-8 text as one quoted cell: the bytes of QuoteCsvField (no line-break
// escaping) of the decoded text, with each line break written as CR LF. A
// text that is not valid UTF-8 decodes to nothing and gives "".
void AppendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    if (IsValidUtf8(text)) {
        const size_t n = text.size();
        for (size_t i = 0; i < n; ++i) {
            char c = text[i];
            if (c == '"') {
                out += "\"\"";
            } else if (c == '\n') {
                out += "\r\n";
            } else if (c == '\r' && i + 1 < n && text[i + 1] == '\n') {
                // CR LF becomes a single line break
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

bool IsNoText(const std::string& text)
{
    return text.empty() || text == "-" || text == "\"-\"";
}

void AppendText(std::string& out, const std::string& text)
{
    if (!IsNoText(text))
        AppendQuoted(out, text);
    out += ',';
}

// Tenths as "%3.1f" of value / 10 when above -900, else an empty cell.
void AppendTenths(std::string& out, int value)
{
    if (value > -9000) {
        char buf[16];
        char* p = buf + sizeof buf;
        unsigned a = value < 0 ? unsigned(-value) : unsigned(value);
        *--p = char('0' + a % 10);
        *--p = '.';
        a /= 10;
        do {
            *--p = char('0' + a % 10);
            a /= 10;
        } while (a);
        if (value < 0)
            *--p = '-';
        out.append(p, size_t(buf + sizeof buf - p));
    }
    out += ',';
}

// A whole number as "%i" when -899 or more, else an empty cell.
void AppendWhole(std::string& out, int value)
{
    if (value >= -899) {
        char buf[16];
        char* p = buf + sizeof buf;
        unsigned a = value < 0 ? unsigned(-value) : unsigned(value);
        do {
            *--p = char('0' + a % 10);
            a /= 10;
        } while (a);
        if (value < 0)
            *--p = '-';
        out.append(p, size_t(buf + sizeof buf - p));
    }
    out += ',';
}

using CompassNames = std::array<std::string, 17>;

CompassNames CompassNamesOf(const wxArrayString& points)
{
    CompassNames names;
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = i < points.size() ? points[i].utf8_string() : CompassPoints[i].utf8_string();
    return names;
}

void AppendDirection(std::string& out, int index, const CompassNames& names)
{
    if (index >= 1 && index <= 16) {
        out += '"';
        out += names[size_t(index)];
        out += '"';
    }
    out += ',';
}

void AppendRecordLine(std::string& out, const WeatherRecord& r, const CompassNames& names)
{
    AppendQuoted(out, r.local_date_time);
    out += ',';
    AppendQuoted(out, r.utc_date_time);
    out += ',';
    AppendTenths(out, r.air_temp);
    AppendTenths(out, r.apparent_t);
    AppendTenths(out, r.dewpt);
    AppendWhole(out, r.rel_hum);
    AppendTenths(out, r.delta_t);
    AppendDirection(out, r.wind_dir, names);
    AppendWhole(out, r.wind_spd_kmh);
    AppendWhole(out, r.wind_spd_kt);
    AppendWhole(out, r.gust_kmh);
    AppendWhole(out, r.gust_kt);
    AppendTenths(out, r.press);
    AppendTenths(out, r.press_msl);
    AppendTenths(out, r.press_qnh);
    AppendText(out, r.press_tend);
    AppendText(out, r.cloud);
    AppendWhole(out, r.cloud_base_m);
    AppendWhole(out, r.cloud_oktas);
    AppendText(out, r.cloud_type);
    AppendWhole(out, r.cloud_type_id);
    AppendTenths(out, r.rain_trace);
    AppendText(out, r.sea_state);
    AppendDirection(out, r.swell_dir, names);
    AppendTenths(out, r.swell_height);
    AppendWhole(out, r.swell_period);
    AppendWhole(out, r.vis_km);
    AppendText(out, r.weather);
    out += r.AXFfirstline ? "1\r\n" : "0\r\n";
}

// --- reading cells ----------------------------------------------------------

// Whether the bytes hold an even number of double quotes and no CR (eight
// bytes at a time: the hot loop of every database load).
bool QuotesBalancedWithoutCr(const char* p, size_t n)
{
    constexpr uint64_t ones = 0x0101010101010101ULL;
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    // 0x80 in each byte of v that is zero.
    auto zeroBytes = [](uint64_t v) { return ~(((v & low7) + low7) | v | low7); };
    uint64_t parity = 0;  // bit 7 of each byte: odd count of quotes seen there
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        if (zeroBytes(v ^ (ones * '\r')))
            return false;
        parity ^= zeroBytes(v ^ (ones * '"'));
    }
    parity ^= parity >> 32;
    parity ^= parity >> 16;
    parity ^= parity >> 8;
    unsigned odd = unsigned(parity >> 7) & 1;
    for (; i < n; ++i) {
        if (p[i] == '\r')
            return false;
        odd ^= p[i] == '"';
    }
    return odd == 0;
}

enum class Scan { None, Complete, Open };

// The next record of the text: up to a line end (CR LF, LF or CR) outside
// double quotes, so that a quoted cell may span lines. Open: the record runs
// to the end of the text (or ends with a CR that may be followed by LF), so
// more text could still belong to it.
Scan ScanRecord(std::string_view text, size_t& pos, std::string_view& line)
{
    const size_t n = text.size();
    if (pos >= n)
        return Scan::None;
    const char* s = text.data();
    // The common line: LF found at once, quotes balanced, no CR but the one
    // before the LF.
    if (const void* lf = std::memchr(s + pos, '\n', n - pos)) {
        size_t end = size_t(static_cast<const char*>(lf) - s);
        size_t body = end > pos && s[end - 1] == '\r' ? end - 1 : end;
        if (QuotesBalancedWithoutCr(s + pos, body - pos)) {
            line = text.substr(pos, body - pos);
            pos = end + 1;
            return Scan::Complete;
        }
    }
    size_t i = pos;
    bool quoted = false;
    for (; i < n; ++i) {
        char c = s[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
    }
    line = text.substr(pos, i - pos);
    Scan result = Scan::Complete;
    if (i >= n || (s[i] == '\r' && i + 1 >= n))
        result = Scan::Open;
    if (i < n && s[i] == '\r' && i + 1 < n && s[i + 1] == '\n')
        ++i;
    pos = i < n ? i + 1 : n;
    return result;
}

// The next comma-separated cell with its quotes removed (a doubled quote
// inside quotes gives one quote), as the shared CSV token rule reads it.
void TakeCell(std::string_view line, size_t& pos, std::string& out)
{
    const size_t n = line.size();
    const char* s = line.data();
    size_t i = pos;
    // A quoted cell without doubled quotes, the form the writer gives.
    if (i < n && s[i] == '"') {
        const void* close = std::memchr(s + i + 1, '"', n - i - 1);
        if (close) {
            size_t c = size_t(static_cast<const char*>(close) - s);
            if ((c + 1 == n || s[c + 1] == ',') && !std::memchr(s + i + 1, '\r', c - i - 1)) {
                out.assign(s + i + 1, c - i - 1);
                pos = c + 1 < n ? c + 2 : n;
                return;
            }
        }
    }
    while (i < n && s[i] != ',' && s[i] != '"')
        ++i;
    if (i >= n || s[i] == ',') {
        out.assign(s + pos, i - pos);
        pos = i < n ? i + 1 : n;
        return;
    }
    out.assign(s + pos, i - pos);
    bool quoted = false;
    bool previousQuote = false;
    for (; i < n; ++i) {
        char c = s[i];
        if (c == '"') {
            if (!quoted && previousQuote)
                out += '"';
            quoted = !quoted;
            previousQuote = true;
            continue;
        }
        previousQuote = false;
        if (c == ',' && !quoted)
            break;
        out += c;
    }
    pos = i < n ? i + 1 : n;
    // A line break inside a quoted cell was written as CR LF.
    if (out.find('\r') != std::string::npos) {
        size_t w = 0;
        for (size_t r = 0; r < out.size(); ++r) {
            if (out[r] == '\r' && r + 1 < out.size() && out[r + 1] == '\n')
                continue;
            out[w++] = out[r];
        }
        out.resize(w);
    }
}

std::string TakeCell(std::string_view line, size_t& pos)
{
    std::string cell;
    TakeCell(line, pos, cell);
    return cell;
}

int16_t TenthsInRange(long tenths)
{
    if (tenths < -30000 || tenths > 32767)
        return -9999;
    return static_cast<int16_t>(tenths);
}

// An empty cell at pos: value -9999 and pos past its comma.
bool FastEmptyCell(std::string_view line, size_t& pos, int16_t& value)
{
    if (pos < line.size() && line[pos] == ',') {
        value = -9999;
        ++pos;
        return true;
    }
    return false;
}

// An optional '-' and up to maxDigits digits from i on; false when no digit follows.
bool FastDigits(std::string_view line, size_t& i, size_t maxDigits, bool& negative, long& v)
{
    const size_t n = line.size();
    negative = false;
    if (i < n && line[i] == '-') {
        negative = true;
        ++i;
    }
    const size_t start = i;
    v = 0;
    while (i < n && i - start < maxDigits && line[i] >= '0' && line[i] <= '9')
        v = v * 10 + (line[i++] - '0');
    return i != start;
}

// The end of a plain number at i: the end of the line or a comma, which pos
// then passes; false (pos unchanged) for anything else.
bool FastCellEnd(std::string_view line, size_t i, size_t& pos)
{
    const size_t n = line.size();
    if (i < n && line[i] != ',')
        return false;
    pos = i < n ? i + 1 : n;
    return true;
}

// A plain number with at most one decimal ("-12.3", "7") up to the next comma
// or the end, read exactly; false (pos unchanged) for anything else.
bool FastTenths(std::string_view line, size_t& pos, int16_t& value)
{
    if (FastEmptyCell(line, pos, value))
        return true;
    const size_t n = line.size();
    size_t i = pos;
    bool negative;
    long v;
    if (!FastDigits(line, i, 6, negative, v))
        return false;
    v *= 10;
    if (i < n && line[i] == '.') {
        ++i;
        if (i >= n || line[i] < '0' || line[i] > '9')
            return false;
        v += line[i++] - '0';
    }
    if (!FastCellEnd(line, i, pos))
        return false;
    value = TenthsInRange(negative ? -v : v);
    return true;
}

int16_t TakeTenths(std::string_view line, size_t& pos)
{
    int16_t value;
    if (FastTenths(line, pos, value))
        return value;
    return TenthsFromValue(PopCsvReal(line, pos));
}

bool FastWhole(std::string_view line, size_t& pos, int16_t& value)
{
    if (FastEmptyCell(line, pos, value))
        return true;
    size_t i = pos;
    bool negative;
    long v;
    if (!FastDigits(line, i, 9, negative, v) || !FastCellEnd(line, i, pos))
        return false;
    value = WholeFromValue(negative ? -v : v);
    return true;
}

int16_t TakeWhole(std::string_view line, size_t& pos)
{
    int16_t value;
    if (FastWhole(line, pos, value))
        return value;
    return WholeFromValue(PopCsvInt(line, pos));
}

int16_t TakeDirection(std::string_view line, size_t& pos, const CompassNames& names,
                      std::string& scratch)
{
    TakeCell(line, pos, scratch);
    if (scratch.empty())
        return -9999;
    for (size_t i = 1; i < names.size(); ++i)
        if (scratch == names[i])
            return static_cast<int16_t>(i);
    return -9999;
}

// rain_trace is taken as a cell first, so that a quoted number reads too.
int16_t TakeQuotedTenths(std::string_view line, size_t& pos, std::string& scratch)
{
    TakeCell(line, pos, scratch);
    std::string_view cell(scratch);
    size_t p = 0;
    int16_t value;
    if (FastTenths(cell, p, value) && p == cell.size())
        return value;
    p = 0;
    return TenthsFromValue(PopCsvReal(cell, p));
}

void ParseRecord(std::string_view line, WeatherRecord& r, const CompassNames& names,
                 std::string& scratch)
{
    size_t p = 0;
    TakeCell(line, p, r.local_date_time);
    TakeCell(line, p, r.utc_date_time);
    r.air_temp = TakeTenths(line, p);
    r.apparent_t = TakeTenths(line, p);
    r.dewpt = TakeTenths(line, p);
    r.rel_hum = TakeWhole(line, p);
    r.delta_t = TakeTenths(line, p);
    r.wind_dir = TakeDirection(line, p, names, scratch);
    r.wind_spd_kmh = TakeWhole(line, p);
    r.wind_spd_kt = TakeWhole(line, p);
    r.gust_kmh = TakeWhole(line, p);
    r.gust_kt = TakeWhole(line, p);
    r.press = TakeTenths(line, p);
    r.press_msl = TakeTenths(line, p);
    r.press_qnh = TakeTenths(line, p);
    TakeCell(line, p, r.press_tend);
    TakeCell(line, p, r.cloud);
    r.cloud_base_m = TakeWhole(line, p);
    r.cloud_oktas = TakeWhole(line, p);
    TakeCell(line, p, r.cloud_type);
    r.cloud_type_id = TakeWhole(line, p);
    r.rain_trace = TakeQuotedTenths(line, p, scratch);
    TakeCell(line, p, r.sea_state);
    r.swell_dir = TakeDirection(line, p, names, scratch);
    r.swell_height = TakeTenths(line, p);
    r.swell_period = TakeWhole(line, p);
    r.vis_km = TakeWhole(line, p);
    TakeCell(line, p, r.weather);
    r.AXFfirstline = p >= line.size() ? true : PopFlag(line, p);
}

// The leading decimal number of the rest of the line (0 when there is none);
// the number and the one character after it are consumed.
double TakeLeadingNumber(std::string_view line, size_t& pos)
{
    if (pos >= line.size())
        return 0.0;
    std::string rest(line.substr(pos));
    char* end = nullptr;
    double value = CStrToD(rest.c_str(), &end);
    size_t used = end ? size_t(end - rest.c_str()) : 0;
    if (used == 0)
        value = 0.0;
    pos = std::min(line.size(), pos + used + 1);
    return value;
}

// --- reading the zip ---------------------------------------------------------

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
        if (!chosen || !m_zip.OpenEntry(*chosen))
            return false;
        m_name = chosen->GetInternalName();
        m_size = chosen->GetSize();
        return true;
    }

    wxInputStream& Stream() { return m_zip; }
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

// The records of a CSV text held whole in memory.
class TextLines {
public:
    explicit TextLines(std::string_view text) : m_text(text) {}
    bool Next(std::string_view& line) { return ScanRecord(m_text, m_pos, line) != Scan::None; }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// The records of the entry read a block at a time, so that a large database
// is parsed while its text is still in the cache and never held whole. Stops
// at the first record that is not UTF-8 (or at a UTF-16 or UTF-32 mark): the
// text then has to be decoded whole.
class StreamLines {
public:
    explicit StreamLines(wxInputStream& in) : m_in(in) { m_buf.resize(kBlock); }

    bool Next(std::string_view& line)
    {
        for (;;) {
            if (m_notUtf8 || m_tooLarge)
                return false;
            std::string_view text(m_buf.data() + m_begin, m_end - m_begin);
            size_t pos = 0;
            const Scan scan = ScanRecord(text, pos, line);
            if (scan == Scan::Complete || (scan == Scan::Open && m_atEnd)) {
                m_begin += pos;
                if (!IsValidUtf8(line.data(), line.size())) {
                    m_notUtf8 = true;
                    return false;
                }
                return true;
            }
            if (m_atEnd)
                return false;
            if (!Fill())
                m_atEnd = true;
        }
    }

    bool NotUtf8() const { return m_notUtf8; }
    bool TooLarge() const { return m_tooLarge; }

private:
    static constexpr size_t kBlock = 256 * 1024;

    bool Fill()
    {
        if (m_begin > 0) {
            std::memmove(&m_buf[0], m_buf.data() + m_begin, m_end - m_begin);
            m_end -= m_begin;
            m_begin = 0;
        }
        if (m_end == m_buf.size())
            m_buf.resize(m_buf.size() * 2);  // a record longer than the block
        m_in.Read(&m_buf[m_end], m_buf.size() - m_end);
        const size_t got = m_in.LastRead();
        if (m_total == 0 && got > 0) {
            // Byte-order marks at the start of the text.
            const std::string_view head(m_buf.data(), got);
            if (head.substr(0, 3) == "\xEF\xBB\xBF")
                m_begin = 3;
            else if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF" ||
                     head.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4))
                m_notUtf8 = true;
        }
        m_end += got;
        m_total += got;
        if (m_total > kMaxEntrySize)
            m_tooLarge = true;
        return got > 0;
    }

    wxInputStream& m_in;
    std::string m_buf;
    size_t m_begin = 0;
    size_t m_end = 0;
    size_t m_total = 0;
    bool m_atEnd = false;
    bool m_notUtf8 = false;
    bool m_tooLarge = false;
};

}  // namespace

// ---------------------------------------------------------------------------

wxString WeatherList::DatabaseFileName(wxString wmoNumber, wxString stationName) const
{
    if (wmoNumber.empty())
        wmoNumber = wmo;
    if (stationName.empty())
        stationName = name;
    return MakeValidFileName("Nimbrel-" + wmoNumber + "-" + stationName);
}

namespace {

// Writes the list as a station zip; true only when every line was written
// and the entry, the zip (whose directory is written at its close) and the
// file all closed without error. With sync the file is flushed to the disk
// before it is closed.
bool WriteStationZip(const WeatherList& list, const wxString& path, bool sync)
{
    wxLogNull quiet;  // the callers report failures
    wxFFileOutputStream file(path, "wb");
    if (!file.IsOk())
        return false;
    wxZipOutputStream zip(file, kZipLevel, wxConvUTF8);
    if (!zip.IsOk())
        return false;
    if (!zip.PutNextEntry(list.DatabaseFileName(wxString(), wxString()) + ".csv",
                          wxDateTime::Now())) {
        zip.Close();
        return false;
    }

    std::string out;
    out.reserve(kWriteBlock + 4096);
    out += "\xEF\xBB\xBF";
    std::string head = "//Copyright=" + QuoteCsvField(list.copyright, false).utf8_string() + "\n";
    head += StationCsvHeader.utf8_string() + "\n";
    head += QuoteCsvField(list.history_product, false).utf8_string() + "," +
            QuoteCsvField(list.wmo, false).utf8_string() + "," +
            QuoteCsvField(list.name, false).utf8_string() +
            CFormat(",%6.4f,%6.4f\n", list.lat, list.lon);
    head += ObservationCsvHeader.utf8_string() + ",AXFfirstline\n";
    AppendWithCrLf(out, head);

    const CompassNames names = CompassNamesOf(list.compass_points);
    bool ok = true;
    for (const WeatherRecord& record : list.records) {
        AppendRecordLine(out, record, names);
        if (out.size() >= kWriteBlock) {
            ok = zip.WriteAll(out.data(), out.size()) && zip.IsOk() && file.IsOk();
            out.clear();
            if (!ok)
                break;
        }
    }
    if (ok && !out.empty())
        ok = zip.WriteAll(out.data(), out.size()) && zip.IsOk() && file.IsOk();

    ok = zip.CloseEntry() && ok;
    ok = zip.Close() && ok;
    if (sync)
        ok = SyncFile(file.GetFile()->fp()) && ok;
    ok = file.Close() && ok;
    return ok;
}

}  // namespace

bool WeatherList::SaveToZip(wxString path)
{
    ComLog().LogMessage("Save to wxZip: " + path);
    return WriteStationZip(*this, path, false);
}

bool WeatherList::SaveDatabase(wxString folder)
{
    ComLog().LogMessage("Save Database.");
    wxString databasePath;
    if (records.empty()) {
        ComLog().LogError("Found no weather data to save in database.");
        modified = false;
        ComLog().LogError("Error saving Database zip " + databasePath);
        return false;
    }
    if (folder.empty())
        folder = Platform::AppDocumentsFolder();

    // Ascending UTC order, one record per time (the first of equal times).
    auto earlier = [](const WeatherRecord& a, const WeatherRecord& b) {
        return a.utc_date_time < b.utc_date_time;
    };
    bool strictlyAscending = true;
    for (auto it = records.begin(), next = std::next(it); next != records.end(); ++it, ++next) {
        if (!earlier(*it, *next)) {
            strictlyAscending = false;
            break;
        }
    }
    if (!strictlyAscending) {
        records.sort(CompareUtc);  // a stable merge sort
        records.unique([](const WeatherRecord& a, const WeatherRecord& b) {
            return a.utc_date_time == b.utc_date_time;
        });
        UpdateDateRange();
    }

    const wxString tempPath = CreateUniqueFile(folder, "zip");
    if (tempPath.empty() || !WriteStationZip(*this, tempPath, true)) {
        if (!tempPath.empty())
            wxRemoveFile(tempPath);
        ComLog().LogError("Error saving Database zip " + databasePath);
        return false;
    }

    wxFileName databaseFile(folder, DatabaseFileName(wxString(), wxString()), "zip");
    databasePath = databaseFile.GetFullPath();

    // The day's backup: the file as it was before the first save of a day.
    // It is made as a second name of the file, so that the database exists at
    // every moment.
    if (databaseFile.FileExists()) {
        wxDateTime changed;
        {
            wxLogNull quiet;
            changed = databaseFile.GetModificationTime();
        }
        if (!changed.IsValid() || changed < wxDateTime::Today()) {
            wxFileName backupFile(databaseFile);
            backupFile.SetExt("bak");
            const wxString backupTemp = CreateUniqueFile(folder, "bak");
            bool backedUp = false;
            if (!backupTemp.empty()) {
                wxLogNull quiet;
                wxRemoveFile(backupTemp);
                backedUp = LinkOrCopy(databasePath, backupTemp) &&
                           ReplaceFileAtomically(backupTemp, backupFile.GetFullPath());
                if (!backedUp)
                    wxRemoveFile(backupTemp);
            }
            if (!backedUp) {
                wxRemoveFile(tempPath);
                ComLog().LogError("Error - Failed to back up file: " + databasePath);
                ComLog().LogError("Error saving Database zip " + databasePath);
                return false;
            }
        }
    }

    const bool replaced = ReplaceFileAtomically(tempPath, databasePath);
    ComLog().LogMessage("Saved Database: " + databasePath);
    if (replaced) {
        SyncFolder(folder);
        modified = false;
        return true;
    }
    wxRemoveFile(tempPath);
    ComLog().LogError("Error saving Database zip " + databasePath);
    return false;
}

namespace {

struct ParseResult {
    enum Outcome { Ok, Mismatch, NoData } outcome = Ok;
    const char* error = nullptr;
};

// Fills list from the records of a station CSV.
template <typename Lines>
ParseResult ParseStationCsv(WeatherList& list, Lines& lines)
{
    std::string_view line;
    lines.Next(line);

    // Copyright line, or straight the station header.
    const size_t equals = line.find('=');
    if (!line.empty() && line[0] == '/' && equals != std::string_view::npos && equals != 0) {
        size_t p = equals + 1;
        list.copyright = wxString::FromUTF8(TakeCell(line, p));
        lines.Next(line);  // station header
    }

    // Station values.
    line = std::string_view();
    lines.Next(line);
    size_t p = 0;
    struct Field {
        wxString* value;
        const char* error;
    };
    const Field fields[] = {{&list.history_product, "Mismatched product ID in zip file."},
                            {&list.wmo, "Mismatched WMO in zip file."},
                            {&list.name, "Mismatched name in zip file."}};
    for (const Field& field : fields) {
        const wxString cell = wxString::FromUTF8(TakeCell(line, p));
        if (field.value->empty())
            *field.value = cell;
        if (*field.value != cell)
            return {ParseResult::Mismatch, field.error};
    }
    list.lat = TakeLeadingNumber(line, p);
    list.lon = TakeLeadingNumber(line, p);

    lines.Next(line);  // column header

    const CompassNames names = CompassNamesOf(list.compass_points);
    std::string scratch;
    while (lines.Next(line)) {
        if (line.empty())
            continue;
        list.records.emplace_back();
        ParseRecord(line, list.records.back(), names, scratch);
    }
    if (list.records.empty())
        return {ParseResult::NoData, nullptr};
    return {};
}

// What the reader found, for the messages.
enum class LoadOutcome { Ok, NoEntry, ReadError, TooLarge, Mismatch, NoData };

LoadOutcome ReadStationZip(WeatherList& list, const wxString& path, wxString& entryName,
                           const char*& mismatch)
{
    // The station fields as they were, for a second reading of the text.
    const wxString copyright = list.copyright, product = list.history_product,
                   wmo = list.wmo, name = list.name;
    const double lat = list.lat, lon = list.lon;

    ParseResult result;
    bool notUtf8 = false;
    {
        CsvEntry entry(path);
        if (!entry.Open(path))
            return LoadOutcome::NoEntry;
        entryName = entry.Name();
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
        if (!entry.Open(path))
            return LoadOutcome::NoEntry;
        if (!ReadWhole(entry, bytes))
            return LoadOutcome::TooLarge;
        if (entry.ReadFailed())
            return LoadOutcome::ReadError;
        const std::string text = DecodeCsvText(std::move(bytes));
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
            ComLog().LogFileNotFound(path + "#zip:*.csv");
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

bool WeatherList::LoadDatabase(wxString folder, wxString wmoNumber, wxString stationName,
                               wxString& path, bool& exists)
{
    exists = false;
    if (folder.empty())
        folder = Platform::AppDocumentsFolder();
    path = wxFileName(folder, DatabaseFileName(wmoNumber, stationName), "zip").GetFullPath();
    if (wxFileName::FileExists(path)) {
        exists = true;
        ComLog().LogMessage("Load Database: " + path);
    }
    if (!records.empty() && file_path == path)
        return true;

    if (modified && !SaveDatabase(database_folder)) {
        const wxString oldName = DatabaseFileName(wxString(), wxString());
        wxLogError("Error saving changed database file:\n%s", oldName);
        ComLog().LogMessage("Error saving changed database file: " + oldName);
    }
    Clear();
    wmo = wmoNumber;
    name = stationName;
    if (!exists)
        return false;
    database_folder = folder;
    bool loaded = LoadFromZip(path);
    modified = false;
    return loaded;
}
