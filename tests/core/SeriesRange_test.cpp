// Value ranges and rain totals of a chart series over its period.
#include "RainAccumulator.h"
#include "SeriesRange.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Test times go through the same parser as the chart index, so both sides count time alike.
int64_t At(const char* text)
{
    return ChartTimeIndex::ParseLocal(text);
}

struct Reading {
    const char* time;
    double mm;
};

// Readings must be listed in time order. Finish is needed for the total, as it adds the last
// reading, which no reset has closed.
double RainTotal(const std::vector<Reading>& readings, const char* start)
{
    RainAccumulator total(At(start));
    for (const Reading& r : readings)
        total.Add(At(r.time), r.mm);
    return total.Finish();
}

}  // namespace

// The gauge value grows until it is reset, so only the last value before each reset is summed. A
// reset is seen when the value falls or when 09:01 passes between two readings. In the first case
// both happen at once, yet 3.4 is added once and the closing 0.0 adds nothing.
TEST(RainAccumulator, TotalsTheLastReadingBeforeEachResetAndTheLastOfThePeriod)
{
    struct Case {
        const char* what;
        std::vector<Reading> readings;
        double total;
    };
    const std::vector<Case> cases = {
        {"a reading that falls is a reset",
         {{"2024-03-01 06:00:00", 0.2}, {"2024-03-01 07:00:00", 1.0},
          {"2024-03-01 08:30:00", 3.4}, {"2024-03-01 09:30:00", 0.0}},
         3.4},
        {"09:01 passed on the same day although the value did not fall",
         {{"2024-03-01 08:30:00", 2.0}, {"2024-03-01 09:30:00", 2.0}},
         4.0},
        {"the last reading of the period counts",
         {{"2024-03-01 10:00:00", 1.2}, {"2024-03-01 15:00:00", 5.6}},
         5.6},
        {"a reset between readings less than a day apart, before 09:01 of the next day",
         {{"2024-03-01 08:00:00", 3.0}, {"2024-03-02 07:00:00", 3.0}},
         6.0},
        {"overnight without passing 09:01 is no reset",
         {{"2024-03-01 20:00:00", 1.0}, {"2024-03-02 08:00:00", 1.5}},
         1.5},
        {"a reading at 09:01:00 exactly is past the reset",
         {{"2024-03-01 09:00:00", 1.0}, {"2024-03-01 09:01:00", 1.0}},
         2.0},
        {"a reading at 09:01:00 is already after that day's reset",
         {{"2024-03-01 09:01:00", 1.0}, {"2024-03-01 23:30:00", 1.0}},
         1.0},
        {"days apart",
         {{"2024-03-01 10:00:00", 0.4}, {"2024-03-05 10:00:00", 0.4}},
         0.8},
        {"zero readings add nothing",
         {{"2024-03-01 08:00:00", 0.0}, {"2024-03-02 10:00:00", 0.0}},
         0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RainTotal(c.readings, "2024-03-01 00:00:00"), c.total) << c.what;
}

TEST(SeriesRange, SkipsMissingValuesAndTextParametersAndStopsAfterTheEnd)
{
    WeatherList list;
    // Values are given in tenths, as the record stores them: -45 is read back as -4.5. Both time
    // fields get the same text, so UTC and local time do not differ here.
    const auto add = [&](const char* local, int airTenths, int rainTenths, const char* weather) {
        WeatherRecord r;
        r.local_date_time = r.utc_date_time = local;
        r.air_temp = int16_t(airTenths);
        r.rain_trace = int16_t(rainTenths);
        r.weather = weather;
        list.records.push_back(r);
    };
    // The records outside the period hold more extreme values than those inside, so counting one
    // by mistake would change the results.
    add("2024-02-29 23:30:00", 500, 99, "Fog");         // before the period
    add("2024-03-01 00:00:00", 123, 0, "Rain");
    add("2024-03-01 08:30:00", -9999, 20, "");          // missing temperature
    add("2024-03-01 09:30:00", -45, 5, "Rain");
    add("2024-03-02 00:00:00", 200, 12, "Showers");     // 00:00 of the end day: in
    add("2024-03-02 00:30:00", 999, 50, "Hail");        // after the end
    ChartTimeIndex index;
    index.Build(list);
    const int64_t start = At("2024-03-01 00:00:00");
    const int64_t end = At("2024-03-02 00:00:00");

    const SeriesRange air = SeriesRange::Compute(index, wp::air_temp, start, end);
    // The period holds 12.3, -4.5 and 20.0. The -9999 at 08:30 marks a missing value and would
    // otherwise become the minimum.
    EXPECT_DOUBLE_EQ(air.Min, -4.5);
    EXPECT_DOUBLE_EQ(air.Max, 20.0);
    EXPECT_EQ(air.RainTotal, 0.0);

    const SeriesRange rain = SeriesRange::Compute(index, wp::rain_trace, start, end);
    EXPECT_DOUBLE_EQ(rain.Min, 0.0);
    EXPECT_DOUBLE_EQ(rain.Max, 2.0);
    // The trace goes 0.0, 2.0, 0.5, 1.2. The 2.0 is closed by the reset before 09:30, the 0.5 is
    // only a step on the way to 1.2, and the sum is 3.2.
    EXPECT_DOUBLE_EQ(rain.RainTotal, 2.0 + 1.2) << "2.0 before the 09:01 reset, 1.2 at the end";

    // A text parameter, no parameter and a number outside the list all have no range, which is
    // shown by -9999 in both Min and Max.
    for (const int p : {int(wp::weather), int(wp::none), 99}) {
        const SeriesRange none = SeriesRange::Compute(index, p, start, end);
        EXPECT_EQ(none.Min, -9999) << p;
        EXPECT_EQ(none.Max, -9999) << p;
    }
    const SeriesRange reversed = SeriesRange::Compute(index, wp::air_temp, end, start);
    EXPECT_EQ(reversed.Min, -9999) << "an end before the start is an empty period";
}
