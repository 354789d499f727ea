// Polylines of at most a batch of thinned points.
#include "SeriesBatcher.h"

#include <utility>

SeriesBatcher::SeriesBatcher(Sink sink, int batch)
    : m_sink(std::move(sink)), m_batch(batch < 2 ? 2 : size_t(batch))
{
    m_pending.reserve(m_batch * 2);
}

void SeriesBatcher::Add(double x, double y, int column)
{
    m_reducer.Add(x, y, column);
    ++m_runPoints;
    // Finished columns are taken now and then, so pending stays small.
    if ((m_runPoints & 255) == 0) {
        m_reducer.TakeFinished(m_pending);
        StrokeFullBatches();
    }
}

void SeriesBatcher::StrokeFullBatches()
{
    while (m_pending.size() >= m_batch) {
        m_sink(m_pending.data(), int(m_batch));
        // The next polyline starts with the last point of this one.
        m_pending.erase(m_pending.begin(), m_pending.begin() + (m_batch - 1));
    }
}

void SeriesBatcher::Break()
{
    if (m_runPoints == 0)
        return;
    m_reducer.Flush(m_pending);
    StrokeFullBatches();
    if (!m_pending.empty())
        m_sink(m_pending.data(), int(m_pending.size()));
    m_pending.clear();
    m_runPoints = 0;
}
