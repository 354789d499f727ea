// Conversions between wxDateTime, Boost dates and times and the program's
// time text, and number rounding and formatting. The date functions never
// throw: errors give not-a-date / not-a-date-time.
#pragma once

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <wx/datetime.h>
#include <wx/string.h>

#include <string>

boost::gregorian::date WxDateToGregorian(const wxDateTime& dt);
boost::posix_time::ptime WxDateTimeToPtime(const wxDateTime& dt, bool roundToSecond);
double DaysBetween(const boost::posix_time::ptime& a, const boost::posix_time::ptime& b);
double HoursBetween(const boost::posix_time::ptime& a, const boost::posix_time::ptime& b);
// "YYYY-MM-DD hh:mm:ss" or with T at position 10; the 19-character form is
// parsed directly (it is the hot path of every database load).
boost::posix_time::ptime PtimeFromString(std::string text);
// "YYYY-MM-DDThh:mm:ss" rounded to the second; "" for a special value.
wxString PtimeToIsoString(const boost::posix_time::ptime& t);
// Halves go up; NaN gives 0, values beyond the int range clamp to its limits.
int RoundToInt(double x);
// A number as short text for the screen, with the decimal separator of the
// user's locale ("12,5" under a German locale). Numbers written to files go
// through CFormatNumber (CLocale.h) instead.
wxString FormatNumber(double value, unsigned decimals);
