/*
 * Fills a WeatherList with synthetic half-hourly observations ending at a chosen UTC time. One
 * seeded generator feeds every random draw, so the number and order of draws shape the whole
 * series: adding or removing one in the loop changes the values after it. Pressure, rain and wind
 * direction carry over from record to record, while temperature, humidity and wind speed are
 * computed afresh from hour, season or noise.
 */
#include "StationGenerator.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

namespace pt = boost::posix_time;

std::string TimeText(const pt::ptime& t)
{
    const auto d = t.date();
    const auto tod = t.time_of_day();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", int(d.year()), int(d.month()),
                  int(d.day()), int(tod.hours()), int(tod.minutes()), int(tod.seconds()));
    return buf;
}

// Eastern Australian local time: daylight saving from October to March.
pt::ptime LocalOf(const pt::ptime& utc)
{
    // The UTC month decides, so the offset changes at midnight UTC: 23:30 on 30 September becomes
    // 09:30 local, and the next half hour, 00:00 on 1 October, becomes 11:00.
    const int month = utc.date().month();
    const bool summer = month >= 10 || month <= 3;
    return utc + pt::hours(summer ? 11 : 10);
}

int16_t Clamp16(double v)
{
    // Clamping comes before the cast, so the rounded value is sure to fit 16 bits. Halves round
    // away from zero: 12.5 gives 13.
    return static_cast<int16_t>(std::lround(std::clamp(v, -32000.0, 32000.0)));
}

// Repeated "-" entries weight the draw, here three in eight. GenerateStation relies on the
// positions: entries from index 3 on are real cover in rising order.
const char* const kClouds[] = {"-", "-", "-", "Clear", "Mostly clear", "Partly cloudy",
                               "Mostly cloudy", "Cloudy"};
const char* const kCloudTypes[] = {"-", "-", "Stratus", "Cumulus", "Towering Cumulus",
                                   "Stratocumulus"};
// Split at index 7: dry records draw from the entries before it, raining ones from the six that
// start there.
const char* const kWeather[] = {"-", "-", "-", "-", "-", "-", "Fine", "Showers", "Rain",
                                "Drizzle", "Recent precip.", "Distant precip.", "Thunder"};
const char* const kTends[] = {"-", "-", "F", "R"};

}  // namespace

