// The cursor readout on the real chart of the Canberra station: at the
// default size and at a large one, on the screen's font and on the font of a
// saved image, wherever the cursor stands, the readout is whole and covers
// neither the labels around the plot nor the cursor line.
#include "CommandTestSupport.h"
#include "MainFrameChartStations.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>

#include <string>
#include <vector>

namespace {

using test::ChartWindow;

const wxColour White(255, 255, 255);

// The chart's bitmap, the same with the cursor drawn over it, and with the
// cursor and its readout, both in the given font.
struct Drawn {
    wxImage plain;
    wxImage cursor;
    wxImage readout;
};

Drawn DrawCursorAndReadout(WeatherPlot* chart, const wxFont& font)
{
    Drawn d;
    d.plain = chart->GetImage();
    wxBitmap cursor(d.plain), readout(d.plain);
    {
        wxMemoryDC dc(cursor);
        dc.SetFont(font);
        chart->DrawCursor(&dc);
    }
    {
        wxMemoryDC dc(readout);
        dc.SetFont(font);
        chart->DrawCursor(&dc);
        chart->DrawCursorValue(&dc);
    }
    d.cursor = cursor.ConvertToImage();
    d.readout = readout.ConvertToImage();
    return d;
}

int span4(const WeatherPlot* c)
{
    return (c->ViewRight - c->ViewLeft) / 4;
}

bool Same(const wxImage& a, const wxImage& b, int x, int y)
{
    return a.GetRed(x, y) == b.GetRed(x, y) && a.GetGreen(x, y) == b.GetGreen(x, y) &&
           a.GetBlue(x, y) == b.GetBlue(x, y);
}

// Checks one readout; returns the rectangle its pixels cover.
wxRect CheckReadout(const WeatherPlot* c, const Drawn& d, const wxFont& font,
                    const std::string& label)
{
    const int width = d.plain.GetWidth(), height = d.plain.GetHeight();
    // The labels, titles and ticks around the plot: what is not background
    // outside the plot's frame.
    std::vector<char> furniture(size_t(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool outside = x < c->ViewLeft - 1 || x > c->ViewRight + 1 ||
                                 y < c->ViewTop - 1 || y > c->ViewBottom + 1;
            furniture[size_t(y) * width + x] = outside && test::PixelAt(d.plain, x, y) != White;
        }
    const auto furnitureNear = [&](int x, int y) {
        for (int yy = std::max(0, y - 2); yy <= std::min(height - 1, y + 2); ++yy)
            for (int xx = std::max(0, x - 2); xx <= std::min(width - 1, x + 2); ++xx)
                if (furniture[size_t(yy) * width + xx])
                    return true;
        return false;
    };

    wxRect readout;
    int covered = 0, onLabels = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!Same(d.cursor, d.plain, x, y) && !Same(d.readout, d.cursor, x, y))
                ++covered;  // a pixel of the cursor that the readout drew over
            if (Same(d.readout, d.cursor, x, y))
                continue;
            readout.Union(wxRect(x, y, 1, 1));
            onLabels += furnitureNear(x, y);
        }
    EXPECT_EQ(covered, 0) << label << ": the cursor line and its marks stay whole";
    EXPECT_EQ(onLabels, 0) << label << ": no readout pixel on or beside a label";

    // Whole: as wide as its widest line and as high as its eight lines. The
    // ink of a text may stop a pixel or two short of its advance width.
    const int bearing = 2;
    wxMemoryDC measure;
    measure.SetFont(font);
    wxCoord wW = 0, hW = 0;
    measure.GetTextExtent("W", &wW, &hW);
    EXPECT_GE(readout.width + bearing, wW + measure.GetTextExtent("Max: 0").x) << label;
    EXPECT_GE(readout.width + bearing, measure.GetTextExtent("Parameter 1:").x) << label;
    EXPECT_GE(readout.height, 7 * hW) << label;
    EXPECT_TRUE(wxRect(0, 0, width, height).Contains(c->ReadoutRect)) << label;
    return readout;
}

}  // namespace

TEST(MainFrameChartReadout, TheReadoutCoversNeitherLabelsNorTheCursorAtAnySize)
{
    test::TempDir dir;
    const wxString path = test::ImportStation(
        dir.Path(),
        {"IDN60903.94926-2024-01-31T1351.json", "IDN60903.94926-2024-01-31T1721.json"}, "94926",
        "Canberra");
    struct Case {
        const char* name;
        wxSize frame;
        bool roomRightOfTheLabels;  // at the large size on the screen's font
    };
    for (const Case& k : {Case{"default", wxSize(1035, 735), false},
                          Case{"large", wxSize(2300, 1300), true}}) {
        ChartWindow w(k.frame);
        w.frame->View.ShowLegend = true;
        w.frame->View.ShowMaxMin = true;
        w.frame->FileOpen(path);
        test::PumpUntilIdle();
        WeatherPlot* c = w.Chart();
        ASSERT_TRUE(c->PlotReady) << k.name;
        ASSERT_EQ(w.frame->State.Parameter2, wp::rain_trace);
        const wxSize chart = c->GetClientSize();
        if (std::string(k.name) == "default") {
            EXPECT_NEAR(chart.x, 835, 10);
            EXPECT_NEAR(chart.y, 547, 10);
        } else {
            ASSERT_GT(chart.x, 1900) << "the frame got its size";
        }
        struct FontCase {
            const char* name;
            wxFont font;
        };
        for (const FontCase& f : {FontCase{"screen", c->GetFont()},
                                  FontCase{"saved image", w.frame->View.WeatherFont}}) {
            const int span = c->ViewRight - c->ViewLeft;
            for (const int x : {c->ViewLeft, c->ViewLeft + span / 4, c->ViewLeft + span / 2,
                                c->ViewRight - span / 4, c->ViewRight - 3, c->ViewRight}) {
                c->CursorShown = true;
                c->CursorValue = c->DeviceToWorldX(x);
                const std::string label = std::string(k.name) + " " + std::to_string(chart.x) +
                                          "x" + std::to_string(chart.y) + ", " + f.name +
                                          " font, cursor at " + std::to_string(x);
                const Drawn d = DrawCursorAndReadout(c, f.font);
                const wxRect readout = CheckReadout(c, d, f.font, label);
                if (k.roomRightOfTheLabels && std::string(f.name) == "screen") {
                    EXPECT_GT(readout.x, c->ViewRight + 1) << label << ": right of the plot";
                }
            }
        }
        // A picture of each size for a person to look at.
        c->CursorValue = c->DeviceToWorldX(c->ViewRight - span4(c));
        const wxString folder = wxGetCwd() + "/test-screenshots";
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(c->SaveImage(folder + "/Chart-readout-" + k.name + ".png"));
        c->CursorShown = false;
    }
}
