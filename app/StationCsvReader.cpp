// Reading the whole CSV text of a station database (see StationCsvReader.h).
#include "StationCsvReader.h"

#include "TextDecoding.h"

#include <cstring>

namespace StationCsv {

namespace {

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

}  // namespace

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

bool StreamLines::Next(std::string_view& line)
{
    for (;;) {
        if (m_notUtf8 || m_tooLarge)
            return false;
        std::string_view text(m_buf.data() + m_begin, m_end - m_begin);
        size_t pos = 0;
        const Scan scan = ScanRecord(text, pos, line);
        if (scan == Scan::Complete || (scan == Scan::Open && m_atEnd)) {
            m_begin += pos;
            if (!TextDecoding::IsValidUtf8(line.data(), line.size())) {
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

bool StreamLines::Fill()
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

template ParseResult ParseStationCsv(WeatherList& list, TextLines& lines);
template ParseResult ParseStationCsv(WeatherList& list, StreamLines& lines);

}  // namespace StationCsv
