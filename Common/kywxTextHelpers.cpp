// Shared text helpers: CSV fields, trimming, file names, HTML references.
//
// The position forms read a line by index and never erase from its front:
// the station database reader calls them on every cell of very long files.
#include "kywxFileCommon.h"

#include "TextDecoding.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <unordered_map>

// Cuts fields, integers, flags and dates out of delimited text, and reshapes text for CSV, bounded
// display, file names and HTML decoding. TakeToken and TakeInt do the scanning for wide and byte
// strings alike; the Pop functions wrap them and either advance the caller's index or erase what
// was read. That index is the only record of progress, so it must be carried from call to call.
// The wide forms pair wx_str() with length(), which agree only when wxString stores wchar_t.
static_assert(wxUSE_UNICODE_WCHAR, "the text helpers index wxString's wide buffer");

namespace {

// Windows-1252 codes 0x7F to 0x9F: the HTML 4.01 entity of each character,
// or a stand-in for codes without one.
const wxString CodePageEntities[33] = {
    " ",        "&euro;",  " ",        "&sbquo;",  "&fnof;",   "&bdquo;", "&hellip;",
    "&dagger;", "&Dagger;", "^",       "&permil;", "&Scaron;", "&lsaquo;", "&OElig;",
    " ",        "Z",       " ",        " ",        "&lsquo;",  "&rsquo;", "&ldquo;",
    "&rdquo;",  "&bull;",  "&ndash;",  "&mdash;",  "~",        "&trade;", "&scaron;",
    "&rsaquo;", "&oelig;", " ",        "z",        "&Yuml;",
};

// HTML 4.01 entity names of the Latin-1 codes 0xA0 to 0xFF.
const wxString Latin1EntityNames[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

// Every named reference that decodes, "&name;" whole, to its character.
const std::unordered_map<std::wstring, wchar_t>& NamedReferences()
{
    // Built on the first call and then shared. It reads the wxString arrays above, so a static
    // initializer in another file must not call it before they are constructed.
    static const std::unordered_map<std::wstring, wchar_t> table = [] {
        std::unordered_map<std::wstring, wchar_t> t;
        t.emplace(L"&nbsp;", L' ');
        t.emplace(L"&amp;", L'&');
        t.emplace(L"&quot;", L'"');
        t.emplace(L"&lt;", L'<');
        t.emplace(L"&gt;", L'>');
        t.emplace(L"&apos;", L'\'');
        // Index 0 is code 0x7F, so 0x80 finds &euro; at index 1. The test below keeps
        // one-character entries such as ^ from becoming keys.
        for (int code = 0x80; code <= 0x9F; ++code) {
            const wxString& entity = CodePageEntities[code - 0x7F];
            if (entity.length() > 2 && entity[0] == '&' && entity.Last() == ';')
                t.emplace(entity.ToStdWstring(),
                          TextDecoding::Cp1252Char(static_cast<unsigned char>(code)));
        }
        // Starts at 0xA1 because &nbsp; is already entered as a space. The array holds bare names:
        // 0xE9 is index 73, eacute, and gives the key &eacute;.
        for (int code = 0xA1; code <= 0xFF; ++code)
            t.emplace(L"&" + Latin1EntityNames[code - 0xA0].ToStdWstring() + L";",
                      static_cast<wchar_t>(code));
        return t;
    }();
    return table;
}

template <typename Char>
bool IsCSpace(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsAsciiLetter(wchar_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The field from pos up to the first delimiter outside double quotes; pos ends
// past that delimiter, or at the end when there is none.
template <typename Char, typename Out>
void TakeToken(const Char* s, size_t length, size_t& pos, Char delimiter, bool keepQuotes,
               Out& field)
{
    if (pos >= length)
        return;
    bool inQuotes = false;
    bool previousWasQuote = false;
    size_t run = pos;  // start of the stretch not yet copied into the field
    size_t i = pos;
    while (i < length) {
        const Char c = s[i];
        if (c == Char('"')) {
            field.append(s + run, i - run);
            run = i + 1;
            inQuotes = !inQuotes;
            // Outer quotes are dropped, but a quote that reopens directly after a closing one is a
            // doubled quote and is kept once: "a""b",c gives a"b and leaves pos on the c.
            if (keepQuotes || (inQuotes && previousWasQuote))
                field.append(1, c);
            previousWasQuote = true;
            ++i;
            // The quote branch comes before the delimiter test, so a quote used as delimiter has
            // to end the field here, at the closing quote: "ab"cd gives ab.
            if (!inQuotes && delimiter == Char('"')) {
                pos = i;
                return;
            }
            continue;
        }
        previousWasQuote = false;
        if (c == delimiter && !inQuotes) {
            field.append(s + run, i - run);
            pos = i + 1;
            return;
        }
        ++i;
    }
    field.append(s + run, length - run);
    pos = length;
}

// wcstol-style base-10 read from pos, clamped to the int range. Afterwards pos
// is past the number and the one character after it, or past the first
// character when there is no number.
template <typename Char>
int TakeInt(const Char* s, size_t length, size_t& pos)
{
    if (pos >= length)
        return 0;
    size_t i = pos;
    while (i < length && IsCSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < length && (s[i] == Char('+') || s[i] == Char('-'))) {
        negative = s[i] == Char('-');
        ++i;
    }
    const size_t firstDigit = i;
    int64_t value = 0;
    // The negative limit is one larger, 2147483648, so that INT_MIN itself can be read; 64 bits
    // are needed to hold it.
    const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
    while (i < length && s[i] >= Char('0') && s[i] <= Char('9')) {
        // Digits past the limit are still stepped over, so pos ends behind the whole number:
        // 99999999999 gives 2147483647. Not adding them also keeps value from overflowing.
        if (value < limit) {
            value = value * 10 + (s[i] - Char('0'));
            if (value > limit)
                value = limit;
        }
        ++i;
    }
    // Without a digit pos moves one character from where it began, not from behind skipped blanks
    // or a sign. This reads empty cells: ,5 gives 0, then 5.
    if (i == firstDigit) {
        pos += 1;
        return 0;
    }
    // The next character is consumed whatever it is: 12,34 gives 12 and leaves pos on the 3.
    pos = i < length ? i + 1 : length;
    return static_cast<int>(negative ? -value : value);
}

// Digits at s[from, from + count) as a number, or -1 when one is no digit.
int FixedDigits(const wxString& s, size_t from, size_t count)
{
    int value = 0;
    for (size_t i = from; i < from + count; ++i) {
        const wxUniChar c = s[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + static_cast<int>(c.GetValue() - '0');
    }
    return value;
}

// The numeric reference body (between "&#" and ";") as a code, or 0 when it
// gives none.
uint32_t NumericReferenceValue(const wchar_t* s, size_t length)
{
    // One past the last Unicode code point. Once value gets there no more digits are added, so 32
    // bits suffice and DecodeHtmlEntities still sees a code too large to accept.
    const uint32_t tooBig = 0x110000;
    uint32_t value = 0;
    // Hexadecimal has to be digits to the end, x41 giving 65, while the decimal branch below stops
    // at the first other character, so 65abc gives 65 as well.
    if (length > 0 && s[0] == L'x') {
        for (size_t i = 1; i < length; ++i) {
            const wchar_t c = s[i];
            uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<uint32_t>(c - 'A' + 10);
            else
                return 0;  // not a hexadecimal number: no character
            if (value < tooBig)
                value = value * 16 + digit;
        }
        return value;
    }
    size_t i = 0;
    while (i < length && IsCSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < length && (s[i] == L'+' || s[i] == L'-')) {
        negative = s[i] == L'-';
        ++i;
    }
    for (; i < length && s[i] >= L'0' && s[i] <= L'9'; ++i) {
        if (value < tooBig)
            value = value * 10 + static_cast<uint32_t>(s[i] - L'0');
    }
    return negative ? 0 : value;
}

}  // namespace

wxString PopToken(const wxString& text, size_t& pos, wxUniChar delimiter, bool keepQuotes)
{
    wxString field;
    TakeToken<wchar_t>(text.wx_str(), text.length(), pos,
                       static_cast<wchar_t>(delimiter.GetValue()), keepQuotes, field);
    return field;
}

// Erasing shifts the rest of the string on each call, which adds up on long lines; the index form
// avoids it. From a,b this returns a and leaves b.
wxString PopToken(wxString& text, wxUniChar delimiter, bool keepQuotes)
{
    size_t pos = 0;
    wxString field = PopToken(static_cast<const wxString&>(text), pos, delimiter, keepQuotes);
    text.erase(0, pos);
    return field;
}

// Works on bytes. In UTF-8 an ASCII delimiter cannot match inside a longer character, whose bytes
// are all 0x80 or above.
std::string PopToken(std::string_view text, size_t& pos, char delimiter, bool keepQuotes)
{
    std::string field;
    TakeToken<char>(text.data(), text.size(), pos, delimiter, keepQuotes, field);
    return field;
}

int PopInt(const wxString& text, size_t& pos)
{
    return TakeInt<wchar_t>(text.wx_str(), text.length(), pos);
}

int PopInt(std::string_view text, size_t& pos)
{
    return TakeInt<char>(text.data(), text.size(), pos);
}

int PopInt(wxString& text)
{
    size_t pos = 0;
    const int value = PopInt(static_cast<const wxString&>(text), pos);
    text.erase(0, pos);
    return value;
}

bool PopFlag(wxString& text)
{
    return PopInt(text) != 0;
}

bool PopFlag(std::string_view text, size_t& pos)
{
    return PopInt(text, pos) != 0;
}

// The field is removed from text even when it holds no valid date, so the next call starts at the
// next field. Callers must test the result for validity.
wxDateTime PopDateTime(wxString& text)
{
    wxString field = PopToken(text, ',', false);
    TrimLeftChars(field, " \t");
    if (field.length() < 19)
        return wxDateTime();
    // YYYY-MM-DD?hh:mm:ss, any separator at index 10, anything after the seconds.
    if (field[4] != '-' || field[7] != '-' || field[13] != ':' || field[16] != ':')
        return wxDateTime();
    const int year = FixedDigits(field, 0, 4);
    const int month = FixedDigits(field, 5, 2);
    const int day = FixedDigits(field, 8, 2);
    const int hour = FixedDigits(field, 11, 2);
    const int minute = FixedDigits(field, 14, 2);
    const int second = FixedDigits(field, 17, 2);
    // FixedDigits gives -1 for a non-digit, which the lower bounds catch. The month must be in
    // range before the cast and the day lookup below, which rejects 2023-02-29 but passes
    // 2024-02-29.
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return wxDateTime();
    const auto wxMonth = static_cast<wxDateTime::Month>(month - 1);
    if (day > wxDateTime::GetNumberOfDays(wxMonth, year))
        return wxDateTime();
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxMonth, year,
                      static_cast<wxDateTime::wxDateTime_t>(hour),
                      static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

wxArrayString SplitString(const wxString& text, wxUniChar delimiter)
{
    wxArrayString fields;
    size_t pos = 0;
    const size_t length = text.length();
    // PopToken advances pos whenever text is left, so the loop ends. Empty text gives no fields
    // and a final delimiter adds none: a,,b gives three, a,b, gives two.
    while (pos < length)
        fields.Add(PopToken(text, pos, delimiter, false));
    return fields;
}

void TrimLeftChars(wxString& text, const wxString& chars)
{
    if (text.empty() || chars.empty())
        return;
    const size_t first = text.find_first_not_of(chars);
    if (first == wxString::npos)
        text.clear();
    else if (first > 0)
        text.erase(0, first);
}

void TrimRightChars(wxString& text, const wxString& chars)
{
    if (text.empty() || chars.empty())
        return;
    const size_t last = text.find_last_not_of(chars);
    if (last == wxString::npos)
        text.clear();
    else
        text.erase(last + 1);
}

wxString QuoteCsvField(const wxString& text, bool escapeLineBreaks)
{
    wxString field = text;
    // Folding Windows line ends first leaves no carriage return before an escaped break. The
    // enclosing quotes go on last, or they would be doubled too: say "hi" becomes "say ""hi""",
    // which PopToken reads back as it was.
    field.Replace("\r\n", "\n");
    if (escapeLineBreaks)
        field.Replace("\n", "\\n");
    field.Replace("\"", "\"\"");
    return "\"" + field + "\"";
}

wxString ShortenText(const wxString& text, size_t maxLength)
{
    const size_t length = text.length();
    if (length <= maxLength)
        return text;
    const wxString ellipsis(wchar_t(0x2026));
    // A maxLength of 0 would wrap round in the unsigned subtraction below. Here 0 gives an empty
    // text and 1 the ellipsis alone.
    if (maxLength <= ellipsis.length())
        return ellipsis.Left(maxLength);
    // The ellipsis counts towards the limit and an odd character goes to the head: for 10, kept is
    // 9, tail 4 and head 5.
    const size_t kept = maxLength - ellipsis.length();
    const size_t tail = kept / 2;
    const size_t head = kept - tail;
    return text.Left(head) + ellipsis + text.Right(tail);
}

wxString BreakLongRuns(const wxString& text, size_t runLength, wxUniChar mark,
                       const wxString& stops)
{
    wxString broken;
    broken.reserve(text.length() + text.length() / std::max<size_t>(runLength, 1));
    size_t run = 0;
    for (wxUniChar c : text) {
        if (stops.Find(c) != wxNOT_FOUND) {
            run = 0;
        } else if (run == runLength) {
            // The mark goes before the first character too many, which then opens the new run,
            // hence 1: with a runLength of 3, abcdefg is split into abc, def and g. If stops
            // contains the mark, a second pass adds nothing.
            broken += mark;
            run = 1;
        } else {
            ++run;
        }
        broken += c;
    }
    return broken;
}

wxString MakeValidFileName(const wxString& text)
{
    // Characters Windows forbids in names; Linux forbids only "/" (in this set)
    // and NUL (dropped below with the other control characters). Replacing all
    // of them here gives the same names as a Windows build of this program
    // makes, and files that can be copied to a Windows disk.
    static const wxString forbidden = "/\\:*?\"<>|";
    // Different texts can end up with the same name: a.b and a b both give a_b. Control characters
    // match no branch and are dropped.
    std::wstring name;
    name.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (!c.IsAscii())
            name += L'_';
        else if (forbidden.find(c) != wxString::npos)
            name += L'-';
        else if (c == ' ' || c == '.')
            name += L'_';
        else if (c >= '!' && c <= '~')
            name += static_cast<wchar_t>(c.GetValue());
    }
    // Substitutes at either end are cut off. A text of nothing else, such as two dots, gives an
    // empty name, which callers must expect.
    const size_t first = name.find_first_not_of(L"_-");
    if (first == std::wstring::npos)
        return wxString();
    const size_t last = name.find_last_not_of(L"_-");
    name = name.substr(first, last - first + 1);
    if (name.length() > 200)
        name.resize(200);
    return wxString(name);
}

wxString DecodeHtmlEntities(const wxString& text)
{
    if (text.empty() || text.find('&') == wxString::npos)
        return text;
    const wchar_t* s = text.wx_str();
    const size_t length = text.length();
    std::wstring out;
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        const wchar_t c = s[i];
        const bool named = c == L'&' && i + 1 < length && IsAsciiLetter(s[i + 1]);
        const bool numeric = c == L'&' && i + 1 < length && s[i + 1] == L'#';
        if (!named && !numeric) {
            out += c;
            ++i;
            continue;
        }
        size_t semicolon = i + 1;
        while (semicolon < length && s[semicolon] != L';')
            ++semicolon;
        // With no semicolon left, no later reference can be complete either, so the rest is copied
        // at once instead of being searched again from each further &.
        if (semicolon >= length) {
            out.append(s + i, length - i);
            break;
        }
        bool decoded = false;
        if (named) {
            const auto& table = NamedReferences();
            const auto found = table.find(std::wstring(s + i, semicolon + 1 - i));
            if (found != table.end()) {
                out += found->second;
                decoded = true;
            }
        } else {
            const uint32_t code = NumericReferenceValue(s + i + 2, semicolon - i - 2);
            const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
            if (code >= 1 && code <= 0x10FFFF && !surrogate) {
                out += static_cast<wchar_t>(code);
                decoded = true;
            }
        }
        if (!decoded)
            out.append(s + i, semicolon + 1 - i);
        // Scanning resumes behind the semicolon, so decoded output is not decoded again: &amp;lt;
        // gives &lt; and not <. An unknown reference is likewise copied whole, without looking
        // inside it.
        i = semicolon + 1;
    }
    return wxString(out);
}
