// The chart's look: default fonts scaled to the chart's height, default
// colours, default scales, and view settings from outside brought into the
// limits the chart can draw with.
#include "MainFrameChartStations.h"
#include "PlotPanel.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <cmath>
#include <limits>

namespace {

// A shown window whose chart bitmap is the given height.
std::unique_ptr<test::ChartWindow> WindowWithChartHeight(int height)
{
    auto w = std::make_unique<test::ChartWindow>();
    // The window object owns the frame and destroys it in its destructor, so this raw pointer is
    // good only while w lives.
    MainFrame* frame = w->frame;
    const wxSize chart = frame->State.Chart->GetClientSize();
    // The frame grows or shrinks by what the chart lacks, which gives the exact height only if the
    // rest of the window keeps its own height. A chart of 500 rows wanted at 600 adds 100.
    frame->SetClientSize(frame->GetClientSize() + wxSize(0, height - chart.y));
    // The result of the wait is dropped, so a resize that never arrives shows up only in the
    // caller's check of MaxPixelY.
    test::PumpUntil([&] { return frame->State.Chart->GetClientSize().y == height; });
    // The chart asks for its redraw at the new size when it next paints.
    test::PumpUntil([&] { return frame->State.Chart->MaxPixelY == height - 1; });
    test::PumpUntilIdle();
    return w;
}

}  // namespace

