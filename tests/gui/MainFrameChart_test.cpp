// The chart on its off-screen bitmap: frame, axes, series with their breaks,
// rain totals, an empty period, the cursor and its readout through real
// mouse input, and a screenshot of the charted real Canberra station.
#include "CommandTestSupport.h"
#include "MainFrameChartStations.h"

#include <gtest/gtest.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using test::ChartWindow;
using test::HandRecord;

const wxColour Green(0, 160, 0);  // series 1 in these tests
const wxColour Blue(0, 0, 255);   // series 2
const wxColour Grey(128, 128, 128);
const wxColour White(255, 255, 255);

std::function<void(WeatherRecord&)> Air(int tenths)
{
    return [tenths](WeatherRecord& r) { r.air_temp = int16_t(tenths); };
}

std::function<void(WeatherRecord&)> Rain(int tenths)
{
    return [tenths](WeatherRecord& r) { r.rain_trace = int16_t(tenths); };
}

// Opens a hand-made station in the window with air temperature alone on a
// scale of 0 to 40.
void OpenAirOnly(ChartWindow& w, const wxString& path)
{
    w.frame->State.Parameter1 = wp::air_temp;
    w.frame->State.Parameter2 = 0;
    w.frame->FileOpen(path);
    test::PumpUntilIdle();
    ASSERT_TRUE(w.frame->State.DatabaseOpen);
    ASSERT_EQ(w.frame->State.Min1, 0);
    ASSERT_EQ(w.frame->State.Max1, 40);
    ASSERT_EQ(w.frame->State.DayCount, 1);
}

// Minutes after midnight as days.
double At(int minutes)
{
    return minutes / 1440.0;
}

// Whether the series is drawn at value v in the middle column between two times.
bool LineBetween(const ChartWindow& w, const wxImage& image, int fromMinutes, int toMinutes,
                 double v)
{
    const int x = (w.Column(At(fromMinutes)) + w.Column(At(toMinutes))) / 2;
    const int y = w.Row(v, 0, 40);
    return test::ColumnHas(image, x, y - 2, y + 2, Green);
}

}  // namespace

TEST(MainFrameChart, WithoutADatabaseOnlyBackgroundAndTitleBlockAreDrawn)
{
    ChartWindow w;
    const wxImage image = w.Image();
    ASSERT_TRUE(image.IsOk());
    EXPECT_FALSE(w.Chart()->PlotReady);
    int dark = 0, coloured = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const wxColour c = test::PixelAt(image, x, y);
            if (c == White)
                continue;
            if (y < image.GetHeight() * 20 / 100)
                ++dark;  // the title block stands in the top part
            else
                ++coloured;
        }
    EXPECT_GT(dark, 100) << "title and the two station lines";
    EXPECT_EQ(coloured, 0) << "no frame, axes or data below the title block";
}

TEST(MainFrameChart, TheLineBreaksAtAGapOver30MinutesButNotAt30)
{
    test::TempDir dir;
    const wxString path = dir.File("gaps.zip");
    ASSERT_TRUE(test::WriteStation(path, {{"2024-03-05 10:00:00", Air(200)},
                                          {"2024-03-05 10:30:00", Air(200)},
                                          {"2024-03-05 11:01:00", Air(200)},
                                          {"2024-03-05 11:31:00", Air(200)},
                                          {"2024-03-05 23:59:00", Air(200)}}));
    ChartWindow w;
    OpenAirOnly(w, path);
    const wxImage image = w.Image();
    EXPECT_TRUE(LineBetween(w, image, 600, 630, 20)) << "30 minutes apart: joined";
    EXPECT_FALSE(LineBetween(w, image, 630, 661, 20)) << "31 minutes apart: broken";
    EXPECT_TRUE(LineBetween(w, image, 661, 691, 20));
    EXPECT_FALSE(LineBetween(w, image, 800, 1000, 20)) << "nothing drawn across the long gap";
    EXPECT_FALSE(LineBetween(w, image, 600, 630, 30)) << "nothing at another height";
    EXPECT_TRUE(w.Chart()->PlotReady);
}

