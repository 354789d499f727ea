// The shared text decoders: the UTF-8 check, Windows-1252 and the readers'
// choice between them.
#include "TextDecoding.h"

#include <gtest/gtest.h>

#include <string>

using namespace TextDecoding;

// Strings that look harmless at the start are here because they fail late: sixteen ASCII bytes
// followed by a cut-off sequence show that the check still looks at the tail after whole blocks of
// eight have passed.
TEST(TextDecoding, Utf8CheckAcceptsOnlyWellFormedUtf8)
{
    struct Case {
        std::string bytes;
        bool valid;
    };
    // The NUL case gives its length of 10, since a string built from the bare literal would stop
    // at "nul" and test nothing about embedded zeros.
    const Case cases[] = {
        {"", true},
        {"plain ASCII text, longer than one block of eight", true},
        {std::string("nul\0inside", 10), true},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},                    // U+10FFFF
        {"\xC3", false},                                // cut off
        {"abcdefghijklmnop\xE2\x82", false},            // cut off after ASCII blocks
        {"\x80", false},                                // lone continuation byte
        {"\xC0\x80", false},                            // overlong NUL
        {"\xE0\x80\x81", false},                        // overlong
        {"\xF0\x80\x80\x80", false},                    // overlong
        {"\xED\xA0\x80", false},                        // UTF-16 surrogate
        {"\xF4\x90\x80\x80", false},                    // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"caf\xE9", false},                             // Windows-1252
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
    }
}

// The five bytes without a Windows-1252 character become the control characters of the same
// number, so this form has a result for them too: 0x81 becomes U+0081, which is C2 81 in UTF-8.
TEST(TextDecoding, Windows1252MapsEveryByteAndUndefinedOnesAsControls)
{
    struct Case {
        std::string bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"caf\xE9", "caf\xC3\xA9"},
        {"\x80", "\xE2\x82\xAC"},            // euro sign
        {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},
        {"\x9F\xFF", "\xC5\xB8\xC3\xBF"},
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Cp1252ToUtf8(c.bytes), c.utf8);
        // The wide form is held to the same expected text, so the two decoders cannot drift apart.
        EXPECT_TRUE(Cp1252ToString(c.bytes) == wxString::FromUTF8(c.utf8));
    }

    // With Undefined::Fails a refused text leaves the output as it was, without even the "a"
    // before the bad byte. The neighbouring byte 0x8E is defined and replaces the old content.
    wxString text = "kept";
    EXPECT_FALSE(Cp1252ToString("a\x8D", Undefined::Fails, text));
    EXPECT_TRUE(text == "kept");
    EXPECT_TRUE(Cp1252ToString("a\x8E", Undefined::Fails, text));
    EXPECT_TRUE(text == wxString(L"a\u017D"));
}

TEST(TextDecoding, Windows1252EncodingIsTheInverseOfDecoding)
{
    // All 256 bytes, NUL included, survive the round trip. This depends on the undefined bytes
    // having become distinct control characters, which the encoder must take back.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::string bytes;
    ASSERT_TRUE(StringToCp1252(Cp1252ToString(all), bytes));
    EXPECT_EQ(bytes, all);
    EXPECT_FALSE(StringToCp1252(wxString(L"\u4E2D"), bytes));
}

TEST(TextDecoding, MarkedTextFollowsItsMarkElseUtf8ElseWindows1252)
{
    struct Case {
        std::string bytes;
        bool ok;
        const wchar_t* text;
    };
    // The literals are split after the mark because a hex escape takes in every hex digit that
    // follows: without the split, the "ca" of "caf" would belong to \xBF. The UTF-16 cases give
    // their length, 6, to keep the zero bytes.
    const Case cases[] = {
        {"caf\xC3\xA9", true, L"caf\u00E9"},
        {"\xEF\xBB\xBF" "caf\xC3\xA9", true, L"caf\u00E9"},
        {std::string("\xFF\xFEh\0i\0", 6), true, L"hi"},
        {std::string("\xFE\xFF\0h\0i", 6), true, L"hi"},
        {"caf\xE9 \x80 5", true, L"caf\u00E9 \u20AC 5"},
        {"text with \x81 undefined", false, L""},
        {"\xEF\xBB\xBF" "caf\xE9", false, L""},  // not UTF-8 after its mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        wxString text;
        EXPECT_EQ(DecodeMarkedText(c.bytes, text), c.ok);
        // After a refusal only the return value is checked, not what the output holds.
        if (c.ok) {
            EXPECT_TRUE(text == wxString(c.text));
        }
    }
    // Latin-1 gives each byte the code point of its own number, so 0x80 is U+0080 here and not the
    // euro sign.
    EXPECT_TRUE(Latin1ToString("\x80\x81\xE9") == wxString(L"\u0080\u0081\u00E9"));
}

// This decoder reports no failure. A text that is not UTF-8 after its mark is read again from its
// first byte as Windows-1252, so EF BB BF E9 gives four characters.
TEST(TextDecoding, BodiesAreUtf8WithoutTheirMarkElseWholeWindows1252)
{
    struct Case {
        std::string bytes;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"", L""},
        {"\xEF\xBB\xBF", L""},
        {"\xEF\xBB\xBF" "1.6", L"1.6"},
        {"\xEF\xBB\xBF\xE9", L"\u00EF\u00BB\u00BF\u00E9"},  // the mark is decoded too
        {"\x93q\x94 \x81", L"\u201Cq\u201D \u0081"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_TRUE(DecodeUtf8OrCp1252(c.bytes) == wxString(c.text));
    }
}

// Here the mark goes even when the rest falls back to Windows-1252, unlike in DecodeUtf8OrCp1252,
// and text marked as UTF-16 is converted as well.
TEST(TextDecoding, WholeTextsBecomeUtf8WithoutMark)
{
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xEF\xBB\xBF" "caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xEF\xBB\xBF" "caf\xE9", "caf\xC3\xA9"},  // the mark is dropped
        {std::string("\xFF\xFEh\0\xE9\0", 6), "h\xC3\xA9"},
        {"\x80\x81", "\xE2\x82\xAC\xC2\x81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(DecodeToUtf8(std::string(c.bytes)), c.utf8);
    }
}
