// The cells of a station database line: the writers that make the CSV text
// and the readers that take it apart again (see StationCsv.h).
#include "StationCsv.h"

#include "CLocale.h"
#include "TextDecoding.h"
#include "kywxFileCommon.h"

#include <algorithm>
#include <cstring>

namespace StationCsv {

namespace {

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
    if (TextDecoding::IsValidUtf8(text)) {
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


void AppendDirection(std::string& out, int index, const CompassNames& names)
{
    if (index >= 1 && index <= 16) {
        out += '"';
        out += names[size_t(index)];
        out += '"';
    }
    out += ',';
}

}  // namespace

CompassNames CompassNamesOf(const wxArrayString& points)
{
    CompassNames names;
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = i < points.size() ? points[i].utf8_string() : CompassPoints[i].utf8_string();
    return names;
}

void AppendHead(std::string& out, const WeatherList& list)
{
    out += "\xEF\xBB\xBF";
    std::string head = "//Copyright=" + QuoteCsvField(list.copyright, false).utf8_string() + "\n";
    head += StationCsvHeader.utf8_string() + "\n";
    head += QuoteCsvField(list.history_product, false).utf8_string() + "," +
            QuoteCsvField(list.wmo, false).utf8_string() + "," +
            QuoteCsvField(list.name, false).utf8_string() +
            CFormat(",%6.4f,%6.4f\n", list.lat, list.lon);
    head += ObservationCsvHeader.utf8_string() + ",AXFfirstline\n";
    AppendWithCrLf(out, head);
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

namespace {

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

}  // namespace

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

}  // namespace StationCsv