TEST(MainFrameChart, AMissingValueBreaksTheLine)
{
    test::TempDir dir;
    const wxString path = dir.File("missing.zip");
    ASSERT_TRUE(test::WriteStation(path, {{"2024-03-05 10:00:00", Air(100)},
                                          {"2024-03-05 10:20:00", Air(100)},
                                          {"2024-03-05 10:40:00", Air(-9999)},
                                          {"2024-03-05 11:00:00", Air(100)},
                                          {"2024-03-05 11:20:00", Air(100)}}));
    ChartWindow w;
    OpenAirOnly(w, path);
    const wxImage image = w.Image();
    EXPECT_TRUE(LineBetween(w, image, 600, 620, 10));
    EXPECT_FALSE(LineBetween(w, image, 620, 640, 10)) << "no line into the missing reading";
    EXPECT_FALSE(LineBetween(w, image, 640, 660, 10)) << "nor out of it";
    EXPECT_TRUE(LineBetween(w, image, 660, 680, 10));
    EXPECT_EQ(w.frame->State.DataMin1, 10.0) << "the missing value is in no range";
    EXPECT_EQ(w.frame->StatusBar->GetStatusText(0), " Plotted Data Points: 4.");
}

TEST(MainFrameChart, RainTraceAcrossTheNineOClockResetDropsAndIsTotalled)
{
    test::TempDir dir;
    const wxString path = dir.File("rain.zip");
    ASSERT_TRUE(test::WriteStation(path, {{"2024-03-05 07:30:00", Rain(2)},
                                          {"2024-03-05 08:00:00", Rain(10)},
                                          {"2024-03-05 08:30:00", Rain(34)},
                                          {"2024-03-05 09:00:00", Rain(34)},
                                          {"2024-03-05 09:30:00", Rain(0)},
                                          {"2024-03-05 10:00:00", Rain(6)}}));
    ChartWindow w;
    w.frame->State.Parameter1 = 0;
    w.frame->State.Parameter2 = wp::rain_trace;
    w.frame->View.ShowLegend = true;
    w.frame->FileOpen(path);
    test::PumpUntilIdle();
    EXPECT_DOUBLE_EQ(w.frame->State.DataMin2, 0.0);
    EXPECT_DOUBLE_EQ(w.frame->State.DataMax2, 3.4);
    EXPECT_DOUBLE_EQ(w.frame->State.RainTotal2, 3.4 + 0.6);
    ASSERT_EQ(w.frame->State.Min2, 0);
    ASSERT_EQ(w.frame->State.Max2, 50);

    // The line falls from 3.4 at 09:00 to 0 at 09:30 without a break.
    const wxImage image = w.Image();
    const auto row = [&](double v) { return w.Row(v, 0, 50); };
    const int x = (w.Column(At(540)) + w.Column(At(570))) / 2;
    EXPECT_TRUE(test::ColumnHas(image, x, row(3.4) - 1, row(0) + 1, Blue));
    EXPECT_TRUE(test::ColumnHas(image, w.Column(At(555)), row(1.7) - 3, row(1.7) + 3, Blue));
    EXPECT_FALSE(test::ColumnHas(image, w.Column(At(800)), row(50), row(0) - 3, Blue))
        << "nothing after the last reading but the time axis";

    // Readings less than a day apart with the 09:01 reset between them.
    const wxString overnight = dir.File("overnight.zip");
    ASSERT_TRUE(test::WriteStation(overnight, {{"2024-03-05 08:00:00", Rain(30)},
                                               {"2024-03-06 07:00:00", Rain(30)}}));
    w.frame->FileOpen(overnight);
    w.frame->State.EndDate = wxDateTime(7, wxDateTime::Mar, 2024);
    w.frame->CalcMinMax();
    EXPECT_DOUBLE_EQ(w.frame->State.RainTotal2, 6.0);
}

