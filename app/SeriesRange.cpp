// The value range and rain total of one parameter over a period.
#include "SeriesRange.h"

#include "RainAccumulator.h"

// Scans the period's entries once for the lowest and highest value of one parameter, and for
// rain_trace passes the same values to a RainAccumulator. A parameter outside 1 to
// WeatherParameterCount - 1 gives the default range.
SeriesRange SeriesRange::Compute(const ChartTimeIndex& index, int parameter, int64_t start,
                                 int64_t end)
{
    SeriesRange range;
    if (parameter <= 0 || parameter >= WeatherParameterCount)
        return range;
    const bool rain = parameter == wp::rain_trace;
    RainAccumulator total(start);
    const auto [first, last] = index.Period(start, end);
    const auto& entries = index.Entries();
    for (size_t i = first; i < last; ++i) {
        const ChartTimeIndex::Entry& e = entries[i];
        if (e.seconds == ChartTimeIndex::BadTime || e.seconds < start)
            continue;
        const double v = WeatherList::GetParamValue(*e.record, parameter);
        if (v <= -900.0)
            continue;
        // A bound at or below -900 counts as not yet set, so the first accepted value replaces it.
        if (v < range.Min || range.Min <= -900.0)
            range.Min = v;
        if (v > range.Max || range.Max <= -900.0)
            range.Max = v;
        // Readings 2, 5, 1 with no 09:01 between them total 6: the fall adds 5, Finish the last 1.
        if (rain)
            total.Add(e.seconds, v);
    }
    if (rain)
        range.RainTotal = total.Finish();
    return range;
}
