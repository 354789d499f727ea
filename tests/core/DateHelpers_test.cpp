// Date conversions, rounding and number formatting.
#include "DateHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace bg = boost::gregorian;
namespace bpt = boost::posix_time;

namespace {

// Builds an expected time from plain ints; the casts match the narrower types of the date
// constructor. Microseconds are added as a duration of their own, so they don't depend on the
// resolution of time_duration's fourth argument.
bpt::ptime At(int y, int mo, int d, int h, int mi, int s, long us = 0)
{
    return bpt::ptime(bg::date(static_cast<unsigned short>(y), static_cast<unsigned short>(mo),
                               static_cast<unsigned short>(d)),
                      bpt::time_duration(h, mi, s) + bpt::microseconds(us));
}

// Takes year, month, day in reading order, while the wxDateTime constructor wants the day first.
// The result is in local time.
wxDateTime Local(int y, wxDateTime::Month mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), mo, y,
                      static_cast<wxDateTime::wxDateTime_t>(h),
                      static_cast<wxDateTime::wxDateTime_t>(mi),
                      static_cast<wxDateTime::wxDateTime_t>(s),
                      static_cast<wxDateTime::wxDateTime_t>(ms));
}

}  // namespace

TEST(WxDateToGregorian, GivesTheLocalCalendarDay)
{
    // One second before midnight on a leap day: a conversion by way of UTC could land on a
    // neighbouring day.
    EXPECT_EQ(WxDateToGregorian(Local(2024, wxDateTime::Feb, 29, 23, 59, 59)),
              bg::date(2024, 2, 29));
    // 1400 and 9999 are the first and last years that boost's Gregorian dates can hold.
    EXPECT_EQ(WxDateToGregorian(Local(1400, wxDateTime::Jan, 1)), bg::date(1400, 1, 1));
    EXPECT_EQ(WxDateToGregorian(Local(9999, wxDateTime::Dec, 31)), bg::date(9999, 12, 31));
}

TEST(WxDateToGregorian, InvalidOrOutOfRangeGivesNotADate)
{
    EXPECT_TRUE(WxDateToGregorian(wxDateTime()).is_not_a_date());
    EXPECT_TRUE(WxDateToGregorian(wxInvalidDateTime).is_not_a_date());
    // One day before that range. boost's date constructor would throw here, so the helper has to
    // turn it into not_a_date.
    EXPECT_TRUE(WxDateToGregorian(Local(1399, wxDateTime::Dec, 31)).is_not_a_date());
}

TEST(WxDateTimeToPtime, RoundsToTheSecondOnRequest)
{
    struct Case {
        wxDateTime dt;
        bool round;
        bpt::ptime expected;
    };
    // Rounding goes up from 500 ms and may carry through to the year, as 23:59:59.600 on 31
    // December becomes 1 January. Without rounding the milliseconds are kept, so 7 ms becomes 7000
    // microseconds.
    const Case cases[] = {
        {Local(2024, wxDateTime::Dec, 31, 23, 59, 59, 600), true, At(2025, 1, 1, 0, 0, 0)},
        {Local(2024, wxDateTime::Dec, 31, 23, 59, 59, 600), false,
         At(2024, 12, 31, 23, 59, 59, 600000)},
        {Local(2024, wxDateTime::Mar, 5, 10, 30, 0, 499), true, At(2024, 3, 5, 10, 30, 0)},
        {Local(2024, wxDateTime::Mar, 5, 10, 30, 0, 500), true, At(2024, 3, 5, 10, 30, 1)},
        {Local(2024, wxDateTime::Mar, 5, 10, 30, 0, 7), false, At(2024, 3, 5, 10, 30, 0, 7000)},
    };
    for (const Case& c : cases) {
        // The element's position in the table, printed with a failure to identify the case.
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(WxDateTimeToPtime(c.dt, c.round), c.expected);
    }
    EXPECT_TRUE(WxDateTimeToPtime(wxDateTime(), true).is_not_a_date_time());
    // Rounding up past the last day the date library knows.
    EXPECT_TRUE(WxDateTimeToPtime(Local(9999, wxDateTime::Dec, 31, 23, 59, 59, 700), true)
                    .is_not_a_date_time());
    EXPECT_TRUE(WxDateTimeToPtime(Local(1399, wxDateTime::Jun, 1), false).is_not_a_date_time());
}

