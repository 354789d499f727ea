// Thinning of a chart series to four points per pixel column.
#include "ColumnReducer.h"

#include <algorithm>
#include <iterator>

void ColumnReducer::Add(double x, double y, int column)
{
    if (m_count > 0 && column != m_column)
        CloseColumn();
    const Point p{x, y};
    if (m_count == 0) {
        m_column = column;
        m_first = m_low = m_high = p;
        m_lowAt = m_highAt = 0;
    } else {
        if (y < m_low.y) {
            m_low = p;
            m_lowAt = m_count;
        }
        if (y > m_high.y) {
            m_high = p;
            m_highAt = m_count;
        }
    }
    m_last = p;
    ++m_count;
}

void ColumnReducer::CloseColumn()
{
    if (m_count == 0)
        return;
    const size_t lastAt = m_count - 1;
    m_finished.push_back(m_first);
    // The extremes in the order they came, each once, and never again as the
    // first or the last point.
    size_t a = m_lowAt, b = m_highAt;
    Point pa = m_low, pb = m_high;
    if (b < a) {
        std::swap(a, b);
        std::swap(pa, pb);
    }
    if (a != 0 && a != lastAt)
        m_finished.push_back(pa);
    if (b != a && b != 0 && b != lastAt)
        m_finished.push_back(pb);
    if (lastAt != 0)
        m_finished.push_back(m_last);
    m_count = 0;
}

void ColumnReducer::Flush(std::vector<Point>& out)
{
    CloseColumn();
    TakeFinished(out);
}

void ColumnReducer::TakeFinished(std::vector<Point>& out)
{
    out.insert(out.end(), m_finished.begin(), m_finished.end());
    m_finished.clear();
}
