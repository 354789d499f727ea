// The preferences file: a round trip through closing the window, damaged
// files, numbers in the C locale, the save command and failed saves.
#include "CommandTestSupport.h"
#include "GuiTestSupport.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "Platform.h"
#include "PlotPanel.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/weakref.h>

#include <dlfcn.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test starts and ends with the user data folder deleted, so the preferences it finds are the
// ones it wrote itself. The windows are held by weak references because a closed top-level window
// deletes itself. A reference that has become null shows that the window is really gone, and not
// merely hidden.
class MainFramePrefs : public testing::Test {
protected:
    // The folder is removed here as well as in TearDown, because a run that was broken off may
    // have left a file that would change the defaults of the next window.
    void SetUp() override { wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE); }
    void TearDown() override
    {
        // A window that a test closed has already set its reference to null and is skipped. One
        // left over, for instance after a failed ASSERT, is destroyed here so that it does not
        // live on into the next test.
        for (wxWeakRef<MainFrame>* frame : {&m_frame, &m_second}) {
            if (frame->get()) {
                (*frame)->Destroy();
                // Destroy on a top-level window only queues it for deletion, which happens in idle
                // time. Without this pump the window would still exist when the folder is removed.
                test::PumpUntilIdle();
            }
        }
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
    }

    static wxString IniPath() { return Platform::PreferencesFile().GetFullPath(); }
    static wxString LogPath() { return Platform::UserDataFolder() + "/Nimbrel.log"; }

    // Writes the bytes exactly as given, so each test chooses its own line ends and may include
    // damaged text. A failed ASSERT leaves this helper only. The calling test goes on, already
    // marked as failed.
    static void WriteIni(const std::string& ini)
    {
        wxFileName::Mkdir(Platform::UserDataFolder(), 0777, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(test::WriteBytes(IniPath(), ini));
    }

    // A new main window, as at start; no box may appear while it is built.
    MainFrame* Make(wxWeakRef<MainFrame>& slot)
    {
        // The hook turns any modal dialog into a test failure instead of letting it block the run
        // while it waits for a click.
        wxTestingModalHook noBoxes(__FILE__, __LINE__, "building the main window");
        // The slot keeps one window only. A test that calls Make twice on the same slot must
        // destroy the first window before that, or TearDown can no longer find it.
        slot = new MainFrame(nullptr, wxID_ANY);
        noBoxes.CheckUnmetExpectations();
        return slot.get();
    }
    MainFrame* Make() { return Make(m_frame); }

    // Closes the window as its close box does and waits until it is gone.
    static void CloseAndWait(wxWeakRef<MainFrame>& frame)
    {
        // Close without force sends a close event that a handler may veto, and it then returns
        // false. True means that the window accepted the close.
        ASSERT_TRUE(frame->Close());
        // Deletion comes later, from the event loop. Once the reference is null the close handler
        // has run to its end, so the tests may read the preferences and the log.
        ASSERT_TRUE(test::PumpUntil([&] { return frame.get() == nullptr; }));
    }

    // Runs a menu command without opening the menu. ProcessWindowEvent calls the handlers before
    // it returns, so the results can be checked on the next line of the test.
    static void Command(MainFrame* frame, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    // The window under test, and in m_second the one that stands for the next start of the
    // program. Both are emptied by wxWidgets when the window dies.
    wxWeakRef<MainFrame> m_frame;
    wxWeakRef<MainFrame> m_second;
};

// Every line of the INI text that starts with key=.
std::string IniValue(const std::string& ini, const std::string& key)
{
    // The line break in front ties the key to the start of a line, so that looking for INFO does
    // not find FHINFO. The same break is put before the text below, so that a key on the very
    // first line is found too.
    const std::string look = "\n" + key + "=";
    const size_t at = ("\n" + ini).find(look);
    // A missing key is told apart from a key with nothing after the equals sign, which gives an
    // empty string.
    if (at == std::string::npos)
        return "<absent>";
    // The position counts the added line break, hence the minus one. For the text "A=5" and the
    // key A, look has 3 characters and at is 0, so start is 2, the index of the 5.
    const size_t start = at + look.size() - 1;
    // Stopping at either character handles both kinds of line end. A last line without a line end
    // runs to the end of the text.
    const size_t end = ini.find_first_of("\r\n", start);
    return ini.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A small image file for the picture background.
wxString MakeImage(const test::TempDir& dir)
{
    // The sides differ, so a mix-up of width and height would show in the size check after the
    // restart.
    wxImage image(8, 6);
    image.SetRGB(wxRect(0, 0, 8, 6), 10, 200, 30);
    const wxString path = dir.File("back.png");
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    return path;
}

}  // namespace

// Gives each setting a value of its own, closes the window, checks the text of the file and then
// compares a second window with the first. Because the values differ, two keys swapped in writing
// or reading would show up.
TEST_F(MainFramePrefs, EverySettingComesBackAfterClosingTheWindow)
{
    test::TempDir dir;
    const wxString image = MakeImage(dir);
    const wxString lastPath = dir.Path();
    const wxString database = dir.File("stations");
    // The folder has to exist, since a stored database folder that is missing is replaced by the
    // default one at start.
    ASSERT_TRUE(wxFileName::Mkdir(database));

    MainFrame* frame = Make();
    // A reference into the live window, so the assignments below change what closing will write.
    // It must not be used after CloseAndWait.
    ViewOptions& v = frame->View;
    v.LastPath = lastPath;
    frame->DatabaseFolder = database;
    v.TitleFont = wxFont(wxFontInfo(17).FaceName("DejaVu Serif").Bold().Italic());
    v.InfoFont = wxFont(wxFontInfo(9).FaceName("DejaVu Sans Mono"));
    v.AxesFont = wxFont(wxFontInfo(11).FaceName("DejaVu Sans").Light());
    v.DatesFont = wxFont(wxFontInfo(12).FaceName("DejaVu Serif"));
    v.LegendFont = wxFont(wxFontInfo(14).FaceName("DejaVu Sans").Italic());
    v.WeatherFont = wxFont(wxFontInfo(15).FaceName("DejaVu Sans Mono").Bold());
    v.TitleHeight = 3.25;
    v.InfoHeight = 1.75;
    v.AxesHeight = 0.8;
    v.DatesHeight = 1.1;
    v.LegendHeight = 19.5;
    v.WeatherHeight = 0.65;
    v.BackColour = wxColour(1, 2, 3);
    v.TitleColour = wxColour(40, 50, 60);
    v.TextColour = wxColour(70, 80, 90);
    v.GridColour = wxColour(200, 201, 202);
    v.Data1Colour = wxColour(0, 128, 255);
    v.Data2Colour = wxColour(255, 128, 0);
    v.LineWidthData = 7;
    v.BackTopColour = wxColour(11, 22, 33);
    v.BackBottomColour = wxColour(44, 55, 66);
    // Type 2 draws a picture. It survives the restart only because BackFilename names an image
    // that can be read; otherwise the type falls back to 0.
    v.BackType = 2;
    v.BackLocation = 1;
    v.BackFilename = image;
    v.ShowLegend = true;
    v.ShowGrid = true;
    v.ShowMaxMin = false;
    // The chart title is the one value set here that must be lost: it may not appear in the file,
    // and the next window shows its standard title.
    v.ChartTitle = "Not stored";
    frame->State.Parameter1 = 12;
    frame->State.Parameter2 = 5;
    frame->SetSize(1211, 877);
    // The list of recent files may be null. In that case both the filling here and the checks at
    // the end are left out.
    if (frame->RecentFiles) {
        // The history puts the newest entry first, so Sydney, added second, is expected at index 0
        // and Canberra at index 1.
        frame->RecentFiles->AddFileToHistory(dir.File("Nimbrel-94926-Canberra.zip"));
        frame->RecentFiles->AddFileToHistory(dir.File("Nimbrel-94768-Sydney.zip"));
    }
    // A copy, because the window and its options are gone when the fonts are compared. It is taken
    // before the window is shown, while the fonts are still those chosen above.
    const ViewOptions before = v;
    frame->Show();
    test::PumpUntilIdle();
    CloseAndWait(m_frame);

    const std::string log = test::ReadBytes(LogPath());
    EXPECT_NE(log.find(",\"Nimbrel version 1.6- END PROGRAM\"\r\n"), std::string::npos);

    const std::string ini = test::ReadBytes(IniPath());
    // Here it matters only that each key is present. The values of a few are checked below, and
    // the others are proved by the second window.
    for (const char* key : {"LAST_PATH", "DATABASE_PATH", "TITLE", "INFO", "AXES", "DATES",
                            "LEGEND", "WEATHER", "FHTITLE", "FHINFO", "FHAXES", "FHDATES",
                            "FHLEGEND", "FHWEATHER", "BACK", "TEXT", "GRID", "DATA1", "DATA2",
                            "Line-Width-Data", "Back-Top", "Back-Bottom", "Back-Type",
                            "Back-Filename", "Back-Location", "Parameter1", "Parameter2",
                            "ShowLegend", "ShowGrid", "ShowMaxMin", "MAX", "LAST_X", "LAST_Y"})
        EXPECT_NE(IniValue(ini, key), "<absent>") << key;
    EXPECT_EQ(IniValue(ini, "FHTITLE"), "3.25");
    EXPECT_EQ(IniValue(ini, "DATA1"), "16744448");  // 0 + 256 × 128 + 65536 × 255
    EXPECT_EQ(IniValue(ini, "LAST_X"), "1211");
    EXPECT_EQ(IniValue(ini, "MAX"), "0");
    EXPECT_EQ(ini.find("Not stored"), std::string::npos);

    MainFrame* next = Make(m_second);
    const ViewOptions& w = next->View;
    EXPECT_EQ(w.LastPath, lastPath);
    EXPECT_EQ(next->DatabaseFolder, database);
    // The pixel height of a chart font follows the chart's size and its
    // factor; face, weight and style are the stored choice.
    const auto sameFont = [](const wxFont& a, const wxFont& b, const char* which) {
        // ASSERT inside a lambda leaves the lambda only, so one invalid font does not stop the
        // comparison of the others.
        ASSERT_TRUE(a.IsOk()) << which;
        EXPECT_EQ(a.GetFaceName(), b.GetFaceName()) << which;
        EXPECT_EQ(a.GetWeight(), b.GetWeight()) << which;
        EXPECT_EQ(a.GetStyle(), b.GetStyle()) << which;
    };
    sameFont(w.TitleFont, before.TitleFont, "title");
    sameFont(w.InfoFont, before.InfoFont, "info");
    sameFont(w.AxesFont, before.AxesFont, "axes");
    sameFont(w.DatesFont, before.DatesFont, "dates");
    sameFont(w.LegendFont, before.LegendFont, "legend");
    sameFont(w.WeatherFont, before.WeatherFont, "weather");
    EXPECT_DOUBLE_EQ(w.TitleHeight, 3.25);
    EXPECT_DOUBLE_EQ(w.InfoHeight, 1.75);
    EXPECT_DOUBLE_EQ(w.AxesHeight, 0.8);
    EXPECT_DOUBLE_EQ(w.DatesHeight, 1.1);
    EXPECT_DOUBLE_EQ(w.LegendHeight, 19.5);
    EXPECT_DOUBLE_EQ(w.WeatherHeight, 0.65);
    EXPECT_EQ(w.BackColour, wxColour(1, 2, 3));
    EXPECT_EQ(w.TitleColour, wxColour(40, 50, 60));
    EXPECT_EQ(w.TextColour, wxColour(70, 80, 90));
    EXPECT_EQ(w.GridColour, wxColour(200, 201, 202));
    EXPECT_EQ(w.Data1Colour, wxColour(0, 128, 255));
    EXPECT_EQ(w.Data2Colour, wxColour(255, 128, 0));
    // The stored number holds red, green and blue but no alpha, so a colour read back has to come
    // out fully opaque.
    EXPECT_EQ(w.Data2Colour.Alpha(), wxALPHA_OPAQUE);
    EXPECT_EQ(w.LineWidthData, 7);
    EXPECT_EQ(w.BackTopColour, wxColour(11, 22, 33));
    EXPECT_EQ(w.BackBottomColour, wxColour(44, 55, 66));
    EXPECT_EQ(w.BackType, 2);
    EXPECT_EQ(w.BackLocation, 1);
    EXPECT_EQ(w.BackFilename, image);
    // The file stores just the name of the picture. A valid image here means that the new window
    // loaded it from disk while starting.
    ASSERT_TRUE(w.BackImage.IsOk());
    EXPECT_EQ(w.BackImage.GetSize(), wxSize(8, 6));
    EXPECT_TRUE(w.ShowLegend);
    EXPECT_TRUE(w.ShowGrid);
    EXPECT_FALSE(w.ShowMaxMin);
    EXPECT_EQ(w.ChartTitle, "Weather Chart");
    EXPECT_EQ(next->State.Parameter1, 12);
    EXPECT_EQ(next->State.Parameter2, 5);
    EXPECT_EQ(next->GetSize(), wxSize(1211, 877));
    EXPECT_FALSE(next->Maximised);
    if (next->RecentFiles) {
        ASSERT_EQ(next->RecentFiles->GetCount(), 2u);
        EXPECT_EQ(next->RecentFiles->GetHistoryFile(0), dir.File("Nimbrel-94768-Sydney.zip"));
        EXPECT_EQ(next->RecentFiles->GetHistoryFile(1), dir.File("Nimbrel-94926-Canberra.zip"));
    }
}

// The default chart fonts (face "Arial", which fontconfig may draw with a
// stand-in) come back as they were written: through the file, and through
// closing the window and starting again, the chart draws the same faces with
// the same widths.
TEST_F(MainFramePrefs, DefaultFontsComeBackAsTheyWereWritten)
{
    // What a font amounts to when it is used: its full description, the face, and the weight,
    // height and text width as numbers. Comparing these finds a substituted face that the name
    // alone would hide.
    struct Drawn {
        wxString description, face;
        int weight = 0, pixels = 0, width = 0;
    };
    const auto drawn = [](const wxFont& font) {
        wxMemoryDC dc;
        wxBitmap bitmap(4, 4);
        // A memory DC can measure text only while a bitmap is selected. Nothing is drawn, so 4 by
        // 4 pixels are enough.
        dc.SelectObject(bitmap);
        dc.SetFont(font);
        Drawn d;
        d.description = font.GetNativeFontInfoDesc();
        d.face = font.GetFaceName();
        d.weight = font.GetNumericWeight();
        d.pixels = PlotPanel::FontPixelHeight(font);
        d.width = dc.GetTextExtent("Port Macquarie Airport 23.5").GetWidth();
        return d;
    };
    const auto same = [](const Drawn& a, const Drawn& b, const std::string& which) {
        EXPECT_EQ(a.description, b.description) << which;
        EXPECT_EQ(a.face, b.face) << which;
        EXPECT_EQ(a.weight, b.weight) << which;
        EXPECT_EQ(a.pixels, b.pixels) << which;
        EXPECT_EQ(a.width, b.width) << which;
    };

    // First start, no file: the defaults, scaled to the shown chart.
    MainFrame* frame = Make();
    // Size first, then show, then wait: the fonts are scaled to the laid-out chart, so measuring
    // earlier would give heights that belong to another size.
    frame->SetSize(1100, 800);
    frame->Show();
    test::PumpUntilIdle();
    const ViewOptions& v = frame->View;
    ASSERT_EQ(v.TitleFont.GetFaceName(), ViewOptions::DefaultFontFace);
    const Drawn title = drawn(v.TitleFont), info = drawn(v.InfoFont), axes = drawn(v.AxesFont),
                dates = drawn(v.DatesFont), legend = drawn(v.LegendFont),
                weather = drawn(v.WeatherFont);

    // Through the file: "Load Preferences" reads back what "Save" wrote.
    ASSERT_TRUE(frame->SavePreferences());
    // The text is kept because the title line in it is compared with the picked font, and not with
    // the scaled one that the chart draws.
    const std::string ini = test::ReadBytes(IniPath());
    // The file keeps the title as the defaults set it, the font its scaling
    // starts from, in the face drawn.
    const wxFont& picked = v.TitlePicked.Picked;
    EXPECT_EQ(IniValue(ini, "TITLE"), picked.GetNativeFontInfoDesc().utf8_string());
    EXPECT_EQ(picked.GetFaceName(), title.face);
    // Two fonts are replaced by a clearly different one, so that a load that changes nothing
    // cannot pass the comparison below.
    frame->View.TitleFont = wxFont(wxFontInfo(9).FaceName("DejaVu Serif"));
    frame->View.InfoFont = wxFont(wxFontInfo(9).FaceName("DejaVu Serif"));
    ASSERT_TRUE(frame->LoadPreferences());
    same(drawn(v.TitleFont), title, "title, loaded");
    same(drawn(v.InfoFont), info, "info, loaded");

    // Through closing and starting again.
    CloseAndWait(m_frame);
    MainFrame* next = Make(m_second);
    next->Show();
    test::PumpUntilIdle();
    // The pixel heights depend on the size of the chart. If the second window had another size,
    // the font comparisons below would fail for a reason that has nothing to do with the file, so
    // the test stops here.
    ASSERT_EQ(next->GetSize(), wxSize(1100, 800));
    const ViewOptions& w = next->View;
    same(drawn(w.TitleFont), title, "title");
    same(drawn(w.InfoFont), info, "info");
    same(drawn(w.AxesFont), axes, "axes");
    same(drawn(w.DatesFont), dates, "dates");
    same(drawn(w.LegendFont), legend, "legend");
    same(drawn(w.WeatherFont), weather, "weather");
}

// A font text that names no font the program can draw, or no sane size,
// leaves the font as it was (the bold default title stays bold); a readable
// one is taken as written.
TEST_F(MainFramePrefs, UnreadableFontTextsLeaveTheFontUnchanged)
{
    // A copy of the title font from a window started without a preferences file. The window itself
    // is destroyed next, before the first case writes its file.
    const wxFont defaultTitle = Make()->View.TitleFont;
    m_frame->Destroy();
    test::PumpUntilIdle();

    // The face and the weight are looked at only when readable is true. The other rows leave them
    // empty.
    struct Case {
        const char* text;
        bool readable;
        const char* face;
        int weight;
    };
    // The unreadable rows fail in different ways: no size, a size of 0 or 50000, no face, or an
    // unknown face beside a proper weight and size. The readable ones cover whole and fractional
    // sizes and a comma after the face.
    const Case cases[] = {
        {"not a font $$$ 9999999", false, "", 0},
        {"not a font $$$ 12", false, "", 0},
        {"garbage", false, "", 0},
        {"Bold 12", false, "", 0},
        {"DejaVu Serif Bold", false, "", 0},
        {"DejaVu Serif Bold 0", false, "", 0},
        {"DejaVu Serif Bold 50000", false, "", 0},
        {"Sans Serif Bogus Bold 12", false, "", 0},
        {"DejaVu Serif Bold 13.0", true, "DejaVu Serif", wxFONTWEIGHT_BOLD},
        {"DejaVu Serif Bold 13", true, "DejaVu Serif", wxFONTWEIGHT_BOLD},
        {"DejaVu Sans Mono 9.5", true, "DejaVu Sans Mono", wxFONTWEIGHT_NORMAL},
        {"Arial Italic 20", true, "Arial", wxFONTWEIGHT_NORMAL},
        {"Arial, Bold 17.599609375", true, "Arial", wxFONTWEIGHT_BOLD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteIni(std::string("[Font]\nTITLE=") + c.text + "\n");
        // The capture is set up before the window is built, because the file is read during
        // construction and a complaint would be logged then.
        test::LogCapture capture;
        const wxFont title = Make()->View.TitleFont;
        EXPECT_TRUE(capture.Errors().empty());
        ASSERT_TRUE(title.IsOk());
        if (c.readable) {
            EXPECT_EQ(title.GetFaceName(), c.face);
            EXPECT_EQ(title.GetWeight(), c.weight);
        } else {
            EXPECT_EQ(title, defaultTitle);
            EXPECT_EQ(title.GetFaceName(), ViewOptions::DefaultFontFace);
            EXPECT_EQ(title.GetWeight(), wxFONTWEIGHT_BOLD);
        }
        // Each case needs a fresh window, as the font is read at start. The old one must be fully
        // gone before the slot is used again.
        m_frame->Destroy();
        test::PumpUntilIdle();
    }
}

// Each case writes one file, starts a window with it and runs its own checks. Bad values must be
// settled silently, either by the default or by the nearest allowed value, with no dialog and no
// logged error.
TEST_F(MainFramePrefs, DamagedValuesGiveDefaultsOrClampedValuesWithoutABox)
{
    // Start from a window without preferences: its values are the defaults.
    const ViewOptions defaults = Make()->View;
    // A reference into the window that is about to be destroyed, so the two numbers are copied out
    // before that.
    const ChartState& defaultState = m_frame->State;
    const int parameter1 = defaultState.Parameter1, parameter2 = defaultState.Parameter2;
    m_frame->Destroy();
    test::PumpUntilIdle();

    // The check receives the window built from the text in ini. The lambdas refer to the defaults
    // of this test by reference, which holds because they run before the test returns.
    struct Case {
        const char* name;
        std::string ini;
        std::function<void(const MainFrame&)> check;
    };
    const Case cases[] = {
        {"empty file", "",
         [&](const MainFrame& f) {
             EXPECT_DOUBLE_EQ(f.View.TitleHeight, defaults.TitleHeight);
             EXPECT_EQ(f.View.LineWidthData, defaults.LineWidthData);
             EXPECT_EQ(f.DatabaseFolder, Platform::AppDocumentsFolder());
         }},
        {"empty values",
         "[INIT]\nLAST_PATH=\nDATABASE_PATH=\n[Font]\nTITLE=\nFHTITLE=\nFHWEATHER=\n"
         "[Colours]\nBACK=\nLine-Width-Data=\n[Background]\nBack-Type=\nBack-Location=\n"
         "Back-Filename=\n[Option]\nParameter1=\nShowGrid=\n",
         [&](const MainFrame& f) {
             EXPECT_DOUBLE_EQ(f.View.TitleHeight, defaults.TitleHeight);
             // Without a usable height of its own, the weather text takes the height of the dates,
             // and not a separate default.
             EXPECT_DOUBLE_EQ(f.View.WeatherHeight, defaults.DatesHeight);
             EXPECT_EQ(f.View.TitleFont, defaults.TitleFont);
             EXPECT_EQ(f.View.BackColour, defaults.BackColour);
             EXPECT_EQ(f.View.LineWidthData, defaults.LineWidthData);
             EXPECT_EQ(f.View.BackType, 0);
             EXPECT_EQ(f.View.BackLocation, defaults.BackLocation);
             EXPECT_EQ(f.State.Parameter1, parameter1);
             EXPECT_EQ(f.View.ShowGrid, defaults.ShowGrid);
             EXPECT_EQ(f.DatabaseFolder, Platform::AppDocumentsFolder());
         }},
        {"nonsense",
         "[Font]\nFHTITLE=-3\nFHINFO=abc\nFHAXES=1e9\nFHDATES=nan\nFHLEGEND=0\n"
         "TITLE=\x01\x02garbage\n"
         "[Colours]\nBACK=blue\nLine-Width-Data=0\n[Background]\nBack-Type=-4\n"
         "Back-Location=7\n[Option]\nParameter1=99\nParameter2=-1\nShowLegend=perhaps\n",
         [&](const MainFrame& f) {
             EXPECT_DOUBLE_EQ(f.View.TitleHeight, defaults.TitleHeight);
             EXPECT_DOUBLE_EQ(f.View.InfoHeight, defaults.InfoHeight);
             // A height that is too large is cut to 20, while -3, 0, nan and abc give the default.
             // So 1e9 becomes 20, but -3 does not become some smallest height.
             EXPECT_DOUBLE_EQ(f.View.AxesHeight, 20.0);
             EXPECT_DOUBLE_EQ(f.View.DatesHeight, defaults.DatesHeight);
             EXPECT_DOUBLE_EQ(f.View.LegendHeight, defaults.LegendHeight);
             EXPECT_DOUBLE_EQ(f.View.WeatherHeight, defaults.DatesHeight);
             EXPECT_EQ(f.View.BackColour, defaults.BackColour);
             // The line width is clamped at both ends: 0 becomes 1 here, and 99 becomes 10 in the
             // case "too large".
             EXPECT_EQ(f.View.LineWidthData, 1);
             EXPECT_EQ(f.View.BackType, 0);
             EXPECT_EQ(f.View.BackLocation, 7) << "any place above 0 is kept as read";
             // Parameter numbers are not clamped. With 99 and -1 the defaults stay, whereas the
             // next case shows that 0 and 27 are accepted.
             EXPECT_EQ(f.State.Parameter1, parameter1);
             EXPECT_EQ(f.State.Parameter2, parameter2);
             EXPECT_EQ(f.View.ShowLegend, defaults.ShowLegend);
         }},
        {"too large",
         "[Colours]\nLine-Width-Data=99\n[Background]\nBack-Type=9\nBack-Filename=/no/such.png\n"
         "[Option]\nParameter1=0\nParameter2=27\n",
         [&](const MainFrame& f) {
             EXPECT_EQ(f.View.LineWidthData, 10);
             // Type 9 is out of range and the named picture does not exist either. Together they
             // must end in the single-colour background with an empty picture name.
             EXPECT_EQ(f.View.BackType, 0) << "a picture that does not exist";
             EXPECT_EQ(f.View.BackFilename, "");
             EXPECT_EQ(f.State.Parameter1, 0);
             EXPECT_EQ(f.State.Parameter2, 27);
         }},
        {"colours as stored",
         "[Colours]\r\nDATA1=255\r\nDATA2=16711680\r\nGRID=-1\r\n",
         [&](const MainFrame& f) {
             // Red is the lowest byte: 255 is 255 + 256 × 0 + 65536 × 0, pure red, and 16711680 is
             // 65536 × 255, pure blue. This case also uses CR LF line ends, so reading must cope
             // with them.
             EXPECT_EQ(f.View.Data1Colour, wxColour(255, 0, 0));
             EXPECT_EQ(f.View.Data2Colour, wxColour(0, 0, 255));
             // For -1 no particular colour is demanded, only that the result is a valid one to
             // draw with.
             EXPECT_TRUE(f.View.GridColour.IsOk());
         }},
        {"weather follows the dates",
         "[Font]\nDATES=DejaVu Serif Bold 13\nFHDATES=1.1\n",
         [&](const MainFrame& f) {
             EXPECT_DOUBLE_EQ(f.View.DatesHeight, 1.1);
             EXPECT_DOUBLE_EQ(f.View.WeatherHeight, 1.1);
             // The file has no WEATHER or FHWEATHER line, so both the font and the height come
             // from the dates: 1.1 and the bold serif face.
             EXPECT_EQ(f.View.WeatherFont, f.View.DatesFont);
             EXPECT_EQ(f.View.DatesFont.GetWeight(), wxFONTWEIGHT_BOLD);
         }},
        {"gradient drops the picture name",
         "[Background]\nBack-Type=1\nBack-Filename=/tmp/x.png\n",
         [&](const MainFrame& f) {
             // The picture name belongs to type 2. With a gradient it is dropped while reading,
             // even though the line is in the file.
             EXPECT_EQ(f.View.BackType, 1);
             EXPECT_EQ(f.View.BackFilename, "");
         }},
        {"picture that is no image",
         "[Background]\nBack-Type=2\nBack-Filename=" + IniPath().utf8_string() + "\n",
         [&](const MainFrame& f) {
             // The picture named is the preferences file itself. It exists, so a test for
             // existence is not enough: the fallback has to come from the failed decoding.
             EXPECT_EQ(f.View.BackType, 0);
             EXPECT_EQ(f.View.BackFilename, "");
             EXPECT_FALSE(f.View.BackImage.IsOk());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIni(c.ini);
        test::LogCapture capture;
        MainFrame* frame = Make();
        c.check(*frame);
        // The text after << is evaluated only when the check fails, which means that the list has
        // at least one entry. That is why front() is allowed here.
        EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front().utf8_string();
        frame->Destroy();
        test::PumpUntilIdle();
    }
}

// A background picture larger than any screen is not decoded at start (it
// would cost gigabytes): the single-colour background is used, as for a
// damaged file, and the user is told once. A picture at the bound is used.
TEST_F(MainFramePrefs, ABackgroundPictureLargerThanTheBoundIsNotLoaded)
{
    test::TempDir dir;
    // The bound is 8192 pixels a side: 8192 × 1 is used, 8193 × 1 is refused. The other side is a
    // single pixel, so the files stay small although they touch the limit.
    const long side = ViewOptions::MaxBackImageSide;
    const wxString atBound = dir.File("at-bound.png");
    ASSERT_TRUE(wxImage(int(side), 1).SaveFile(atBound, wxBITMAP_TYPE_PNG));
    const wxString wide = dir.File("wide.png");
    ASSERT_TRUE(wxImage(int(side) + 1, 1).SaveFile(wide, wxBITMAP_TYPE_PNG));
    const wxString tall = dir.File("tall.bmp");
    // Height is tested apart from width, and in another image format, so a check of one side or
    // one format alone would not pass.
    ASSERT_TRUE(wxImage(1, int(side) + 1).SaveFile(tall, wxBITMAP_TYPE_BMP));
    // The header of a picture of 16000 × 16000 pixels: its size is known
    // before any pixel is read.
    const wxString huge = dir.File("huge.png");
    // PNG stores its numbers with the highest byte first. 16000 is 0x3E80, so the four bytes are
    // 00 00 3E 80.
    const auto big32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The header block is 13 bytes long: two sizes of 4 bytes and 5 more. The strings are built
    // with explicit lengths because a zero byte would otherwise end them early. No pixel data
    // follows; fully decoded, such a picture would take 16000 × 16000 × 3, or 768 million bytes.
    ASSERT_TRUE(test::WriteBytes(huge, std::string("\x89PNG\r\n\x1a\n", 8) + big32(13) + "IHDR" +
                                           big32(16000) + big32(16000) +
                                           std::string("\x08\x02\x00\x00\x00", 5) + big32(0)));
    struct Case {
        wxString path;
        bool used;
        const char* size;
    };
    const Case cases[] = {
        {atBound, true, ""},
        {wide, false, "8193 x 1 pixels"},
        {tall, false, "1 x 8193 pixels"},
        {huge, false, "16000 x 16000 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.utf8_string());
        WriteIni("[Background]\nBack-Type=2\nBack-Filename=" + c.path.utf8_string() + "\n");
        test::LogCapture capture;
        MainFrame* frame = Make();
        if (c.used) {
            EXPECT_TRUE(capture.Errors().empty());
            EXPECT_EQ(frame->View.BackType, 2);
            EXPECT_EQ(frame->View.BackFilename, c.path);
            ASSERT_TRUE(frame->View.BackImage.IsOk());
            EXPECT_EQ(frame->View.BackImage.GetWidth(), side);
        } else {
            // The count is asserted before the first entry is read, since indexing an empty list
            // would be undefined behaviour.
            ASSERT_EQ(capture.Errors().size(), 1u) << "said once";
            EXPECT_EQ(capture.Errors()[0],
                      "Background picture too large: " + c.path + "\n" + c.size +
                          ", at most 8192 pixels a side.\nUsing a single colour background instead.");
            EXPECT_EQ(frame->View.BackType, 0);
            EXPECT_EQ(frame->View.BackFilename, "");
            EXPECT_FALSE(frame->View.BackImage.IsOk());
        }
        frame->Destroy();
        test::PumpUntilIdle();
    }
}

// The message must arrive as a logged error and not as a dialog, because Make fails on any box.
// Comparing the whole list proves that it is said exactly once.
TEST_F(MainFramePrefs, MissingDatabaseFolderIsReportedOnceAndTheDefaultUsed)
{
    test::TempDir dir;
    const wxString gone = dir.File("deleted");
    WriteIni("[INIT]\nDATABASE_PATH=" + gone.utf8_string() + "\n");
    test::LogCapture capture;
    MainFrame* frame = Make();
    EXPECT_EQ(frame->DatabaseFolder, Platform::AppDocumentsFolder());
    EXPECT_EQ(capture.Errors(),
              std::vector<wxString>{"Preferences Database Folder does not exist:\n" + gone +
                                    "\nUsing default folder instead."});
}

// A comma as decimal sign would make the file unreadable under another language setting. So both
// the environment and the C library are switched to German before numbers are saved and loaded.
TEST_F(MainFramePrefs, NumbersAreWrittenAndReadInTheCLocale)
{
    const char* old = std::getenv("LC_ALL");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer serves only to tell whether the variable had been set at all.
    const std::string saved = old ? old : "";
    // Set before the window is built, so that anything that reads the language at start already
    // sees German.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    MainFrame* frame = Make();
    // Even with the C library itself formatting numbers the German way.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns null when the locale is not installed and then changes nothing. The checks
    // still run in that case, but the test reports itself as skipped at the end.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    frame->View.TitleHeight = 2.75;
    frame->View.InfoHeight = 0.125;
    EXPECT_TRUE(frame->SavePreferences());
    const std::string ini = test::ReadBytes(IniPath());
    EXPECT_EQ(IniValue(ini, "FHTITLE"), "2.75");
    EXPECT_EQ(IniValue(ini, "FHINFO"), "0.125");

    WriteIni("[Font]\nFHTITLE=1.5\nFHINFO=3,5\n");
    ASSERT_TRUE(frame->LoadPreferences());
    // Locale and environment belong to the whole process, so they are put back for the tests that
    // follow. LC_ALL is removed, not set to empty, when it did not exist before.
    std::setlocale(LC_NUMERIC, numeric.c_str());
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_DOUBLE_EQ(frame->View.TitleHeight, 1.5);
    // For "3,5" two outcomes are accepted: the text is refused and the 0.125 already in the window
    // stays, or the comma is understood and gives 3.5. A silent cut to 3 would fail.
    EXPECT_TRUE(frame->View.InfoHeight == 0.125 || frame->View.InfoHeight == 3.5)
        << frame->View.InfoHeight;
    if (!german)
        GTEST_SKIP() << "no German locale installed (scripts/deps.sh makes one)";
}

// The menu command stores settings only. Window size, maximised state and recent files are written
// at close, so they must be absent from a file made by this command alone.
TEST_F(MainFramePrefs, SaveCommandWritesNoWindowStateAndSaysSo)
{
    MainFrame* frame = Make();
    frame->View.Data1Colour = wxColour(0, 255, 0);
    Command(frame, MainFrame::ID_SAVE_PREFS);
    EXPECT_EQ(frame->StatusBar->GetStatusText(0), "Saved Preferences");
    const std::string ini = test::ReadBytes(IniPath());
    // Pure green is 256 × 255 = 65280.
    EXPECT_EQ(IniValue(ini, "DATA1"), "65280");
    for (const char* key : {"LAST_X", "LAST_Y", "MAX", "file1"})
        EXPECT_EQ(IniValue(ini, key), "<absent>") << key;
    EXPECT_EQ(ini.find("[Recent]"), std::string::npos);
    EXPECT_NE(test::ReadBytes(LogPath()).find(",\"Saved Preferences\"\r\n"), std::string::npos);
}

// The data folder is deleted while the window is open, so closing has to create both the folder
// and the file on its own.
TEST_F(MainFramePrefs, FirstCloseCreatesTheFolderAndTheFile)
{
    MainFrame* frame = Make();
    frame->Show();
    test::PumpUntilIdle();
    wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
    CloseAndWait(m_frame);
    const std::string ini = test::ReadBytes(IniPath());
    EXPECT_EQ(IniValue(ini, "Back-Type"), "0");
    EXPECT_EQ(IniValue(ini, "MAX"), "0");
    EXPECT_NE(IniValue(ini, "LAST_Y"), "<absent>");
}

// A save that does not reach the disk is no save: the user is warned once
// and the file on disk stays as it was. The command's status text and
// program-log line follow the warning all the same.
TEST_F(MainFramePrefs, FailedSaveIsReportedAndKeepsTheFile)
{
    MainFrame* frame = Make();
    frame->View.LineWidthData = 5;
    // This first save gives the file that the failed one must leave untouched. The width then
    // changes from 5 to 9, so that a partial or completed write would alter the text.
    frame->SavePreferences();
    const std::string before = test::ReadBytes(IniPath());
    ASSERT_NE(IniValue(before, "Line-Width-Data"), "<absent>");
    // With the old log removed, the line found at the end must come from the failed save. It also
    // starts the log at zero bytes, which leaves it room under the size limit below.
    if (wxFileExists(LogPath()))
        wxRemoveFile(LogPath());

    frame->View.LineWidthData = 9;
    {
        // Writing past the file size limit raises SIGXFSZ, which ends the process by default. Once
        // it is ignored, the write returns an error instead, and the program can handle that.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again without special rights.
        rlimit limit = old;
        limit.rlim_cur = 200;  // far less than the file, more than a log line
        test::LogCapture capture;
        setrlimit(RLIMIT_FSIZE, &limit);
        Command(frame, MainFrame::ID_SAVE_PREFS);
        // Put back directly after the command, because the limit applies to every file that the
        // process writes.
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front().utf8_string();
        // Without a notification service the warning goes to the log as a
        // warning, which the window shows in a warning box.
        // The status text comes after the warning (while the capture is on,
        // status texts go to it rather than to the bar).
        bool warned = false;
        wxString statusAfterWarning = "<none>";
        for (const auto& entry : capture.Entries()) {
            warned |= entry.level == wxLOG_Warning && entry.text == "Unable to save preferences. (E1)";
            if (warned && entry.level == wxLOG_Status)
                statusAfterWarning = entry.text;
        }
        EXPECT_TRUE(warned);
        EXPECT_EQ(statusAfterWarning, "Saved Preferences");
    }
    EXPECT_EQ(test::ReadBytes(IniPath()), before);
    EXPECT_NE(test::ReadBytes(LogPath()).find(",\"Saved Preferences\"\r\n"), std::string::npos);
    // The folder may hold nothing but the preferences and the log. This catches a temporary file
    // left behind by the failed save.
    wxArrayString files;
    wxDir::GetAllFiles(Platform::UserDataFolder(), &files, wxEmptyString, wxDIR_FILES);
    for (const wxString& f : files)
        EXPECT_TRUE(f.EndsWith("Nimbrel.ini") || f.EndsWith("Nimbrel.log")) << f;
}

// A preferences file the user marked read-only is not rewritten: the save
// gives its warning (by the administrator too: the mark is respected), the
// file keeps its text and its mode, at the save command and at close.
TEST_F(MainFramePrefs, AReadOnlyFileIsNotReplaced)
{
    WriteIni("[Colours]\nDATA1=255\n");
    // The mark is set before the window starts, so reading must still work with a file that cannot
    // be written.
    ASSERT_EQ(chmod(IniPath().fn_str(), 0444), 0);
    const std::string before = test::ReadBytes(IniPath());
    MainFrame* frame = Make();
    frame->View.Data1Colour = wxColour(0, 255, 0);
    // Counts only entries that match in both level and text, so other log lines written while the
    // window closes do not disturb the result.
    const auto warnings = [](const test::LogCapture& capture) {
        int count = 0;
        for (const auto& entry : capture.Entries())
            count += entry.level == wxLOG_Warning && entry.text == "Unable to save preferences. (E1)";
        return count;
    };
    {
        test::LogCapture capture;
        EXPECT_FALSE(frame->SavePreferences());
        EXPECT_EQ(warnings(capture), 1);
    }
    {
        test::LogCapture capture;
        frame->Show();
        test::PumpUntilIdle();
        // Closing saves as well, so the warning is due again here, and the window must still go
        // away.
        CloseAndWait(m_frame);
        EXPECT_EQ(warnings(capture), 1) << "one warning at close";
    }
    EXPECT_EQ(test::ReadBytes(IniPath()), before);
    struct stat st{};
    // lstat looks at the entry itself without following a link. The file must still be an ordinary
    // one, and not a link put in its place.
    ASSERT_EQ(lstat(IniPath().fn_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The mask removes the file type and leaves the permission bits, which must still be 0444.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    wxArrayString files;
    wxDir::GetAllFiles(Platform::UserDataFolder(), &files, wxEmptyString, wxDIR_FILES);
    for (const wxString& f : files)
        EXPECT_TRUE(f.EndsWith("Nimbrel.ini") || f.EndsWith("Nimbrel.log")) << f;
}

// A preferences file linked into place from the user's dotfiles is written
// through the link, which stays; the file keeps its mode.
TEST_F(MainFramePrefs, ALinkedFileIsWrittenThroughAndStaysALink)
{
    test::TempDir dotfiles;
    const wxString real = dotfiles.File("Nimbrel.ini");
    ASSERT_TRUE(test::WriteBytes(real, "[Colours]\nDATA1=255\n"));
    // Readable and writable by the owner alone. A file created anew would usually get wider
    // permissions, so a replacement would show in the mode check at the end.
    ASSERT_EQ(chmod(real.fn_str(), 0600), 0);
    // The folder was deleted in SetUp, and symlink does not create missing folders.
    wxFileName::Mkdir(Platform::UserDataFolder(), 0777, wxPATH_MKDIR_FULL);
    ASSERT_EQ(symlink(real.fn_str(), IniPath().fn_str()), 0);

    MainFrame* frame = Make();
    EXPECT_EQ(frame->View.Data1Colour, wxColour(255, 0, 0)) << "read through the link";
    frame->View.Data1Colour = wxColour(0, 255, 0);
    EXPECT_TRUE(frame->SavePreferences());
    // stat would follow the link and report the target, so lstat is needed to see whether the link
    // itself is still there.
    const auto isLink = [&] {
        struct stat st{};
        return lstat(IniPath().fn_str(), &st) == 0 && S_ISLNK(st.st_mode);
    };
    EXPECT_TRUE(isLink());
    // Read from the real path and not through the link, which proves that the target received the
    // new colour.
    EXPECT_EQ(IniValue(test::ReadBytes(real), "DATA1"), "65280");

    frame->Show();
    test::PumpUntilIdle();
    CloseAndWait(m_frame);
    EXPECT_TRUE(isLink());
    const std::string ini = test::ReadBytes(real);
    // The size is written at close only, so its presence shows that the second save reached the
    // target as well.
    EXPECT_NE(IniValue(ini, "LAST_X"), "<absent>");
    EXPECT_EQ(IniValue(ini, "DATA1"), "65280");
    struct stat st{};
    ASSERT_EQ(stat(real.fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(MainFramePrefs, WarningTextNamesTheFailure)
{
    MainFrame* frame = Make();
    // The file's place is taken by a folder: nothing can be written there.
    ASSERT_TRUE(wxFileName::Mkdir(IniPath(), 0777, wxPATH_MKDIR_FULL));
    // OnInvoked runs in place of showing the box, and its return value is what the caller gets
    // from ShowModal. That allows the text, title and icon to be checked without a user.
    class Check : public wxExpectModal<wxMessageDialog> {
    public:
        Check() : wxExpectModal<wxMessageDialog>(wxID_OK) {}

    protected:
        int OnInvoked(wxMessageDialog* dialog) const override
        {
            EXPECT_EQ(dialog->GetMessage(), "Unable to save preferences. (E1)");
            EXPECT_EQ(dialog->GetTitle(), "Nimbrel Warning");  // the log's warning box
            EXPECT_TRUE(dialog->GetMessageDialogStyle() & wxICON_WARNING);
            return wxID_OK;
        }
    };
    wxTEST_DIALOG({
        EXPECT_FALSE(frame->SavePreferences());
        wxLog::FlushActive();
    }, Check());
    // The failed save must not have removed or replaced the folder that stands in its way.
    EXPECT_TRUE(wxDirExists(IniPath()));
}

// A save that fails must not keep the user from leaving. One dialog is expected and answered with
// OK; a second one would fail the test, and CloseAndWait demands that the window is gone
// afterwards.
TEST_F(MainFramePrefs, CloseWithAFailedSaveWarnsOnceAndStillCloses)
{
    MainFrame* frame = Make();
    frame->Show();
    test::PumpUntilIdle();
    ASSERT_TRUE(wxFileName::Mkdir(IniPath(), 0777, wxPATH_MKDIR_FULL));
    wxTEST_DIALOG(CloseAndWait(m_frame),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("one E1 warning"));
    // The closing line of the log has to be written even though the preferences could not be.
    EXPECT_NE(test::ReadBytes(LogPath()).find("Nimbrel version 1.6- END PROGRAM"),
              std::string::npos);
}

// The close box, as GTK reports a click on it.
TEST_F(MainFramePrefs, CloseBoxSavesTheWindowSize)
{
    MainFrame* frame = Make();
    frame->SetSize(1190, 870);  // above the size fitted to the controls
    frame->Show();
    // The window must be on screen before the close is requested, since the toolkit's own window
    // is the one that receives the request.
    ASSERT_TRUE(test::PumpUntil([&] { return frame->IsShownOnScreen(); }));
    test::PumpUntilIdle();

    // GTK's own request to close a window: the path of a click on the close
    // box (a delete event), taken from the toolkit already in the process.
    using CloseFn = void (*)(void*);
    // The function is looked up among the libraries already loaded, so the test needs no GTK
    // header. A null result means that the toolkit does not offer it, and the test stops before
    // calling it.
    const auto gtkWindowClose = reinterpret_cast<CloseFn>(dlsym(RTLD_DEFAULT, "gtk_window_close"));
    ASSERT_NE(gtkWindowClose, nullptr);
    gtkWindowClose(frame->GetHandle());
    // The request goes through the event loop, so the window is still there when the call returns.
    ASSERT_TRUE(test::PumpUntil([&] { return m_frame.get() == nullptr; }));

    const std::string ini = test::ReadBytes(IniPath());
    EXPECT_EQ(IniValue(ini, "LAST_X"), "1190");
    EXPECT_EQ(IniValue(ini, "LAST_Y"), "870");
    EXPECT_NE(test::ReadBytes(LogPath()).find("Nimbrel version 1.6- END PROGRAM"),
              std::string::npos);
}

// Loading when nothing was ever saved is no error for the user: the values stay, only the program
// log notes it, and no file is created on the way.
TEST_F(MainFramePrefs, LoadCommandWithoutAFileChangesNothingAndShowsNothing)
{
    MainFrame* frame = Make();
    // A value other than the default, so that falling back to the defaults would be noticed as
    // well.
    frame->View.TitleHeight = 4.5;
    frame->StatusBar->SetStatusText("earlier text", 0);
    test::LogCapture capture;
    Command(frame, MainFrame::ID_LOAD_PREFS);
    EXPECT_DOUBLE_EQ(frame->View.TitleHeight, 4.5);
    EXPECT_TRUE(capture.Errors().empty());
    EXPECT_NE(test::ReadBytes(LogPath()).find(",\"Saved Preferences not found!\"\r\n"),
              std::string::npos);
    EXPECT_FALSE(wxFileExists(IniPath()));
}

// Scales edited by hand belong to the parameters shown before. Loading brings other parameters, so
// the scales are computed afresh and the edited mark is cleared.
TEST_F(MainFramePrefs, LoadCommandReadsTheFileAndResetsTheScales)
{
    MainFrame* frame = Make();
    frame->State.Min1 = -50;
    frame->State.Max2 = 5000;
    frame->State.ScaleEdited = true;
    // Written after the window was built, so the values can only have arrived through the command.
    WriteIni("[Font]\nFHTITLE=3.5\n[Option]\nParameter1=1\nParameter2=3\n");
    const std::string before = test::ReadBytes(IniPath());
    Command(frame, MainFrame::ID_LOAD_PREFS);
    EXPECT_EQ(frame->StatusBar->GetStatusText(0), "Loaded Preferences");
    EXPECT_DOUBLE_EQ(frame->View.TitleHeight, 3.5);
    EXPECT_EQ(frame->State.Parameter2, 3);
    // Two temperatures share one default scale.
    EXPECT_DOUBLE_EQ(frame->State.Min1, frame->State.Min2);
    EXPECT_DOUBLE_EQ(frame->State.Max1, frame->State.Max2);
    EXPECT_FALSE(frame->State.ScaleEdited);
    EXPECT_EQ(test::ReadBytes(IniPath()), before) << "loading writes nothing";
}

// Three commands, each of which resets one group: colours, fonts or scales. All values are moved
// away from their defaults first, so both a missing reset and one that reaches too far are seen.
TEST_F(MainFramePrefs, DefaultCommandsResetTheirPartOnly)
{
    test::TempDir dir;
    MainFrame* frame = Make();
    ViewOptions& v = frame->View;
    v.TitleHeight = 7;
    v.WeatherHeight = 3;
    v.Data1Colour = wxColour(1, 1, 1);
    v.GridColour = wxColour(2, 2, 2);
    v.BackColour = wxColour(3, 3, 3);
    v.BackType = 2;
    v.BackFilename = dir.File("picture.png");
    v.LineWidthData = 6;

    Command(frame, MainFrame::ID_DEF_COLOURS);
    EXPECT_EQ(v.Data1Colour, wxColour(255, 0, 0));
    EXPECT_EQ(v.Data2Colour, wxColour(0, 0, 255));
    EXPECT_EQ(v.GridColour, wxColour(128, 128, 128));
    EXPECT_EQ(v.BackColour, wxColour(255, 255, 255));
    // Resetting the colours also switches from the picture to the plain background, as a picture
    // would hide the white colour just set.
    EXPECT_EQ(v.BackType, 0);
    EXPECT_EQ(v.BackFilename, dir.File("picture.png")) << "the picture's name stays";
    EXPECT_DOUBLE_EQ(v.TitleHeight, 7) << "fonts untouched";

    Command(frame, MainFrame::ID_DEF_FONTS);
    EXPECT_DOUBLE_EQ(v.TitleHeight, 2.5);
    EXPECT_DOUBLE_EQ(v.WeatherHeight, 0.9);
    EXPECT_EQ(v.TitleFont.GetFaceName(), "Arial");
    EXPECT_EQ(v.TitleFont.GetWeight(), wxFONTWEIGHT_BOLD);
    // The line width survives both the colour command and the font command.
    EXPECT_EQ(v.LineWidthData, 6);

    // Two different kinds of quantity are chosen so that their default scales differ. A common
    // scale for both would fail the last comparison of this group.
    frame->State.Parameter1 = 1;
    frame->State.Parameter2 = 20;
    frame->State.Min1 = 33;
    frame->State.ScaleEdited = true;
    Command(frame, MainFrame::ID_DEF_SCALE);
    EXPECT_FALSE(frame->State.ScaleEdited);
    // The edited 33 is replaced by the default range for parameter 1, which runs from 0 to 40.
    EXPECT_DOUBLE_EQ(frame->State.Min1, 0);
    EXPECT_DOUBLE_EQ(frame->State.Max1, 40);
    EXPECT_NE(frame->State.Max2, frame->State.Max1) << "rain keeps its own scale";

    EXPECT_FALSE(wxFileExists(IniPath())) << "none of them writes the file";
}

// The View menu as the user works it: Alt+V opens it, Down moves past
// "Preferences..." to "Save Preferences", Return picks it.
TEST_F(MainFramePrefs, SavePreferencesPickedFromTheViewMenu)
{
    MainFrame* frame = Make();
    // A blue of 200 is stored as 65536 × 200 = 13107200, the number looked for in the file.
    frame->View.Data2Colour = wxColour(0, 0, 200);
    frame->Show();
    ASSERT_TRUE(test::PumpUntil([&] { return frame->IsShownOnScreen(); }));
    // Simulated keys go to whichever window has the focus, so the test cannot go on without it.
    ASSERT_TRUE(test::FocusForKeys(frame));
    test::StderrCapture errors;
    wxUIActionSimulator sim;
    sim.Char('V', wxMOD_ALT);
    // The menu has to be open before the next key arrives, or Down would go to the window instead.
    test::PumpUntilIdle(500);
    sim.Char(WXK_DOWN);
    test::PumpUntilIdle(200);
    sim.Char(WXK_RETURN);
    // The file appearing is the sign that the command ran. The pump after it gives the status text
    // time to reach the bar.
    EXPECT_TRUE(test::PumpUntil([&] { return wxFileExists(IniPath()); }, 3000));
    test::PumpUntilIdle(200);
    EXPECT_EQ(IniValue(test::ReadBytes(IniPath()), "DATA2"), "13107200");
    EXPECT_EQ(frame->StatusBar->GetStatusText(0), "Saved Preferences");
    const std::string err = errors.Text();
    EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
}

// The stored size must be the one the window returns to when it is no longer maximised. Otherwise
// the next start would open a normal window as large as the screen.
TEST_F(MainFramePrefs, MaximisedAtCloseKeepsTheNormalSize)
{
    {
        // Maximising needs a window manager; a bare X server has none.
        wxFrame probe(nullptr, wxID_ANY, "probe");
        probe.Show();
        probe.Maximize();
        // Maximising is carried out by the window manager at a later time, so the probe is given
        // up to a second. A throwaway window is used so that a skip leaves no main window and no
        // preferences behind.
        const bool canMaximise = test::PumpUntil([&] { return probe.IsMaximized(); }, 1000);
        probe.Hide();
        if (!canMaximise)
            GTEST_SKIP() << "no window manager to maximise windows";
    }
    // The normal size comes from the file, so the expected numbers are known without asking the
    // window for them.
    WriteIni("[INIT]\nLAST_X=1100\nLAST_Y=800\n");
    MainFrame* frame = Make();
    frame->Show();
    frame->Maximize();
    ASSERT_TRUE(test::PumpUntil([&] { return frame->IsMaximized(); }));
    CloseAndWait(m_frame);
    const std::string ini = test::ReadBytes(IniPath());
    EXPECT_EQ(IniValue(ini, "MAX"), "1");
    // The file keeps 1100 × 800, and MAX=1 records separately that the window was maximised.
    EXPECT_EQ(IniValue(ini, "LAST_X"), "1100");
    EXPECT_EQ(IniValue(ini, "LAST_Y"), "800");
}
