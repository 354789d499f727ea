// The shared text helpers: CSV fields, numbers, trimming, file names, HTML references.
#include "kywxFileCommon.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Builds expected text from UTF-8 explicitly, because a plain narrow literal would be converted by
// the current locale.
wxString W(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// One input with both results of taking a field: the field itself and the text left once its
// delimiter is gone too.
struct TokenCase {
    const char* text;
    char delimiter;
    bool keepQuotes;
    const char* field;
    const char* rest;
};

// Quotes count anywhere in a field, not only at its start: a"b,c"d,e gives ab,cd because the comma
// stands between quotes. A doubled quote inside quotes yields one quote, or stays doubled when
// quotes are kept. An unclosed quote runs to the end of the text. With the quote itself as
// delimiter, the first one opens and the second ends the field.
const TokenCase TokenCases[] = {
    {"\"\"", ',', false, "", ""},
    {"\"\"\"a\"", ',', false, "\"a", ""},
    {"\"a,b\",c", ',', true, "\"a,b\"", "c"},
    {"\"a,b\"\"c\",d", ',', false, "a,b\"c", "d"},
    {"\"a,b\"\"c\",d", ',', true, "\"a,b\"\"c\"", "d"},
    {"x,,y", ',', false, "x", ",y"},
    {",y", ',', false, "", "y"},
    {"whole", ',', false, "whole", ""},
    {"a\"b,c\"d,e", ',', false, "ab,cd", "e"},
    {"a|b|", '|', false, "a", "b|"},
    {"ab\"cd\"ef", '"', false, "abcd", "ef"},
    {"unclosed \"a,b", ',', false, "unclosed a,b", ""},
    {"", ',', false, "", ""},
};

}  // namespace

// The form that shortens its text and the two that move a position must agree on every row, so
// each gets its own fresh input.
TEST(PopToken, AllFormsTakeTheFirstFieldOffTheFront)
{
    for (const TokenCase& c : TokenCases) {
        SCOPED_TRACE(c.text);
        wxString text = c.text;
        EXPECT_EQ(PopToken(text, c.delimiter, c.keepQuotes), c.field);
        EXPECT_EQ(text, c.rest);

        const wxString whole = c.text;
        size_t pos = 0;
        EXPECT_EQ(PopToken(whole, pos, c.delimiter, c.keepQuotes), c.field);
        // The position counts characters in a wxString and bytes in a string_view; the rows are
        // plain ASCII, where both give the same rest.
        EXPECT_EQ(whole.Mid(pos), c.rest);

        const std::string narrow = c.text;
        size_t bytePos = 0;
        EXPECT_EQ(PopToken(std::string_view(narrow), bytePos, c.delimiter, c.keepQuotes), c.field);
        EXPECT_EQ(narrow.substr(bytePos), c.rest);
    }
}

TEST(PopToken, PositionFormsWalkAWholeLineWithoutChangingIt)
{
    // A u8 literal can initialise a std::string only before C++20, where its element type becomes
    // char8_t.
    const std::string line = u8"\"Sydney, Observatory Hill\",é,,\"say \"\"hi\"\"\",42";
    const std::vector<std::string> expected = {u8"Sydney, Observatory Hill", u8"é", "",
                                               "say \"hi\"", "42"};
    std::vector<std::string> narrowCells;
    size_t pos = 0;
    // The loop ends when the position reaches the end of the line, so a line closing with a
    // delimiter would give no last empty cell here. This one ends in 42 and gives all five.
    while (pos < line.size())
        narrowCells.push_back(PopToken(std::string_view(line), pos, ',', false));
    EXPECT_EQ(narrowCells, expected);

    const wxString wide = wxString::FromUTF8(line.c_str());
    std::vector<std::string> wideCells;
    size_t widePos = 0;
    while (widePos < wide.length())
        wideCells.push_back(PopToken(wide, widePos, ',', false).utf8_string());
    EXPECT_EQ(wideCells, expected);
    // The position form must leave the line itself untouched, or later positions would point at
    // the wrong cells.
    EXPECT_EQ(wide, wxString::FromUTF8(line.c_str()));
}