TEST(DaysAndHoursBetween, MeasureSignedDistances)
{
    const bpt::ptime t = At(2024, 3, 5, 12, 0, 0);
    const bpt::ptime nadt(boost::date_time::not_a_date_time);
    const bpt::ptime inf(boost::date_time::pos_infin);
    // The distance runs from the first argument to the second, so an earlier second time is
    // negative: -6 / 24 = -0.25.
    EXPECT_DOUBLE_EQ(DaysBetween(t, t - bpt::hours(6)), -0.25);
    EXPECT_DOUBLE_EQ(DaysBetween(t, t + bpt::hours(36)), 1.5);
    // Fractions of a second don't count: 999 ms gives exactly 0.
    EXPECT_DOUBLE_EQ(DaysBetween(t, t + bpt::milliseconds(999)), 0.0);
    // Hours are whole and cut towards zero, so 90 minutes give 1 and -90 minutes give -1, not -2.
    // DaysBetween does keep fractions, as 36 hours give 1.5.
    EXPECT_DOUBLE_EQ(HoursBetween(t, t + bpt::minutes(90)), 1.0);
    EXPECT_DOUBLE_EQ(HoursBetween(t, t - bpt::minutes(90)), -1.0);
    EXPECT_DOUBLE_EQ(HoursBetween(t, t + bpt::hours(48)), 48.0);
    // No distance can be computed from a special value, so 0 is returned on either side. A caller
    // can't tell this from two equal times.
    for (const bpt::ptime& special : {nadt, inf}) {
        EXPECT_EQ(DaysBetween(special, t), 0.0);
        EXPECT_EQ(DaysBetween(t, special), 0.0);
        EXPECT_EQ(HoursBetween(special, t), 0.0);
        EXPECT_EQ(HoursBetween(t, special), 0.0);
    }
}

