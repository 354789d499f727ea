// The view-options command and the chart image commands of the main window,
// on a real window with an open station under Xvfb.
#include "ComLog.h"
#include "CommandTestSupport.h"
#include "GuiTestSupport.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "MainFrameChartStations.h"
#include "OptionsDlg.h"
#include "Platform.h"
#include "TestSupport.h"
#include "WeatherPlot.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/testing.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>

namespace {

// Plays the user's part in the view-options dialog.
class ExpectOptions : public wxExpectModalBase<OptionsDlg> {
public:
    // The function runs when the program calls ShowModal and its return value becomes the dialog's
    // result. One script can therefore check what the dialog was given, edit its public fields and
    // choose between wxID_OK and wxID_CANCEL.
    explicit ExpectOptions(std::function<int(OptionsDlg*)> play) : m_play(std::move(play)) {}

protected:
    // The hook answers in place of the real modal loop, so the dialog is built but never waits for
    // input. Results reach a test through the variables its lambda captures by reference.
    int OnInvoked(OptionsDlg* dlg) const override { return m_play(dlg); }

private:
    std::function<int(OptionsDlg*)> m_play;
};

// Answers a message box and keeps its text.
class ExpectBox : public wxExpectModalBase<wxMessageDialog> {
public:
    // The string belongs to the caller and must outlive the expected dialog; it is written only if
    // a message box really comes up.
    ExpectBox(int answer, wxString* seen) : m_answer(answer), m_seen(seen) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        *m_seen = dlg->GetMessage();
        return m_answer;
    }

private:
    int m_answer;
    wxString* m_seen;
};

// The size given to the constructor is followed by PlotPanel's own setter, so the height agrees
// with what PlotPanel::FontPixelHeight measures. The six-factor test relies on this when it reads
// back exactly 30.
wxFont PixelFont(int pixels)
{
    wxFont font(wxSize(0, pixels), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                false, "Arial");
    PlotPanel::SetFontPixelHeight(font, pixels);
    return font;
}

// The width of a line of station text drawn in the font.
int TextWidth(const wxFont& font)
{
    // A memory DC needs a bitmap selected before it can measure. Nothing is drawn, so 4 by 4
    // pixels are enough for text of any width.
    wxBitmap bitmap(4, 4);
    wxMemoryDC dc(bitmap);
    dc.SetFont(font);
    return dc.GetTextExtent("Canberra Airport  WMO 94926  -35.31 149.20").GetWidth();
}

// Set in a process that runs a test again as the program's next start: the
// folder that holds the preferences file of the start before and takes what
// the next start finds.
constexpr const char* NextStartVariable = "NIMBREL_TEST_NEXT_START";

// Runs the current test again in a process of its own with NextStartVariable
// naming the folder; empty when that test passed, else its output.
wxString RunAsNextStart(const wxString& folder)
{
    // This is null outside a running test, so the function may only be called from a test body.
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    wxExecuteEnv env;
    // An environment passed to wxExecute replaces the inherited one. The current map is copied
    // first, as otherwise the child would start without DISPLAY and could not open a window.
    wxGetEnvMap(&env.env);
    env.env[NextStartVariable] = folder;
    wxArrayString output, errors;
    // The filter holds the full suite and test name, so the child runs this one test. The call
    // blocks until the child ends and, with wxEXEC_NOEVENTS, dispatches no events of this process
    // meanwhile.
    const long code =
        wxExecute(wxString::Format("/proc/self/exe --gtest_filter=%s.%s", info->test_suite_name(),
                                   info->name()),
                  output, errors, wxEXEC_SYNC | wxEXEC_NOEVENTS, &env);
    wxString text;
    for (const wxArrayString* lines : {&output, &errors})
        for (const wxString& line : *lines)
            text += line + "\n";
    // The exit code is not enough: googletest also returns 0 when the filter matches no test. The
    // summary line proves that one test ran and passed.
    return code == 0 && text.Contains("[  PASSED  ] 1 test") ? wxString() : text;
}

// The first bytes of each image type.
wxString ImageKind(const wxString& path)
{
    // The type is read from the content, so a file saved with one extension but encoded as another
    // type shows up. Comparing from position 0 is valid for a short or empty file too: it is
    // simply unequal.
    const std::string bytes = test::ReadBytes(path);
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return "png";
    if (bytes.compare(0, 3, "\xff\xd8\xff") == 0)
        return "jpg";
    if (bytes.compare(0, 2, "BM") == 0)
        return "bmp";
    // TIFF starts with II or MM depending on its byte order. Both signatures contain a zero byte,
    // so the length 4 is passed explicitly; without it the comparison text would end at that zero.
    if (bytes.compare(0, 4, "II*\0", 4) == 0 || bytes.compare(0, 4, "MM\0*", 4) == 0)
        return "tif";
    // TGA has no signature, so this weaker check comes last. Byte 2 of its 18-byte header is the
    // image type: 2 is plain true colour and 10 the run-length coded form. The size test keeps the
    // index in range.
    if (bytes.size() > 18 && (bytes[2] == 2 || bytes[2] == 10))
        return "tga";
    return "?";
}

