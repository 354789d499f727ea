// The rain total of a period from the Bureau's rain_trace readings: the rain
// since 09:00, reset to zero soon after each 09:00 reading. The total is the
// last reading before each reset plus the last reading of the period.
#pragma once

#include <cstdint>

class RainAccumulator {
public:
    // start: wall-clock seconds of the period's start (the first reading is
    // compared with it).
    explicit RainAccumulator(int64_t start) : m_previousTime(start) {}

    // A valid reading v (mm) taken at wall-clock seconds t, in time order.
    void Add(int64_t t, double v);
    // The total, with the pending reading counted.
    double Finish();

    // True when a 09:01 reset lies after `from` and at or before `to`.
    static bool ResetBetween(int64_t from, int64_t to);

private:
    double m_total = 0.0;
    double m_previous = 0.0;
    int64_t m_previousTime;
};
