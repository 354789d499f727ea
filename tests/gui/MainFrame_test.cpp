// The main window: construction, saved size, status bar, locale and closing.
#include "GuiTestSupport.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "Platform.h"
#include "TestSupport.h"
#include "CLocale.h"
#include "DateHelpers.h"
#include "WeatherList.h"
#include "WeatherPlot.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/testing.h>
#include <wx/weakref.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string>

namespace {

// Builds real main windows from preference files written by the tests and checks their size,
// position, status bar, locale and closing. The preferences folder is removed before and after
// each test, so a test that writes no file sees the defaults. A test usually writes the file first
// and then calls Make, because the window takes its size and maximised flag while it is
// constructed. The frame is held by a weak reference, which lets the closing tests see its
// destruction and lets TearDown destroy only a frame that is still alive.
class MainFrameTest : public testing::Test {
protected:
    void SetUp() override { wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE); }
    void TearDown() override
    {
        if (m_frame) {
            m_frame->Destroy();
            // Destroy on a top-level window only schedules the deletion; the idle pass carries it
            // out, before the folder is removed.
            test::PumpUntilIdle();
        }
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
    }

    void WritePreferences(const std::string& ini)
    {
        // SetUp has removed the folder, so it has to be made again before the file can be written.
        wxFileName::Mkdir(Platform::UserDataFolder(), 0777, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(test::WriteBytes(Platform::PreferencesFile().GetFullPath(), ini));
    }

    MainFrame* Make()
    {
        m_frame = new MainFrame(nullptr, wxID_ANY);
        return m_frame;
    }

    // A frame made with no preferences file: the size fitted to the controls.
    wxSize FittedSize()
    {
        // Call this before WritePreferences, or the saved size is measured instead. The frame
        // stays out of m_frame and is gone before the size is returned, so the test's own window
        // is the next one made.
        MainFrame* frame = new MainFrame(nullptr, wxID_ANY);
        const wxSize size = frame->GetSize();
        frame->Destroy();
        test::PumpUntilIdle();
        return size;
    }

    // True when the rectangle is centred on the display's work area (to a pixel).
    static bool IsCentred(const wxRect& rect)
    {
        const wxRect area = wxDisplay(0u).GetClientArea();
        // Left gap minus right gap; GetRight is the last pixel inside, hence the extra 1. In an
        // area 1280 wide from 0, a rectangle at 39 with width 1201 ends at pixel 1239: the gaps
        // are 39 and 40, dx is -1, and it still counts as centred.
        const int dx = (rect.x - area.x) - (area.x + area.width - rect.GetRight() - 1);
        const int dy = (rect.y - area.y) - (area.y + area.height - rect.GetBottom() - 1);
        return std::abs(dx) <= 1 && std::abs(dy) <= 1;
    }

    wxWeakRef<MainFrame> m_frame;
};

}  // namespace

TEST_F(MainFrameTest, IsBuiltHiddenWithTitleIconAndFourStatusFields)
{
    MainFrame* frame = Make();
    ASSERT_NE(frame->GetHandle(), nullptr);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Nimbrel");
    ASSERT_TRUE(frame->GetIcon().IsOk());
    EXPECT_EQ(frame->GetIcon().GetWidth(), 32);

    wxStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, frame->StatusBar);
    EXPECT_EQ(bar->GetId(), MainFrame::ID_STATUSBAR);
    ASSERT_EQ(bar->GetFieldsCount(), 4);
    const int nameWidth = std::max(frame->GetTextExtent("Port_Macquarie_AirportXX").GetWidth(), 150);
    // The widths depend on the font, so they are measured again here from sample texts, with 150
    // and 200 pixels as the least.
    const int fileWidth =
        std::max(frame->GetTextExtent("Nimbrel-94786-Port_Macquarie_Airport.zipXX").GetWidth(), 200);
    // The -1 marks the field that takes the remaining width. The last entry is a filler: the loop
    // compares only fields 0 to 2, and field 3 is checked by its least width and by the room it
    // really has.
    const int expected[4] = {-1, nameWidth, fileWidth, 0};
    // The chart-size field is at least 80 pixels and holds a four-digit size.
    EXPECT_GE(bar->GetStatusWidth(3), 80);
    wxRect sizeField;
    ASSERT_TRUE(bar->GetFieldRect(3, sizeField));
    EXPECT_GE(sizeField.width, bar->GetTextExtent("(1280,1024)").GetWidth());
    for (int i = 0; i < 4; ++i) {
        if (i < 3) {
            EXPECT_EQ(bar->GetStatusWidth(i), expected[i]) << "field " << i;
        }
        EXPECT_EQ(bar->GetStatusStyle(i), wxSB_NORMAL) << "field " << i;
        EXPECT_EQ(bar->GetStatusText(i), "") << "field " << i;
    }
}

TEST_F(MainFrameTest, WithoutPreferencesKeepsTheFittedSizeAsMinimumCentred)
{
    MainFrame* frame = Make();
    EXPECT_EQ(frame->GetMinSize(), frame->GetSize());
    EXPECT_TRUE(IsCentred(frame->GetRect())) << "rect " << frame->GetRect().x << ","
                                             << frame->GetRect().y;
    EXPECT_FALSE(frame->Maximised);
}