// Imports one station for the whole suite, since the tests only open it, and gives each test a new
// window and an empty folder. Settings changed by one test therefore do not reach the next.
class MainFrameOptionsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder has to exist before the import, which is given its path. The string that
        // comes back is what SetUp hands to FileOpen.
        folder = new test::TempDir;
        canberra = new wxString(test::ImportStation(
            folder->Path(),
            {"IDN60903.94926-2024-01-31T1351.json", "IDN60903.94926-2024-01-31T1721.json"},
            "94926", "Canberra"));
    }
    static void TearDownTestSuite()
    {
        delete canberra;
        delete folder;
    }

    void SetUp() override
    {
        // Must come before the window is built, so that a preferences file left by an earlier test
        // is gone by then. A test that writes its own file has to create the folder again first.
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
        m_frame = new MainFrame(nullptr, wxID_ANY);
        m_frame->SetSize(900, 700);
        m_frame->Show();
        // Showing a window under X is asynchronous. The tests read pixels and chart dimensions, so
        // SetUp waits until the window is on screen and its pending events are handled.
        test::PumpUntil([&] { return m_frame->IsShownOnScreen(); });
        test::PumpUntilIdle();
        // The defaults the window's construction gives its chart settings.
        m_frame->DefaultFonts();
        m_frame->DefaultColours();
        m_frame->FileOpen(*canberra);
        test::PumpUntilIdle();
        // A fatal failure here makes googletest skip the test body, but TearDown still runs and
        // removes the window.
        ASSERT_TRUE(m_frame->State.DatabaseOpen);
        // Points the window's last-used path at this test's own empty folder instead of wherever
        // the station was opened from.
        m_frame->View.LastPath = m_dir.Path();
    }
    void TearDown() override
    {
        // The reference is null when a test has closed the window itself. Destroy only queues a
        // top-level window for deletion, so events are pumped to finish the job before the next
        // test starts.
        if (m_frame) {
            m_frame->Destroy();
            test::PumpUntilIdle();
        }
    }

    // Sends the command as a menu click would. The handler runs inside this call, so a dialog it
    // opens has been answered and its result applied by the time Command returns, which is what
    // the wxTEST_DIALOG checks after it depend on.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }

    // The coordinates are those of the chart's image, not of the window. They must lie inside the
    // image, as wxImage does no more than a debug check on them.
    wxColour ChartPixel(int x, int y)
    {
        const wxImage image = m_frame->State.Chart->GetImage();
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    // A solid image file.
    wxString SolidImage(const wxString& name, const wxColour& colour, wxBitmapType type)
    {
        wxImage image(16, 16);
        image.SetRGB(wxRect(0, 0, 16, 16), colour.Red(), colour.Green(), colour.Blue());
        const wxString path = m_dir.File(name);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(image.SaveFile(path, type));
        return path;
    }

    // Shared by the suite and built in SetUpTestSuite, so nothing is imported during static
    // initialisation.
    static test::TempDir* folder;
    static wxString* canberra;
    // Made anew for each test, which is why a test may expect it to hold only the files it wrote.
    test::TempDir m_dir;
    // Becomes null by itself when the window is deleted. The tests that close the window wait for
    // exactly that, and TearDown uses it to avoid destroying it twice.
    wxWeakRef<MainFrame> m_frame;
};

test::TempDir* MainFrameOptionsTest::folder = nullptr;
wxString* MainFrameOptionsTest::canberra = nullptr;

// ----- view options ------------------------------------------------------------

TEST_F(MainFrameOptionsTest, OkHandsTheEditedCopyBack)
{
    // A reference into the window, not a copy: the checks after the dialog see what the command
    // wrote back.
    ViewOptions& v = m_frame->View;
    // The script below leaves this setting alone, so finding 5 again shows that OK does not reset
    // what was not edited.
    v.LineWidthData = 5;
    v.OptionsPage = 3;
    const double titleHeight = v.TitleHeight;
    // The start values 99 and -1 differ from the expected -1 and 3, so a script that never ran
    // cannot pass the checks.
    int topicWhileOpen = 99;
    int pageOpened = -1;
    wxString titleHandedIn;
    // wxTEST_DIALOG also fails the test when the expected dialog does not appear, so a command
    // that opens nothing is noticed.
    wxTEST_DIALOG(Command(wxID_PREFERENCES), ExpectOptions([&](OptionsDlg* d) {
                      topicWhileOpen = m_frame->HelpTopic;
                      pageOpened = d->Notebook->GetSelection();
                      titleHandedIn = d->ChartTitle;
                      EXPECT_EQ(d->GetTitle(), "Nimbrel View Options");
                      EXPECT_EQ(d->Data2Colour, v.Data2Colour);
                      EXPECT_EQ(d->TitleFont, v.TitleFont);
                      d->ChartTitle = "Canberra\nSummer";
                      d->ShowGrid = true;
                      d->ShowLegend = true;
                      d->TitleColour = wxColour(1, 2, 3);
                      d->GridColour = wxColour(4, 5, 6);
                      d->BackType = 1;
                      d->BackLocation = 1;
                      d->BackTopColour = wxColour(200, 220, 255);
                      d->BackBottomColour = wxColour(255, 250, 200);
                      d->Notebook->SetSelection(2);
                      return wxID_OK;
                  }));
    EXPECT_EQ(topicWhileOpen, -1);
    EXPECT_EQ(m_frame->HelpTopic, 0);
    EXPECT_EQ(pageOpened, 3);
    EXPECT_EQ(titleHandedIn, "Weather Chart");
    EXPECT_EQ(v.ChartTitle, "Canberra\nSummer");
    EXPECT_TRUE(v.ShowGrid);
    EXPECT_TRUE(v.ShowLegend);
    EXPECT_EQ(v.TitleColour, wxColour(1, 2, 3));
    EXPECT_EQ(v.GridColour, wxColour(4, 5, 6));
    EXPECT_EQ(v.BackType, 1);
    EXPECT_EQ(v.BackLocation, 1);
    EXPECT_EQ(v.OptionsPage, 2);
    EXPECT_EQ(v.LineWidthData, 5);
    // The factor is recomputed only after FontsChanged was set, and this script did not set it. An
    // exact comparison is right because the number must not have been touched at all.
    EXPECT_EQ(v.TitleHeight, titleHeight) << "no font was picked";
    // The chart was redrawn with the gradient inside the plot only: the
    // window's corner stays white.
    EXPECT_EQ(ChartPixel(1, 1), *wxWHITE);
    const std::string log = test::ReadBytes(ComLog().Path);
    EXPECT_NE(log.find("\"Changed Options.\""), std::string::npos);
}