TEST(MainFrameChart, FrameAndAxesStandOnTheViewportEdges)
{
    test::TempDir dir;
    const wxString path = dir.File("frame.zip");
    ASSERT_TRUE(test::WriteStation(path, {{"2024-03-05 10:00:00", Air(200)}}));
    ChartWindow w;
    OpenAirOnly(w, path);
    const wxImage image = w.Image();
    const WeatherPlot* c = w.Chart();
    const int midX = (c->ViewLeft + c->ViewRight) / 2;
    const int midY = (c->ViewTop + c->ViewBottom) / 2;
    EXPECT_EQ(test::PixelAt(image, midX, c->ViewTop), Grey) << "top of the frame";
    EXPECT_EQ(test::PixelAt(image, c->ViewRight, midY), Grey) << "right of the frame";
    EXPECT_EQ(test::PixelAt(image, c->ViewLeft, midY), Grey) << "left axis without series 2";
    // The time axis and the inside of the plot.
    EXPECT_EQ(test::PixelAt(image, midX, c->ViewBottom), Green) << "time axis in series 1's colour";
    EXPECT_EQ(test::PixelAt(image, midX, midY), White);
    EXPECT_EQ(test::PixelAt(image, c->ViewRight + 3, midY), White) << "outside the frame";
    // Labels of the left axis stand left of it in series 1's colour.
    bool label = false;
    for (int x = c->ViewLeft - 40; x < c->ViewLeft - 2 && !label; ++x)
        label = test::ColumnHas(image, x, c->ViewTop - 10, c->ViewBottom + 10, Green);
    EXPECT_TRUE(label);
}

TEST(MainFrameChart, AnEndDateBeforeTheStartPlotsNoPeriod)
{
    test::TempDir dir;
    const wxString path = dir.File("reverse.zip");
    ASSERT_TRUE(test::WriteStation(path, {{"2024-03-05 10:00:00", Air(200)},
                                          {"2024-03-08 10:00:00", Air(250)}}));
    ChartWindow w;
    w.frame->State.Parameter2 = 0;
    w.frame->FileOpen(path);
    test::PumpUntilIdle();
    ASSERT_TRUE(w.Chart()->PlotReady);
    ASSERT_EQ(w.frame->StatusBar->GetStatusText(0), " Plotted Data Points: 2.");
    w.frame->StartDatePicker->SetValue(wxDateTime(8, wxDateTime::Mar, 2024));
    w.frame->EndDatePicker->SetValue(wxDateTime(6, wxDateTime::Mar, 2024));
    wxDateEvent changed(w.frame->EndDatePicker, w.frame->EndDatePicker->GetValue(),
                        wxEVT_DATE_CHANGED);
    w.frame->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(w.frame->State.DayCount, 0);
    EXPECT_FALSE(w.Chart()->PlotReady);
    EXPECT_EQ(w.frame->State.DataMax1, -9999) << "an empty period has no data";
    EXPECT_EQ(w.frame->StatusBar->GetStatusText(0), " Plotted Data Points: 0.")
        << "the count of what is drawn, not of the chart before";
    const wxImage image = w.Image();
    const WeatherPlot* c = w.Chart();
    int inside = 0;
    for (int y = c->ViewTop + 1; y < c->ViewBottom; ++y)
        for (int x = c->ViewLeft + 1; x < c->ViewRight; ++x)
            inside += test::PixelAt(image, x, y) != White;
    EXPECT_EQ(inside, 0) << "no grid, ticks or data inside the frame";
}