void GenerateStation(WeatherList& list, const StationOptions& options)
{
    list.Clear();
    list.wmo = wxString::FromUTF8(options.wmo);
    list.name = wxString::FromUTF8(options.name);
    list.history_product = wxString::FromUTF8(options.product);
    list.lat = options.lat;
    list.lon = options.lon;
    list.copyright = "Copyright Commonwealth of Australia 2024, Bureau of Meteorology. For more "
                     "information see: http://www.bom.gov.au/other/copyright.shtml "
                     "http://www.bom.gov.au/other/disclaimer.shtml";

    std::mt19937 rng(options.seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    const pt::ptime last = pt::time_from_string(options.lastUtc);
    // With count - 1 steps the last record falls on lastUtc; a count of 3 starts 60 minutes
    // earlier.
    const pt::ptime first = last - pt::minutes(30) * static_cast<int>(options.count - 1);
    double pressure = 1015.0;
    double rain = 0.0;  // mm since 9 am local
    int windDir = 1;
    const double pi = 3.14159265358979;

    for (size_t i = 0; i < options.count; ++i) {
        // Computed from i rather than from the previous record, so a shifted observation does not
        // move the later ones. The shift is 1 to 25 minutes, less than the 30-minute step, which
        // keeps the list in ascending UTC order.
        pt::ptime utc = first + pt::minutes(30) * static_cast<int>(i);
        // About one record in a hundred is a special observation a few minutes
        // after the half hour (the Bureau's irregular reports).
        if (unit(rng) < 0.01)
            utc += pt::minutes(1 + int(unit(rng) * 25));
        const pt::ptime local = LocalOf(utc);
        const int dayOfYear = local.date().day_of_year();
        const double hour = local.time_of_day().hours() + local.time_of_day().minutes() / 60.0;

        // Seasons (southern hemisphere: warmest in January) and days.
        const double season = std::cos(2 * pi * (dayOfYear - 15) / 365.25);
        // Runs from 1 at 15:00 to -1 at 03:00, so the warmest hour is also the driest.
        const double daily = std::cos(2 * pi * (hour - 15.0) / 24.0);
        const double air = 13.0 + 8.0 * season + 6.5 * daily + 1.5 * noise(rng);
        const double humidity = std::clamp(65.0 - 20.0 * daily + 8.0 * noise(rng), 5.0, 100.0);
        // One degree below the air temperature for each 5 % short of saturation: 20 degrees at 65
        // % gives 13.
        const double dew = air - (100.0 - humidity) / 5.0;
        const double wind = std::max(0.0, 12.0 + 8.0 * noise(rng));
        // A random walk pulled back by 1 % of its distance from 1015: at 1025 the pull is -0.1 per
        // record.
        pressure = std::clamp(pressure + 0.3 * noise(rng) + (1015.0 - pressure) * 0.01, 985.0,
                              1040.0);

        // The reset precedes this record's own rain, so a shower at nine already counts towards
        // the new day.
        if (local.time_of_day().hours() == 9 && local.time_of_day().minutes() < 30)
            rain = 0.0;
        const bool raining = unit(rng) < 0.06;
        if (raining)
            rain += std::round(unit(rng) * 20.0) / 10.0;

        WeatherRecord r;
        r.local_date_time = TimeText(local);
        r.utc_date_time = TimeText(utc);
        r.air_temp = TenthsFromValue(air);
        r.apparent_t = TenthsFromValue(air - wind / 6.0 + (humidity - 50.0) / 40.0);
        r.dewpt = TenthsFromValue(dew);
        r.rel_hum = Clamp16(humidity);
        r.delta_t = TenthsFromValue(std::max(0.0, (air - dew) / 2.5));
        // Wraps within 1 to 16: from 16 a step of +1 gives 1, and from 1 a step of -1 gives 16.
        // Adding 16 keeps the dividend from going negative on a backward step, since % would keep
        // the sign.
        windDir = 1 + (windDir - 1 + int(std::lround(noise(rng) * 1.5)) + 16) % 16;
        r.wind_dir = wind < 1.0 ? -9999 : static_cast<int16_t>(windDir);
        r.wind_spd_kmh = Clamp16(wind);
        r.wind_spd_kt = Clamp16(wind / 1.852);
        if (unit(rng) < 0.9) {
            r.gust_kmh = Clamp16(wind * 1.5 + 2.0);
            r.gust_kt = Clamp16((wind * 1.5 + 2.0) / 1.852);
        }
        r.press = TenthsFromValue(pressure - 7.0);
        if (unit(rng) < 0.2)
            r.press_msl = TenthsFromValue(pressure);
        r.press_qnh = TenthsFromValue(pressure - 0.2);
        r.press_tend = kTends[rng() % 4];
        const size_t cloudIndex = rng() % 8;
        r.cloud = kClouds[cloudIndex];
        if (cloudIndex >= 3) {
            // Index 3 gives 0 oktas and index 7 gives 8.
            r.cloud_oktas = static_cast<int16_t>(2 * (cloudIndex - 3));
            r.cloud_base_m = static_cast<int16_t>(300 + 30 * (rng() % 80));
            const size_t type = rng() % 6;
            r.cloud_type = kCloudTypes[type];
            // The first two types are "-" and leave the id at its default; the others get 7 to 10.
            if (type >= 2)
                r.cloud_type_id = static_cast<int16_t>(type + 5);
        }
        r.rain_trace = TenthsFromValue(rain);
        r.sea_state = "-";
        r.vis_km = static_cast<int16_t>(unit(rng) < 0.95 ? 10 : 1 + rng() % 9);
        r.weather = raining ? kWeather[7 + rng() % 6] : kWeather[rng() % 7];
        list.records.push_back(std::move(r));
    }
    list.UpdateDateRange();
    // Cleared last, so that the generated list does not count as having unsaved changes.
    list.modified = false;
}