TEST_F(MainFrameTest, SavedWidthAndHeightGiveTheOuterSizeCentred)
{
    // Measured while there is no preferences file; the minimum must stay at this size although the
    // window itself opens at 1200 by 800.
    const wxSize fitted = FittedSize();
    WritePreferences("[INIT]\r\nLAST_X=1200\r\nLAST_Y=800\r\nMAX=0\r\n");
    MainFrame* frame = Make();
    EXPECT_EQ(frame->GetSize(), wxSize(1200, 800));
    EXPECT_EQ(frame->GetMinSize(), fitted) << "the minimum stays the fitted size";
    EXPECT_TRUE(IsCentred(frame->GetRect()));

    // Showing the window runs its layout and sizing events, which must not change the size set
    // during construction.
    frame->Show();
    test::PumpUntilIdle();
    EXPECT_EQ(frame->GetSize(), wxSize(1200, 800));
}

TEST_F(MainFrameTest, OnlyTheSavedWidthKeepsTheFittedHeight)
{
    const wxSize fitted = FittedSize();
    WritePreferences("[INIT]\nLAST_X=1100\n");
    MainFrame* frame = Make();
    EXPECT_EQ(frame->GetSize(), wxSize(1100, fitted.GetHeight()));
}

// A size from the file is kept between the minimum size and the display's
// work area: a damaged or hand-edited file gives no window larger than the
// screen (and no chart bitmap of gigabytes), and what was fitted is what the
// next close saves.
TEST_F(MainFrameTest, SavedSizeIsKeptWithinTheWorkAreaAndTheMinimum)
{
    const wxSize fitted = FittedSize();
    const wxRect area = wxDisplay(0u).GetClientArea();
    ASSERT_GT(area.width, fitted.GetWidth());
    ASSERT_GT(area.height, fitted.GetHeight());
    const std::string wide = std::to_string(fitted.GetWidth() + 40);
    const std::string high = std::to_string(fitted.GetHeight() + 30);
    struct Case {
        std::string ini;
        wxSize expected;
    };
    // Width and height are limited separately: a width of 99999999999, too large for a 32-bit
    // integer, becomes the work area's width while the valid height beside it is kept. Zero and
    // negative values end at the fitted size.
    const Case cases[] = {
        {"[INIT]\nLAST_X=32767\nLAST_Y=32767\n", area.GetSize()},
        {"[INIT]\nLAST_X=100000\nLAST_Y=100000\n", area.GetSize()},
        {"[INIT]\nLAST_X=99999999999\nLAST_Y=" + high + "\n",
         wxSize(area.width, fitted.GetHeight() + 30)},
        {"[INIT]\nLAST_X=" + wide + "\nLAST_Y=5000\n", wxSize(fitted.GetWidth() + 40, area.height)},
        {"[INIT]\nLAST_X=10\nLAST_Y=0\n", fitted},
        {"[INIT]\nLAST_X=-500\nLAST_Y=-7\n", fitted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        WritePreferences(c.ini);
        MainFrame* frame = Make();
        EXPECT_EQ(frame->GetSize(), c.expected);
        frame->Show();
        test::PumpUntilIdle();
        EXPECT_EQ(frame->GetSize(), c.expected);
        ASSERT_NE(frame->State.Chart, nullptr);
        EXPECT_LE(frame->State.Chart->GetSize().GetWidth(), area.width);
        EXPECT_LE(frame->State.Chart->GetSize().GetHeight(), area.height);

        // The close saves the size the window was given, not the file's.
        ASSERT_TRUE(frame->Close());
        // The window must be gone before the file is read and before the next case puts a new
        // frame in m_frame.
        ASSERT_TRUE(test::PumpUntil([&] { return m_frame.get() == nullptr; }));
        const std::string ini = test::ReadBytes(Platform::PreferencesFile().GetFullPath());
        const auto value = [&](const std::string& key) {
            // The leading newline keeps the key from matching inside a longer one. The 2 added
            // below skips that newline and the equals sign: for LAST_X the value starts 8
            // characters after the match. A value with no line end after it runs to the end of the
            // text.
            const size_t at = ini.find("\n" + key + "=");
            if (at == std::string::npos)
                return std::string("<absent>");
            const size_t start = at + key.size() + 2;
            return ini.substr(start, ini.find_first_of("\r\n", start) - start);
        };
        EXPECT_EQ(value("LAST_X"), std::to_string(c.expected.GetWidth()));
        EXPECT_EQ(value("LAST_Y"), std::to_string(c.expected.GetHeight()));
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
    }
}

TEST_F(MainFrameTest, SavedMaximisedFlagMaximisesTheShownWindow)
{
    WritePreferences("[INIT]\r\nMAX=1\r\n");
    MainFrame* frame = Make();
    // Construction only records the flag; the window itself is not maximised until it is shown.
    EXPECT_TRUE(frame->Maximised);
    EXPECT_FALSE(frame->IsMaximized());
    {
        // Maximising needs a window manager; a bare X server has none.
        wxFrame probe(nullptr, wxID_ANY, "probe");
        probe.Show();
        probe.Maximize();
        // The window manager answers asynchronously, so the probe gets up to a second. Without an
        // answer the test is skipped, as the real window could not be maximised either.
        const bool canMaximise = test::PumpUntil([&] { return probe.IsMaximized(); }, 1000);
        probe.Hide();
        if (!canMaximise)
            GTEST_SKIP() << "no window manager to maximise windows";
    }
    frame->Show();
    EXPECT_TRUE(test::PumpUntil([&] { return frame->IsMaximized(); }));
}

TEST_F(MainFrameTest, ShownWindowComesUpAndFieldsOneAndTwoStayEmpty)
{
    MainFrame* frame = Make();
    frame->Show();
    ASSERT_TRUE(test::PumpUntil([&] { return frame->IsShownOnScreen(); }));
    test::PumpUntilIdle();
    EXPECT_EQ(frame->StatusBar->GetStatusText(1), "");
    EXPECT_EQ(frame->StatusBar->GetStatusText(2), "");
}

TEST_F(MainFrameTest, ClosingTheWindowDestroysIt)
{
    MainFrame* frame = Make();
    frame->Show();
    test::PumpUntilIdle();
    EXPECT_TRUE(frame->Close());
    // Close returns before the frame is deleted; the weak reference turns null once the pending
    // deletion has run.
    EXPECT_TRUE(test::PumpUntil([&] { return m_frame.get() == nullptr; }));
}

// Sets LC_ALL for the life of the object, as the user's session would.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const char* locale)
    {
        const char* old = std::getenv("LC_ALL");
        // Kept apart from the text so that an unset variable is unset again, not left as an empty
        // one. The old value is copied before setenv, which may invalidate the pointer.
        m_had = old != nullptr;
        m_old = old ? old : "";
        setenv("LC_ALL", locale, 1);
    }
    ~ScopedLanguage()
    {
        if (m_had)
            setenv("LC_ALL", m_old.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    bool m_had;
    std::string m_old;
};

TEST_F(MainFrameTest, ScreenNumbersFollowTheUsersLocaleFileNumbersStayInC)
{
    {
        // The variable is needed only while the frame is built. The checks below run after it has
        // been put back, so they see the locale the process was given, not the environment. They
        // need de_DE.UTF-8 to be installed.
        ScopedLanguage german("de_DE.UTF-8");
        Make();
    }
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    EXPECT_EQ(numeric.substr(0, 5), "de_DE") << numeric;
    EXPECT_EQ(FormatNumber(12.5, 3), "12,5");
    EXPECT_EQ(FormatNumber(-33.8688, 6), "-33,8688");
    char text[16];
    std::snprintf(text, sizeof(text), "%3.1f", 12.5);
    EXPECT_STREQ(text, "12,5");  // the C library follows the user too

    // What goes into files does not.
    EXPECT_EQ(CFormatNumber(12.5, 3), "12.5");
    EXPECT_EQ(CFormat("%6.4f", -35.3), "-35.3000");
    WeatherRecord record;
    record.air_temp = 125;
    // The record holds tenths: 125 is written as 12.5, with a point although the process locale
    // uses a comma.
    EXPECT_EQ(WeatherList::FormatParamValue(record, wp::air_temp), "12.5");

    // Closing the window gives the process its locale back.
    m_frame->Destroy();
    // The locale is given back when the frame is really deleted, so the loop has to run before the
    // check.
    test::PumpUntilIdle();
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(MainFrameTest, ALanguageWithoutInstalledLocaleRaisesNoMessage)
{
    // A language whose locale the system does not have.
    const char* missing = nullptr;
    for (const char* name : {"fr_FR.UTF-8", "it_IT.UTF-8", "ja_JP.UTF-8", "pt_BR.UTF-8"}) {
        // Trying a locale changes it for the whole process. The current name is copied, since
        // later setlocale calls may overwrite the returned text, and set again before the next
        // candidate.
        const std::string before = std::setlocale(LC_ALL, nullptr);
        const bool installed = std::setlocale(LC_ALL, name) != nullptr;
        std::setlocale(LC_ALL, before.c_str());
        if (!installed) {
            missing = name;
            break;
        }
    }
    ASSERT_NE(missing, nullptr) << "every candidate language is installed";
    {
        ScopedLanguage language(missing);
        test::LogCapture capture;
        // No box may be shown while the window is built (any modal fails here).
        wxTestingModalHook noBoxes(__FILE__, __LINE__, "ALanguageWithoutInstalledLocale");
        Make();
        noBoxes.CheckUnmetExpectations();
        // The text after the check is evaluated only when it fails, so front is not called on an
        // empty list.
        EXPECT_TRUE(capture.Entries().empty()) << capture.Texts().front().utf8_string();
    }
    // The frame is still alive here, so the C locale comes from the failed language choice and not
    // from closing the window.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}