TEST(PtimeFromString, ParsesTheProgramsTimeText)
{
    struct Case {
        const char* text;
        bpt::ptime expected;
    };
    // The date may be followed by T or a space. Digits after the point are a decimal fraction, so
    // .5 means 500000 microseconds, not 5.
    const Case cases[] = {
        {"2024-03-05T10:30:00", At(2024, 3, 5, 10, 30, 0)},
        {"2024-03-05 10:30:00", At(2024, 3, 5, 10, 30, 0)},
        {"2024-02-29 23:59:59", At(2024, 2, 29, 23, 59, 59)},
        {"2000-02-29 00:00:00", At(2000, 2, 29, 0, 0, 0)},
        {"1400-01-01 00:00:00", At(1400, 1, 1, 0, 0, 0)},
        {"9999-12-31 23:59:59", At(9999, 12, 31, 23, 59, 59)},
        {"2024-03-05 10:30:00.250000", At(2024, 3, 5, 10, 30, 0, 250000)},
        {"2024-03-05T10:30:00.5", At(2024, 3, 5, 10, 30, 0, 500000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PtimeFromString(c.text), c.expected);
    }
}

TEST(PtimeFromString, BadTextOrFieldsGiveNotADateTime)
{
    // Fields must be range-checked one by one, because a boost time_duration would carry 25 hours
    // or 60 minutes over into a later time without complaint. 1900 is no leap year although 2000
    // is, and 24:00:00 isn't taken as the next midnight.
    for (const char* text :
         {"", "garbage", "2024-13-05 10:30:00", "2024-00-05 10:30:00", "2024-03-00 10:30:00",
          "2024-02-30 10:30:00", "2023-02-29 10:30:00", "1900-02-29 10:30:00",
          "2024-04-31 10:30:00", "2024-03-05 25:00:00", "2024-03-05 24:00:00",
          "2024-03-05 10:60:00", "2024-03-05 10:30:60", "1399-12-31 23:59:59",
          "0000-01-01 00:00:00", "2024-03-05 25:00:00.5", "2024-03-05 10:75",
          "2024-03-05 -1:00:00", "2024-03-05 10:30:00.x", "2024-0a-05 10:30:00"}) {
        SCOPED_TRACE(text);
        // Bad text has to come back as a value; an exception would fail the test.
        EXPECT_TRUE(PtimeFromString(text).is_not_a_date_time());
    }
}

TEST(PtimeToIsoString, RoundsToTheNearestSecond)
{
    struct Case {
        bpt::ptime t;
        const char* text;
    };
    // The turning point is exactly half a second: 29.500000 goes to 30 and 29.499999 stays at 29.
    // The carry can reach the year, as in the third case.
    const Case cases[] = {
        {At(2024, 3, 5, 10, 30, 29, 500000), "2024-03-05T10:30:30"},
        {At(2024, 3, 5, 10, 30, 29, 499999), "2024-03-05T10:30:29"},
        {At(2024, 12, 31, 23, 59, 59, 600000), "2025-01-01T00:00:00"},
        {At(1400, 1, 1, 0, 0, 0), "1400-01-01T00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PtimeToIsoString(c.t), c.text);
    }
}

TEST(PtimeToIsoString, SpecialValuesGiveEmptyText)
{
    EXPECT_EQ(PtimeToIsoString(bpt::ptime(boost::date_time::not_a_date_time)), "");
    EXPECT_EQ(PtimeToIsoString(bpt::ptime(boost::date_time::pos_infin)), "");
    EXPECT_EQ(PtimeToIsoString(bpt::ptime(boost::date_time::neg_infin)), "");
    // Rounding up would pass the last representable second, so this is treated like a special
    // value instead of writing year 10000.
    EXPECT_EQ(PtimeToIsoString(At(9999, 12, 31, 23, 59, 59, 700000)), "");
}

TEST(PtimeRoundTrip, WrittenTextParsesBack)
{
    // A whole second, because the writer rounds and a fraction would not come back.
    const bpt::ptime t = At(2026, 12, 16, 14, 5, 9);
    EXPECT_EQ(PtimeFromString(PtimeToIsoString(t).ToStdString()), t);
}

TEST(RoundToInt, HalvesGoUpAndExtremesClamp)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x;
        int expected;
    };
    // Halves go towards positive infinity, as floor(x + 0.5) does: 2.5 gives 3 but -2.5 gives -2.
    // Converting a double outside int's range is undefined in C++, so large values have to be
    // clamped before the cast, and NaN gives 0.
    const Case cases[] = {
        {-0.5, 0},
        {1.4999, 1},
        {2.5, 3},
        {-2.5, -2},
        {-2.6, -3},
        {0.0, 0},
        {std::nan(""), 0},
        {inf, INT_MAX},
        {-inf, INT_MIN},
        {1e300, INT_MAX},
        {-1e300, INT_MIN},
        {2147483646.5, INT_MAX},
        {2147483647.0, INT_MAX},
        {-2147483648.0, INT_MIN},
        {-2147483648.6, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(RoundToInt(c.x), c.expected);
    }
}

TEST(FormatNumber, WritesShortText)
{
    struct Case {
        double value;
        unsigned decimals;
        const char* text;
    };
    // Trailing zeros after the point are dropped, but not those of whole numbers, so 40 with 0
    // decimals stays "40". A nonzero value smaller than the last decimal place switches to
    // exponent form: with 3 decimals 0.001 is plain and 0.0009 becomes 9.000e-04. Above 10000000
    // the exponent form is used too. Negative zero loses its sign, and 21.45 gives 21.4 because
    // the nearest double lies just below it.
    const Case cases[] = {
        {0.0, 3, "0"},
        {-0.0, 3, "0"},
        {0.001, 3, "0.001"},
        {0.0009, 3, "9.000e-04"},
        {0.0005, 3, "5.000e-04"},
        {-0.0005, 3, "-5.000e-04"},
        {100.0, 3, "100"},
        {12.5, 3, "12.5"},
        {40.0, 3, "40"},
        {-0.25, 3, "-0.25"},
        {1234567.1, 1, "1234567.1"},
        {10000000.0, 1, "10000000"},
        {10000001.0, 1, "1.0e+07"},
        {-33.8688, 6, "-33.8688"},
        {151.209295, 6, "151.209295"},
        {21.45, 1, "21.4"},
        {0.0004, 1, "4.0e-04"},
        {std::numeric_limits<double>::infinity(), 3, "inf"},
        {std::nan(""), 3, "nan"},
        {40.0, 0, "40"},
        {100.0, 0, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatNumber(c.value, c.decimals), c.text);
    }
}