// A position outside the text is an ordinary empty field and must not move. The 7 lies beyond a
// view of three bytes, where string_view's own substr would throw, so the functions have to check
// before they cut.
TEST(PopToken, PositionAtOrPastTheEndGivesAnEmptyField)
{
    const wxString text = "a,b";
    size_t pos = 3;
    EXPECT_EQ(PopToken(text, pos, ',', false), "");
    EXPECT_EQ(pos, 3u);
    std::string_view narrow = "a,b";
    size_t bytePos = 7;
    EXPECT_EQ(PopToken(narrow, bytePos, ',', false), "");
    EXPECT_EQ(bytePos, 7u);
    EXPECT_EQ(PopInt(narrow, bytePos), 0);
    EXPECT_EQ(bytePos, 7u);
}

namespace {

// The rest is what remains after the number and one more character, whatever that character is.
struct IntCase {
    const char* text;
    int value;
    const char* rest;
};

// Only one character goes after the number, so "12ab" leaves "b". Without a number the value is 0
// and still one character goes: "abc" leaves "bc", and "- 5" leaves " 5" because a sign alone is
// no number. Numbers out of range are clamped, but all their digits are consumed, so the next
// field still starts at "z".
const IntCase IntCases[] = {
    {"12,34", 12, "34"},
    {"abc", 0, "bc"},
    {"7", 7, ""},
    {"", 0, ""},
    {" \t-5;x", -5, "x"},
    {"+3", 3, ""},
    {"- 5", 0, " 5"},
    {"-0,1", 0, "1"},
    {"2147483647,", INT_MAX, ""},
    {"2147483648,", INT_MAX, ""},
    {"99999999999999999999999,z", INT_MAX, "z"},
    {"-2147483648,", INT_MIN, ""},
    {"-2147483649,z", INT_MIN, "z"},
    {"-99999999999999999999999,z", INT_MIN, "z"},
    {"12ab", 12, "b"},
};

}  // namespace

TEST(PopInt, ReadsALeadingNumberAndDropsTheCharacterAfterIt)
{
    for (const IntCase& c : IntCases) {
        SCOPED_TRACE(c.text);
        wxString text = c.text;
        EXPECT_EQ(PopInt(text), c.value);
        EXPECT_EQ(text, c.rest);

        const wxString whole = c.text;
        size_t pos = 0;
        EXPECT_EQ(PopInt(whole, pos), c.value);
        EXPECT_EQ(whole.Mid(pos), c.rest);

        const std::string narrow = c.text;
        size_t bytePos = 0;
        EXPECT_EQ(PopInt(std::string_view(narrow), bytePos), c.value);
        EXPECT_EQ(narrow.substr(bytePos), c.rest);
    }
}

// The "x" is no number, reads as 0 and is therefore false.
TEST(PopFlag, IsTrueForEveryNumberButZero)
{
    wxString text = "1,0,-3,x";
    const std::vector<bool> expected = {true, false, true, false};
    std::vector<bool> wide;
    // The loop ends because each call on a text that is not empty removes at least one character,
    // even when it finds no number.
    while (!text.empty())
        wide.push_back(PopFlag(text));
    EXPECT_EQ(wide, expected);

    const std::string narrow = "1,0,-3,x";
    std::vector<bool> bytes;
    size_t pos = 0;
    while (pos < narrow.size())
        bytes.push_back(PopFlag(std::string_view(narrow), pos));
    EXPECT_EQ(bytes, expected);
}

