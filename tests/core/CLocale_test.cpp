// Numbers in files use the C locale whatever the user's locale is.
#include "CLocale.h"
#include "DateHelpers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>
#include <string>
#include <thread>
#include <vector>

// Checks that the C-locale helpers write and read numbers with a decimal point even when the
// process runs in a decimal-comma locale, while FormatNumber follows that locale. The first tests
// fix the results of formatting and parsing, including where a parse stops. The later ones switch
// the process locale for a while and then format from eight threads at once.
TEST(CFormat, FormatsLikePrintfInTheCLocale)
{
    // 12.25 is an exact tie and goes to the even digit, 12.2. The double nearest 0.05 lies
    // slightly above it, so the next line gives 0.1.
    EXPECT_EQ(CFormat("%3.1f", 12.25), "12.2");
    EXPECT_EQ(CFormat("%i,%3.1f,%s", -7, 0.05, "x"), "-7,0.1,x");
    EXPECT_EQ(CFormat("%s", ""), "");
    EXPECT_EQ(CFormatW("%.2f", 3.14159), "3.14");
    EXPECT_EQ(CFormatW("%s", u8"café"), wxString::FromUTF8(u8"café"));
}

TEST(CFormat, LongOutputIsWrittenWhole)
{
    const std::string long_text(1000, 'z');
    EXPECT_EQ(CFormat("%s|%d", long_text.c_str(), 5), long_text + "|5");
    EXPECT_EQ(CFormatW("%s", long_text.c_str()).length(), 1000u);
}

TEST(CFormat, LeavesTheThreadsLocaleAsItWas)
{
    // With a zero argument uselocale only reports the thread's current locale, so the check itself
    // changes nothing.
    const locale_t before = uselocale(static_cast<locale_t>(0));
    CFormat("%f", 1.5);
    EXPECT_EQ(uselocale(static_cast<locale_t>(0)), before);
}

TEST(CStrTo, ParseWithTheCLibraryEndContract)
{
    char* end = nullptr;
    const char* narrow = " 12.5abc";
    EXPECT_DOUBLE_EQ(CStrToD(narrow, &end), 12.5);
    // Skipped blanks count towards the end position: one blank and "12.5" make 5.
    EXPECT_EQ(end, narrow + 5);
    const char* comma = "1,5";
    EXPECT_DOUBLE_EQ(CStrToD(comma, &end), 1.0);
    EXPECT_EQ(end, comma + 1);

    wchar_t* wend = nullptr;
    const wchar_t* wide = L"-0.25;";
    EXPECT_DOUBLE_EQ(CStrToD(wide, &wend), -0.25);
    EXPECT_EQ(wend, wide + 5);

    const char* number = "  -42x";
    EXPECT_EQ(CStrToL(number, &end, 10), -42);
    EXPECT_EQ(end, number + 5);
    EXPECT_EQ(CStrToL("ff", nullptr, 16), 255);
    const wchar_t* wnumber = L"+17 ";
    EXPECT_EQ(CStrToL(wnumber, &wend, 10), 17);
    EXPECT_EQ(wend, wnumber + 3);
    const char* none = "x1";
    // With no digits the result is 0 and the end stays at the start, which tells this case from a
    // real 0.
    EXPECT_EQ(CStrToL(none, &end, 10), 0);
    EXPECT_EQ(end, none);
}

TEST(CLocale, FileNumbersIgnoreADecimalCommaLocaleScreenNumbersFollowIt)
{
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"}) {
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    }
    ASSERT_NE(found, nullptr) << "the German locale is missing (scripts/deps.sh installs it)";
    // Read while the German locale is active but checked after the reset below, so that a failure
    // cannot leave the locale switched for later tests.
    const bool commaLocale = std::string(std::localeconv()->decimal_point) == ",";
    // Files.
    EXPECT_EQ(CFormatNumber(12.5, 3), "12.5");
    // Three decimals would round 0.0009 to 0.001, so the number is written with an exponent
    // instead.
    EXPECT_EQ(CFormatNumber(0.0009, 3), "9.000e-04");
    EXPECT_EQ(CFormat("%3.1f", 12.5), "12.5");
    EXPECT_EQ(CFormatW("%3.1f", 12.5), "12.5");
    EXPECT_DOUBLE_EQ(CStrToD("12.5", nullptr), 12.5);
    EXPECT_DOUBLE_EQ(CStrToD(L"12.5", nullptr), 12.5);
    // The screen.
    const struct {
        double value;
        unsigned decimals;
        const char* text;
    } screen[] = {{12.5, 3, "12,5"}, {-0.25, 3, "-0,25"}, {40.0, 3, "40"},
                  {0.0009, 3, "9,000e-04"}, {151.209295, 6, "151,209295"}};
    for (const auto& c : screen)
        EXPECT_EQ(FormatNumber(c.value, c.decimals), c.text) << c.value;
    std::setlocale(LC_ALL, "C");
    EXPECT_TRUE(commaLocale) << found;
    EXPECT_EQ(FormatNumber(12.5, 3), "12.5");
}

TEST(CFormat, IsSafeOnManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        // The thread number is copied because the loop goes on changing it. A thread writes only
        // its own element of failures, so the counters need no lock.
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 2000; ++i) {
                if (CFormat("%d.%d", t, i % 10) != std::to_string(t) + "." + std::to_string(i % 10))
                    ++failures[static_cast<size_t>(t)];
                if (CFormat("%3.1f", 0.5 + t) != std::to_string(t) + ".5")
                    ++failures[static_cast<size_t>(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}
