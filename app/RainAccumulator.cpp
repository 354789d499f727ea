// The rain total of a period from rain_trace readings.
#include "RainAccumulator.h"

namespace {

constexpr int64_t Day = 86400;
constexpr int64_t ResetOfDay = 9 * 3600 + 60;  // 09:01:00

// Floor division for times before 1970 too.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

bool RainAccumulator::ResetBetween(int64_t from, int64_t to)
{
    const int64_t day = FloorDiv(from, Day) * Day;
    const int64_t next = from - day < ResetOfDay ? day + ResetOfDay : day + Day + ResetOfDay;
    return to >= next;
}

void RainAccumulator::Add(int64_t t, double v)
{
    // A reading that fell is a reset; so is a 09:01 passed since the previous
    // reading, whether or not a whole day lies between the two.
    if (m_previous > 0.0 && (v < m_previous || ResetBetween(m_previousTime, t)))
        m_total += m_previous;
    m_previous = v;
    m_previousTime = t;
}

double RainAccumulator::Finish()
{
    if (m_previous > 0.0)
        m_total += m_previous;
    m_previous = 0.0;
    return m_total;
}