TEST(MainFrameChartView, DefaultFontsGetTheirPixelHeightsFromTheChartsHeight)
{
    // Pixel height = the bitmap's largest row x factor / 50, halves up, at least 4.
    struct Case {
        int bitmapHeight;
        int title, info, axes, dates, legend, weather;
    };
    // With 600 rows the largest row is 599, and the title gets 599 x 2.5 / 50 = 29.95, so 30. With
    // 801 rows it is 800 x 2.5 / 50 = 40, and the dates get 800 x 0.9 / 50 = 14.4, so 14.
    for (const Case c : {Case{600, 30, 16, 14, 11, 12, 11}, Case{801, 40, 21, 19, 14, 16, 14}}) {
        auto w = WindowWithChartHeight(c.bitmapHeight);
        MainFrame* frame = w->frame;
        ASSERT_EQ(frame->State.Chart->MaxPixelY, c.bitmapHeight - 1);
        // The window's constructor already set the default fonts, but at its earlier size; this
        // call takes them from the new height.
        frame->DefaultFonts();
        const ViewOptions& v = frame->View;
        EXPECT_EQ(v.TitleHeight, 2.5);
        // The comparison is exact, so the expected value has to be the same product; the literal
        // 0.9 is a different double.
        EXPECT_EQ(v.DatesHeight, 1.2 * 0.75);
        EXPECT_LT(v.DatesHeight, 0.9) << "the double just below 0.9";
        EXPECT_EQ(v.WeatherHeight, v.DatesHeight);
        EXPECT_EQ(PlotPanel::FontPixelHeight(v.TitleFont), c.title);
        EXPECT_EQ(PlotPanel::FontPixelHeight(v.InfoFont), c.info);
        EXPECT_EQ(PlotPanel::FontPixelHeight(v.AxesFont), c.axes);
        EXPECT_EQ(PlotPanel::FontPixelHeight(v.DatesFont), c.dates);
        EXPECT_EQ(PlotPanel::FontPixelHeight(v.LegendFont), c.legend);
        EXPECT_EQ(PlotPanel::FontPixelHeight(v.WeatherFont), c.weather);
        EXPECT_EQ(v.TitleFont.GetWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_EQ(v.AxesFont.GetWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_EQ(v.DatesFont.GetWeight(), wxFONTWEIGHT_BOLD) << "a copy of the axes font";
        EXPECT_EQ(v.InfoFont.GetWeight(), wxFONTWEIGHT_NORMAL);
        EXPECT_EQ(v.InfoFont.GetFaceName(), "Arial");
    }
}

TEST(MainFrameChartView, DefaultColoursComeFromThePaletteAndKeepTheImageFile)
{
    test::ChartWindow w;
    ViewOptions& v = w.frame->View;
    v.BackType = 2;
    v.BackFilename = "/pictures/sky.png";
    // Values that are no defaults go in first, so a colour that DefaultColours leaves alone fails
    // below.
    v.BackColour = v.TitleColour = v.GridColour = wxColour(1, 2, 3);
    w.frame->DefaultColours();
    EXPECT_EQ(v.BackType, 0);
    EXPECT_EQ(v.BackFilename, "/pictures/sky.png");
    EXPECT_EQ(v.BackColour, wxColour(255, 255, 255));
    EXPECT_EQ(v.BackTopColour, wxColour(255, 255, 255));
    EXPECT_EQ(v.BackBottomColour, wxColour(255, 255, 255));
    EXPECT_EQ(v.TitleColour, wxColour(0, 0, 0));
    EXPECT_EQ(v.TextColour, wxColour(0, 0, 0));
    EXPECT_EQ(v.GridColour, wxColour(128, 128, 128));
    // ChartWindow made series 1 green, so red here proves that the call replaced it.
    EXPECT_EQ(v.Data1Colour, wxColour(255, 0, 0));
    EXPECT_EQ(v.Data2Colour, wxColour(0, 0, 255));
}

TEST(MainFrameChartView, DefaultScaleSharesOneRangeOnlyBetweenTemperatures)
{
    test::ChartWindow w;
    ChartState& s = w.frame->State;
    // The data ranges are planted by hand, with no station open, so the scales below follow from
    // these four numbers and the parameters alone.
    s.DataMin1 = -3;
    s.DataMax1 = 38;
    s.DataMin2 = -12;
    s.DataMax2 = 20;
    s.ScaleEdited = true;
    s.Parameter1 = wp::air_temp;
    s.Parameter2 = wp::dewpt;
    w.frame->DefaultScale();
    // Both series take the range of the two together, -12 to 38, which widens to -20 to 40. Series
    // 1 on its own, from -3, starts at -10, as the rain case below shows.
    EXPECT_EQ(s.Min1, -20);
    EXPECT_EQ(s.Max1, 40);
    EXPECT_EQ(s.Min2, -20);
    EXPECT_EQ(s.Max2, 40);
    EXPECT_FALSE(s.ScaleEdited);
    // The entry field must follow the state, or the user would see the old scale.
    EXPECT_EQ(w.frame->Min2Field->GetValue(), "-20");

    s.Parameter2 = wp::rain_trace;
    s.DataMin2 = 0;
    s.DataMax2 = 12.4;
    w.frame->DefaultScale();
    EXPECT_EQ(s.Min1, -10);
    EXPECT_EQ(s.Max1, 40);
    EXPECT_EQ(s.Min2, 0);
    EXPECT_EQ(s.Max2, 50);

    // A parameter from outside that names none is none.
    s.Parameter1 = 99;
    w.frame->DefaultScale();
    EXPECT_EQ(s.Parameter1, 0);
    EXPECT_EQ(w.frame->Parameter1Choice->GetSelection(), 0);
}

TEST(MainFrameChartView, SettingsFromOutsideAreBroughtIntoTheirLimits)
{
    // NaN fails every ordered comparison, so a plain minimum and maximum may let it through. It
    // has to end at the default, while infinity counts as a positive number and ends at the upper
    // limit.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ViewOptions v;
    v.LineWidthData = 0;
    v.TitleHeight = -1;
    v.InfoHeight = nan;
    v.AxesHeight = 25;
    v.DatesHeight = inf;
    v.LegendHeight = 0;
    v.WeatherHeight = 20;
    v.BackLocation = 7;
    v.BackType = 9;
    v.ClampToLimits();
    EXPECT_EQ(v.LineWidthData, 1);
    EXPECT_EQ(v.TitleHeight, 2.5) << "no positive number: the default";
    EXPECT_EQ(v.InfoHeight, 1.3);
    EXPECT_EQ(v.AxesHeight, 20);
    EXPECT_EQ(v.DatesHeight, 20);
    EXPECT_EQ(v.LegendHeight, 1.0);
    EXPECT_EQ(v.WeatherHeight, 20) << "20 itself is allowed";
    EXPECT_EQ(v.BackLocation, 7) << "any place above 0 is the plot area; the number stays";
    EXPECT_EQ(v.BackType, 0);

    // The second round tries the opposite ends: a width above 10 and a place below 0.
    v.LineWidthData = 500;
    v.BackLocation = -3;
    v.ClampToLimits();
    EXPECT_EQ(v.LineWidthData, 10);
    EXPECT_EQ(v.BackLocation, 0);

    // The window clamps what it is given before it scales and draws.
    test::ChartWindow w;
    w.frame->View.AxesHeight = 1e9;
    w.frame->View.LineWidthData = -4;
    w.frame->ScaleFonts();
    w.frame->Redraw();
    EXPECT_EQ(w.frame->View.AxesHeight, 20);
    EXPECT_EQ(w.frame->View.LineWidthData, 1);
    // The factor 20 gives two fifths of the largest row. The integer division drops the fraction
    // that the font's height may round up, hence the 1: for row 599, 239.6 becomes 239 here but
    // 240 in the font.
    EXPECT_LE(PlotPanel::FontPixelHeight(w.frame->View.AxesFont),
              w.frame->State.Chart->MaxPixelY * 20 / 50 + 1);
}

TEST(MainFrameChartView, ABackgroundGradientInThePlotAreaLeavesTheRestWhite)
{
    test::TempDir dir;
    const wxString path = dir.File("back.zip");
    // WriteStation skips a null setter, so this record carries its time and otherwise the
    // defaults.
    ASSERT_TRUE(test::WriteStation(path, {{"2024-03-05 10:00:00", nullptr}}));
    test::ChartWindow w;
    // The background is set before the file is opened, as the test asks for no redraw of its own
    // afterwards.
    w.frame->View.BackLocation = 1;
    w.frame->View.BackType = 1;
    w.frame->View.BackTopColour = wxColour(200, 0, 0);
    w.frame->View.BackBottomColour = wxColour(0, 0, 200);
    w.frame->FileOpen(path);
    test::PumpUntilIdle();
    const wxImage image = w.Image();
    const WeatherPlot* c = w.Chart();
    const int x = (c->ViewLeft + c->ViewRight) / 2 + 7;
    // Both probes stand two rows inside the plot, clear of the frame's own lines. There the
    // gradient has already moved a little from its end colours, so the checks allow a margin
    // instead of asking for exactly 200 and 0.
    const wxColour top = test::PixelAt(image, x, c->ViewTop + 2);
    const wxColour bottom = test::PixelAt(image, x, c->ViewBottom - 2);
    EXPECT_GT(top.Red(), 180);
    EXPECT_LT(top.Blue(), 20);
    EXPECT_GT(bottom.Blue(), 180);
    EXPECT_LT(bottom.Red(), 20);
    // Column 3 at half height lies left of the plot area, where a gradient over the whole chart
    // would show a mixed colour.
    EXPECT_EQ(test::PixelAt(image, 3, image.GetHeight() / 2), wxColour(255, 255, 255));
}