// The first field is removed whether or not it holds a valid time, so a bad time does not shift
// the fields after it.
TEST(PopDateTime, ReadsTheFirstFieldAsLocalTime)
{
    struct Case {
        const char* text;
        bool valid;
        const char* rest;
    };
    // Fractions of a second and a trailing Z are accepted but have no effect: 14:05:09.250Z stays
    // 14:05:09 local time, with no shift from UTC. A date without a time is refused, as is a
    // second of 60.
    const Case cases[] = {
        {"2026-12-16 14:05:09,rest", true, "rest"},
        {"2026-12-16T14:05:09", true, ""},
        {" \t2026-12-16 14:05:09.250Z,x", true, "x"},
        {"\"2026-12-16 14:05:09\",q", true, "q"},
        {"2026-12-16", false, ""},
        {"2026-12-16 25:00:00,r", false, "r"},
        {"2026-12-16 14:60:00", false, ""},
        {"2026-12-16 14:05:60", false, ""},
        {"2025-02-29 10:00:00", false, ""},
        {"2026-13-01 10:00:00", false, ""},
        {"2026-12-00 10:00:00", false, ""},
        {"2026/12/16 14:05:09", false, ""},
        {"20x6-12-16 14:05:09", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        wxString text = c.text;
        const wxDateTime dt = PopDateTime(text);
        EXPECT_EQ(dt.IsValid(), c.valid);
        EXPECT_EQ(text, c.rest);
        if (c.valid) {
            // The parts are read back in local time, the zone they were parsed in, so the result
            // does not depend on the zone of the machine.
            const wxDateTime::Tm tm = dt.GetTm(wxDateTime::Local);
            EXPECT_EQ(tm.year, 2026);
            EXPECT_EQ(tm.mon, wxDateTime::Dec);
            EXPECT_EQ(tm.mday, 16);
            EXPECT_EQ(tm.hour, 14);
            EXPECT_EQ(tm.min, 5);
            EXPECT_EQ(tm.sec, 9);
            EXPECT_EQ(tm.msec, 0);
        }
    }
}

// The counterpart of the refused 2025-02-29: the day is checked against the length of the month in
// that very year.
TEST(PopDateTime, AcceptsTheLeapDayOfALeapYear)
{
    wxString text = "2024-02-29 23:59:59";
    const wxDateTime dt = PopDateTime(text);
    ASSERT_TRUE(dt.IsValid());
    EXPECT_EQ(dt.GetDay(wxDateTime::Local), 29);
    EXPECT_EQ(dt.GetMonth(wxDateTime::Local), wxDateTime::Feb);
}

// Leading and doubled delimiters give empty fields, but a trailing one does not: "a|b|" has two
// fields, "|a" has two as well, and an empty text has none. A line break between quotes stays in
// its field even when it is the delimiter.
TEST(SplitString, SplitsOutsideQuotesAndDropsQuotes)
{
    struct Case {
        const char* text;
        char delimiter;
        std::vector<wxString> fields;
    };
    const std::vector<Case> cases = {
        {"a|b|", '|', {"a", "b"}},
        {"|a", '|', {"", "a"}},
        {"a||b", '|', {"a", "", "b"}},
        {"", '|', {}},
        {"x\"y\"\nz", '\n', {"xy", "z"}},
        {"\"one\ntwo\"\nthree", '\n', {"one\ntwo", "three"}},
        {"only", ',', {"only"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const wxArrayString fields = SplitString(c.text, c.delimiter);
        EXPECT_EQ(std::vector<wxString>(fields.begin(), fields.end()), c.fields);
    }
}

// Each function works on its own end and stops at the first character outside the set, so inner
// matches stay. An empty set removes nothing.
TEST(TrimChars, RemoveOnlyCharactersOfTheSet)
{
    struct Case {
        const char* text;
        const char* chars;
        const char* left;
        const char* right;
    };
    const Case cases[] = {
        {" \t abc \t", " \t", "abc \t", " \t abc"},
        {"xxaxx", "x", "axx", "xxa"},
        {"xxxx", "x", "", ""},
        {"abc", "", "abc", "abc"},
        {"", "x", "", ""},
        {"a b", " ", "a b", "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        wxString left = c.text;
        TrimLeftChars(left, c.chars);
        EXPECT_EQ(left, c.left);
        // The right side starts again from the original text, so the two results are independent.
        wxString right = c.text;
        TrimRightChars(right, c.chars);
        EXPECT_EQ(right, c.right);
    }
}

// The pair \r\n counts as one break and is written as a single line feed, or as backslash and n
// when escaping. A lone \r is left as it is in the escaped form. Quotes are doubled in either
// form.
TEST(QuoteCsvField, QuotesAndOptionallyEscapesLineBreaks)
{
    struct Case {
        const char* text;
        bool escape;
        const char* quoted;
    };
    const Case cases[] = {
        {"say \"hi\"\r\nbye", true, "\"say \"\"hi\"\"\\nbye\""},
        {"say \"hi\"\r\nbye", false, "\"say \"\"hi\"\"\nbye\""},
        {"a\nb", true, "\"a\\nb\""},
        {"a\rb", true, "\"a\rb\""},
        {"", false, "\"\""},
        {"plain", false, "\"plain\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuoteCsvField(c.text, c.escape), c.quoted);
    }
}

// Slashes and the other reserved punctuation become "-", while spaces, dots and characters outside
// ASCII become "_". Control characters vanish. Then "-" and "_" are trimmed from both ends, so "é"
// alone ends up as an empty name, which callers must expect. In "café au lait" the é and the space
// give the two underscores.
TEST(MakeValidFileName, MapsTextToAPortableName)
{
    struct Case {
        wxString text;
        wxString name;
    };
    const std::vector<Case> cases = {
        {"/fwo/IDN60801/IDN60801.95740.axf", "fwo-IDN60801-IDN60801_95740_axf"},
        {"a b.c", "a_b_c"},
        {W("é"), ""},
        {W("café au lait"), "caf__au_lait"},
        {"", ""},
        {" ._- ..", ""},
        {"a\\b:c*d?e\"f<g>h|i", "a-b-c-d-e-f-g-h-i"},
        {"tab\there\x7f", "tabhere"},
        {"--_name_--", "name"},
        {wxString("a\0b", 3), "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.utf8_string());
        EXPECT_EQ(MakeValidFileName(c.text), c.name);
    }
}

TEST(MakeValidFileName, CutsTo200CharactersAfterTrimming)
{
    EXPECT_EQ(MakeValidFileName(wxString('a', 250)), wxString('a', 200));
    // The cut comes after trimming, so the name may end in "_".
    const wxString name = MakeValidFileName(wxString('a', 199) + " b");
    // The input has 201 characters: 199 letters, a space that becomes "_", and "b". The cut at 200
    // removes the "b" and nothing trims again.
    EXPECT_EQ(name, wxString('a', 199) + "_");
    // This fixes the order: 204 characters lose four underscores and keep all 200 letters, whereas
    // cutting first would leave 198.
    EXPECT_EQ(MakeValidFileName("__" + wxString('a', 200) + "__"), wxString('a', 200));
}

// The limit includes the ellipsis, and an odd remainder goes to the front: a limit of 6 leaves 5
// characters, 3 before and 2 after. A limit of 1 has room for the ellipsis alone, and 0 gives
// nothing.
TEST(ShortenText, KeepsShortTextsAndCutsTheMiddleOfLongOnes)
{
    const wxString ellipsis(wchar_t(0x2026));
    struct Case {
        wxString text;
        size_t limit;
        wxString shown;
    };
    const Case cases[] = {
        {"", 5, ""},
        {"abcde", 5, "abcde"},
        {"abcdef", 5, "ab" + ellipsis + "ef"},
        {"abcdefg", 6, "abc" + ellipsis + "fg"},
        {"abcdef", 1, ellipsis},
        {"abcdef", 0, ""},
        {"line one\nline two", 9, "line" + ellipsis + " two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.utf8_string());
        const wxString shown = ShortenText(c.text, c.limit);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.length(), c.limit);
    }
}

TEST(ShortenText, BoundsA50MegabyteAddressToTheShownLength)
{
    // 50u << 20 is 52,428,800 letters, with distinct ends so that the kept head and tail can be
    // recognised.
    const wxString address =
        "http://127.0.0.1/" + wxString('a', 50u << 20) + "/IDN60801.95740.axf";
    const wxString shown = ShortenText(address);
    EXPECT_EQ(shown.length(), ShownTextLength);
    EXPECT_TRUE(shown.StartsWith("http://127.0.0.1/aaa"));
    EXPECT_TRUE(shown.EndsWith("aaa/IDN60801.95740.axf"));
    EXPECT_NE(shown.Find(wchar_t(0x2026)), wxNOT_FOUND);
    // These bounds guard the constant itself, so a changed default stays readable without growing
    // long.
    EXPECT_GE(ShownTextLength, 200u) << "a few hundred characters";
    EXPECT_LE(ShownTextLength, 500u);
}

// The text is decoded once only, so "&amp;lt;" gives "&lt;" and not "<". Names are case-sensitive,
// and whatever is not recognised stays as written.
TEST(DecodeHtmlEntities, DecodesNamedAndNumericReferences)
{
    struct Case {
        wxString text;
        wxString decoded;
    };
    // A reference runs from "&" to the next ";": in "A&B &amp; C" it is "B &amp", an unknown name,
    // so the whole stays. Decimal numbers may have a leading space and trailing letters, as "&#
    // 65;" and "&#65abc;" both give "A". Hexadecimal numbers need a small x.
    const std::vector<Case> cases = {
        {"A&amp;B", "A&B"},
        {W("&eacute;t&eacute;"), W("été")},
        {"&#233;", W("é")},
        {"&#xe9;", W("é")},
        {"&#xE9;", W("é")},
        {"&#0;", "&#0;"},
        {"&#-5;", "&#-5;"},
        {"&#;", "&#;"},
        {"&#x;", "&#x;"},
        {"&#X41;", "&#X41;"},
        {"&#xZZ;", "&#xZZ;"},
        {"&#65;&#x42;C", "ABC"},
        {"&# 65;", "A"},
        {"&#65abc;", "A"},
        {"&unknown;", "&unknown;"},
        {"R&D", "R&D"},
        {"&circ;", "&circ;"},
        {"&tilde;", "&tilde;"},
        {"a & b", "a & b"},
        {"A&B &amp; C", "A&B &amp; C"},
        {"&amp;lt;", "&lt;"},
        {"&nbsp;", " "},
        {"&quot;&lt;&gt;&apos;", "\"<>'"},
        {"&AMP;", "&AMP;"},
        {"&euro;", wxString(wxUniChar(0x20AC))},
        {"&oelig;", wxString(wxUniChar(0x0153))},
        {"&Yuml;", wxString(wxUniChar(0x0178))},
        {"&trade;", wxString(wxUniChar(0x2122))},
        {"&iexcl;", wxString(wxUniChar(0x00A1))},
        {"&yuml;", wxString(wxUniChar(0x00FF))},
        {"&deg;C", W("°C")},
        {"x &amp", "x &amp"},
        {"&#233", "&#233"},
        {"&amp;&#", "&&#"},
        {"no refs", "no refs"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.utf8_string());
        EXPECT_EQ(DecodeHtmlEntities(c.text), c.decoded);
    }
}

// The length of 1 relies on a 32-bit wchar_t; where it has 16 bits, such a character is stored as
// two units. Decimal 128512 is the same code as hexadecimal 1F600.
TEST(DecodeHtmlEntities, CodesBeyondTheBasicPlaneAreOneCharacter)
{
    const wxString smile = DecodeHtmlEntities("&#x1F600;");
    ASSERT_EQ(smile.length(), 1u);
    EXPECT_EQ(smile[0].GetValue(), 0x1F600u);
    EXPECT_EQ(DecodeHtmlEntities("&#128512;"), smile);
    EXPECT_EQ(DecodeHtmlEntities("&#x10FFFF;").length(), 1u);
}

// D800 and DFFF are the ends of the surrogate range, and 110000 is the first code past the last
// valid one. The longest numbers do not fit in 32 bits, the decimal one not even in 64, so they
// must be refused and not wrapped round into a valid code.
TEST(DecodeHtmlEntities, SurrogatesAndCodesBeyondUnicodeStayUnchanged)
{
    for (const char* text : {"&#xD800;", "&#xDFFF;", "&#55296;", "&#x110000;", "&#1114112;",
                             "&#99999999999999999999;", "&#xFFFFFFFFFFFF;"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DecodeHtmlEntities(text), text);
    }
}
