// The about box and the splash, in real windows under Xvfb.
#include "AboutDialog.h"
#include "GuiResources.h"
#include "GuiTestSupport.h"
#include "MainApp.h"
#include "TransparentStaticText.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/stdpaths.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <functional>

namespace {

// Runs a real event loop for a while: the toolkit paints and sends its
// pending requests to the X server from there.
void RunLoopFor(int ms)
{
    wxEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    timer.StartOnce(ms);
    loop.Run();
}

// What the screen shows of a window, read back from the X server.
wxImage Grab(wxWindow* window)
{
    RunLoopFor(300);
    const wxSize size = window->GetSize();
    wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
    wxMemoryDC memory(bitmap);
    wxWindowDC screen(window);
    memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &screen, 0, 0);
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

// Saves a screenshot beside the test executable, in screenshots/.
void SaveShot(const wxImage& image, const wxString& name)
{
    const wxString folder =
        wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPathWithSep() + "screenshots";
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    image.SaveFile(folder + "/" + name, wxBITMAP_TYPE_PNG);
}

AboutDialog* MakeBox(wxWindow* parent, const wxString& suffix = "-wxZip",
                     const wxString& extra = wxEmptyString)
{
    MainApp& app = wxGetApp();
    return new AboutDialog(parent, app.AppName, app.Title, app.Copyright, app.Licence, suffix,
                           extra);
}

bool IsCentredIn(const wxRect& inner, const wxRect& outer)
{
    const int dx = (inner.x - outer.x) - (outer.GetRight() - inner.GetRight());
    const int dy = (inner.y - outer.y) - (outer.GetBottom() - inner.GetBottom());
    return std::abs(dx) <= 1 && std::abs(dy) <= 1;
}

class AboutDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_parent = new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(40, 30), wxSize(900, 700));
        m_parent->Show();
        test::PumpUntilIdle();
    }
    void TearDown() override
    {
        m_parent->Destroy();
        test::PumpUntilIdle();
    }
    wxFrame* m_parent = nullptr;
};

// Runs first: after a modal loop has ended, Xvfb without a window manager
// may leave stale pixels on the screen that a later grab would read.
TEST_F(AboutDialogTest, TheStretchedPictureFollowsThePanelSize)
{
    // The about box has no resize border; a frame shows what a resize does.
    m_parent->Hide();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "stretch", wxPoint(60, 60), wxSize(200, 150));
    auto* panel = new wxImagePanel(frame);
    panel->Bitmap = GetResourceBitmap("aboutback");
    panel->Stretch = true;
    auto* label = new TransparentStaticText(panel, wxID_ANY, "Free Software", wxPoint(10, 10),
                                            wxDefaultSize, wxTRANSPARENT_WINDOW);
    label->SetForegroundColour(wxColour(0, 187, 85));
    frame->Show();
    test::PumpUntil([&] { return frame->IsShownOnScreen(); });
    const wxSize bigger(520, 400);
    frame->SetClientSize(bigger);
    ASSERT_TRUE(test::PumpUntil([&] { return panel->GetSize() == bigger; }));
    test::PumpUntil([] { return false; }, 500);  // let the X server expose and paint
    const wxImage shot = Grab(panel);
    SaveShot(shot, "image-panel-stretched.png");
    ASSERT_EQ(shot.GetSize(), bigger);
    // The picture's dark ground fills the bottom right corner, its night sky
    // the top right corner: both are the picture's, stretched to the new size.
    auto sum = [&](int x, int y) { return shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y); };
    EXPECT_LT(sum(bigger.x - 3, bigger.y - 3), 150);
    EXPECT_GT(shot.GetGreen(bigger.x - 3, bigger.y - 3), shot.GetRed(bigger.x - 3, bigger.y - 3));
    EXPECT_LT(sum(bigger.x - 3, 3), 150);
    EXPECT_GT(shot.GetBlue(bigger.x - 3, 3), shot.GetGreen(bigger.x - 3, 3));
    // Around the label's letters the picture shows through.
    EXPECT_LT(sum(label->GetPosition().x + 1, label->GetPosition().y + 1), 150);
    frame->Destroy();
}

TEST_F(AboutDialogTest, TitleBuildLineAndLabels)
{
    std::unique_ptr<AboutDialog> box(MakeBox(m_parent));
    EXPECT_EQ(box->GetTitle(), "About Nimbrel...");
    EXPECT_EQ(box->GetName(), "dialog");
    EXPECT_FALSE(box->SplashMode);
    EXPECT_EQ(AboutDialog::PlatformName(), "Linux");
    EXPECT_EQ(box->BuildLine(), "  Build: Linux-unicode-x64-wxZip");
    EXPECT_EQ(box->TitleLabel->GetLabel(), "Nimbrel version 1.6");
    EXPECT_EQ(box->BuildLabel->GetLabel(), box->BuildLine());
    EXPECT_EQ(box->LicenceLabel->GetLabel(), "Free Software");
    EXPECT_EQ(box->NoticeLabel->GetLabel(), wxGetApp().Copyright);
    EXPECT_TRUE(box->GetIcon().IsOk());
    EXPECT_TRUE(box->ImagePanel->Bitmap.IsOk());
    EXPECT_TRUE(box->ImagePanel->Stretch);
    EXPECT_EQ(box->ImagePanel->GetName(), "ImagePanel");
    EXPECT_NE(box->Timer, nullptr);
    EXPECT_FALSE(box->Timer->IsRunning());
    EXPECT_EQ(box->Timer->GetId(), AboutDialog::ID_SPLASH_TIMER);
    // The labels are registered for dynamic creation with the generic text as base.
    wxObject* made = wxCreateDynamicObject("TransparentStaticText");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(wxGenericStaticText)));
    delete made;
    EXPECT_TRUE(box->TitleLabel->IsKindOf(wxCLASSINFO(TransparentStaticText)));
}

