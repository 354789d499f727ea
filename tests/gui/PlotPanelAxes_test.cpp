// The drawing panel's furniture: grid lines, axis lines and ticks, number,
// category, date and hour labels, checked on the off-screen bitmap. Labels
// are compared with the same texts drawn by hand at the places they belong.
#include "DateHelpers.h"
#include "PlotPanel.h"
#include "PlotPanelTestHost.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/stopwatch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using test::InkIn;
using test::MakeHost;
using test::PixelIs;

namespace {

// A panel of 800 x 600 with the chart's viewport and the given world.
test::HostPtr ChartHost(double xMin, double xMax, double yMin, double yMax)
{
    auto host = MakeHost(800, 600);
    host->Panel->SetViewport(13, 120, 15, 85);
    host->Panel->SetWorld(xMin, xMax, yMin, yMax);
    return host;
}

// Columns (or rows) of a strip of the image that hold ink.
std::vector<int> InkedColumns(const wxImage& image, int row)
{
    std::vector<int> columns;
    for (int x = 0; x < image.GetWidth(); ++x)
        if (!PixelIs(image, x, row, *wxWHITE))
            columns.push_back(x);
    return columns;
}

std::vector<int> InkedRows(const wxImage& image, int column)
{
    std::vector<int> rows;
    for (int y = 0; y < image.GetHeight(); ++y)
        if (!PixelIs(image, column, y, *wxWHITE))
            rows.push_back(y);
    return rows;
}

bool SameImage(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

// Draws text with the alignment and angle given at pixel (x, y).
void Label(PlotPanel* p, int x, int y, int angle, int hAlign, int vAlign, const wxString& text)
{
    p->TextAngle = angle;
    p->HAlign = hAlign;
    p->VAlign = vAlign;
    p->MoveToPixel(x, y);
    p->DrawText(text);
}

}  // namespace

TEST(PlotPanelTicks, QuarterTicksWithLongOnesAtWholeNumbers)
{
    auto host = ChartHost(0, 2, 0, 10);
    PlotPanel* p = host->Panel;
    p->DrawTicks(0, 5, 0.25, 0, 1, 0);
    const wxImage image = p->GetImage();
    const int y = p->WorldToDeviceY(5);
    // Short ticks reach 3 pixels from the axis, long ones 6. The tick at the
    // viewport's right edge is clipped away with the edge.
    std::vector<int> expectShort, expectLong;
    for (int i = 0; i <= 8; ++i) {
        const int x = p->WorldToDeviceX(i * 0.25);
        if (x == p->ViewRight)
            continue;
        expectShort.push_back(x);
        if (i % 4 == 0)
            expectLong.push_back(x);
    }
    EXPECT_EQ(InkedColumns(image, y - 3), expectShort);
    EXPECT_EQ(InkedColumns(image, y + 3), expectShort);
    EXPECT_EQ(InkedColumns(image, y - 6), expectLong);
    EXPECT_EQ(InkedColumns(image, y - 4), expectLong);
    EXPECT_TRUE(InkedColumns(image, y - 7).empty());
    EXPECT_EQ(expectShort.size(), 8u);  // nine ticks, the last on the clipped edge
    // The axis line runs across the viewport, drawn without the clip.
    EXPECT_TRUE(PixelIs(image, p->ViewLeft, y, *wxBLACK));
    EXPECT_TRUE(PixelIs(image, p->ViewRight, y, *wxBLACK));
    // The clip is on afterwards; the position is back at the world's corner.
    EXPECT_TRUE(p->ClipOn);
    EXPECT_EQ(p->CurrentPixelX, p->ViewLeft);
    EXPECT_EQ(p->CurrentPixelY, p->ViewBottom);
}

TEST(PlotPanelTicks, LastTickIsKeptWhereAddingTheStepWouldDropIt)
{
    // 0.1 added seven times is a hair above 0.7; the tick at 0.7 must stay.
    auto host = ChartHost(0, 10, 0, 0.7);
    PlotPanel* p = host->Panel;
    p->DrawTicks(5, 0, 0, 0.1, 0, 0.5);
    const wxImage image = p->GetImage();
    const int x = p->WorldToDeviceX(5);
    std::vector<int> expect;
    for (int i = 0; i <= 7; ++i) {
        const int y = p->WorldToDeviceY(i * 0.1);
        if (y != p->ViewBottom)  // the bottom row is outside the clip
            expect.push_back(y);
    }
    std::reverse(expect.begin(), expect.end());
    EXPECT_EQ(InkedRows(image, x + 3), expect);
    EXPECT_EQ(expect.front(), p->ViewTop);
    // Long ticks where 0.5 divides: 0 (clipped) and 0.5.
    EXPECT_EQ(InkedRows(image, x + 5), std::vector<int>{p->WorldToDeviceY(0.5)});
}

TEST(PlotPanelTicks, LabelStepZeroGivesOnlyShortTicks)
{
    auto host = ChartHost(0, 2, 0, 10);
    PlotPanel* p = host->Panel;
    p->DrawTicks(0, 5, 0.25, 1, 0, 0);
    const wxImage image = p->GetImage();
    const int y = p->WorldToDeviceY(5);
    EXPECT_FALSE(InkedColumns(image, y - 3).empty());
    const int x = p->WorldToDeviceX(0);
    // Beyond the short ticks only the other axis line crosses.
    EXPECT_EQ(InkedColumns(image, y - 5), std::vector<int>{x});
    EXPECT_FALSE(InkedRows(image, x + 3).empty());
    EXPECT_EQ(InkedRows(image, x + 5), std::vector<int>{y});
}

TEST(PlotPanelTicks, StepsThatCannotEndOrAreFinerThanAPixelStayBounded)
{
    struct Case {
        double step;
        size_t ticks;  // ticks seen left of the right edge; 0 for no axis at all
    } cases[] = {
        {-0.25, 1},  // only the first tick
        {std::nan(""), 0},
        {INFINITY, 0},
        {1e-12, 0},  // thinned: checked below
        {0, 0},
    };
    for (const Case& c : cases) {
        auto host = ChartHost(0, 2, 0, 10);
        PlotPanel* p = host->Panel;
        wxStopWatch watch;
        p->DrawTicks(0, 5, c.step, 0, 1, 0);
        EXPECT_LT(watch.Time(), 5000) << c.step;
        const wxImage image = p->GetImage();
        const int y = p->WorldToDeviceY(5);
        const std::vector<int> ticks = InkedColumns(image, y - 3);
        if (c.step == 1e-12) {
            // Ticks no closer than two pixels: never two neighbouring columns.
            ASSERT_GT(ticks.size(), 100u);
            for (size_t i = 1; i < ticks.size(); ++i)
                EXPECT_GE(ticks[i] - ticks[i - 1], 2);
        } else {
            EXPECT_EQ(ticks.size(), c.ticks) << c.step;
        }
        const bool axis = std::isfinite(c.step) && c.step != 0;
        EXPECT_EQ(PixelIs(image, p->ViewLeft + 1, y, *wxBLACK), axis) << c.step;
    }
}

TEST(PlotPanelGrid, LinesFromTheLowerLimitsEveryStep)
{
    auto host = ChartHost(0, 100, 5, 45);
    PlotPanel* p = host->Panel;
    p->DrawGrid(30, 10);
    const wxImage image = p->GetImage();
    // Horizontal lines at 5, 15, 25, 35, 45; vertical at 0, 30, 60, 90.
    std::vector<int> rows, columns;
    for (double v : {45.0, 35.0, 25.0, 15.0, 5.0})
        rows.push_back(p->WorldToDeviceY(v));
    for (double v : {0.0, 30.0, 60.0, 90.0})
        columns.push_back(p->WorldToDeviceX(v));
    EXPECT_EQ(InkedRows(image, p->WorldToDeviceX(45)), rows);
    EXPECT_EQ(InkedColumns(image, p->WorldToDeviceY(40)), columns);
    EXPECT_TRUE(p->ClipOn);  // the clip that was on is on again
}

TEST(PlotPanelGrid, NegativeOrTinyStepsStayBounded)
{
    auto host = ChartHost(0, 100, 0, 100);
    PlotPanel* p = host->Panel;
    p->DrawGrid(-5, -5);
    wxImage image = p->GetImage();
    EXPECT_EQ(InkIn(image, wxRect(0, 0, 800, 600)), 0);
    wxStopWatch watch;
    p->DrawGrid(1e-13, 0);
    EXPECT_LT(watch.Time(), 5000);
    image = p->GetImage();
    const std::vector<int> columns = InkedColumns(image, 300);
    ASSERT_GT(columns.size(), 100u);
    for (size_t i = 1; i < columns.size(); ++i)
        EXPECT_GE(columns[i] - columns[i - 1], 2);
}

// A second panel of the same size and world on which the expected labels are
// drawn by hand, without the clip.
static test::HostPtr ExpectedHost(double xMin, double xMax, double yMin, double yMax)
{
    auto host = ChartHost(xMin, xMax, yMin, yMax);
    host->Panel->BufferDC->DestroyClippingRegion();
    return host;
}

TEST(PlotPanelLabels, NumberLabelsOnTheLeftIncludeTheTopValue)
{
    auto drawn = ChartHost(0, 10, 0, 40);
    drawn->Panel->DrawNumberLabels(0, 0, 10, 40, 0, 10);
    EXPECT_TRUE(drawn->Panel->ClipOn);
    EXPECT_EQ(drawn->Panel->TextAngle, 0);
    EXPECT_EQ(drawn->Panel->CurrentPixelY, drawn->Panel->ViewBottom);

    auto expected = ExpectedHost(0, 10, 0, 40);
    PlotPanel* e = expected->Panel;
    const int d = e->BufferDC->GetCharWidth() / 2;
    for (int v : {0, 10, 20, 30, 40})
        Label(e, e->WorldToDeviceX(0) - d, e->WorldToDeviceY(v), 0, 2, 1, wxString::Format("%i", v));
    const wxImage image = drawn->Panel->GetImage();
    EXPECT_GT(InkIn(image, wxRect(0, 0, 800, 600)), 0);
    EXPECT_TRUE(SameImage(image, e->GetImage()));
}

TEST(PlotPanelLabels, NumberLabelsStopAtTheLimitAndGoRightOfARightHandAxis)
{
    // A right-hand axis (xLimit equal to axisX), labels up to 0.3 only; values
    // computed as start + i * step show as round numbers.
    auto drawn = ChartHost(0, 10, -0.3, 0.5);
    drawn->Panel->DrawNumberLabels(10, 0, 10, 0.3, 0, 0.1);
    auto expected = ExpectedHost(0, 10, -0.3, 0.5);
    PlotPanel* e = expected->Panel;
    const int d = e->BufferDC->GetCharWidth() / 2;
    for (const char* v : {"-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3"}) {
        double value = 0;
        wxString(v).ToCDouble(&value);
        Label(e, e->WorldToDeviceX(10) + d, e->WorldToDeviceY(value), 0, 0, 1, v);
    }
    EXPECT_TRUE(SameImage(drawn->Panel->GetImage(), e->GetImage()));
}

TEST(PlotPanelLabels, UprightNumberLabelsUnderTheXAxis)
{
    auto drawn = ChartHost(0, 100, 0, 10);
    drawn->Panel->DrawNumberLabels(0, 0, 60, 0, 25, 0);  // no y labels: yLimit not above axisY
    auto expected = ExpectedHost(0, 100, 0, 10);
    PlotPanel* e = expected->Panel;
    const int d = e->BufferDC->GetCharWidth() / 2;
    for (int v : {0, 25, 50})
        Label(e, e->WorldToDeviceX(v), e->WorldToDeviceY(0) + d, 900, 2, 1, wxString::Format("%i", v));
    const wxImage image = drawn->Panel->GetImage();
    EXPECT_TRUE(SameImage(image, e->GetImage()));
    EXPECT_EQ(drawn->Panel->TextAngle, 0);
    // Labels hang below the axis.
    EXPECT_EQ(InkIn(image, wxRect(0, 0, 800, drawn->Panel->ViewBottom)), 0);
}

TEST(PlotPanelLabels, NumberLabelStepsThatCannotEndDrawNothing)
{
    for (double step : {0.0, -10.0, static_cast<double>(NAN), static_cast<double>(INFINITY)}) {
        auto host = ChartHost(0, 10, 0, 40);
        wxStopWatch watch;
        host->Panel->DrawNumberLabels(0, 0, 10, 40, step, step);
        EXPECT_LT(watch.Time(), 5000);
        const wxImage image = host->Panel->GetImage();
        EXPECT_EQ(InkIn(image, wxRect(0, 0, 800, 600)), 0) << step;
    }
}

TEST(PlotPanelLabels, CategoryLabelsOnlyWithinTheAxisRange)
{
    wxArrayString names;
    for (const char* n : {"calm", "N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE"})
        names.Add(n);
    // The axis shows the categories 2 to 5 only.
    auto drawn = ChartHost(0, 10, 1.5, 5.5);
    drawn->Panel->DrawCategoryLabels(0, names, false);
    auto expected = ExpectedHost(0, 10, 1.5, 5.5);
    PlotPanel* e = expected->Panel;
    const int c = e->BufferDC->GetCharWidth();
    for (int i = 2; i <= 5; ++i)
        Label(e, e->WorldToDeviceX(0) - c / 2, e->WorldToDeviceY(i), 0, 2, 1, names[i]);
    EXPECT_TRUE(SameImage(drawn->Panel->GetImage(), e->GetImage()));
}

TEST(PlotPanelLabels, NumberedCategoryLabelsOnTheRightReadIndexFirst)
{
    wxArrayString names;
    for (const char* n : {"clear", "few", "scattered", "broken", "overcast"})
        names.Add(n);
    auto drawn = ChartHost(0, 10, 0, 8);
    drawn->Panel->DrawCategoryLabels(10, names, true);
    auto expected = ExpectedHost(0, 10, 0, 8);
    PlotPanel* e = expected->Panel;
    const int c = e->BufferDC->GetCharWidth();
    for (int i = 0; i < 5; ++i)
        Label(e, e->WorldToDeviceX(10) + c / 2, e->WorldToDeviceY(i), 0, 0, 1,
              wxString::Format("%i %s", i, names[i]));
    EXPECT_TRUE(SameImage(drawn->Panel->GetImage(), e->GetImage()));

    // On the left the name comes first.
    auto left = ChartHost(0, 10, 0, 8);
    left->Panel->DrawCategoryLabels(0, names, true);
    auto leftExpected = ExpectedHost(0, 10, 0, 8);
    PlotPanel* l = leftExpected->Panel;
    for (int i = 0; i < 5; ++i)
        Label(l, l->WorldToDeviceX(0) - c / 2, l->WorldToDeviceY(i), 0, 2, 1,
              wxString::Format("%s %i", names[i], i));
    EXPECT_TRUE(SameImage(left->Panel->GetImage(), l->GetImage()));
}

TEST(PlotPanelLabels, DateLabelsEveryStepOfDays)
{
    const wxDateTime start(28, wxDateTime::Feb, 2024, 0, 0, 0);
    auto drawn = ChartHost(0, 21, 0, 10);
    drawn->Panel->DrawDateLabels(start, 3, 7);
    auto expected = ExpectedHost(0, 21, 0, 10);
    PlotPanel* e = expected->Panel;
    const int c = e->BufferDC->GetCharWidth();
    const wxDateTime dates[] = {start, wxDateTime(6, wxDateTime::Mar, 2024),
                                wxDateTime(13, wxDateTime::Mar, 2024)};
    for (int k = 0; k < 3; ++k)
        Label(e, e->WorldToDeviceX(7 * k), e->WorldToDeviceY(0) + c / 2, 900, 2, 1,
              dates[k].Format("%x"));
    EXPECT_TRUE(SameImage(drawn->Panel->GetImage(), e->GetImage()));
}

TEST(PlotPanelLabels, DateLabelsNeedAStartAndACountAndStayBounded)
{
    auto host = ChartHost(0, 21, 0, 10);
    host->Panel->DrawDateLabels(wxInvalidDateTime, 3, 7);
    host->Panel->DrawDateLabels(wxDateTime(1, wxDateTime::Jan, 2024), 0, 7);
    host->Panel->DrawDateLabels(wxDateTime(1, wxDateTime::Jan, 2024), -4, 7);
    EXPECT_EQ(InkIn(host->Panel->GetImage(), wxRect(0, 0, 800, 600)), 0);
    wxStopWatch watch;
    host->Panel->DrawDateLabels(wxDateTime(1, wxDateTime::Jan, 2024), 2000000000, 1);
    EXPECT_LT(watch.Time(), 20000);
    EXPECT_GT(InkIn(host->Panel->GetImage(), wxRect(0, 0, 800, 600)), 0);
}

TEST(PlotPanelLabels, TwentyFiveHourLabelsOverOneDay)
{
    const wxDateTime start(5, wxDateTime::Jun, 2024, 6, 30, 0);
    auto drawn = ChartHost(0, 1, 0, 10);
    drawn->Panel->DrawTimeLabels(start);
    auto expected = ExpectedHost(0, 1, 0, 10);
    PlotPanel* e = expected->Panel;
    const int c = e->BufferDC->GetCharWidth();
    for (int k = 0; k <= 24; ++k)
        Label(e, e->WorldToDeviceX(k / 24.0), e->WorldToDeviceY(0) + c / 2, 900, 2, 1,
              wxString::Format("%02i:30", (6 + k) % 24));
    EXPECT_TRUE(SameImage(drawn->Panel->GetImage(), e->GetImage()));

    auto none = ChartHost(0, 1, 0, 10);
    none->Panel->DrawTimeLabels(wxInvalidDateTime);
    EXPECT_EQ(InkIn(none->Panel->GetImage(), wxRect(0, 0, 800, 600)), 0);
}
