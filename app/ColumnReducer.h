// Thins an unbroken run of a chart series to what one pixel column can show:
// of the points that fall into a column it keeps the first, the lowest, the
// highest and the last, in the order they came. A polyline through the kept
// points covers the same pixels as one through all of them, so ten years of
// readings stroke as a few thousand points.
#pragma once

#include <cstddef>
#include <vector>

class ColumnReducer {
public:
    struct Point {
        double x;
        double y;
    };

    // A point of the run and its pixel column; columns must not fall.
    void Add(double x, double y, int column);
    // Moves the kept points of the run so far into out (appended) and starts
    // a new run: call it at every break of the line and at the end.
    void Flush(std::vector<Point>& out);
    // Moves the kept points of every finished column into out, keeping the
    // column still being filled.
    void TakeFinished(std::vector<Point>& out);

private:
    void CloseColumn();

    std::vector<Point> m_finished;  // kept points of the finished columns
    int m_column = 0;
    size_t m_count = 0;  // points of the current column
    Point m_first{}, m_low{}, m_high{}, m_last{};
    size_t m_lowAt = 0, m_highAt = 0;  // their places in the column
};