TEST(MainFrameChart, AClickPlacesTheCursorAndTheWheelMovesItWithoutARedraw)
{
    test::TempDir dir;
    const wxString path = dir.File("cursor.zip");
    std::vector<HandRecord> records;
    for (int m = 0; m < 1440; m += 10)
        records.push_back({wxDateTime(5, wxDateTime::Mar, 2024)
                               .Add(wxTimeSpan::Minutes(m))
                               .Format("%Y-%m-%d %H:%M:%S")
                               .utf8_string(),
                           Air(100 + m / 10)});
    ASSERT_TRUE(test::WriteStation(path, records));
    ChartWindow w;
    OpenAirOnly(w, path);
    WeatherPlot* c = w.Chart();
    ASSERT_TRUE(c->PlotReady);

    // A real click in the plot, through the X server.
    const int x = w.Column(At(720));  // the reading at 12:00
    const wxPoint screen = c->ClientToScreen(wxPoint(x, (c->ViewTop + c->ViewBottom) / 2));
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    test::PumpUntilIdle();
    sim.MouseClick();
    ASSERT_TRUE(test::PumpUntil([&] { return c->CursorShown; }));
    EXPECT_EQ(c->CursorX, x);
    const wxBitmap* bitmap = c->Buffer;
    const wxImage before = w.Image();

    // Two wheel steps up move it two columns right; the chart is not redrawn.
    for (int i = 0; i < 2; ++i) {
        const int at = c->CursorX;
        // The X server's button 4 is a wheel step up (the toolkit's own
        // simulator has no wheel); the window must stay enabled meanwhile.
        ASSERT_EQ(wxExecute("xdotool click 4", wxEXEC_SYNC | wxEXEC_NODISABLE), 0);
        ASSERT_TRUE(test::PumpUntil([&] { return c->CursorX == at + 1; }, 2000));
    }
    EXPECT_EQ(c->CursorX, x + 2);
    EXPECT_EQ(c->Buffer, bitmap) << "the bitmap was not rebuilt";
    EXPECT_TRUE(w.Image().IsOk());
    const wxImage after = w.Image();
    EXPECT_EQ(std::memcmp(before.GetData(), after.GetData(),
                          size_t(before.GetWidth()) * before.GetHeight() * 3),
              0)
        << "the cursor is drawn over the bitmap, never into it";

    // The readout's column ranges: the reading at 12:00 in the clicked
    // column, none two columns on, none of series 2.
    const size_t col = size_t(x - c->ViewLeft);
    ASSERT_LT(col + 2, c->Max1Column.size());
    EXPECT_DOUBLE_EQ(c->Max1Column[col], 17.2);
    EXPECT_DOUBLE_EQ(c->Min1Column[col], 17.2);
    EXPECT_EQ(WeatherPlot::ValueText(c->Max1Column[col + 2]), "-");
    EXPECT_EQ(c->Min2Column[col], 9999.0);

    // Saving draws cursor and readout into the image: the cursor's red line
    // across the plot and the readout's text where it was placed.
    const wxString shot = dir.File("cursor.png");
    ASSERT_TRUE(c->SaveImage(shot));
    wxImage saved(shot, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(saved.IsOk());
    const wxColour red(255, 0, 0);
    EXPECT_EQ(test::PixelAt(saved, c->CursorX, (c->ViewTop + c->ViewBottom) / 2), red);
    const wxRect placed = c->ReadoutRect;
    ASSERT_FALSE(placed.IsEmpty());
    int readout = 0;
    for (int y = placed.y; y <= placed.GetBottom(); ++y)
        for (int xx = placed.x; xx <= placed.GetRight(); ++xx)
            readout += test::PixelAt(saved, xx, y) != test::PixelAt(after, xx, y);
    EXPECT_GT(readout, 50) << "the readout's text";

    // A click outside the plot removes the cursor.
    sim.MouseMove(c->ClientToScreen(wxPoint(c->ViewLeft - 20, c->ViewTop - 20)));
    test::PumpUntilIdle();
    sim.MouseClick();
    EXPECT_TRUE(test::PumpUntil([&] { return !c->CursorShown; }));
}

TEST(MainFrameChart, ScreenshotOfTheChartedCanberraStation)
{
    test::TempDir dir;
    const wxString path = test::ImportStation(
        dir.Path(),
        {"IDN60903.94926-2024-01-31T1351.json", "IDN60903.94926-2024-01-31T1721.json"}, "94926",
        "Canberra");
    ChartWindow w(wxSize(1280, 860));
    w.frame->View.Data1Colour = wxColour(255, 0, 0);
    w.frame->View.ShowLegend = true;
    w.frame->View.ShowGrid = true;
    w.frame->View.ShowMaxMin = true;
    w.Chart()->SetAntialias(true);
    w.frame->FileOpen(path);
    test::PumpUntilIdle();
    ASSERT_TRUE(w.Chart()->PlotReady);
    EXPECT_EQ(w.frame->State.DayCount, 4);
    EXPECT_GT(w.frame->State.DataMax1, 15.0);

    const wxRect rect = w.frame->GetScreenRect();
    wxBitmap shot(rect.width, rect.height);
    {
        wxMemoryDC memory(shot);
        wxScreenDC screen;
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    const wxString folder = wxGetCwd() + "/test-screenshots";
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(shot.SaveFile(folder + "/MainFrame-Canberra.png", wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(w.Chart()->SaveImage(folder + "/Chart-Canberra.png"));

    // The chart window on the screen shows the bitmap.
    const wxImage onScreen = shot.ConvertToImage();
    const wxPoint origin = w.Chart()->GetScreenPosition() - rect.GetPosition();
    int red = 0;
    for (int y = 0; y < w.Chart()->GetClientSize().y; ++y)
        for (int x = 0; x < w.Chart()->GetClientSize().x; ++x)
            red += test::PixelAt(onScreen, origin.x + x, origin.y + y) == wxColour(255, 0, 0);
    EXPECT_GT(red, 500) << "the air temperature line is on the screen";
}

TEST(MainFrameChart, WeatherWordsAreSpacedSoThatTheyNeverRunTogether)
{
    // A different word every 30 minutes for 30 days.
    test::TempDir dir;
    const wxString path = dir.File("words.zip");
    std::vector<HandRecord> records;
    wxDateTime t(1, wxDateTime::Mar, 2024, 0, 0, 0);
    for (int i = 0; i < 30 * 48; ++i, t += wxTimeSpan::Minutes(30))
        records.push_back({t.Format("%Y-%m-%d %H:%M:%S").utf8_string(),
                           [i](WeatherRecord& r) { r.weather = i % 2 ? "Fog" : "Rain"; }});
    ASSERT_TRUE(test::WriteStation(path, records));
    ChartWindow w;
    w.frame->State.Parameter1 = 0;
    w.frame->State.Parameter2 = wp::weather;
    w.frame->FileOpen(path);
    test::PumpUntilIdle();
    ASSERT_TRUE(w.Chart()->PlotReady);
    ASSERT_EQ(w.frame->State.DayCount, 30);

    // Columns of the plot that hold text: runs of them are words, with blank
    // columns between them.
    const wxImage image = w.Image();
    const WeatherPlot* c = w.Chart();
    std::vector<bool> text;
    for (int x = c->ViewLeft + 2; x < c->ViewRight - 1; ++x)
        text.push_back(test::ColumnHas(image, x, c->ViewTop + 1, c->ViewBottom - 8, Blue));
    int words = 0, blank = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        words += text[i] && (i == 0 || !text[i - 1]);
        blank += !text[i];
    }
    EXPECT_GT(words, 40) << "words apart from each other, not one band";
    EXPECT_GT(blank, int(text.size()) / 5);
    w.Chart()->SaveImage(wxGetCwd() + "/test-screenshots/Chart-weather-words.png");
}

TEST(MainFrameChart, TheChartSavesAsEachImageTypeTheToolkitWrites)
{
    test::TempDir dir;
    const wxString path = dir.File("save.zip");
    ASSERT_TRUE(test::WriteStation(path, {{"2024-03-05 10:00:00", Air(200)},
                                          {"2024-03-05 10:30:00", Air(250)}}));
    ChartWindow w;
    OpenAirOnly(w, path);
    const wxImage chart = w.Image();
    struct Case {
        const char* name;
        wxBitmapType type;
    };
    for (const Case c : {Case{"chart.png", wxBITMAP_TYPE_PNG}, Case{"chart.jpg", wxBITMAP_TYPE_JPEG},
                         Case{"chart.bmp", wxBITMAP_TYPE_BMP}, Case{"chart.tif", wxBITMAP_TYPE_TIFF},
                         Case{"chart.tga", wxBITMAP_TYPE_TGA}}) {
        if (!wxImage::FindHandler(c.type))
            continue;  // no handler for this type in the toolkit
        const wxString file = dir.File(c.name);
        ASSERT_TRUE(w.Chart()->SaveImage(file)) << c.name;
        wxImage saved;
        ASSERT_TRUE(saved.LoadFile(file, c.type)) << c.name;
        EXPECT_EQ(saved.GetSize(), chart.GetSize()) << c.name;
        if (c.type != wxBITMAP_TYPE_JPEG) {
            EXPECT_EQ(std::memcmp(saved.GetData(), chart.GetData(),
                                  size_t(chart.GetWidth()) * chart.GetHeight() * 3),
                      0)
                << c.name << ": the very pixels of the chart";
        }
    }
}

TEST(MainFrameChart, SavingTheChartRemembersTheFolderItWasSavedIn)
{
    test::TempDir dir;
    const wxString path = dir.File("save.zip");
    ASSERT_TRUE(test::WriteStation(path, {{"2024-03-05 10:00:00", Air(200)},
                                          {"2024-03-05 10:30:00", Air(250)}}));
    ChartWindow w;
    OpenAirOnly(w, path);
    const wxString pictures = dir.File("pictures");
    ASSERT_TRUE(wxFileName::Mkdir(pictures));
    w.frame->View.LastPath = dir.Path();

    test::ScriptedChooser chooser;
    chooser.Add({wxID_OK, {}, pictures + "/chart.png"});
    wxCommandEvent save(wxEVT_MENU, MainFrame::ID_SAVE_IMAGE);
    w.frame->ProcessWindowEvent(save);
    ASSERT_EQ(chooser.Requests().size(), 1u);
    EXPECT_EQ(chooser.Requests()[0].request.startFolder, dir.Path());
    EXPECT_TRUE(wxFileExists(pictures + "/chart.png"));
    EXPECT_EQ(w.frame->View.LastPath, pictures) << "the next save starts there";
}

namespace {

// Pixels of a colour within radius r of (x, y).
int PixelsNear(const wxImage& image, int x, int y, int r, const wxColour& colour)
{
    int n = 0;
    for (int yy = y - r; yy <= y + r; ++yy)
        for (int xx = x - r; xx <= x + r; ++xx)
            n += test::PixelAt(image, xx, yy) == colour;
    return n;
}

// Whether every reading (days after the start, value) of series 1 stands on
// the chart as a mark of the line's width.
void ExpectReadingsDrawn(const ChartWindow& w, const std::vector<std::pair<double, double>>& readings,
                         const std::string& label)
{
    const wxImage image = w.Image();
    const MainFrame& f = *w.frame;
    const int width = f.View.LineWidthData;
    for (const auto& [days, value] : readings) {
        const int x = w.Column(days);
        const int y = w.Row(value, f.State.Min1, f.State.Max1);
        EXPECT_GE(PixelsNear(image, x, y, 2, Green), width * width)
            << label << ": the reading at " << days << " days, " << value;
        EXPECT_EQ(PixelsNear(image, x, y, 2 + width, Green), PixelsNear(image, x, y, 2, Green))
            << label << ": a dot, not a line, at " << days << " days";
    }
}

}  // namespace

TEST(MainFrameChart, AReadingWithoutANeighbourWithin30MinutesIsADot)
{
    // The real once-a-day station: three readings, 24 hours apart.
    test::TempDir dir;
    const wxString daily = test::ImportStation(dir.Path(), {"IDN60903.94941.json"}, "94941",
                                               "Batemans Bay");
    ChartWindow w;
    w.frame->State.Parameter1 = wp::air_temp;
    w.frame->State.Parameter2 = 0;
    w.frame->FileOpen(daily);
    test::PumpUntilIdle();
    ASSERT_TRUE(w.Chart()->PlotReady);
    ASSERT_EQ(w.frame->State.DayCount, 3);
    EXPECT_EQ(w.frame->StatusBar->GetStatusText(0), " Plotted Data Points: 3.");
    ExpectReadingsDrawn(w, {{0.375, 22.6}, {1.375, 22.0}, {2.375, 21.1}}, "Batemans Bay");

    // A station of one record, and a patchy one whose isolated readings stand
    // between a joined stretch and a missing value.
    struct Case {
        const char* name;
        std::vector<HandRecord> records;
        std::vector<std::pair<double, double>> lone;
    };
    const Case cases[] = {
        {"one record", {{"2024-03-05 10:00:00", Air(200)}}, {{At(600), 20}}},
        {"patchy",
         {{"2024-03-05 02:00:00", Air(50)},
          {"2024-03-05 06:00:00", Air(150)},
          {"2024-03-05 06:10:00", Air(160)},
          {"2024-03-05 06:20:00", Air(-9999)},
          {"2024-03-05 06:40:00", Air(300)},
          {"2024-03-05 06:50:00", Air(-9999)},
          {"2024-03-05 23:59:00", Air(250)}},
         {{At(120), 5}, {At(400), 30}, {At(1439), 25}}},
    };
    for (const Case& k : cases) {
        const wxString path = dir.File(wxString(k.name) + ".zip");
        ASSERT_TRUE(test::WriteStation(path, k.records)) << k.name;
        OpenAirOnly(w, path);
        ExpectReadingsDrawn(w, k.lone, k.name);
    }
}

namespace {

// The runs of rows that hold any pixel other than white, from the top.
std::vector<std::pair<int, int>> InkBands(const wxImage& image)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < image.GetHeight(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.GetWidth() && !ink; ++x)
            ink = test::PixelAt(image, x, y) != White;
        if (!ink)
            continue;
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    }
    return bands;
}

}  // namespace

TEST(MainFrameChart, ATitleOfSeveralLinesShowsEveryLineAboveTheStationLines)
{
    // Without a database the chart is the title block alone: its lines are the
    // bands of rows with ink.
    test::TempDir dir;
    for (const double titleHeight : {2.5, 3.5}) {
        ChartWindow w;
        w.frame->View.TitleHeight = titleHeight;
        w.frame->ScaleFonts();
        const auto bandsOf = [&](const wxString& title) {
            w.frame->View.ChartTitle = title;
            w.frame->Redraw();
            return InkBands(w.Image());
        };
        const auto stationLines = bandsOf("");
        ASSERT_EQ(stationLines.size(), 2u) << titleHeight;

        // One line stands where it always stood, on the station lines.
        const auto oneLine = bandsOf("Weather Chart");
        ASSERT_EQ(oneLine.size(), 3u) << titleHeight;
        EXPECT_GT(oneLine[0].first, 0) << titleHeight;
        EXPECT_EQ(oneLine[1], stationLines[0]) << titleHeight;
        EXPECT_EQ(oneLine[2], stationLines[1]) << titleHeight;

        // Two lines: both whole inside the chart, the block moved down as one.
        const auto twoLines = bandsOf("Weather Chart\nSecond line");
        ASSERT_EQ(twoLines.size(), 4u) << titleHeight;
        EXPECT_GT(twoLines[0].first, 0) << titleHeight << ": no title pixel on the top row";
        EXPECT_EQ(twoLines[1].second - twoLines[1].first, oneLine[0].second - oneLine[0].first)
            << titleHeight << ": the first line is whole";
        const int shift = twoLines[2].first - stationLines[0].first;
        EXPECT_GE(shift, 0) << titleHeight;
        EXPECT_EQ(twoLines[2].second, stationLines[0].second + shift) << titleHeight;
        EXPECT_EQ(twoLines[3].first, stationLines[1].first + shift) << titleHeight;
        EXPECT_EQ(twoLines[3].second, stationLines[1].second + shift) << titleHeight;
        if (titleHeight > 2.5) {
            EXPECT_GT(shift, 0) << "a large title of two lines moves the block down";
            // A line's ink starts below the top of its line box by less than
            // the gap between two lines' ink.
            EXPECT_LE(twoLines[0].first, twoLines[1].first - twoLines[0].second)
                << "only as far as its top line needs";
        }

        // A saved image is the chart as shown.
        const wxString path = dir.File(wxString::Format("title%g.png", titleHeight));
        ASSERT_TRUE(w.Chart()->SaveImage(path));
        EXPECT_EQ(InkBands(wxImage(path)), twoLines) << titleHeight;
    }
}

namespace {

const wxColour TitleRed(255, 0, 0);

// Ink of the title (drawn in TitleRed): red well above green and blue, as
// smoothed text on white or on the data still is.
bool TitleInk(const wxImage& image, int x, int y)
{
    const wxColour c = test::PixelAt(image, x, y);
    return c.Red() - std::max(c.Green(), c.Blue()) > 40;
}

// Each band of rows above the plot that holds title ink, with the leftmost and
// rightmost column of its ink.
struct TitleLine {
    int top, bottom, left, right;
};

std::vector<TitleLine> TitleLines(const wxImage& image, int plotTop)
{
    std::vector<TitleLine> lines;
    for (int y = 0; y < plotTop; ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < image.GetWidth(); ++x)
            if (TitleInk(image, x, y)) {
                if (left < 0)
                    left = x;
                right = x;
            }
        if (left < 0)
            continue;
        if (!lines.empty() && lines.back().bottom == y - 1) {
            TitleLine& l = lines.back();
            l.bottom = y;
            l.left = std::min(l.left, left);
            l.right = std::max(l.right, right);
        } else {
            lines.push_back({y, y, left, right});
        }
    }
    return lines;
}

}  // namespace

