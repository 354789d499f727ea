// The chart window: column ranges of drawn series, thinned lines that draw
// the same picture, and the cursor readout.
#include "GuiTestSupport.h"
#include "SeriesBatcher.h"
#include "WeatherPlot.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A frame holding one chart window of a chosen client size.
class PlotHost : public wxFrame {
public:
    // The order matters: a frame's only child is resized to fill its client area, so the size is
    // set and the events are pumped before CreateBuffer() makes the drawing buffer. Antialiasing
    // is off because the tests look for exact colours and compare images byte by byte.
    explicit PlotHost(const wxSize& client)
        : wxFrame(nullptr, wxID_ANY, "Weather plot test", wxPoint(20, 20))
    {
        Plot = new WeatherPlot(this);
        Plot->SetAntialias(false);
        SetClientSize(client);
        Show();
        test::PumpUntilIdle();
        Plot->CreateBuffer();
    }
    // A child window of the frame, which deletes it; a test must not use it after its HostPtr is
    // gone.
    WeatherPlot* Plot = nullptr;
};

// Top-level windows are closed with Destroy() rather than delete. Pumping until idle completes the
// deletion, so tests that create several hosts in a loop don't pile up windows.
struct HostDeleter {
    void operator()(PlotHost* host) const
    {
        host->Destroy();
        test::PumpUntilIdle();
    }
};
using HostPtr = std::unique_ptr<PlotHost, HostDeleter>;

HostPtr MakeHost(int width, int height)
{
    return HostPtr(new PlotHost(wxSize(width, height)));
}

// The chart's plot frame with a world of days by values.
void ChartFrame(WeatherPlot* plot, double days, double min, double max)
{
    // The column ranges are reset last, since they get one entry for each pixel column of the
    // viewport set here. Until this has run, Min1Column is empty and indexing it would be out of
    // bounds.
    plot->SetViewport(13, 120, 15, 85);
    plot->SetWorld(0, days, min, max);
    plot->ResetColumnRanges();
}

// Compares the RGB bytes, three for each pixel. The size check comes first and short-circuits, so
// memcmp does not read past the end of a smaller image.
bool SameImages(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

}  // namespace

TEST(WeatherPlot, StartsWithThePalettesReadoutColours)
{
    HostPtr host = MakeHost(400, 300);
    WeatherPlot* plot = host->Plot;
    EXPECT_EQ(plot->DateColour, wxColour(0, 0, 0));
    EXPECT_EQ(plot->Series1Colour, wxColour(255, 0, 0));
    EXPECT_EQ(plot->Series2Colour, wxColour(0, 0, 255));
    EXPECT_EQ(plot->LabelWidth, 10);
    EXPECT_EQ(plot->SeriesIndex, 0);
    // A default ptime is not-a-date-time, which counts as special: the chart has no start until
    // one is set.
    EXPECT_TRUE(plot->StartTime.is_special());
    EXPECT_TRUE(plot->Min1Column.empty());
}

TEST(WeatherPlot, ValueTextMarksNoneWithADash)
{
    // Both markers of an empty column, 9999 for a minimum and -9999 for a maximum, give a dash in
    // either place. Numbers close to them, such as 9998.5, are still shown. Values are rounded to
    // three decimals, without trailing zeros.
    EXPECT_EQ(WeatherPlot::ValueText(-9999), "-");
    EXPECT_EQ(WeatherPlot::ValueText(9999), "-");
    EXPECT_EQ(WeatherPlot::ValueText(9998.5), "9998.5");
    EXPECT_EQ(WeatherPlot::ValueText(0), "0");
    EXPECT_EQ(WeatherPlot::ValueText(-12.3456), "-12.346");
}

