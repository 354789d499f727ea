// Chart series thinned per pixel column and stroked in polylines of at most
// 1000 points.
#include "SeriesBatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

using Point = SeriesBatcher::Point;
using Polyline = std::vector<Point>;

// Collects each polyline the batcher hands out, as a copy, so the checks do not depend on how long
// the passed array lives.
struct Recorder {
    std::vector<Polyline> lines;
    // The returned function keeps a pointer to this Recorder, which must therefore stay in place
    // and outlive the batcher; each test declares it first.
    SeriesBatcher::Sink Sink()
    {
        return [this](const Point* p, int n) { lines.emplace_back(p, p + n); };
    }
};

// Exact comparison is right here, since a shared point is the same values handed out twice.
bool Same(const Point& a, const Point& b)
{
    return a.x == b.x && a.y == b.y;
}

}  // namespace

TEST(SeriesBatcher, PointsInTheirOwnColumnsGoInPolylinesOfAtMostAThousandSharingAPoint)
{
    Recorder rec;
    SeriesBatcher batcher(rec.Sink());
    for (int i = 0; i < 2500; ++i)
        batcher.Add(i, i % 7, i);
    batcher.Break();
    ASSERT_EQ(rec.lines.size(), 3u);
    EXPECT_EQ(rec.lines[0].size(), 1000u);
    EXPECT_EQ(rec.lines[1].size(), 1000u);
    // The polylines cover points 0 to 999, 999 to 1998 and 1998 to 2499. The sizes add up to 2502
    // because two points are drawn twice.
    EXPECT_EQ(rec.lines[2].size(), 502u);
    EXPECT_TRUE(Same(rec.lines[1].front(), rec.lines[0].back()));
    EXPECT_TRUE(Same(rec.lines[2].front(), rec.lines[1].back()));
    EXPECT_EQ(rec.lines[2].back().x, 2499);
}

TEST(SeriesBatcher, AColumnKeepsFirstLowestHighestAndLastInTheirOrder)
{
    Recorder rec;
    SeriesBatcher batcher(rec.Sink());
    // Column 5: first 3, high 9 before low -2, last 4.
    for (const double y : {3.0, 5.0, 9.0, 1.0, -2.0, 0.0, 4.0})
        batcher.Add(0.5, y, 5);
    // A point in a new column ends column 5, which gives up 5, 1 and 0 and keeps four of its seven
    // points. Column 6 continues the same polyline.
    batcher.Add(0.6, 7.0, 6);
    batcher.Break();
    ASSERT_EQ(rec.lines.size(), 1u);
    std::vector<double> ys;
    for (const Point& p : rec.lines[0])
        ys.push_back(p.y);
    EXPECT_EQ(ys, (std::vector<double>{3.0, 9.0, -2.0, 4.0, 7.0}));
}

TEST(SeriesBatcher, AColumnWhoseExtremesAreItsEndsKeepsOnlyTheEnds)
{
    Recorder rec;
    SeriesBatcher batcher(rec.Sink());
    // The lowest value is the first and the highest the last, so neither may be drawn a second
    // time.
    for (const double y : {1.0, 2.0, 3.0, 4.0})
        batcher.Add(0, y, 0);
    batcher.Break();
    batcher.Add(1, 8.0, 1);  // a run of one point after a break
    batcher.Break();
    batcher.Break();  // nothing pending: nothing drawn
    ASSERT_EQ(rec.lines.size(), 2u);
    ASSERT_EQ(rec.lines[0].size(), 2u);
    EXPECT_EQ(rec.lines[0][0].y, 1.0);
    EXPECT_EQ(rec.lines[0][1].y, 4.0);
    ASSERT_EQ(rec.lines[1].size(), 1u) << "a break never shares its point with the next run";
    EXPECT_EQ(rec.lines[1][0].y, 8.0);
}

TEST(SeriesBatcher, ThinnedLinesKeepEveryColumnsRangeAndTheOrderOfPoints)
{
    // The fixed seed gives the same values in every run.
    std::mt19937 random(7);
    std::vector<Point> all;
    std::map<int, std::pair<double, double>> range;  // column -> low, high
    Recorder rec;
    SeriesBatcher batcher(rec.Sink());
    // x runs from 0 to just under 3650 over 1200 columns, so each column gets about 146 points,
    // far more than the four it may keep.
    for (int i = 0; i < 175200; ++i) {
        const double x = i / 48.0;
        const double y = double(int(random() % 400) - 100) / 10.0;
        const int column = int(x / 3650.0 * 1200.0);
        batcher.Add(x, y, column);
        auto it = range.find(column);
        if (it == range.end())
            range[column] = {y, y};
        else
            it->second = {std::min(it->second.first, y), std::max(it->second.second, y)};
    }
    batcher.Break();
    std::map<int, std::pair<double, double>> drawn;
    size_t points = 0;
    double lastX = -1;
    for (const Polyline& line : rec.lines) {
        EXPECT_LE(line.size(), 1000u);
        points += line.size();
        for (const Point& p : line) {
            // Equal x is allowed, because a polyline that goes on from another repeats its last
            // point.
            EXPECT_GE(p.x, lastX);
            lastX = p.x;
            // The same formula as above finds the column again, which works because points come
            // out with their x unchanged.
            const int column = int(p.x / 3650.0 * 1200.0);
            auto it = drawn.find(column);
            if (it == drawn.end())
                drawn[column] = {p.y, p.y};
            else
                it->second = {std::min(it->second.first, p.y), std::max(it->second.second, p.y)};
        }
    }
    EXPECT_EQ(drawn, range);
    // Four points at most for each column, plus one for each polyline to allow for the shared
    // starting points.
    EXPECT_LE(points, 4u * range.size() + rec.lines.size());
}