TEST_F(AboutDialogTest, AnEmptySuffixEndsTheBuildLineAtX64)
{
    std::unique_ptr<AboutDialog> box(MakeBox(m_parent, wxEmptyString));
    EXPECT_EQ(box->BuildLine(), "  Build: Linux-unicode-x64");
}

// Counts the labels of the box (the transparent texts on the panel).
int LabelCount(AboutDialog* box)
{
    int count = 0;
    for (wxWindow* child : box->ImagePanel->GetChildren())
        if (dynamic_cast<TransparentStaticText*>(child))
            ++count;
    return count;
}

TEST_F(AboutDialogTest, AnExtraLineAddsOneLabelBeforeTheLicence)
{
    std::unique_ptr<AboutDialog> plain(MakeBox(m_parent));
    std::unique_ptr<AboutDialog> extra(MakeBox(m_parent, "-wxZip", "Thanks to the testers"));
    EXPECT_EQ(LabelCount(plain.get()), 6);
    EXPECT_EQ(LabelCount(extra.get()), 7);
}

TEST_F(AboutDialogTest, TheSplashClosesItselfAfterASecondWithoutOk)
{
    std::unique_ptr<AboutDialog> box(MakeBox(m_parent));
    box->SplashMode = true;
    bool okShown = true;
    bool timerRunning = false;
    wxRect rect;
    box->CallAfter([&] {
        okShown = box->OkButton->IsShown();
        timerRunning = box->Timer && box->Timer->IsRunning();
        rect = box->GetScreenRect();
    });
    wxStopWatch watch;
    EXPECT_EQ(box->ShowModal(), wxID_OK);
    const long elapsed = watch.Time();
    EXPECT_GE(elapsed, 900);
    EXPECT_LT(elapsed, 5000);
    EXPECT_FALSE(okShown);
    EXPECT_TRUE(timerRunning);
    EXPECT_EQ(box->Timer, nullptr);
    EXPECT_TRUE(IsCentredIn(rect, wxDisplay(0u).GetGeometry()))
        << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
}

// Pixels of the screenshot inside a child's rectangle that match a test.
int CountPixels(const wxImage& shot, AboutDialog* box, wxWindow* child,
                const std::function<bool(int, int, int)>& match)
{
    const wxPoint origin = child->GetScreenPosition() - box->GetScreenPosition();
    const wxSize size = child->GetSize();
    int count = 0;
    for (int y = origin.y; y < origin.y + size.GetHeight(); ++y)
        for (int x = origin.x; x < origin.x + size.GetWidth(); ++x)
            if (x >= 0 && y >= 0 && x < shot.GetWidth() && y < shot.GetHeight() &&
                match(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)))
                ++count;
    return count;
}

TEST_F(AboutDialogTest, TheAboutBoxStaysUntilOkAndItsLabelsDrawOverThePicture)
{
    std::unique_ptr<AboutDialog> box(MakeBox(m_parent));
    bool okShown = false;
    bool stillOpen = false;
    wxRect rect;
    wxImage shot;
    wxPoint okCentre;
    box->CallAfter([&] {
        test::PumpUntil([&] { return box->IsShownOnScreen(); });
        wxStopWatch watch;
        test::PumpUntil([] { return false; }, 1500);  // longer than the splash would stay
        stillOpen = box->IsModal();
        okShown = box->OkButton->IsShownOnScreen();
        rect = box->GetScreenRect();
        shot = Grab(box.get());
        SaveShot(shot, "about-box.png");
        const wxRect ok = box->OkButton->GetScreenRect();
        okCentre = wxPoint(ok.x + ok.width / 2, ok.y + ok.height / 2);
        // The user presses OK with the mouse.
        wxUIActionSimulator sim;
        sim.MouseMove(okCentre);
        test::PumpUntilIdle(200);
        sim.MouseClick();
    });
    EXPECT_EQ(box->ShowModal(), wxID_OK);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(okShown);
    EXPECT_TRUE(IsCentredIn(rect, m_parent->GetScreenRect()))
        << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    ASSERT_TRUE(shot.IsOk());

    // Around the letters each label shows the dark picture, not a window background.
    for (TransparentStaticText* label :
         {box->TitleLabel, box->BuildLabel, box->NoticeLabel, box->LicenceLabel}) {
        const int total = label->GetSize().GetWidth() * label->GetSize().GetHeight();
        const int dark = CountPixels(shot, box.get(), label,
                                     [](int r, int g, int b) { return r + g + b < 260; });
        EXPECT_GT(dark, total / 2) << label->GetLabel();
    }
    // The letters are drawn in the labels' colours.
    EXPECT_GT(CountPixels(shot, box.get(), box->TitleLabel,
                          [](int r, int g, int b) { return r > 180 && g > 180 && b < 90; }),
              20);
    EXPECT_GT(CountPixels(shot, box.get(), box->LicenceLabel,
                          [](int r, int g, int b) { return r < 90 && g > 120 && b < 140; }),
              10);
    EXPECT_GT(CountPixels(shot, box.get(), box->NoticeLabel,
                          [](int r, int g, int b) { return r < 90 && b > 150; }),
              10);
}

}  // namespace