TEST(WeatherPlot, SeriesRecordTheirColumnRangesAndOnlyWhileASeriesIsDrawn)
{
    HostPtr host = MakeHost(800, 600);
    WeatherPlot* plot = host->Plot;
    ChartFrame(plot, 1, 0, 40);
    // ViewLeft and ViewRight are both columns of the plot, hence the + 1.
    const size_t columns = size_t(plot->ViewRight - plot->ViewLeft + 1);
    ASSERT_EQ(plot->Min1Column.size(), columns);
    ASSERT_EQ(plot->Max2Column.size(), columns);
    // An empty column starts with its minimum at 9999 and its maximum at -9999, so the first
    // ordinary reading replaces both.
    EXPECT_EQ(plot->Min1Column.front(), 9999.0);
    EXPECT_EQ(plot->Max2Column.back(), -9999.0);

    // Three points share x = 0.5 and so one column; their order 10, 30, 20 shows that the column
    // keeps the extremes, not the first or last value. The fourth falls in another column and must
    // not pull the minimum at 0.5 down to 5.
    const wxRealPoint one[] = {{0.5, 10}, {0.5, 30}, {0.5, 20}, {0.75, 5}};
    plot->SeriesIndex = 1;
    plot->DrawSeries(4, one);
    // The range vectors are indexed from the plot's left edge, so a device x has to have ViewLeft
    // taken off first.
    const size_t mid = size_t(plot->WorldToDeviceX(0.5) - plot->ViewLeft);
    EXPECT_EQ(plot->Min1Column[mid], 10);
    EXPECT_EQ(plot->Max1Column[mid], 30);
    EXPECT_EQ(plot->Min2Column[mid], 9999.0);
    EXPECT_EQ(plot->CurrentX, 0.75) << "the current position is the last point";
    EXPECT_EQ(plot->CurrentY, 5);

    // Between the series nothing is recorded; points outside the plot neither.
    plot->SeriesIndex = 0;
    const wxRealPoint other[] = {{0.25, 1}, {0.25, 2}};
    plot->DrawSeries(2, other);
    const size_t quarter = size_t(plot->WorldToDeviceX(0.25) - plot->ViewLeft);
    EXPECT_EQ(plot->Min1Column[quarter], 9999.0);
    plot->SeriesIndex = 2;
    // The world runs from 0 to 1, so both points lie outside it while the line joining them
    // crosses the whole plot. No column may get a value: points are recorded, not the line between
    // them.
    const wxRealPoint outside[] = {{-0.5, 3}, {1.5, 3}};
    plot->DrawSeries(2, outside);
    for (size_t c = 0; c < columns; ++c)
        ASSERT_EQ(plot->Max2Column[c], -9999.0) << c;
}

TEST(WeatherPlot, ThinnedSeriesDrawTheSamePictureAsEveryPoint)
{
    // Ten years of half-hourly readings on a 1280-pixel chart, and a month.
    for (const double days : {3650.0, 30.0}) {
        // A fixed seed gives the same readings on every run, and both passes below draw the same
        // vector.
        std::mt19937 random(5);
        std::vector<wxRealPoint> points;
        double v = 20;
        for (int i = 0; i < int(days * 48); ++i) {
            // Each step lies between -2.0 and 2.0: the remainder is 0 to 40, less 20, over 10. The
            // clamp to -5 and 45 keeps the walk inside the world's -10 to 50, so no reading is
            // lost outside the plot.
            v += double(int(random() % 41) - 20) / 10.0;
            v = std::min(45.0, std::max(-5.0, v));
            points.emplace_back(i / 48.0, v);
        }
        wxImage images[2];
        std::vector<double> ranges[2][2];
        // Pass 0 draws every point and pass 1 what the batcher lets through, each in a new window,
        // so neither the picture nor the column ranges carry over.
        for (int pass = 0; pass < 2; ++pass) {
            HostPtr host = MakeHost(1280, 800);
            WeatherPlot* plot = host->Plot;
            ChartFrame(plot, days, -10, 50);
            plot->SetLineWidth(2);
            plot->SetColour(wxColour(255, 0, 0));
            plot->SeriesIndex = 1;
            if (pass == 0) {
                // Every point, in polylines of 1000 sharing their ends.
                for (size_t from = 0; from + 1 < points.size(); from += 999)
                    plot->DrawSeries(int(std::min<size_t>(1000, points.size() - from)),
                                     &points[from]);
            } else {
                // The batcher hands over runs of its own point type, which are copied because
                // DrawSeries takes wxRealPoint.
                SeriesBatcher batcher([&](const SeriesBatcher::Point* p, int n) {
                    std::vector<wxRealPoint> line;
                    for (int i = 0; i < n; ++i)
                        line.emplace_back(p[i].x, p[i].y);
                    plot->DrawSeries(n, line.data());
                });
                // Each point goes in with its device column as well as its world position, as
                // thinning depends on which points share a column.
                for (const wxRealPoint& p : points)
                    batcher.Add(p.x, p.y, plot->WorldToDeviceX(p.x));
                // Ends the run after the last point; the image and the ranges are read right after
                // this and must include the tail of the series.
                batcher.Break();
            }
            // Taken before the host goes out of scope at the end of the pass, which destroys the
            // plot and its vectors.
            images[pass] = plot->GetImage();
            ranges[pass][0] = plot->Min1Column;
            ranges[pass][1] = plot->Max1Column;
        }
        // Where a column holds many points, the full line runs up and down
        // it many times, and the toolkit's rasteriser leaves a one-pixel gap
        // between two covered columns here and there, in other places for
        // the two lines. Those gaps are the only difference.
        const wxImage& full = images[0];
        const wxImage& thin = images[1];
        // A position outside the image counts as not red, so the neighbour checks below can look
        // one pixel past either edge.
        const auto red = [](const wxImage& image, int x, int y) {
            return x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight() &&
                   image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 0;
        };
        int differ = 0, other = 0;
        for (int y = 0; y < full.GetHeight(); ++y)
            for (int x = 0; x < full.GetWidth(); ++x) {
                if (red(full, x, y) == red(thin, x, y))
                    continue;
                ++differ;
                // Of the two images, the one whose pixel is not red. The difference is accepted
                // only if the pixels left and right of it in that same image are both red: with
                // 199 and 201 red and 200 not, it adds to differ but not to other.
                const wxImage& white = red(full, x, y) ? thin : full;
                other += !(red(white, x - 1, y) && red(white, x + 1, y));
            }
        EXPECT_EQ(other, 0) << days << " days: every difference is a gap between covered pixels";
        // Even accepted gaps must stay rare, under one pixel in a hundred: fewer than 10240 on a
        // 1280 by 800 image.
        EXPECT_LT(differ, full.GetWidth() * full.GetHeight() / 100) << days << " days";
        if (days == 30.0) {
            EXPECT_TRUE(SameImages(full, thin)) << "few points per column: the very same pixels";
        }
        // DrawSeries records ranges only from the points it is given, so equal ranges prove that
        // thinning kept the lowest and highest reading of each column.
        EXPECT_EQ(ranges[0][0], ranges[1][0]) << days << " days";
        EXPECT_EQ(ranges[0][1], ranges[1][1]) << days << " days";
    }
}

