// The main window's controls: layout at the fitted size (with a screenshot
// saved by the test run), bold group captions, read-only details, and the
// scale fields with their validators.
#include "GuiTestSupport.h"
#include "MainFrame.h"
#include "Platform.h"
#include "TestSupport.h"
#include "WeatherPlot.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Gives each test a fresh main window and checks what it shows: where the panels and fields stand,
// which windows are bold, and how the scale fields pass numbers to and from the State members.
// Tests that need real geometry or keyboard focus call ShowFrame first; the others drive the data
// transfer on a window that is not shown. The user data folder is removed before the window is
// built and again after it is gone, so nothing stored there reaches the next test. The locale test
// stands outside the fixture, because its environment variable must be set before the window is
// constructed.
class MainFrameControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
        frame = new MainFrame(nullptr, wxID_ANY);
    }
    void TearDown() override
    {
        if (frame) {
            // Destroy on a top-level window only queues the deletion. Pumping the events lets it
            // finish before the folder is removed.
            frame->Destroy();
            test::PumpUntilIdle();
        }
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
    }

    // Waits until the window is really on the screen and then until the events are worked off, so
    // that sizes and positions read afterwards belong to a finished layout.
    void ShowFrame()
    {
        frame->Show();
        ASSERT_TRUE(test::PumpUntil([&] { return frame->IsShownOnScreen(); }));
        test::PumpUntilIdle();
    }

    // Rectangle of a window in the frame's client coordinates.
    wxRect InClient(wxWindow* w) const
    {
        // Going through screen coordinates makes the result independent of how deeply the window
        // is nested, so windows with different parents can be compared.
        const wxPoint origin = frame->ScreenToClient(w->GetScreenPosition());
        return wxRect(origin, w->GetSize());
    }

    // Turns null when the window is deleted, so TearDown does not destroy a window that is already
    // gone.
    wxWeakRef<MainFrame> frame;
};

// Where the test run keeps its screenshots: beside the test executables.
wxString ScreenshotPath(const wxString& name)
{
    // The folder hangs on the working directory of the run. With the FULL flag, missing parents
    // are created and an existing folder is no error.
    const wxString folder = wxGetCwd() + "/test-screenshots";
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return folder + "/" + name;
}

// The frame as it is on the screen, saved as PNG.
bool SaveScreenshot(wxWindow* window, const wxString& path)
{
    const wxRect rect = window->GetScreenRect();
    wxBitmap shot(rect.width, rect.height);
    wxMemoryDC memory(shot);
    wxScreenDC screen;
    // The pixels come from the screen itself, so the window has to be visible; anything lying over
    // it would end up in the picture too.
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    // The bitmap must be released from the memory DC before it is used elsewhere, here for saving.
    memory.SelectObject(wxNullBitmap);
    return shot.SaveFile(path, wxBITMAP_TYPE_PNG);
}

}  // namespace

