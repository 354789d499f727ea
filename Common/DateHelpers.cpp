// Date conversions and number rounding and formatting.
#include "DateHelpers.h"

#include "CLocale.h"

#include <boost/date_time/posix_time/time_parsers.hpp>

#include <climits>
#include <cstring>
#include <langinfo.h>
#include <cmath>
#include <cstdint>
#include <exception>

namespace bg = boost::gregorian;
namespace bpt = boost::posix_time;

namespace {

// Century years need the second half of the rule: 1900 is no leap year, 2000 is one.
bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be 1 to 12, because it indexes the table unchecked.
int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// The year bounds are those of the Boost calendar. The order of the tests matters: the month is
// known to be in range before DaysInMonth uses it as an index.
bool ValidDate(int year, int month, int day)
{
    return year >= 1400 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

// Digits at text[from, from + count) as a number, or -1 when one is no digit.
int FixedDigits(const std::string& text, size_t from, size_t count)
{
    // The caller guarantees that the text reaches from + count. Signs and blanks count as no
    // digit, so -1 cannot be mistaken for a parsed value.
    int value = 0;
    for (size_t i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A run of one or more digits as a number (at most 9 digits), or -1.
long DigitRun(const std::string& text)
{
    // Nine digits stay below 1,000,000,000, which fits even a 32-bit long, so the loop cannot
    // overflow.
    if (text.empty() || text.size() > 9)
        return -1;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The time part of a date-time text other than the fixed form: hh[:mm[:ss[.fff]]]
// with each field in range, since the duration parser would carry 25:00:00 into
// the next day.
bool TimeFieldsInRange(const std::string& time)
{
    const size_t c1 = time.find(':');
    // Without a colon c1 is npos, and substr then takes the whole text as the hours.
    const long hours = DigitRun(time.substr(0, c1));
    if (hours < 0 || hours > 23)
        return false;
    if (c1 == std::string::npos)
        return true;
    const size_t c2 = time.find(':', c1 + 1);
    // With no second colon the count is npos, meaning the rest of the text. In "12:34:56" c1 is 2
    // and c2 is 5, which gives a count of 2. A trailing colon leaves an empty field, which
    // DigitRun refuses.
    const long minutes = DigitRun(time.substr(c1 + 1, c2 == std::string::npos ? c2 : c2 - c1 - 1));
    if (minutes < 0 || minutes > 59)
        return false;
    if (c2 == std::string::npos)
        return true;
    std::string secondsText = time.substr(c2 + 1);
    const size_t point = secondsText.find_first_of(".,");
    if (point != std::string::npos) {
        const std::string fraction = secondsText.substr(point + 1);
        // The fraction is cut to nine characters because DigitRun refuses longer runs; digits
        // after the ninth go unchecked. A bare point with nothing after it passes.
        if (!fraction.empty() && DigitRun(fraction.substr(0, 9)) < 0)
            return false;
        secondsText.resize(point);
    }
    const long seconds = DigitRun(secondsText);
    return seconds >= 0 && seconds <= 59;
}

// The fixed form YYYY-MM-DD?hh:mm:ss; false when the text is not of that shape.
bool ParseFixedForm(const std::string& text, bpt::ptime& result)
{
    // The length test comes first, as it makes every fixed index below valid. Position 10 is not
    // tested: PtimeFromString has already put a blank there.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[13] != ':' ||
        text[16] != ':')
        return false;
    const int year = FixedDigits(text, 0, 4);
    const int month = FixedDigits(text, 5, 2);
    const int day = FixedDigits(text, 8, 2);
    const int hour = FixedDigits(text, 11, 2);
    const int minute = FixedDigits(text, 14, 2);
    const int second = FixedDigits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return false;
    // True here means the shape was recognised, not that the date is good: 2023-02-29 gives
    // not-a-date-time and spares the caller the general parser.
    if (!ValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59) {
        result = bpt::ptime(boost::date_time::not_a_date_time);
        return true;
    }
    result = bpt::ptime(bg::date(static_cast<unsigned short>(year),
                                 static_cast<unsigned short>(month),
                                 static_cast<unsigned short>(day)),
                        bpt::time_duration(hour, minute, second));
    return true;
}

}  // namespace

bg::date WxDateToGregorian(const wxDateTime& dt)
{
    if (!dt.IsValid())
        return bg::date(boost::date_time::not_a_date_time);
    const wxDateTime::Tm tm = dt.GetTm(wxDateTime::Local);
    // wxDateTime counts months from 0, Boost from 1.
    const int month = static_cast<int>(tm.mon) + 1;
    // This must precede the casts below, where a negative or very large year would wrap to another
    // number.
    if (!ValidDate(tm.year, month, tm.mday))
        return bg::date(boost::date_time::not_a_date_time);
    try {
        return bg::date(static_cast<unsigned short>(tm.year), static_cast<unsigned short>(month),
                        static_cast<unsigned short>(tm.mday));
    } catch (const std::exception&) {
        return bg::date(boost::date_time::not_a_date_time);
    }
}

bpt::ptime WxDateTimeToPtime(const wxDateTime& dt, bool roundToSecond)
{
    const bg::date day = WxDateToGregorian(dt);
    // An invalid dt also ends here, so GetTm below sees only valid times.
    if (day.is_special())
        return bpt::ptime(boost::date_time::not_a_date_time);
    const wxDateTime::Tm tm = dt.GetTm(wxDateTime::Local);
    const int64_t seconds =
        int64_t(tm.hour) * 3600 + int64_t(tm.min) * 60 + int64_t(tm.sec);
    try {
        // Rounding may carry over: 23:59:59.500 becomes 86400 seconds, which is midnight of the
        // next day.
        const bpt::ptime result =
            roundToSecond
                ? bpt::ptime(day) + bpt::seconds(static_cast<long>(seconds + (tm.msec >= 500)))
                : bpt::ptime(day) + bpt::seconds(static_cast<long>(seconds)) +
                      bpt::milliseconds(tm.msec);
        (void)result.date().year();  // throws when rounding left year 9999
        return result;
    } catch (const std::exception&) {
        return bpt::ptime(boost::date_time::not_a_date_time);
    }
}

double DaysBetween(const bpt::ptime& a, const bpt::ptime& b)
{
    if (a.is_special() || b.is_special())
        return 0.0;
    // Positive when b is the later time.
    const bpt::time_duration d = b - a;
    if (d.is_special())
        return 0.0;
    // The division drops part seconds towards zero, in both directions. A gap of 36 hours is
    // 129600 seconds and gives 1.5 days.
    const int64_t wholeSeconds = d.total_microseconds() / 1000000;
    return static_cast<double>(wholeSeconds) / 86400.0;
}

double HoursBetween(const bpt::ptime& a, const bpt::ptime& b)
{
    if (a.is_special() || b.is_special())
        return 0.0;
    const bpt::time_duration d = b - a;
    if (d.is_special())
        return 0.0;
    // The division is done in integers, so only whole hours count: 90 minutes give 1.0, and -90
    // minutes give -1.0.
    return static_cast<double>(d.total_microseconds() / 3600000000LL);
}

bpt::ptime PtimeFromString(std::string text)
{
    // Turns the T form into the blank form, so that one separator serves both parsers below. A
    // bare ten-character date is left alone.
    if (text.size() > 10)
        text[10] = ' ';
    bpt::ptime result;
    if (ParseFixedForm(text, result))
        return result;
    try {
        const size_t blank = text.find(' ');
        // Checked before Boost parses, which would accept an hour of 25 and move the date on.
        if (blank != std::string::npos && !TimeFieldsInRange(text.substr(blank + 1)))
            return bpt::ptime(boost::date_time::not_a_date_time);
        result = bpt::time_from_string(text);
        if (!result.is_special() && (result.date().year() < 1400 || result.date().year() > 9999))
            return bpt::ptime(boost::date_time::not_a_date_time);
        return result;
    } catch (const std::exception&) {
        return bpt::ptime(boost::date_time::not_a_date_time);
    }
}

wxString PtimeToIsoString(const bpt::ptime& t)
{
    if (t.is_special())
        return wxString();
    // Adding half a second and then printing only whole seconds rounds halves up: 10:20:30.6
    // becomes 10:20:31.1 and prints as 31. The date moves along when midnight is passed.
    const bpt::ptime rounded = t + bpt::microseconds(500000);
    if (rounded.is_special())
        return wxString();
    // ymd_type has no default constructor; these values only let the variable outlive the try
    // block.
    bg::date::ymd_type ymd(1400, 1, 1);
    try {
        ymd = rounded.date().year_month_day();
    } catch (const std::exception&) {
        return wxString();  // rounded past the last representable day
    }
    const bpt::time_duration time = rounded.time_of_day();
    return CFormatW("%04d-%02d-%02dT%02d:%02d:%02d", static_cast<int>(ymd.year),
                    static_cast<int>(ymd.month), static_cast<int>(ymd.day),
                    static_cast<int>(time.hours()), static_cast<int>(time.minutes()),
                    static_cast<int>(time.seconds()));
}

int RoundToInt(double x)
{
    // NaN fails every comparison below and would reach the cast, which is undefined for it.
    if (std::isnan(x))
        return 0;
    const double down = std::floor(x);
    // Comparing the distance to the floor avoids the error that adding 0.5 to x can bring in just
    // below a half. 2.5 gives 3; -2.5 has the floor -3 and gives -2.
    const double r = x - down >= 0.5 ? down + 1.0 : down;
    // The limits are tested as doubles before the cast, since casting a value outside the int
    // range is undefined. Infinities end at these limits too.
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(r);
}

wxString FormatNumber(double value, unsigned decimals)
{
    // The text of the C locale with the decimal point of the user's: the
    // screen follows the user's locale (files use CFormatNumber).
    wxString text = CFormatNumber(value, decimals);
    // The separator comes from the process's current C locale. The pointer belongs to the C
    // library and a later call may overwrite it, so it is used at once and not kept.
    const char* radix = nl_langinfo(RADIXCHAR);
    if (radix && *radix && std::strcmp(radix, ".") != 0)
        text.Replace(".", wxString::FromUTF8(radix));
    return text;
}