TEST(WeatherPlot, TheReadoutShowsTheColumnsDateTimeSpanAndBothRanges)
{
    // Wide enough for the readout to fit right of the plot.
    HostPtr host = MakeHost(1200, 600);
    WeatherPlot* plot = host->Plot;
    ChartFrame(plot, 2, 0, 40);
    plot->StartTime = boost::posix_time::ptime(boost::gregorian::date(2024, 3, 5));
    plot->SeriesIndex = 1;
    // World x counts days from StartTime, so 0.5 is noon. Only series 1 gets readings; the columns
    // of series 2 stay empty, which the readout must show as dashes.
    const wxRealPoint noon[] = {{0.5, 12.5}, {0.5, 17.25}};
    plot->DrawSeries(2, noon);
    plot->SeriesIndex = 0;
    // Differs from the default red, so the comparison fails if the readout ignores the field.
    // Series 2 keeps its default blue.
    plot->Series1Colour = wxColour(0, 128, 0);
    plot->PlotReady = true;
    plot->CursorShown = true;
    const int x = plot->WorldToDeviceX(0.5);
    // The pixel turned back into a world value, the reverse of WorldToDeviceX: the cursor then
    // stands exactly on the column where the readings were recorded.
    plot->CursorValue = (x - plot->ViewLeft) / plot->XScale + plot->XMin;

    const wxSize size(1200, 600);
    // Both bitmaps get the same size, background and font, so that equal drawing yields equal
    // bytes.
    const auto blank = [&](wxBitmap& bitmap, wxMemoryDC& dc) {
        bitmap.Create(size);
        dc.SelectObject(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(*wxNORMAL_FONT);
    };
    wxBitmap drawn, expected;
    wxMemoryDC dc, reference;
    blank(drawn, dc);
    blank(expected, reference);
    plot->DrawCursorValue(&dc);

    // The same texts drawn by hand where the readout puts them.
    wxCoord wW = 0, hW = 0;
    reference.GetTextExtent("W", &wW, &hW);
    const int left = plot->ViewRight + plot->LabelWidth;
    // Makes sure the readout has room right of the plot. Without it the readout would move into a
    // box and the texts drawn by hand below would be in the wrong place.
    ASSERT_LE(left + wW + reference.GetTextExtent("Parameter 1:").x, plot->MaxPixelX + 1);
    const int top = plot->ViewTop;
    // A column holds the readings whose pixels round to it: its span starts
    // half a column before it, each edge cut to whole seconds.
    const auto timeOf = [&](double px) {
        const double days = (px - plot->ViewLeft) / plot->XScale + plot->XMin;
        // Cut, not rounded, to whole seconds, to match the times the readout names.
        const long seconds = static_cast<long>(std::trunc(days * 86400.0));
        return plot->StartTime + boost::posix_time::seconds(seconds);
    };
    const auto hhmm = [](const boost::posix_time::ptime& t) {
        return wxString::Format("%02d:%02d", int(t.time_of_day().hours()),
                                int(t.time_of_day().minutes()));
    };
    const boost::posix_time::ptime t0 = timeOf(x - 0.5), t1 = timeOf(x + 0.5);
    EXPECT_EQ(t0.date(), boost::gregorian::date(2024, 3, 5));
    const boost::posix_time::ptime noonTime(boost::gregorian::date(2024, 3, 5),
                                            boost::posix_time::hours(12));
    EXPECT_LE(t0, noonTime) << "the span holds the reading at 12:00";
    EXPECT_GT(t1, noonTime);
    reference.SetTextForeground(*wxBLACK);
    reference.DrawText("2024-03-05", left, top);
    reference.DrawText(hhmm(t0) + " - " + hhmm(t1), left, top + hW);
    reference.SetTextForeground(wxColour(0, 128, 0));
    reference.DrawText("Parameter 1:", left, top + 2 * hW);
    reference.DrawText("Min: 12.5", left + wW, top + 3 * hW);
    reference.DrawText("Max: 17.25", left + wW, top + 4 * hW);
    reference.SetTextForeground(wxColour(0, 0, 255));
    reference.DrawText("Parameter 2:", left, top + 5 * hW);
    reference.DrawText("Min: -", left + wW, top + 6 * hW);
    reference.DrawText("Max: -", left + wW, top + 7 * hW);
    // A bitmap must be released from its memory DC before it is used elsewhere, here for the
    // conversion to an image.
    dc.SelectObject(wxNullBitmap);
    reference.SelectObject(wxNullBitmap);
    EXPECT_TRUE(SameImages(drawn.ConvertToImage(), expected.ConvertToImage()));

    // A cursor outside the plot, or on a chart that is not ready, shows nothing.
    for (int variant = 0; variant < 2; ++variant) {
        // Past the end of the world, which is two days long. The second variant puts the cursor
        // back inside, so that only PlotReady can keep the readout away.
        if (variant == 0)
            plot->CursorValue = 2.5;
        else {
            plot->CursorValue = 0.5;
            plot->PlotReady = false;
        }
        wxBitmap none;
        wxMemoryDC noneDc;
        blank(none, noneDc);
        plot->DrawCursorValue(&noneDc);
        noneDc.SelectObject(wxNullBitmap);
        const wxImage image = none.ConvertToImage();
        bool white = true;
        for (int i = 0; i < image.GetWidth() * image.GetHeight() * 3 && white; ++i)
            white = image.GetData()[i] == 255;
        EXPECT_TRUE(white) << variant;
    }
}

TEST(WeatherPlot, AReadoutWiderThanTheRightMarginStandsInABoxBesideTheCursor)
{
    // A small window, and a full-screen one with the chart's gap to the plot;
    // the cursor right and left of the plot's middle.
    struct Case {
        int width;
        int labelWidth;
        // In a world of 31 days the middle is 15.5, so 20.5 and 30.9 put the cursor in the right
        // half, 8.5 and 0.1 in the left. The last two stand almost at the plot's edges.
        double cursorDays;
    };
    for (const Case& k : {Case{400, 10, 20.5}, Case{1280, 40, 20.5}, Case{400, 10, 8.5},
                          Case{1280, 40, 30.9}, Case{1280, 40, 0.1}}) {
        const std::string label = std::to_string(k.width) + " wide, cursor at " +
                                  std::to_string(k.cursorDays) + " days";
        HostPtr host = MakeHost(k.width, 600);
        WeatherPlot* plot = host->Plot;
        // The placement checks below count on the client area being exactly as wide as asked.
        ASSERT_EQ(plot->MaxPixelX + 1, k.width);
        ChartFrame(plot, 31, -1000, 100000);
        plot->LabelWidth = k.labelWidth;
        plot->StartTime = boost::posix_time::ptime(boost::gregorian::date(2024, 1, 5));
        plot->ReadoutBackColour = wxColour(255, 255, 200);
        plot->SeriesIndex = 1;
        // Long numbers that widen the readout, yet inside the world of -1000 to 100000, so they
        // are recorded.
        const wxRealPoint values[] = {{k.cursorDays, 12345.678}, {k.cursorDays, -999.125}};
        plot->DrawSeries(2, values);
        plot->SeriesIndex = 0;
        plot->PlotReady = true;
        plot->CursorShown = true;
        const int x = plot->WorldToDeviceX(k.cursorDays);
        plot->CursorValue = (x - plot->ViewLeft) / plot->XScale + plot->XMin;

        // Drawn into a bitmap wider than the chart's, to see any spill.
        const wxSize size(k.width + 300, 600);
        const auto blank = [&](wxBitmap& bitmap, wxMemoryDC& dc) {
            bitmap.Create(size);
            dc.SelectObject(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetFont(*wxNORMAL_FONT);
        };
        wxBitmap drawn, expected;
        wxMemoryDC dc, reference;
        blank(drawn, dc);
        blank(expected, reference);
        plot->DrawCursorValue(&dc);

        // The date and time lines come from the plot's own ColumnSpan and SpanTexts, so this test
        // checks where the readout stands and how it is drawn, not whether its times are right.
        const auto span = plot->ColumnSpan(x);
        const auto [dateLine, timeLine] = WeatherPlot::SpanTexts(span.first, span.second);
        wxCoord wW = 0, hW = 0;
        reference.GetTextExtent("W", &wW, &hW);
        const wxString texts[] = {dateLine,       timeLine, "Parameter 1:", "Min: -999.125",
                                  "Max: 12345.678", "Parameter 2:", "Min: -", "Max: -"};
        // One indent for each entry of texts, in the same order: the Min and Max lines are set in
        // by the width of a W. The widest line, indent included, sets the width of the box.
        const int indents[] = {0, 0, 0, wW, wW, 0, wW, wW};
        int widest = 0;
        for (int i = 0; i < 8; ++i)
            widest = std::max(widest, indents[i] + reference.GetTextExtent(texts[i]).x);
        ASSERT_GT(plot->ViewRight + k.labelWidth + widest, k.width) << "the case does not fit";

        // The box: beside the cursor line, on the side with more room, inside
        // the plot, clear of the line by the gap.
        const int pad = WeatherPlot::ReadoutPadding, gap = WeatherPlot::ReadoutGap;
        // DrawCursorValue stores the box it drew in ReadoutRect, so this is valid only after the
        // call above.
        const wxRect box = plot->ReadoutRect;
        EXPECT_EQ(box.GetSize(), wxSize(widest + 2 * pad, 8 * hW + 2 * pad)) << label;
        EXPECT_EQ(box.y, plot->ViewTop + gap) << label;
        // The side with more pixels wins, and a cursor exactly in the middle gets its box on the
        // right. GetRight() is the last pixel inside the box, so both branches ask for the same
        // clearance: two pixels from the cursor's column, plus the gap.
        if (x - plot->ViewLeft > plot->ViewRight - x) {
            EXPECT_EQ(box.GetRight(), x - 2 - gap) << label << ": left of the cursor";
        } else {
            EXPECT_EQ(box.x, x + 2 + gap) << label << ": right of the cursor";
        }
        EXPECT_GT(box.x, plot->ViewLeft) << label;
        EXPECT_LT(box.GetRight(), plot->ViewRight) << label;

        // Exactly the box and its lines, nothing elsewhere.
        reference.SetPen(wxPen(*wxBLACK, 1));
        reference.SetBrush(wxBrush(wxColour(255, 255, 200)));
        reference.DrawRectangle(box);
        const int left = box.x + pad, top = box.y + pad;
        for (int i = 0; i < 8; ++i) {
            reference.SetTextForeground(i < 2 ? *wxBLACK
                                              : i < 5 ? wxColour(255, 0, 0) : wxColour(0, 0, 255));
            reference.DrawText(texts[i], left + indents[i], top + i * hW);
        }
        dc.SelectObject(wxNullBitmap);
        reference.SelectObject(wxNullBitmap);
        EXPECT_TRUE(SameImages(drawn.ConvertToImage(), expected.ConvertToImage())) << label;
    }
}

TEST(WeatherPlot, AReadoutRightOfThePlotStepsPastTheLabelsThere)
{
    HostPtr host = MakeHost(1600, 600);
    WeatherPlot* plot = host->Plot;
    ChartFrame(plot, 2, 0, 40);
    plot->StartTime = boost::posix_time::ptime(boost::gregorian::date(2024, 3, 5));
    plot->PlotReady = true;
    plot->CursorShown = true;
    plot->CursorValue = 1.0;
    // Labels right of the plot: one beside it, and one the readout would
    // touch after stepping past the first.
    const wxRect first(plot->ViewRight + 4, plot->ViewTop - 8, 30, 500);
    // The first label covers ViewRight + 4 to ViewRight + 33, and this one ViewRight + 41 to
    // ViewRight + 52. It starts 40 pixels below the plot's top, beside the readout's later lines,
    // so testing the top line alone would miss it.
    const wxRect second(first.GetRight() + 8, plot->ViewTop + 40, 12, 30);
    plot->ReadoutKeepClear = {first, second};

    wxBitmap bitmap(1600, 600);
    wxMemoryDC dc(bitmap);
    dc.SetFont(*wxNORMAL_FONT);
    plot->DrawCursorValue(&dc);
    const wxRect r = plot->ReadoutRect;
    // One gap clear of the second label's last pixel: ViewRight + 53 + ReadoutGap.
    EXPECT_EQ(r.x, second.GetRight() + 1 + WeatherPlot::ReadoutGap);
    EXPECT_EQ(r.y, plot->ViewTop);
    EXPECT_LT(r.GetRight(), 1600);

    // A label that leaves no room: the box inside the plot.
    plot->ReadoutKeepClear.push_back(wxRect(r.x + 20, plot->ViewTop, 1600, 20));
    plot->DrawCursorValue(&dc);
    EXPECT_LT(plot->ReadoutRect.GetRight(), plot->ViewRight);
    EXPECT_GT(plot->ReadoutRect.x, plot->ViewLeft);
}

TEST(WeatherPlot, AColumnsSpanHoldsTheReadingsRecordedInIt)
{
    // The default chart's size: a day of 13-minute columns, and ten years of
    // five-day ones.
    struct Case {
        double days;
        std::vector<double> readings;  // days after the start
    };
    // Each case includes both ends of its period, 0 and the full length, where the columns' spans
    // are cut off at the period's limits.
    const Case cases[] = {
        {1, {0, 9 / 24.0, 0.5, 0.5 + 1 / 1440.0, 23 / 24.0 + 59 / 1440.0, 1}},
        {3650, {0, 1.375, 1000.5, 3648.0, 3649.75, 3650}},
    };
    for (const Case& k : cases) {
        HostPtr host = MakeHost(835, 547);
        WeatherPlot* plot = host->Plot;
        ChartFrame(plot, k.days, 0, 40);
        const boost::posix_time::ptime start(boost::gregorian::date(2014, 3, 5));
        plot->StartTime = start;
        for (const double days : k.readings) {
            // Rounded to the nearest second, because a fraction such as 1 / 1440.0 is not exact in
            // floating point: 0.5 + 1 / 1440.0 has to become 43260 seconds, 12:01.
            const boost::posix_time::ptime t =
                start + boost::posix_time::seconds(std::lround(days * 86400.0));
            plot->SeriesIndex = 1;
            const wxRealPoint p[] = {{days, 20}};
            plot->DrawSeries(1, p);
            const int px = plot->WorldToDeviceX(days);
            // Ties the reading to column px before its span is checked; otherwise the span could
            // be right for a column that does not hold the reading.
            ASSERT_EQ(plot->Max1Column[size_t(px - plot->ViewLeft)], 20) << days;
            const auto [t0, t1] = plot->ColumnSpan(px);
            EXPECT_LE(t0, t) << k.days << " days, reading at " << days;
            EXPECT_LE(t, t1) << k.days << " days, reading at " << days;
            // A span excludes its end, which belongs to the next column. The last column has no
            // next one: its end is cut to the end of the period, and a reading there, such as day
            // 1 of the one-day case, equals t1.
            if (px < plot->ViewRight) {
                EXPECT_LT(t, t1) << k.days << " days, reading at " << days;
            }
            // The first column would start half a column before the period, the last would end
            // half a column after it; both are cut off.
            EXPECT_GE(t0, start) << "no span before the period";
            EXPECT_LE(t1, start + boost::posix_time::seconds(std::lround(k.days * 86400.0)))
                << "nor after it";
        }
        // The spans of neighbouring columns meet.
        for (int px = plot->ViewLeft; px < plot->ViewRight; ++px)
            ASSERT_EQ(plot->ColumnSpan(px).second, plot->ColumnSpan(px + 1).first) << px;
    }
}

TEST(WeatherPlot, AColumnsTimeTextEndsOnTheMinuteOfItsLastReading)
{
    // A reading every minute of one day, each valued at its minute. The time
    // line of every column's readout names the minutes the column holds: its
    // last reading is the minute it ends with, even where the span's exact end
    // falls a fraction of a second before the next minute.
    for (const wxSize size : {wxSize(835, 547), wxSize(1132, 590), wxSize(1375, 735)}) {
        HostPtr host = MakeHost(size.x, size.y);
        WeatherPlot* plot = host->Plot;
        ChartFrame(plot, 1, 0, 1440);
        plot->StartTime = boost::posix_time::ptime(boost::gregorian::date(2024, 3, 5));
        plot->SeriesIndex = 1;
        for (int minute = 0; minute < 1440; ++minute) {
            // The value is the minute itself, so a column's minimum and maximum name the first and
            // last minute it holds.
            const wxRealPoint p[] = {{minute / 1440.0, double(minute)}};
            plot->DrawSeries(1, p);
        }
        plot->SeriesIndex = 0;

        int lastSecondEnds = 0;
        // Leaves out the last column: its span ends at the next midnight, so its second text would
        // hold a date and not the two times parsed below.
        for (int px = plot->ViewLeft; px < plot->ViewRight; ++px) {
            // The span's uncut end in seconds from midnight. Ends in the last half second of a
            // minute are counted, since rounding them up would name a minute whose reading lies in
            // the next column; the final check makes sure that such ends do occur.
            const double end = ((px + 0.5 - plot->ViewLeft) / plot->XScale + plot->XMin) * 86400;
            if (std::fmod(end, 60.0) >= 59.5)
                ++lastSecondEnds;
            const auto span = plot->ColumnSpan(px);
            const wxString time = WeatherPlot::SpanTexts(span.first, span.second).second;
            int h0 = 0, m0 = 0, h1 = 0, m1 = 0;
            ASSERT_EQ(std::sscanf(time.utf8_str(), "%d:%d - %d:%d", &h0, &m0, &h1, &m1), 4)
                << time;
            const int first = h0 * 60 + m0, last = h1 * 60 + m1;
            const size_t c = size_t(px - plot->ViewLeft);
            ASSERT_LT(plot->Max1Column[c], 9999) << "every column holds a reading";
            const int lowest = int(plot->Min1Column[c]), highest = int(plot->Max1Column[c]);
            // The text cuts the start down to its minute. A span from 08:24:20 is shown as 08:24
            // but its first reading is 08:25; one from exactly 08:24:00 holds the reading of 08:24
            // itself.
            EXPECT_TRUE(lowest == first || lowest == first + 1)
                << size.x << " wide, column " << px << ": " << time << " holds " << lowest;
            // Only a span ending exactly on a minute leaves that minute's
            // reading to the next column.
            if (std::fabs(end - last * 60.0) > 1e-6) {
                EXPECT_EQ(highest, last)
                    << size.x << " wide, column " << px << ": " << time << " holds " << highest;
            }
        }
        EXPECT_GT(lastSecondEnds, 0) << "some span ends in the last second of a minute";
    }
}

TEST(WeatherPlot, AColumnEdgeOnAWholeSecondKeepsThatSecond)
{
    // Every edge against the exact one, worked out in whole numbers: the
    // edge of column px lies (px - left - 1/2) / width of the way through the
    // period, cut to the second. Edges that land exactly on a minute are the
    // ones floating point puts a hair below it.
    namespace bg = boost::gregorian;
    using boost::posix_time::ptime;
    using boost::posix_time::seconds;
    struct Case {
        wxSize size;
        int days;
        ptime start;
        int column;                  // a column whose start edge is known
        const char* startText;       // that edge as the readout names it
    };
    const Case cases[] = {
        {wxSize(835, 547), 1, ptime(bg::date(2024, 3, 5)), 316, "08:24"},
        {wxSize(1540, 547), 3652, ptime(bg::date(2014, 1, 1)), 521, "2016-12-31 14:24"},
        {wxSize(1375, 735), 7, ptime(bg::date(2021, 6, 1)), -1, nullptr},
    };
    for (const Case& k : cases) {
        HostPtr host = MakeHost(k.size.x, k.size.y);
        WeatherPlot* plot = host->Plot;
        ChartFrame(plot, k.days, 0, 40);
        plot->StartTime = k.start;
        const long long width = plot->ViewWidth;
        const long long period = k.days * 86400LL;
        const auto exactEdge = [&](int px, int half) {  // half: -1 start, +1 end
            // Doubled so that the half column stays a whole number. With a width of 100 and a
            // period of one day, the start of the column 36 to the right of ViewLeft is 71 * 86400
            // / 200 = 30672 seconds, or 08:31:12.
            const long long twice = 2LL * (px - plot->ViewLeft) + half;
            // Clamped before dividing, so the first start is 0 and the last end is the full
            // period; the division then drops the fraction of a second. The products need long
            // long: over ten years they pass the 32-bit range.
            const long long s = std::clamp(twice * period, 0LL, 2 * width * period) / (2 * width);
            return k.start + seconds(long(s));
        };
        int onAMinute = 0;
        for (int px = plot->ViewLeft; px <= plot->ViewRight; ++px) {
            const auto [t0, t1] = plot->ColumnSpan(px);
            using boost::posix_time::to_simple_string;
            EXPECT_EQ(to_simple_string(t0), to_simple_string(exactEdge(px, -1)))
                << k.size.x << " wide, column " << px;
            EXPECT_EQ(to_simple_string(t1), to_simple_string(exactEdge(px, +1)))
                << k.size.x << " wide, column " << px;
            const long long twice = 2LL * (px - plot->ViewLeft) + 1;
            // The end edge is twice * period / (2 * width) seconds, a whole minute exactly when
            // the division by a further 60 leaves nothing. The cases with a known edge must have
            // at least one such column.
            if (twice * period % (2 * width * 60) == 0)
                ++onAMinute;
        }
        if (k.startText) {
            EXPECT_GT(onAMinute, 0);
            // One edge seen from both sides: the column before must end on the text with which
            // this one starts.
            const auto before = plot->ColumnSpan(k.column - 1);
            const auto at = plot->ColumnSpan(k.column);
            const wxString endText = WeatherPlot::SpanTexts(before.first, before.second).second;
            const auto [dateLine, timeLine] = WeatherPlot::SpanTexts(at.first, at.second);
            const wxString startText(k.startText);
            EXPECT_TRUE(endText.EndsWith(startText)) << endText;
            // On a one-day chart the start stands in the time line. Over ten years a column spans
            // more than a day, so its start, date included, is in the first line.
            EXPECT_TRUE((k.days == 1 ? timeLine : dateLine).StartsWith(startText))
                << dateLine << " / " << timeLine;
        }
    }
}

TEST(WeatherPlot, ASpanEndingOnAnotherDateShowsBothDates)
{
    namespace bg = boost::gregorian;
    using boost::posix_time::hours;
    using boost::posix_time::minutes;
    using boost::posix_time::ptime;
    struct Case {
        ptime t0, t1;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {ptime(bg::date(2024, 3, 5), hours(11) + minutes(59)),
         ptime(bg::date(2024, 3, 5), hours(12) + minutes(12)), "2024-03-05", "11:59 - 12:12"},
        {ptime(bg::date(2021, 6, 1), hours(6) + minutes(29)),
         ptime(bg::date(2021, 6, 4), hours(12) + minutes(58)), "2021-06-01 06:29 -",
         "2021-06-04 12:58"},
        {ptime(bg::date(2024, 3, 5), hours(23) + minutes(53)), ptime(bg::date(2024, 3, 6)),
         "2024-03-05 23:53 -", "2024-03-06 00:00"},
    };
    for (const Case& k : cases) {
        // With one date, the first text is the date and the second both times. With two, each text
        // carries its own date and time, and a dash ends the first. Ending exactly at midnight
        // already counts as another date, as the last case shows.
        const auto [date, time] = WeatherPlot::SpanTexts(k.t0, k.t1);
        EXPECT_EQ(date, k.date);
        EXPECT_EQ(time, k.time);
    }
}

TEST(WeatherPlot, ALonePointIsADotOfTheLinesWidth)
{
    // Widths 1 to 5; one point, and two points on one pixel.
    for (int width = 1; width <= 5; ++width) {
        for (const int count : {1, 2}) {
            HostPtr host = MakeHost(400, 300);
            WeatherPlot* plot = host->Plot;
            ChartFrame(plot, 1, 0, 40);
            plot->SetLineWidth(width);
            plot->SetColour(wxColour(255, 0, 0));
            // The second point is a millionth of a day further on, about 0.09 seconds, far less
            // than a pixel on a 400-pixel chart. The line between them has no length on screen but
            // must still leave a mark.
            const wxRealPoint p[] = {{0.5, 20}, {0.5 + 1e-6, 20}};
            plot->DrawSeries(count, p);
            const wxImage image = plot->GetImage();
            const int x = plot->WorldToDeviceX(0.5), y = plot->WorldToDeviceY(20);
            wxRect dot;
            int red = 0;
            for (int yy = 0; yy < image.GetHeight(); ++yy)
                for (int xx = 0; xx < image.GetWidth(); ++xx)
                    if (image.GetRed(xx, yy) == 255 && image.GetGreen(xx, yy) == 0) {
                        ++red;
                        // Union with the empty rectangle that dot starts as gives just the new
                        // pixel, so dot ends up as the bounds of the red pixels.
                        dot.Union(wxRect(xx, yy, 1, 1));
                    }
            const std::string label =
                "width " + std::to_string(width) + ", " + std::to_string(count) + " points";
            // Leaves room for a round dot: up to four pixels of the full square, such as its
            // corners, may be missing. At width 5 that means at least 21 of 25.
            EXPECT_GE(red, width == 1 ? 1 : width * width - 4) << label;
            EXPECT_LE(dot.width, width + 1) << label;
            EXPECT_LE(dot.height, width + 1) << label;
            // Together with the limits above, the dot is as wide as the line or one pixel more.
            EXPECT_GE(dot.width, width) << label;
            EXPECT_TRUE(dot.Contains(x, y)) << label << ": on the point";
        }
    }
}
