// Text bytes as characters (see TextDecoding.h).
#include "TextDecoding.h"

#include <wx/convauto.h>
#include <wx/strconv.h>

#include <cstdint>
#include <cstring>

namespace TextDecoding {

namespace {

// Windows-1252 characters of the bytes 0x80 to 0x9F; the five bytes the code
// page leaves undefined map to the C1 control of the same value, as Windows does.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80 to 0x9F go through the table, so 0x80 gives 0x20AC; any other byte is its own code
// point, as 0xE9 gives 0xE9.
uint32_t CodePoint(unsigned char c)
{
    return c >= 0x80 && c <= 0x9F ? kCp1252High[c - 0x80] : c;
}

}  // namespace

// Each lead byte fixes how many continuation bytes follow; their payload bits are gathered into a
// code point, whose range is then checked. Empty input is valid.
bool IsValidUtf8(const char* data, size_t size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < size) {
        // ASCII runs, eight bytes at a time.
        while (i + 8 <= size) {
            uint64_t block;
            std::memcpy(&block, s + i, 8);
            // The mask picks the top bit of each of the eight bytes, so one test finds any
            // non-ASCII byte whatever the machine's byte order.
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
        // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 only values past
        // U+10FFFF. Like a stray continuation byte, they end in the final else.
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
        // The last byte needed is at i + n. With two bytes left and a three-byte lead, n is 2 and
        // the sequence is cut off.
        if (i + n >= size)
            return false;
        for (size_t k = 1; k <= n; ++k) {
            unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Two-byte forms need no minimum check, since their lead starts at 0xC2. E0 80 80 gathers
        // to 0 and fails as overlong; F4 90 80 80 gathers to 0x110000 and fails as too large.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

wchar_t Cp1252Char(unsigned char byte)
{
    return static_cast<wchar_t>(CodePoint(byte));
}

bool IsUndefinedInCp1252(unsigned char byte)
{
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        const uint32_t cp = CodePoint(static_cast<unsigned char>(ch));
        // Three branches are enough because no table entry exceeds 16 bits. Byte 0xE9 becomes C3
        // A9; byte 0x80, as 0x20AC, becomes E2 82 AC.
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

wxString Cp1252ToString(std::string_view bytes)
{
    wxString text;
    // AsControl cannot fail, so the result needs no check.
    Cp1252ToString(bytes, Undefined::AsControl, text);
    return text;
}

bool Cp1252ToString(std::string_view bytes, Undefined undefined, wxString& text)
{
    std::wstring wide;
    wide.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Leaving before text is assigned is what keeps the caller's string unchanged on failure.
        if (undefined == Undefined::Fails && IsUndefinedInCp1252(c))
            return false;
        wide += static_cast<wchar_t>(CodePoint(c));
    }
    text = wxString(wide.data(), wide.size());
    return true;
}

// On false, bytes holds the characters converted before the one that failed, not its earlier
// content.
bool StringToCp1252(const wxString& text, std::string& bytes)
{
    bytes.clear();
    bytes.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar::value_type c = (*it).GetValue();
        // U+0080 to U+009F are left to the table search: U+0081 is found at index 1 and gives byte
        // 0x81, while U+0080 has no entry and fails.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes += static_cast<char>(c);
            continue;
        }
        bool found = false;
        for (int i = 0; i < 32 && !found; ++i) {
            if (static_cast<wxUniChar::value_type>(kCp1252High[i]) == c) {
                bytes += static_cast<char>(0x80 + i);
                found = true;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

wxString Latin1ToString(std::string_view bytes)
{
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

bool DecodeMarkedText(std::string_view bytes, wxString& text)
{
    // The toolkit's converter: its UTF-8 reading and its code-page fallback
    // (set at start-up to Platform::TextFallbackEncoding()) are what every
    // log and AXF file has always been read with.
    wxConvAuto conv;
    size_t length = 0;
    const wxWCharBuffer wide = conv.cMB2WC(bytes.data(), bytes.size(), &length);
    if (!wide.data())
        return false;
    text = wxString(wide.data(), length);
    return true;
}

wxString DecodeUtf8OrCp1252(std::string_view bytes)
{
    const size_t start = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    // Empty input or a lone mark must return here, because below an empty result means the bytes
    // were not UTF-8, and the mark itself would then come out as three characters.
    if (start == bytes.size())
        return wxString();
    const wxString utf8 = wxString::FromUTF8(bytes.data() + start, bytes.size() - start);
    if (!utf8.empty())
        return utf8;
    return Cp1252ToString(bytes);
}

std::string DecodeToUtf8(std::string&& bytes)
{
    // The mark is itself well-formed UTF-8, so it has to be looked for before the plain check,
    // which would return it as part of the text.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        if (IsValidUtf8(bytes.data() + 3, bytes.size() - 3)) {
            bytes.erase(0, 3);
            return std::move(bytes);
        }
        return Cp1252ToUtf8(std::string_view(bytes).substr(3));
    }
    if (IsValidUtf8(bytes))
        return std::move(bytes);
    // A UTF-32 little-endian mark also begins with FF FE, so this test covers it; only the
    // big-endian one needs its own test below.
    bool wideMark = bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                          (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
    // The explicit length 4 is needed because the literal starts with null bytes and would
    // otherwise give an empty string.
    if (bytes.size() >= 4 && bytes.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0)
        wideMark = true;
    if (wideMark) {
        wxConvAuto conv(wxFONTENCODING_CP1252);
        wxString text(bytes.data(), conv, bytes.size());
        if (!text.empty())
            return text.utf8_string();
    }
    return Cp1252ToUtf8(bytes);
}

}  // namespace TextDecoding
