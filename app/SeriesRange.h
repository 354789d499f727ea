// The smallest and largest value of one parameter over a displayed period,
// and its rain total when the parameter is rain_trace.
#pragma once

#include "ChartTimeIndex.h"

struct SeriesRange {
    double Min = -9999;  // -9999: no valid value
    double Max = -9999;
    double RainTotal = 0;

    // Visits the records of the index from start to end (wall-clock seconds,
    // both included); values of -900 or less, text parameters and records
    // whose time did not parse count for nothing.
    static SeriesRange Compute(const ChartTimeIndex& index, int parameter, int64_t start,
                               int64_t end);
};