// Tests the layout mostly as relations between rectangles, so it does not depend on the pixel
// sizes a font or theme gives the controls. Only lower limits, such as 400 by 300 for the chart,
// are fixed numbers.
TEST_F(MainFrameControlsTest, FittedWindowPutsDetailsOnTopControlsLeftAndTheChartInTheRest)
{
    ShowFrame();
    const wxSize client = frame->GetClientSize();
    const wxRect details = InClient(frame->DetailsPanel);
    const wxRect controls = InClient(frame->ControlsPanel);
    const wxRect chart = InClient(frame->State.Chart);

    EXPECT_EQ(details.GetTopLeft(), wxPoint(0, 0));
    EXPECT_EQ(details.width, client.x) << "the band spans the whole width";
    EXPECT_EQ(controls.x, 0);
    // GetBottom and GetRight return the last pixel inside a rectangle, so a neighbour without a
    // gap begins one further on. A band of height 100 at y 0 has its bottom at 99, and the panel
    // below it starts at 100.
    EXPECT_EQ(controls.y, details.GetBottom() + 1);
    EXPECT_EQ(chart.y, controls.y);
    EXPECT_EQ(chart.x, controls.GetRight() + 1);
    EXPECT_EQ(chart.GetRight(), client.x - 1);
    EXPECT_EQ(chart.GetBottom(), client.y - 1);
    EXPECT_GE(chart.width, 400);
    EXPECT_GE(chart.height, 300);
    EXPECT_GT(frame->GetSize().x, 600) << "a usable window, not a sliver";
    // The fitted size is also the smallest one the user can shrink the window to.
    EXPECT_EQ(frame->GetMinSize(), frame->GetSize());
    EXPECT_TRUE(frame->State.Chart->HasFlag(wxBORDER_SUNKEN));

    // The controls stand in their column in order, each inside its panel.
    const std::vector<wxWindow*> column = {frame->StartDateLabel, frame->StartDatePicker,
                                           frame->EndDateLabel,   frame->EndDatePicker,
                                           frame->Parameter1Choice, frame->Min1Label,
                                           frame->Min1Field,      frame->Max1Label,
                                           frame->Max1Field,      frame->Parameter2Choice,
                                           frame->Min2Label,      frame->Min2Field,
                                           frame->Max2Label,      frame->Max2Field};
    // Carries the bottom of the previous control down the column. This proves the vertical order
    // without fixing the gaps between the controls.
    int lastBottom = controls.y;
    for (wxWindow* w : column) {
        const wxRect r = InClient(w);
        EXPECT_GE(r.y, lastBottom) << w->GetName() << " " << w->GetId();
        EXPECT_TRUE(controls.Contains(r)) << w->GetId();
        lastBottom = r.GetBottom();
    }
    EXPECT_GE(frame->Parameter1Choice->GetSize().x, 150);
    // First row of details: product, WMO, site; second row: entries, position.
    const wxRect product = InClient(frame->ProductIdField);
    const wxRect site = InClient(frame->SiteNameField);
    const wxRect first = InClient(frame->FirstEntryField);
    const wxRect longitude = InClient(frame->LongitudeField);
    EXPECT_LT(product.GetBottom(), first.y);
    EXPECT_EQ(product.y, site.y);
    EXPECT_GE(site.width, 200);
    EXPECT_EQ(site.GetRight(), longitude.GetRight()) << "the site name spans to the last column";
    EXPECT_TRUE(details.Contains(longitude));
    EXPECT_GE(frame->LatitudeField->GetSize().x, 60);
    EXPECT_GE(frame->ProductIdField->GetSize().x, 80);

    const wxString path = ScreenshotPath("MainFrame-fitted.png");
    ASSERT_TRUE(SaveScreenshot(frame, path));
    // Reading the file back proves that a valid PNG was written and that it covers the whole
    // window, not just the client area.
    wxImage shot(path, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_EQ(shot.GetSize(), frame->GetSize());
}

// The details band and the lower area both span the client width, so each has to absorb the full
// 200 pixels: the band in the site name, the lower area in the chart. Columns that do not grow
// must keep their width to the pixel.
TEST_F(MainFrameControlsTest, WideningGoesToTheSiteNameAndTheChart)
{
    ShowFrame();
    const wxSize fitted = frame->GetSize();
    const int site = frame->SiteNameField->GetSize().x;
    const int wmo = frame->WmoIdField->GetSize().x;
    const int chart = frame->State.Chart->GetSize().x;
    const int controls = frame->ControlsPanel->GetSize().x;
    frame->SetSize(fitted.x + 200, fitted.y + 100);
    test::PumpUntilIdle();
    EXPECT_EQ(frame->SiteNameField->GetSize().x, site + 200);
    EXPECT_EQ(frame->WmoIdField->GetSize().x, wmo);
    EXPECT_EQ(frame->State.Chart->GetSize().x, chart + 200);
    EXPECT_EQ(frame->ControlsPanel->GetSize().x, controls);
    // The chart asked for a redraw at its new size.
    EXPECT_TRUE(test::PumpUntil([&] {
        // The buffer may still be null or have the old size when the resize has only just been
        // handled, so both are part of the condition waited for.
        return frame->State.Chart->Buffer &&
               frame->State.Chart->Buffer->GetSize() == frame->State.Chart->GetClientSize();
    }));
    EXPECT_EQ(frame->StatusBar->GetStatusText(3),
              wxString::Format("(%i,%i)", frame->State.Chart->GetClientSize().x,
                               frame->State.Chart->GetClientSize().y));
}

TEST_F(MainFrameControlsTest, GroupCaptionsAreBoldAndLabelsAreNot)
{
    ShowFrame();
    int boxes = 0;
    std::vector<wxString> captions;
    std::vector<wxWindow*> all;
    // A std::function, because a lambda declared with auto could not call itself by name. The walk
    // is depth first, and the captions are later compared as an ordered list, so its order
    // matters.
    const std::function<void(wxWindow*)> collect = [&](wxWindow* w) {
        for (wxWindow* child : w->GetChildren()) {
            all.push_back(child);
            collect(child);
        }
    };
    collect(frame->DetailsPanel);
    collect(frame->ControlsPanel);
    for (wxWindow* child : all) {
        if (auto* box = dynamic_cast<wxStaticBox*>(child)) {
            ++boxes;
            EXPECT_EQ(box->GetName(), "groupBox");
        }
        // A caption is a window of its own, recognised by its name, and not the label of the
        // static box.
        if (child->GetName() == "groupCaption") {
            captions.push_back(child->GetLabel());
            EXPECT_EQ(child->GetFont().GetWeight(), wxFONTWEIGHT_BOLD) << child->GetLabel();
        }
    }
    EXPECT_EQ(boxes, 4);
    EXPECT_EQ(captions, (std::vector<wxString>{"Database Details:", "Display Dates:",
                                               "Parameter 1:", "Parameter 2:"}));
    // The other half of the check: if the whole window were bold, the captions alone would still
    // pass.
    for (wxWindow* w : std::vector<wxWindow*>{frame->StartDateLabel, frame->ProductIdLabel,
                                              frame->Min1Field, frame->SiteNameField,
                                              frame->Parameter1Choice})
        EXPECT_NE(w->GetFont().GetWeight(), wxFONTWEIGHT_BOLD) << w->GetName();
    EXPECT_EQ(frame->StartDateLabel->GetLabel(), " Start Date:");
    EXPECT_EQ(frame->Max2Label->GetLabel(), " Max Scale:");
    EXPECT_EQ(frame->ProductIdLabel->GetLabel(), "Product ID:");
    EXPECT_EQ(frame->StartDatePicker->GetId(), MainFrame::ID_START_DATE);
    EXPECT_EQ(frame->Max2Field->GetId(), MainFrame::ID_MAX2);
    // Each label shows its whole text.
    for (wxWindow* w : std::vector<wxWindow*>{frame->ProductIdLabel, frame->LongitudeLabel,
                                              frame->StartDateLabel, frame->Max2Label})
        EXPECT_GE(w->GetSize().x, w->GetTextExtent(w->GetLabel()).x) << w->GetLabel();
}

TEST_F(MainFrameControlsTest, DetailFieldsAreReadOnlyButSelectable)
{
    frame->SiteName = "Canberra";
    frame->TransferDataToWindow();
    EXPECT_EQ(frame->SiteNameField->GetValue(), "Canberra");
    EXPECT_FALSE(frame->SiteNameField->IsEditable());
    // The end position is exclusive: 0 to 4 takes the first four characters.
    frame->SiteNameField->SetSelection(0, 4);
    EXPECT_EQ(frame->SiteNameField->GetStringSelection(), "Canb");
    EXPECT_TRUE(frame->SiteNameField->CanCopy());
}

// The values cover a negative whole number, a positive one, a fraction, and 1e6, which has to be
// written out in full instead of with an exponent.
TEST_F(MainFrameControlsTest, ScaleFieldsShowNumbersWithoutTrailingZeros)
{
    frame->State.Min1 = -5;
    frame->State.Max1 = 100;
    frame->State.Min2 = 0.25;
    frame->State.Max2 = 1e6;
    frame->TransferDataToWindow();
    EXPECT_EQ(frame->Min1Field->GetValue(), "-5");
    EXPECT_EQ(frame->Max1Field->GetValue(), "100");
    EXPECT_EQ(frame->Min2Field->GetValue(), "0.25");
    EXPECT_EQ(frame->Max2Field->GetValue(), "1000000");
}

// Uses two kinds of text that are no number, an empty field and a lone minus sign. Each minimum is
// paired with a valid maximum, which shows that one bad field does not stop those after it.
TEST_F(MainFrameControlsTest, AFieldWithoutANumberKeepsItsValueAndTheOthersStillTransfer)
{
    frame->State.Min1 = 0;
    frame->State.Max1 = 40;
    frame->State.Min2 = 0;
    frame->State.Max2 = 50;
    frame->State.Parameter2 = 20;
    frame->TransferDataToWindow();
    // ChangeValue sends no text event, so the new text reaches the members only through the
    // transfer called below.
    frame->Min1Field->ChangeValue("");
    frame->Max1Field->ChangeValue("45");
    frame->Min2Field->ChangeValue("-");
    frame->Max2Field->ChangeValue("60");
    frame->Parameter2Choice->SetSelection(5);

    // The toolkit's own transfer goes on past the empty field.
    EXPECT_TRUE(frame->TransferDataFromWindow());
    EXPECT_EQ(frame->State.Min1, 0);
    EXPECT_EQ(frame->State.Max1, 45);
    EXPECT_EQ(frame->State.Min2, 0);
    EXPECT_EQ(frame->State.Max2, 60);
    EXPECT_EQ(frame->State.Parameter2, 5);

    // The window's own transfer shows the kept values again.
    frame->Min1Field->ChangeValue("");
    frame->TransferControlsToMembers();
    EXPECT_EQ(frame->State.Min1, 0);
    EXPECT_EQ(frame->Min1Field->GetValue(), "0");
}

// The two ends of a scale are judged as a pair. A refused pair leaves both members as they were,
// even where one of the numbers would do by itself.
TEST_F(MainFrameControlsTest, AScaleThatDoesNotRunUpwardsKeepsTheOldOne)
{
    struct Case {
        const char* min;
        const char* max;
        bool taken;
    };
    // 20 to 10 runs down and 15 to 15 has no height. From -1e308 to 1e308 the difference of 2e308
    // is beyond the largest double, about 1.8e308, while 1e300 to 1e308 stays finite. The pair at
    // 1e15 differs by only 100, a 1e-13 part of its size, and is refused as well.
    const Case cases[] = {
        {"10", "20", true},        {"20", "10", false},      {"15", "15", false},
        {"1e300", "1e308", true}, {"-1e308", "1e308", false}, {"1e15", "1.0000000000001e15", false},
        {"-0.5", "0.5", true},
    };
    for (const Case& c : cases) {
        // Set again for each case, because an accepted pair replaces the members.
        frame->State.Min1 = 0;
        frame->State.Max1 = 40;
        frame->TransferDataToWindow();
        frame->Min1Field->ChangeValue(c.min);
        frame->Max1Field->ChangeValue(c.max);
        frame->TransferControlsToMembers();
        if (c.taken) {
            // No case has 40 as its maximum, so a changed Max1 is enough to show that the pair was
            // taken.
            EXPECT_NE(frame->State.Max1, 40) << c.min << " " << c.max;
        } else {
            EXPECT_EQ(frame->State.Min1, 0) << c.min << " " << c.max;
            EXPECT_EQ(frame->State.Max1, 40) << c.min << " " << c.max;
            EXPECT_EQ(frame->Max1Field->GetValue(), "40") << "the kept scale is shown again";
        }
    }
}

TEST_F(MainFrameControlsTest, TypingIntoAScaleFieldTakesDigitsAndRefusesLetters)
{
    // Real key presses through the X server.
    frame->State.DatabaseOpen = true;
    ShowFrame();
    frame->Min1Field->ChangeValue("");
    frame->Min1Field->SetFocus();
    ASSERT_TRUE(test::PumpUntil([&] { return wxWindow::FindFocus() == frame->Min1Field; }));
    wxUIActionSimulator sim;
    // The x and the q are refused, which leaves 1, 2, the point and 5.
    sim.Text("1x2.5q");
    test::PumpUntilIdle();
    EXPECT_EQ(frame->Min1Field->GetValue(), "12.5");

    // Moving the focus takes the number and redraws with it.
    frame->Max1Field->ChangeValue("99");
    frame->Max1Field->SetFocus();
    test::PumpUntilIdle();
    EXPECT_EQ(frame->State.Min1, 12.5);
    // Max1Field still has the focus here, yet its 99 has arrived: leaving one field takes the
    // other one along. The pair 12.5 to 99 runs upwards, as an accepted scale must.
    EXPECT_EQ(frame->State.Max1, 99);
    EXPECT_TRUE(frame->State.ScaleEdited);
}

// Checks both directions: members are written with a comma, and a typed comma is read back as the
// decimal point. 1234.5 also shows that no thousands separator is put in.
TEST(MainFrameControlsLocale, ScaleFieldsUseTheUsersDecimalSeparator)
{
    if (!wxLocale::IsAvailable(wxLANGUAGE_GERMAN))
        GTEST_SKIP() << "no German locale installed";
    const char* old = std::getenv("LC_ALL");
    // Copied at once, because the setenv call below may invalidate the pointer that getenv
    // returned.
    const std::string saved = old ? old : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    {
        wxWeakRef<MainFrame> frame = new MainFrame(nullptr, wxID_ANY);
        frame->State.Min1 = 0.25;
        frame->State.Max1 = 1234.5;
        frame->TransferDataToWindow();
        EXPECT_EQ(frame->Min1Field->GetValue(), "0,25");
        EXPECT_EQ(frame->Max1Field->GetValue(), "1234,5");
        frame->Min1Field->ChangeValue("12,5");
        frame->TransferControlsToMembers();
        EXPECT_EQ(frame->State.Min1, 12.5);
        frame->Destroy();
        test::PumpUntilIdle();
    }
    // The pointer now only tells whether the variable existed. An unset variable is not the same
    // as an empty one, so it is removed again rather than set to an empty text.
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}