TEST_F(MainFrameOptionsTest, CancelChangesNothingAndKeepsThePage)
{
    ViewOptions& v = m_frame->View;
    v.OptionsPage = 1;
    // A full copy taken before the command, since v itself would show any change on both sides of
    // the comparison.
    const ViewOptions before = v;
    wxTEST_DIALOG(Command(wxID_PREFERENCES), ExpectOptions([&](OptionsDlg* d) {
                      d->ChartTitle = "changed";
                      d->ShowMaxMin = false;
                      d->Data1Colour = wxColour(9, 9, 9);
                      d->TitleFont = PixelFont(40);
                      // Set together with a new font, so that Cancel has to skip the recomputing
                      // of the height factors as well as the copying of the fields.
                      d->FontsChanged = true;
                      d->BackType = 2;
                      d->BackFilename = "/nowhere.png";
                      d->LastPath = "/tmp";
                      d->Notebook->SetSelection(3);
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(v.ChartTitle, before.ChartTitle);
    EXPECT_EQ(v.ShowMaxMin, before.ShowMaxMin);
    EXPECT_EQ(v.Data1Colour, before.Data1Colour);
    EXPECT_EQ(v.TitleFont, before.TitleFont);
    EXPECT_EQ(v.TitleHeight, before.TitleHeight);
    EXPECT_EQ(v.BackType, before.BackType);
    EXPECT_EQ(v.BackFilename, before.BackFilename);
    EXPECT_EQ(v.LastPath, before.LastPath);
    // The script moved to page 3, yet the page stored before the dialog stays: the page is taken
    // over with OK, as the test above shows, and not with Cancel.
    EXPECT_EQ(v.OptionsPage, 1);
    EXPECT_EQ(m_frame->HelpTopic, 0);
}

// A background place above 1, from an edited preferences file, draws in the
// plot area as 1 does; it reaches the dialog as it is (which then shows "Full
// Background", "Chart Only" being 1 alone), stays after OK without a click
// on a place button, and is written back as it was read.
TEST_F(MainFrameOptionsTest, ABackgroundPlaceAboveOneIsKeptThroughTheDialogAndTheFile)
{
    ViewOptions& v = m_frame->View;
    // SetUp removed this folder, and writing the file would fail without it.
    wxFileName::Mkdir(Platform::UserDataFolder(), 0777, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(test::WriteBytes(Platform::PreferencesFile().GetFullPath(),
                                 "[Background]\nBack-Type=1\nBack-Location=2\n"
                                 "Back-Top=200\nBack-Bottom=13107200\n"));
    Command(MainFrame::ID_LOAD_PREFS);
    test::PumpUntilIdle();
    EXPECT_EQ(v.BackLocation, 2);
    // The gradient fills the plot area only: outside it the chart stays white.
    EXPECT_EQ(ChartPixel(1, 1), wxColour(255, 255, 255));
    // The second probe is halfway across the plot and two pixels below its top edge, so it lies
    // inside the gradient, while (1, 1) lies outside the plot. Together they show that 2 is drawn
    // like 1 and not over the whole chart.
    const WeatherPlot* chart = m_frame->State.Chart;
    EXPECT_NE(ChartPixel((chart->ViewLeft + chart->ViewRight) / 2, chart->ViewTop + 2),
              wxColour(255, 255, 255));

    int handedIn = -1;
    wxTEST_DIALOG(Command(wxID_PREFERENCES), ExpectOptions([&](OptionsDlg* d) {
                      handedIn = d->BackLocation;
                      return wxID_OK;
                  }));
    EXPECT_EQ(handedIn, 2);
    EXPECT_EQ(v.BackLocation, 2) << "no place button was clicked";

    // Checks the raw text of the file, so a value clamped to 1 or 0 on writing would be found.
    ASSERT_TRUE(m_frame->SavePreferences());
    EXPECT_NE(test::ReadBytes(Platform::PreferencesFile().GetFullPath()).find("Back-Location=2"),
              std::string::npos);
}

TEST_F(MainFrameOptionsTest, APickedFontRecomputesAllSixFactorsFromPixelHeights)
{
    ViewOptions& v = m_frame->View;
    const int maxY = m_frame->State.Chart->MaxPixelY;
    // The height is the divisor of the expected factors, and a chart that was never laid out would
    // make them meaningless.
    ASSERT_GT(maxY, 100);
    // Measured before the dialog, because the info font is not picked here and its factor is still
    // expected to be recomputed from the height it has now.
    const int infoPixels = PlotPanel::FontPixelHeight(v.InfoFont);
    wxTEST_DIALOG(Command(wxID_PREFERENCES), ExpectOptions([&](OptionsDlg* d) {
                      d->TitleFont = PixelFont(30);
                      d->FontsChanged = true;
                      return wxID_OK;
                  }));
    // A factor is the pixel height times 50 divided by the chart's height. On a chart 600 pixels
    // high, a 30 pixel font gives 30 × 50 / 600 = 2.5. The literal 30.0 keeps the division from
    // being done in integers.
    EXPECT_DOUBLE_EQ(v.TitleHeight, 30.0 * 50 / maxY);
    EXPECT_DOUBLE_EQ(v.InfoHeight, infoPixels * 50.0 / maxY);
    EXPECT_EQ(PlotPanel::FontPixelHeight(v.TitleFont), 30) << "kept until the next scaling";
}

TEST_F(MainFrameOptionsTest, APickedFontKeepsItsSizeThroughScalingResizingAndRestarting)
{
    // A font as the font chooser hands it back, and the width of the title
    // drawn in it.
    const wxFont picked(wxFontInfo(18).FaceName("DejaVu Serif").Bold().Italic());
    ASSERT_EQ(picked.GetFaceName(), "DejaVu Serif");
    const auto width = [](const wxFont& font) {
        wxBitmap bitmap(4, 4);
        wxMemoryDC dc(bitmap);
        dc.SetFont(font);
        return dc.GetTextExtent("Weather Chart").GetWidth();
    };
    const int pickedWidth = width(picked);
    // The point size may be off by a 64th of a point from conversions between points and pixels,
    // but the drawn width must match to the pixel, as that is what a user would see.
    const auto keeps = [&](const ViewOptions& v, const std::string& when) {
        EXPECT_NEAR(v.TitleFont.GetFractionalPointSize(), 18.0, 1 / 64.0) << when;
        EXPECT_EQ(width(v.TitleFont), pickedWidth) << when;
    };
    wxTEST_DIALOG(Command(wxID_PREFERENCES), ExpectOptions([&](OptionsDlg* d) {
                      d->TitleFont = picked;
                      d->FontsChanged = true;
                      return wxID_OK;
                  }));
    keeps(m_frame->View, "picked");

    // Scaled to the height it already measures: nothing changes.
    Command(wxID_REFRESH);
    test::PumpUntilIdle();
    // Stricter than the tolerance in keeps: a redraw at an unchanged height must leave exactly 18,
    // or small errors could add up over many redraws.
    EXPECT_EQ(m_frame->View.TitleFont.GetFractionalPointSize(), 18.0);
    keeps(m_frame->View, "redrawn");

    // A larger and a smaller window, each time back again.
    const wxSize size = m_frame->GetSize();
    // Each pass goes to the other size and back, and the refresh after each step makes the chart
    // scale its fonts again. From 900 by 700 that is 1200 by 950, back, 900 by 640, and back.
    for (const wxSize other : {size + wxSize(300, 250), size - wxSize(0, 60)}) {
        for (const wxSize s : {other, size}) {
            m_frame->SetSize(s);
            test::PumpUntilIdle();
            Command(wxID_REFRESH);
            test::PumpUntilIdle();
        }
        // Fonts follow the chart's height, so comparing them with the picked font only makes sense
        // once the window really has its old size.
        ASSERT_EQ(m_frame->GetSize(), size);
        keeps(m_frame->View, "resized there and back");
    }

    // Through the preferences file: closed, written and started again.
    m_frame->Close();
    // Waiting for the null reference makes sure the window is gone, and its preferences are
    // written, before the file is read.
    ASSERT_TRUE(test::PumpUntil([&] { return m_frame.get() == nullptr; }));
    const std::string ini = test::ReadBytes(Platform::PreferencesFile().GetFullPath());
    EXPECT_NE(ini.find("TITLE=DejaVu Serif Bold Italic 18\n"), std::string::npos) << ini;
    // Stored in the fixture's member so that TearDown removes this window too. No size is set: the
    // check below expects it to come from the preferences file.
    m_frame = new MainFrame(nullptr, wxID_ANY);
    m_frame->Show();
    test::PumpUntil([&] { return m_frame->IsShownOnScreen(); });
    test::PumpUntilIdle();
    ASSERT_EQ(m_frame->GetSize(), size);
    keeps(m_frame->View, "after a restart");
}

// A font closed at another window size comes back as it was drawn: the
// preferences file keeps each font as picked, the size the scaling starts
// from, and the next start, at the size of the close, draws each text as wide
// as before once the window has its first size again. The view options OK-ed
// at the other size with no font changed move none. The next start runs in a
// process of its own, as the program's does: it knows nothing of the sizes
// the one before found.
TEST_F(MainFrameOptionsTest, AFontClosedAtAnotherSizeComesBackAsItWasDrawn)
{
    // The other size is as large as the test display holds.
    const wxSize first(1035, 735), other(1250, 1000);
    // The assertion catches a display that would not grant the size. Being inside a lambda, it
    // leaves only the lambda and not the test.
    const auto resize = [&](const wxSize& size) {
        m_frame->SetSize(size);
        test::PumpUntilIdle();
        Command(wxID_REFRESH);
        test::PumpUntilIdle();
        ASSERT_EQ(m_frame->GetSize(), size);
    };
    // Pointers to members let one loop reach the same font in the window's options and in the
    // dialog, which are two unrelated classes.
    struct Pick {
        const char* key;  // in the preferences file
        wxFont ViewOptions::*view;
        wxFont OptionsDlg::*dialog;
        wxFont font;
    };
    // No two entries share face, size and style, so a font stored under the wrong key or copied to
    // the wrong field cannot pass unnoticed.
    const Pick picks[] = {
        {"TITLE", &ViewOptions::TitleFont, &OptionsDlg::TitleFont,
         wxFont(wxFontInfo(30).FaceName("DejaVu Serif").Bold())},
        {"INFO", &ViewOptions::InfoFont, &OptionsDlg::InfoFont,
         wxFont(wxFontInfo(11).FaceName("Liberation Sans"))},
        {"AXES", &ViewOptions::AxesFont, &OptionsDlg::AxesFont,
         wxFont(wxFontInfo(10).FaceName("DejaVu Sans").Bold())},
        {"DATES", &ViewOptions::DatesFont, &OptionsDlg::DatesFont,
         wxFont(wxFontInfo(9).FaceName("Liberation Sans"))},
        {"LEGEND", &ViewOptions::LegendFont, &OptionsDlg::LegendFont,
         wxFont(wxFontInfo(12).FaceName("DejaVu Sans Mono"))},
        {"WEATHER", &ViewOptions::WeatherFont, &OptionsDlg::WeatherFont,
         wxFont(wxFontInfo(9).FaceName("DejaVu Serif").Italic())},
    };
    // Written by the child process and read by its parent, so both branches of the test must use
    // the same name.
    const wxString found = "widths.txt";

    // Only the child started by RunAsNextStart has this variable, and it takes this branch and
    // returns at its end. In the parent the whole block is skipped.
    if (const char* folder = std::getenv(NextStartVariable)) {
        // The next start, with the file the close wrote.
        m_frame->Destroy();
        test::PumpUntilIdle();
        ASSERT_TRUE(wxFileName::Mkdir(Platform::UserDataFolder(), 0777, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(wxCopyFile(wxFileName(folder, Platform::PreferencesFileName()).GetFullPath(),
                               Platform::PreferencesFile().GetFullPath()));
        m_frame = new MainFrame(nullptr, wxID_ANY);
        m_frame->Show();
        ASSERT_TRUE(test::PumpUntil([&] { return m_frame->IsShownOnScreen(); }));
        test::PumpUntilIdle();
        // Nobody set a size in this process, so finding the size of the close proves the
        // preferences were read.
        ASSERT_EQ(m_frame->GetSize(), other);
        resize(first);
        std::string widths;
        for (const Pick& p : picks) {
            const wxFont& font = m_frame->View.*p.view;
            // One line per font, with the drawn width and the font's description. The parent
            // builds its text with the same format, so the two can be compared as plain strings.
            widths += wxString::Format("%d %s\n", TextWidth(font), font.GetNativeFontInfoDesc())
                          .utf8_string();
        }
        ASSERT_TRUE(test::WriteBytes(wxFileName(folder, found).GetFullPath(), widths));
        return;
    }

    // Picked in the view options at the first size: drawn as picked.
    resize(first);
    wxTEST_DIALOG(Command(wxID_PREFERENCES), ExpectOptions([&](OptionsDlg* d) {
                      for (const Pick& p : picks)
                          d->*p.dialog = p.font;
                      d->FontsChanged = true;
                      return wxID_OK;
                  }));
    // The size is already right; the call is repeated for its refresh, which sends the picked
    // fonts through the scaling before they are measured.
    resize(first);
    std::string drawn;
    for (const Pick& p : picks) {
        const wxFont& font = m_frame->View.*p.view;
        EXPECT_EQ(font.GetNativeFontInfoDesc(), p.font.GetNativeFontInfoDesc()) << p.key;
        drawn += wxString::Format("%d %s\n", TextWidth(font), font.GetNativeFontInfoDesc())
                     .utf8_string();
    }

    // At the other size the view options are OK-ed after a font button that
    // changed nothing; then the window is closed.
    resize(other);
    // FontsChanged is set with no font altered, so OK recomputes while the fonts are scaled for
    // the larger window. The file must still name the sizes that were picked, not the scaled ones.
    wxTEST_DIALOG(Command(wxID_PREFERENCES), ExpectOptions([&](OptionsDlg* d) {
                      d->FontsChanged = true;
                      return wxID_OK;
                  }));
    m_frame->Close();
    ASSERT_TRUE(test::PumpUntil([&] { return m_frame.get() == nullptr; }));
    const std::string ini = test::ReadBytes(Platform::PreferencesFile().GetFullPath());
    // The keys are searched from this section on, so an equal key in an earlier section cannot be
    // taken by mistake.
    const size_t fonts = ini.find("[Font]\n");
    ASSERT_NE(fonts, std::string::npos) << ini;
    for (const Pick& p : picks) {
        // The leading newline ties the key to the start of a line. The section heading was found
        // together with its own newline, so the first key after it matches too.
        const std::string key = "\n" + std::string(p.key) + "=";
        const size_t at = ini.find(key, fonts);
        ASSERT_NE(at, std::string::npos) << p.key;
        // The value runs from behind the equals sign to the end of the line. For "\nTITLE=" the
        // key is 7 characters long, so the value starts 7 after the match.
        const size_t start = at + key.size();
        EXPECT_EQ(ini.substr(start, ini.find('\n', start) - start),
                  p.font.GetNativeFontInfoDesc().utf8_string())
            << p.key;
    }

    // The child's SetUp clears the user data folder before its test body runs, so the file has to
    // be kept somewhere else first. The child copies it back from there.
    ASSERT_TRUE(wxCopyFile(Platform::PreferencesFile().GetFullPath(),
                           m_dir.File(Platform::PreferencesFileName())));
    // The child's own failures arrive here as its output, so comparing with an empty string prints
    // them in this test's report.
    const wxString failed = RunAsNextStart(m_dir.Path());
    EXPECT_EQ(failed, "");
    EXPECT_EQ(test::ReadBytes(m_dir.File(found)), drawn)
        << "each line: the width of the text and the font drawn";
}

TEST_F(MainFrameOptionsTest, AChartWithoutHeightKeepsTheFactors)
{
    ViewOptions& v = m_frame->View;
    const double heights[6] = {v.TitleHeight, v.InfoHeight,   v.AxesHeight,
                               v.DatesHeight, v.LegendHeight, v.WeatherHeight};
    // The factor formula divides by this height. With zero there is no valid result, so the
    // command has to keep the old factors even though a font was picked.
    m_frame->State.Chart->MaxPixelY = 0;
    wxTEST_DIALOG(Command(wxID_PREFERENCES), ExpectOptions([&](OptionsDlg* d) {
                      d->TitleFont = PixelFont(30);
                      d->FontsChanged = true;
                      return wxID_OK;
                  }));
    const double after[6] = {v.TitleHeight, v.InfoHeight,   v.AxesHeight,
                             v.DatesHeight, v.LegendHeight, v.WeatherHeight};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(after[i], heights[i]) << i;
}

TEST_F(MainFrameOptionsTest, AnImageBackgroundLoadsAndDrawsAndOtherTypesDropIt)
{
    ViewOptions& v = m_frame->View;
    const wxColour green(20, 180, 40);
    const wxString png = SolidImage("back.png", green, wxBITMAP_TYPE_PNG);
    wxTEST_DIALOG(Command(wxID_PREFERENCES), ExpectOptions([&](OptionsDlg* d) {
                      d->BackType = 2;
                      // Place 0 covers the whole chart, so the corner pixel shows the picture. PNG
                      // keeps colours exactly, which allows an equality check.
                      d->BackLocation = 0;
                      d->BackFilename = png;
                      return wxID_OK;
                  }));
    EXPECT_EQ(v.BackType, 2);
    EXPECT_EQ(v.BackFilename, png);
    ASSERT_TRUE(v.BackImage.IsOk());
    EXPECT_EQ(ChartPixel(1, 1), green);

    // Only the type is changed here, so the empty file name and the released image below are the
    // command's own doing.
    wxTEST_DIALOG(Command(wxID_PREFERENCES), ExpectOptions([&](OptionsDlg* d) {
                      d->BackType = 1;
                      return wxID_OK;
                  }));
    EXPECT_EQ(v.BackType, 1);
    EXPECT_TRUE(v.BackFilename.empty());
    EXPECT_FALSE(v.BackImage.IsOk());
}

TEST_F(MainFrameOptionsTest, AnImageBackgroundWithoutAFileFallsBackToTheColour)
{
    ViewOptions& v = m_frame->View;
    wxTEST_DIALOG(Command(wxID_PREFERENCES), ExpectOptions([&](OptionsDlg* d) {
                      d->BackType = 2;
                      // An image background with no name cannot be loaded, so the type goes back
                      // to 0, the single colour.
                      d->BackFilename.clear();
                      return wxID_OK;
                  }));
    EXPECT_EQ(v.BackType, 0);

    const wxString gone = m_dir.File("gone.png");
    // Started after the case with the empty name, so the single error counted below belongs to the
    // missing file.
    test::LogCapture log;
    wxTEST_DIALOG(Command(wxID_PREFERENCES), ExpectOptions([&](OptionsDlg* d) {
                      d->BackType = 2;
                      d->BackFilename = gone;
                      return wxID_OK;
                  }));
    EXPECT_EQ(v.BackType, 0);
    EXPECT_EQ(v.BackFilename, gone) << "the name is kept";
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "Error - File not found: " + gone);
}

// A picture picked in the view options that is larger than any screen is
// not decoded: the background falls back to the single colour and the user
// is told once; the name stays for the next visit to the dialog.
TEST_F(MainFrameOptionsTest, APictureLargerThanTheBoundFallsBackToTheColour)
{
    ViewOptions& v = m_frame->View;
    // The header stores height before width: 2E E0 is 12000 and 4E 20 is 20000. The length 11 is
    // explicit because the bytes include a zero. The frame header declares 17 bytes (00 11), of
    // which 7 are written; the 12 zeros more than cover the other 10.
    const wxString huge = m_dir.File("huge.jpg");
    // A JPEG header of 20000 × 12000 pixels.
    ASSERT_TRUE(test::WriteBytes(huge, std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x2E\xE0\x4E\x20", 11) +
                                           std::string(12, '\0')));
    test::LogCapture log;
    wxTEST_DIALOG(Command(wxID_PREFERENCES), ExpectOptions([&](OptionsDlg* d) {
                      d->BackType = 2;
                      d->BackFilename = huge;
                      return wxID_OK;
                  }));
    EXPECT_EQ(v.BackType, 0);
    EXPECT_EQ(v.BackFilename, huge) << "the name is kept";
    EXPECT_FALSE(v.BackImage.IsOk());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "Background picture too large: " + huge +
                                   "\n20000 x 12000 pixels, at most 8192 pixels a side.\n"
                                   "Using a single colour background instead.");

    // A picture within the bound is still taken.
    const wxString fine = SolidImage("fine.png", wxColour(20, 180, 40), wxBITMAP_TYPE_PNG);
    wxTEST_DIALOG(Command(wxID_PREFERENCES), ExpectOptions([&](OptionsDlg* d) {
                      d->BackType = 2;
                      d->BackFilename = fine;
                      return wxID_OK;
                  }));
    EXPECT_EQ(v.BackType, 2);
    EXPECT_TRUE(v.BackImage.IsOk());
    // Still the one error of the huge picture: the accepted one added none.
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(MainFrameOptionsTest, LoadBackBitmapReadsAJpegNamedJpegByItsContent)
{
    // JPEG is lossy, so this test asks only whether the picture loaded and compares no pixel.
    const wxString jpeg = SolidImage("photo.jpeg", wxColour(250, 250, 250), wxBITMAP_TYPE_JPEG);
    m_frame->View.BackFilename = jpeg;
    m_frame->LoadBackBitmap();
    EXPECT_TRUE(m_frame->View.BackImage.IsOk());
    // With an empty name the call must also drop the picture loaded before, or the old one would
    // stay behind a setting that no longer names it.
    m_frame->View.BackFilename.clear();
    m_frame->LoadBackBitmap();
    EXPECT_FALSE(m_frame->View.BackImage.IsOk());
}

// ----- chart images ------------------------------------------------------------

TEST_F(MainFrameOptionsTest, EachImageTypeIsSavedByItsExtensionAndReadsBack)
{
    // Taken before any save, so every file read back is measured against the same chart size.
    const wxSize chart = m_frame->State.Chart->GetImage().GetSize();
    struct Case {
        // The name picked in the file chooser.
        const char* name;
        // The name expected on disk, which differs when the extension is not one the command
        // writes.
        const char* written;
        // The type expected by ImageKind from the file's first bytes.
        const char* kind;
    };
    // The extension is matched without regard to case and kept as typed. An unsupported or absent
    // one gets .png appended, not swapped in: chart.gif becomes chart.gif.png.
    const Case cases[] = {
        {"chart.png", "chart.png", "png"}, {"chart.jpg", "chart.jpg", "jpg"},
        {"chart.JPG", "chart.JPG", "jpg"}, {"chart.bmp", "chart.bmp", "bmp"},
        {"chart.tif", "chart.tif", "tif"}, {"chart.tga", "chart.tga", "tga"},
        {"chart.gif", "chart.gif.png", "png"}, {"picture", "picture.png", "png"},
    };
    for (const Case& c : cases) {
        // A new chooser for each case, so that exactly one request is counted each time.
        test::ScriptedChooser chooser;
        chooser.Add({wxID_OK, {}, m_dir.File(c.name)});
        Command(MainFrame::ID_SAVE_IMAGE);
        ASSERT_EQ(chooser.Requests().size(), 1u);
        EXPECT_EQ(chooser.Requests()[0].request.title, "Save Image As ...");
        const wxString written = m_dir.File(c.written);
        ASSERT_TRUE(wxFileExists(written)) << c.name;
        EXPECT_EQ(ImageKind(written), c.kind) << c.name;
        wxImage back;
        {
            // The second attempt names TGA outright, as that format has no signature to be
            // recognised by. Messages from a failed first attempt are muted here.
            wxLogNull quiet;
            ASSERT_TRUE(back.LoadFile(written, wxBITMAP_TYPE_ANY) ||
                        back.LoadFile(written, wxBITMAP_TYPE_TGA))
                << c.name;
        }
        EXPECT_EQ(back.GetSize(), chart) << c.name;
        EXPECT_EQ(m_frame->StatusBar->GetStatusText(0), "Image Saved to: " + written) << c.name;
    }
    EXPECT_FALSE(wxFileExists(m_dir.File("chart.gif")));
}

TEST_F(MainFrameOptionsTest, TheOverwriteQuestionNamesTheFileThatWillBeWritten)
{
    // Only the name with the appended extension exists beforehand. The question must therefore be
    // asked after the name is completed; asked for chart.gif, it would not come up at all.
    ASSERT_TRUE(test::WriteBytes(m_dir.File("chart.gif.png"), "old"));
    test::ScriptedChooser chooser;
    chooser.Add({wxID_OK, {}, m_dir.File("chart.gif")});
    wxString question;
    wxTEST_DIALOG(Command(MainFrame::ID_SAVE_IMAGE), ExpectBox(wxID_YES, &question));
    EXPECT_TRUE(question.Contains(m_dir.File("chart.gif.png"))) << question;
    // The old content was three letters, so a PNG signature proves that Yes really overwrote the
    // file.
    EXPECT_EQ(ImageKind(m_dir.File("chart.gif.png")), "png");
}

TEST_F(MainFrameOptionsTest, ACancelledSaveWritesNothing)
{
    test::ScriptedChooser chooser;
    chooser.Add({wxID_CANCEL, {}, {}});
    test::LogCapture log;
    Command(MainFrame::ID_SAVE_IMAGE);
    // The folder was empty when the test began and is also the window's last path, so any entry
    // found would come from the save.
    wxDir dir(m_dir.Path());
    wxString any;
    EXPECT_FALSE(dir.GetFirst(&any));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(MainFrameOptionsTest, AFailedSaveIsReportedAndNotCalledSaved)
{
    test::ScriptedChooser chooser;
    // BMP is written uncompressed here, so a chart of this size goes far beyond the 1000 byte
    // limit set below.
    chooser.Add({wxID_OK, {}, m_dir.File("big.bmp")});
    test::LogCapture log;
    {
        // Every file write of this process stops at 1000 bytes.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // Only the soft limit is lowered. The hard limit is kept, because an unprivileged process
        // could not raise it again.
        rlimit limit = old;
        limit.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &limit);
        Command(MainFrame::ID_SAVE_IMAGE);
        // Restored before any check, so that the test program's own output is not cut off as well.
        setrlimit(RLIMIT_FSIZE, &old);
    }
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "Error Writing to File: " + m_dir.File("big.bmp"));
    EXPECT_NE(m_frame->StatusBar->GetStatusText(0), "Image Saved to: " + m_dir.File("big.bmp"));
}

// ----- reached as a user reaches them -------------------------------------------

TEST_F(MainFrameOptionsTest, CtrlSAndThePreferencesMenuThroughTheXServer)
{
    // Key events go to the focused window, so the frame is given a child that can take the focus.
    // The window owns it and deletes it.
    wxTextCtrl* field = new wxTextCtrl(m_frame, wxID_ANY);
    m_frame->Layout();
    ASSERT_TRUE(test::FocusForKeys(field));
    {
        test::ScriptedChooser chooser;
        // Cancel ends the save without a file. The recorded request alone proves that the shortcut
        // reached the command.
        chooser.Add({wxID_CANCEL, {}, {}});
        wxUIActionSimulator sim;
        sim.Char('S', wxMOD_CONTROL);
        EXPECT_TRUE(test::PumpUntil([&] { return !chooser.Requests().empty(); }, 3000));
    }
    // View > Preferences... by the menu's mnemonics; the dialog is closed
    // with Cancel as soon as it is up.
    bool seen = false;
    // Set up before the keys are sent, because the real dialog runs its own modal loop. The
    // callback returns false until that dialog is open, then ends it and returns true.
    test::Repeater closer([&] {
        OptionsDlg* open = dynamic_cast<OptionsDlg*>(test::OpenModalDialog());
        if (!open)
            return false;
        seen = true;
        EXPECT_EQ(m_frame->HelpTopic, -1);
        open->EndModal(wxID_CANCEL);
        return true;
    });
    // The focus is asked for again, since the save command ran in between and the menu keys need
    // it in this window.
    ASSERT_TRUE(test::FocusForKeys(field));
    wxUIActionSimulator sim;
    sim.Char('V', wxMOD_ALT);
    // The menu has to be open before the second key arrives, or P would be typed into the text
    // field.
    test::PumpUntilIdle(300);
    sim.Char('P');
    EXPECT_TRUE(test::PumpUntil([&] { return seen; }, 5000));
    test::PumpUntilIdle();
    // The reset happens after the dialog has returned, so the events are pumped once more before
    // this check.
    EXPECT_EQ(m_frame->HelpTopic, 0);
}

}  // namespace
