// Collects the points of a chart series into polylines of at most a batch of
// points, thinned per pixel column (ColumnReducer) first. Consecutive
// polylines of one unbroken run share a point, so the line continues; a
// break (a gap or a missing value) ends the run.
#pragma once

#include "ColumnReducer.h"

#include <functional>
#include <vector>

class SeriesBatcher {
public:
    using Point = ColumnReducer::Point;
    // Receives each polyline: count >= 1 points.
    using Sink = std::function<void(const Point* points, int count)>;

    explicit SeriesBatcher(Sink sink, int batch = 1000);

    // Appends a point to the current run; columns must not fall within a run.
    void Add(double x, double y, int column);
    // Ends the current run: strokes what is pending.
    void Break();
    // Whether the current run holds a point.
    bool Pending() const { return m_runPoints > 0; }

private:
    void StrokeFullBatches();

    Sink m_sink;
    size_t m_batch;
    ColumnReducer m_reducer;
    std::vector<Point> m_pending;
    size_t m_runPoints = 0;
};