TEST(MainFrameChart, ATallTitleBlockMovesThePlotDownAndCentresEachLine)
{
    // A day of readings over the whole scale, a red title of lines of
    // different lengths, at the default fonts in the smallest window.
    test::TempDir dir;
    std::vector<HandRecord> records;
    for (int m = 0; m < 1440; m += 30)
        records.push_back({wxString::Format("2024-03-05 %02d:%02d:00", m / 60, m % 60).ToStdString(),
                           Air(m * 400 / 1440)});
    const wxString path = dir.File("tall.zip");
    ASSERT_TRUE(test::WriteStation(path, records));

    ChartWindow w;
    w.frame->SetSize(w.frame->GetMinSize());
    test::PumpUntilIdle();
    w.frame->View.TitleColour = TitleRed;
    OpenAirOnly(w, path);
    WeatherPlot* chart = w.Chart();
    const int width = chart->MaxPixelX + 1;

    const wxString words[] = {"Canberra", "January 2024 observations", "Air", "Third line here",
                              "Wind and rain"};
    int oneLineTop = 0, oneLineGap = 0;
    for (const bool legend : {false, true}) {
        for (const int count : {1, 3, 5, 12}) {
            wxString title;
            for (int i = 0; i < count; ++i)
                title += (i ? "\n" : "") + words[i % 5];
            w.frame->View.ShowLegend = legend;
            w.frame->View.ChartTitle = title;
            w.frame->Redraw();
            const wxImage image = w.Image();
            const std::string what = std::to_string(count) + (legend ? " lines, legend" : " lines");
            ASSERT_TRUE(chart->PlotReady) << what;

            // Where the plot stands: the default place for one line, lower for
            // more, never below the chart's middle.
            const int top = chart->ViewTop;
            if (count == 1) {
                EXPECT_EQ(w.frame->State.PlotTop, 85) << what;
                if (!legend)
                    oneLineTop = top;
                EXPECT_EQ(top, oneLineTop) << what;
            } else {
                EXPECT_GT(top, oneLineTop) << what;
            }
            EXPECT_GE(w.frame->State.PlotTop, 50) << what;
            EXPECT_LE(top, chart->MaxPixelY / 2 + 1) << what;
            EXPECT_TRUE(test::ColumnHas(image, (chart->ViewLeft + chart->ViewRight) / 2, top, top,
                                        Grey))
                << what << ": the frame's top edge is drawn where the plot starts";

            // No text inside the plot frame: only white, the data and grey.
            int stray = 0;
            for (int y = top + 1; y < chart->ViewBottom; ++y)
                for (int x = chart->ViewLeft + 1; x < chart->ViewRight; ++x) {
                    const wxColour c = test::PixelAt(image, x, y);
                    if (c != White && c != Green && c != Grey)
                        ++stray;
                }
            EXPECT_EQ(stray, 0) << what << ": text inside the plot";

            // The station lines stand just above the plot, with the gap of
            // one line's block.
            int lowestText = -1;
            for (int y = top - 1; y >= 0 && lowestText < 0; --y)
                for (int x = 0; x < width / 2 && lowestText < 0; ++x)
                    if (test::PixelAt(image, x, y) != White)
                        lowestText = y;
            ASSERT_GE(lowestText, 0) << what;
            if (count == 1 && !legend)
                oneLineGap = top - lowestText;
            EXPECT_NEAR(top - lowestText, oneLineGap, 1) << what;

            // Every title line whole and in place: none cut at the top, each
            // centred on the middle, or starting at 10 % beside the legend.
            const std::vector<TitleLine> lines = TitleLines(image, top);
            EXPECT_EQ(TitleLines(image, 1).size(), 0u) << what << ": title ink on the top row";
            if (count < 12) {
                EXPECT_EQ(lines.size(), size_t(count)) << what;
            } else {
                EXPECT_GE(lines.size(), 2u) << what << ": the last lines stay";
                EXPECT_LT(lines.size(), 12u) << what << ": the top lines are lost";
            }
            // The title block's world is 0 to 100 across the whole chart.
            const double middle = chart->MaxPixelX * 0.5;
            const double tenth = chart->MaxPixelX * 0.1;
            for (size_t i = 0; i < lines.size(); ++i) {
                const TitleLine& l = lines[i];
                if (legend)
                    EXPECT_NEAR(l.left, tenth, 3) << what << ", line " << i;
                else
                    EXPECT_NEAR((l.left + l.right) / 2.0, middle, 3) << what << ", line " << i;
            }

            // A saved image is the chart as shown.
            const wxString saved = dir.File(wxString::Format("tall%d%d.png", count, int(legend)));
            ASSERT_TRUE(chart->SaveImage(saved)) << what;
            const wxImage file(saved);
            ASSERT_EQ(file.GetSize(), image.GetSize()) << what;
            EXPECT_EQ(std::memcmp(file.GetData(), image.GetData(),
                                  size_t(image.GetWidth()) * image.GetHeight() * 3),
                      0)
                << what;
        }
    }
}
