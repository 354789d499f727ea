// The view-options dialog in real windows under Xvfb. The colour and font
// choosers and the file chooser are replaced by scripted ones.
#include "ColourPalette.h"
#include "CommandTestSupport.h"
#include "GuiTestSupport.h"
#include "OptionsDlg.h"
#include "Platform.h"
#include "PlotPanel.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Colour and font choosers that play back scripted answers.
class ScriptedPickers : public OptionsPickers {
public:
    // Set installs this object and hands back the pickers in use before, which the destructor puts
    // back. The replacement thus lasts exactly as long as the object, even when a test leaves
    // early through an ASSERT.
    ScriptedPickers() { m_previous = OptionsPickers::Set(this); }
    ~ScriptedPickers() override { OptionsPickers::Set(m_previous); }

    // Answers are used up from the front, one for each call; a choice paired with false is
    // dropped, as if the user had set it and then pressed Cancel.
    std::deque<std::pair<bool, wxColour>> colours;  // confirmed?, choice
    std::deque<std::pair<bool, wxFont>> fonts;
    // What the dialog passed in at each call, that is, the value the user would find preselected.
    std::vector<wxColour> coloursOffered;
    std::vector<wxFont> fontsOffered;

    bool ChooseColour(wxWindow*, wxColour& colour) override
    {
        // Recorded first, because colour is also the output and may be overwritten below.
        coloursOffered.push_back(colour);
        // With no answer left, the chooser acts as cancelled and leaves the caller's colour alone.
        if (colours.empty())
            return false;
        // Copies the pair, since pop_front destroys the element and a reference into it would
        // dangle.
        auto [ok, choice] = colours.front();
        colours.pop_front();
        if (ok)
            colour = choice;
        return ok;
    }
    // Follows the same steps as ChooseColour with its own queue and record, so colour and font
    // answers can't get mixed up.
    bool ChooseFont(wxWindow*, wxFont& font) override
    {
        fontsOffered.push_back(font);
        if (fonts.empty())
            return false;
        auto [ok, choice] = fonts.front();
        fonts.pop_front();
        if (ok)
            font = choice;
        return ok;
    }

private:
    OptionsPickers* m_previous = nullptr;
};

// Width 0 leaves the character width to the toolkit. The height is then set again through
// PlotPanel, so these fonts get their size by the program's own means.
wxFont PixelFont(int pixels, wxFontWeight weight = wxFONTWEIGHT_NORMAL)
{
    wxFont font(wxSize(0, pixels), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, weight, false, "Arial");
    PlotPanel::SetFontPixelHeight(font, pixels);
    return font;
}

// What the window shows, read back from the X server.
wxImage Grab(wxWindow* window)
{
    const wxSize size = window->GetSize();
    // Takes the size of the whole window, not just its client area, to match the window DC that is
    // copied from.
    wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
    wxMemoryDC memory(bitmap);
    wxWindowDC screen(window);
    memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &screen, 0, 0);
    // The bitmap has to be released from the memory DC before it is used elsewhere, here for the
    // conversion.
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

// Writes into a "screenshots" folder beside the test executable. The results of creating the
// folder and saving are not checked, so a picture that can't be written fails no test.
void SaveShot(const wxImage& image, const wxString& name)
{
    const wxString folder =
        wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPathWithSep() + "screenshots";
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    image.SaveFile(folder + "/" + name, wxBITMAP_TYPE_PNG);
}

// A real mouse click in the middle of the window, so its notebook page must be the one showing.
// The click is handled later, which is why callers pump until its effect appears.
void Click(wxWindow* window)
{
    const wxRect r = window->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    // Lets the pointer's move be handled before the button goes down.
    wxYield();
    sim.MouseClick();
}

// The vertical scrollbar of a multi-line text control, reached through GTK
// at run time (the tests get no GTK headers; the program is linked with it
// through the toolkit).
class TextScrollbar {
public:
    // The function pointers have initialisers in the class, so they are looked up before this body
    // runs. The bar stays null if one of them is missing.
    explicit TextScrollbar(wxTextCtrl* field) : m_field(field)
    {
        if (Usable())
            m_bar = vscrollbar(field->GetHandle());
    }
    // All ten functions or none: a single missing one makes the class unusable, so the other
    // methods need no check of their own.
    bool Usable() const
    {
        return vscrollbar && getAdjustment && value && upper && pageSize && allocatedHeight &&
               allocatedWidth && preferredHeight && mapped && translate;
    }
    // Has to be true before the measuring methods below are called; unlike Shown, they pass m_bar
    // on without checking it.
    bool Found() const { return m_bar != nullptr; }
    bool Shown() const { return m_bar && mapped(m_bar); }
    // The height GTK gave the scrollbar and the least it needs.
    int Height() const { return allocatedHeight(m_bar); }
    int LeastHeight() const
    {
        int least = 0, natural = 0;
        // GTK gives back the minimum and the natural height together; the minimum is the one
        // wanted here.
        preferredHeight(m_bar, &least, &natural);
        return least;
    }
    // The text's height, the height of the part shown and where it starts,
    // in pixels.
    double TextHeight() const { return upper(getAdjustment(m_bar)); }
    double ShownHeight() const { return pageSize(getAdjustment(m_bar)); }
    // Runs from 0 at the top of the text to TextHeight minus ShownHeight at its end.
    double Offset() const { return value(getAdjustment(m_bar)); }
    // A point of the scrollbar, on the screen: across the middle, `down`
    // pixels from its top.
    wxPoint ScreenPoint(int down) const
    {
        int x = 0, y = 0;
        // Turns the bar's own corner (0, 0) into a point relative to the field, to which the
        // field's screen position is then added. A negative `down` gives a point above the bar,
        // which the drag in the title test uses.
        translate(m_bar, m_field->GetHandle(), 0, 0, &x, &y);
        return m_field->GetScreenPosition() + wxPoint(x + allocatedWidth(m_bar) / 2, y + down);
    }

private:
    template <class F>
    static F Get(const char* name)
    {
        // Searches the libraries already loaded and gives null for an unknown name. The compiler
        // can't check the cast, so each type below has to match the GTK function's signature by
        // hand, with void* for the object pointers.
        return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
    void* (*vscrollbar)(void*) = Get<void* (*)(void*)>("gtk_scrolled_window_get_vscrollbar");
    void* (*getAdjustment)(void*) = Get<void* (*)(void*)>("gtk_range_get_adjustment");
    double (*value)(void*) = Get<double (*)(void*)>("gtk_adjustment_get_value");
    double (*upper)(void*) = Get<double (*)(void*)>("gtk_adjustment_get_upper");
    double (*pageSize)(void*) = Get<double (*)(void*)>("gtk_adjustment_get_page_size");
    int (*allocatedHeight)(void*) = Get<int (*)(void*)>("gtk_widget_get_allocated_height");
    int (*allocatedWidth)(void*) = Get<int (*)(void*)>("gtk_widget_get_allocated_width");
    void (*preferredHeight)(void*, int*, int*) =
        Get<void (*)(void*, int*, int*)>("gtk_widget_get_preferred_height");
    int (*mapped)(void*) = Get<int (*)(void*)>("gtk_widget_get_mapped");
    int (*translate)(void*, void*, int, int, int*, int*) =
        Get<int (*)(void*, void*, int, int, int*, int*)>("gtk_widget_translate_coordinates");

    // Not owned: the field must outlive this object.
    wxTextCtrl* m_field;
    void* m_bar = nullptr;
};

// Each test gets a parent frame and a dialog already filled with known values but not yet shown.
// Tests may change members or the page first and then call ShowAndRun, which shows the values in
// the controls.
class OptionsDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_parent = new wxFrame(nullptr, wxID_ANY, "Nimbrel", wxPoint(20, 20), wxSize(1000, 800));
        m_parent->Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
            // The command's integer names the help section asked for; keeping them in a list lets
            // tests check number and order as well.
            if (e.GetId() == wxID_HELP_CONTEXT)
                m_helpAsked.push_back(e.GetInt());
        });
        m_parent->Show();
        test::PumpUntilIdle();
        m_dialog.reset(new OptionsDlg(m_parent, wxID_ANY, "Nimbrel View Options"));
        Fill(*m_dialog);
    }
    void TearDown() override
    {
        // The dialog is a child of the frame, so it has to go first; otherwise the frame would
        // delete it and the unique_ptr would delete it again.
        m_dialog.reset();
        m_parent->Destroy();
        test::PumpUntilIdle();
    }

    // The copy a main window with a gradient background hands in.
    static void Fill(OptionsDlg& d)
    {
        d.LastPath = wxGetHomeDir();
        d.ChartTitle = "Weather Chart";
        d.ShowLegend = true;
        d.ShowGrid = false;
        d.ShowMaxMin = true;
        // The eight colours all differ, so a sample that shows the wrong member's colour is found
        // out.
        d.TitleColour = wxColour(200, 0, 100);
        d.TextColour = wxColour(0, 90, 0);
        d.GridColour = wxColour(128, 128, 128);
        d.Data1Colour = wxColour(255, 0, 0);
        d.Data2Colour = wxColour(0, 0, 255);
        d.TitleFont = PixelFont(25, wxFONTWEIGHT_BOLD);
        d.InfoFont = PixelFont(13);
        d.AxesFont = PixelFont(12, wxFONTWEIGHT_BOLD);
        d.DatesFont = PixelFont(9, wxFONTWEIGHT_BOLD);
        d.LegendFont = PixelFont(10);
        d.WeatherFont = PixelFont(9, wxFONTWEIGHT_BOLD);
        // As the tests below show, BackType 0 is a single colour, 1 the gradient and 2 an image;
        // BackLocation 0 is the full area and 1 the chart only.
        d.BackType = 1;
        d.BackLocation = 0;
        d.BackFilename = wxEmptyString;
        d.BackColour = wxColour(255, 255, 255);
        d.BackTopColour = wxColour(180, 210, 255);
        d.BackBottomColour = wxColour(255, 255, 220);
    }

    // Shows the dialog modally, runs check once it is up, and returns what
    // ShowModal returned; check ends the dialog (or it ends with Cancel).
    int ShowAndRun(const std::function<void()>& check)
    {
        bool ran = false;
        // Tries again until the dialog is modal and visible, as ShowModal blocks and the check can
        // only run inside its event loop.
        test::Repeater repeater([&] {
            if (!m_dialog->IsModal() || !m_dialog->IsShownOnScreen())
                return false;
            ran = true;
            // Lets layout and painting settle first, since many checks click at screen positions
            // or measure controls.
            test::PumpUntilIdle(300);
            check();
            // Also covers a check that left early through an ASSERT: without this the dialog would
            // stay open and ShowModal would not return.
            if (m_dialog->IsModal())
                m_dialog->EndModal(wxID_CANCEL);
            return true;
        });
        const int result = m_dialog->ShowModal();
        EXPECT_TRUE(ran);
        return result;
    }

    // Sends the event without the mouse, so it also works for controls on a page that isn't
    // showing and for a dialog that was never shown.
    void SendCommand(wxWindow* control, wxEventType type)
    {
        wxCommandEvent event(type, control->GetId());
        event.SetEventObject(control);
        // The value a ticked check box or a chosen radio button would send; the button events sent
        // in this file go out with it too.
        event.SetInt(1);
        control->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* m_parent = nullptr;
    std::unique_ptr<OptionsDlg> m_dialog;
    std::vector<int> m_helpAsked;
};

TEST_F(OptionsDlgTest, FourPagesOverOkCancelAndHelpOpeningOnColours)
{
    OptionsDlg& d = *m_dialog;
    EXPECT_EQ(d.GetTitle(), "Nimbrel View Options");
    // An ASSERT, because the pages are fetched by index below.
    ASSERT_EQ(d.Notebook->GetPageCount(), 4u);
    EXPECT_EQ(d.Notebook->GetId(), OptionsDlg::ID_NOTEBOOK);
    EXPECT_EQ(d.Notebook->GetPageText(0), "Title & Grid");
    EXPECT_EQ(d.Notebook->GetPageText(1), "Colours");
    EXPECT_EQ(d.Notebook->GetPageText(2), "Fonts");
    EXPECT_EQ(d.Notebook->GetPageText(3), "Background");
    // Page 1, "Colours", and not the first page, is the one a new dialog opens on.
    EXPECT_EQ(d.Notebook->GetSelection(), 1);
    EXPECT_TRUE(d.Notebook->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
    EXPECT_GE(d.GetClientSize().GetWidth(), 330);
    EXPECT_GE(d.GetClientSize().GetHeight(), 400);
    EXPECT_TRUE(d.GetIcon().IsOk());
    // The pages keep tab traversal and the theme's look (the Windows 8 look
    // is not taken here).
    EXPECT_FALSE(Platform::IsWindows62OrLater());
    for (size_t i = 0; i < 4; ++i) {
        wxWindow* page = d.Notebook->GetPage(i);
        EXPECT_TRUE(page->HasFlag(wxTAB_TRAVERSAL)) << i;
        EXPECT_FALSE(page->HasFlag(wxRAISED_BORDER)) << i;
    }
    EXPECT_EQ(d.OkButton->GetId(), wxID_OK);
    EXPECT_EQ(d.GetDefaultItem(), d.OkButton);
    EXPECT_EQ(d.CancelButton->GetId(), wxID_CANCEL);
    EXPECT_EQ(d.HelpButton->GetId(), wxID_HELP);
    // Written as plain numbers, so that a changed id in the dialog fails here; the dialog's own
    // names would change along with it.
    const int ids[] = {136, 137, 138, 139, 143, 144, 149, 150, 152, 153, 154, 155, 157, 158,
                       160, 161, 162};
    // Looks through all descendants, so controls on hidden pages are found as well.
    for (int id : ids)
        EXPECT_NE(d.FindWindow(id), nullptr) << id;
    EXPECT_EQ(d.FontSamples[3]->GetValue(), "25/10/2020");
    EXPECT_EQ(d.FontSamples[5]->GetValue(), "Mostly Clear");
    EXPECT_EQ(d.ColourButtons[3]->GetLabel(), "Data 1");
    EXPECT_EQ(d.BackButtons[2]->GetLabel(), "Bottom");
}

// Twelve lines typed into the title, Enter between them, as the user does:
// the field shows four lines at least, scrolls the rest with a scrollbar the
// user can drag, and the toolkit prints no warning on the way.
TEST_F(OptionsDlgTest, TheTitleFieldTakesTwelveTypedLinesShowingFourAndScrolling)
{
    OptionsDlg& d = *m_dialog;
    // Cleared before the dialog is shown, so the field holds nothing but what is typed.
    d.ChartTitle = wxEmptyString;
    d.Notebook->SetSelection(0);
    // Asked outside the lambda because GTEST_SKIP returns from the function it stands in and here
    // has to end the test itself.
    if (!TextScrollbar(d.TitleField).Usable())
        GTEST_SKIP() << "GTK functions not reachable";
    const int result = ShowAndRun([&] {
        wxTextCtrl* field = d.TitleField;
        TextScrollbar bar(field);
        ASSERT_TRUE(bar.Found());
        ASSERT_TRUE(test::FocusForKeys(field));
        wxString typed;
        {
            // The inner block ends this capture before the second one, for the drag, begins.
            test::StderrCapture errors;
            wxUIActionSimulator sim;
            for (int line = 1; line <= 12; ++line) {
                // Enter goes before each line but the first: eleven presses for twelve lines, with
                // no line break at the end.
                if (line > 1) {
                    sim.Char(WXK_RETURN);
                    wxYield();
                    typed += "\n";
                }
                const wxString text = wxString::Format("Line %d", line);
                sim.Text(text.utf8_str());
                wxYield();
                typed += text;
            }
            // Typed keys arrive through the X server, so the field is polled until it has caught
            // up with the text put together here.
            test::PumpUntil([&] { return field->GetValue() == typed; }, 3000);
            test::PumpUntilIdle(300);
            const std::string err = errors.Text();
            EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
        }
        EXPECT_EQ(field->GetValue(), typed);
        EXPECT_TRUE(d.IsModal()) << "Enter made a new line, it did not close the dialog";

        // The lines as the field lays them out.
        const wxPoint first = field->PositionToCoords(field->XYToPosition(0, 0));
        const wxPoint last = field->PositionToCoords(field->XYToPosition(0, 11));
        // Twelve lines have eleven gaps between their tops: with tops at -150 and 37, 187 / 11
        // gives 17 pixels a line.
        const double line = (last.y - first.y) / 11.0;
        ASSERT_GT(line, 0.0);
        EXPECT_GE(line, field->GetCharHeight() - 1);
        EXPECT_GE(field->GetClientSize().GetHeight(), 4 * field->GetCharHeight());
        EXPECT_GE(bar.ShownHeight(), 4 * line) << "four lines show";
        EXPECT_GT(bar.TextHeight(), bar.ShownHeight()) << "twelve lines do not";
        // The scrollbar shows, with the room it needs, and follows the caret
        // down to the last line.
        EXPECT_TRUE(bar.Shown());
        EXPECT_GE(bar.Height(), bar.LeastHeight());
        EXPECT_GT(bar.Height(), 0);
        // The largest offset possible: a text 204 high with 80 showing can scroll down by 124.
        const double bottom = bar.TextHeight() - bar.ShownHeight();
        EXPECT_NEAR(bar.Offset(), bottom, 1.0);
        EXPECT_NEAR(first.y, -bar.Offset(), 1.0) << "the first line is scrolled out of sight";
        // The user takes the scrollbar's thumb (a press in the trough brings
        // it under the pointer) and drags it to the top: the first line shows
        // again.
        test::StderrCapture errors;
        wxUIActionSimulator sim;
        const wxPoint from = bar.ScreenPoint(bar.Height() / 2);
        // One whole bar height above the bar's top, so the drag goes further than needed and the
        // thumb is stopped by the end of its track.
        const wxPoint to = bar.ScreenPoint(-bar.Height());
        sim.MouseMove(from);
        wxYield();
        sim.MouseDown();
        wxYield();
        for (int step = 1; step <= 10; ++step) {
            // Multiplies before dividing, so whole-number rounding doesn't add up and step 10
            // lands exactly on the target. With a bar 80 high the pointer goes up 120 pixels, 12
            // at a time.
            sim.MouseMove(from + (to - from) * step / 10);
            wxYield();
        }
        sim.MouseUp();
        // Exact equality holds because the offset can't go below 0 however far the pointer
        // overshoots.
        EXPECT_TRUE(test::PumpUntil([&] { return bar.Offset() == 0; }, 3000)) << bar.Offset();
        test::PumpUntilIdle(300);
        EXPECT_NEAR(field->PositionToCoords(field->XYToPosition(0, 0)).y, 0, 1);
        const std::string err = errors.Text();
        EXPECT_FALSE(test::HasToolkitWarning(err)) << err;

        Click(d.OkButton);
        test::PumpUntil([&] { return !d.IsModal(); }, 3000);
    });
    EXPECT_EQ(result, wxID_OK);
    wxString expected;
    // Built anew because `typed` lives inside the lambda; OK must have carried the field's text,
    // line breaks included, into ChartTitle.
    for (int line = 1; line <= 12; ++line)
        expected += wxString::Format(line > 1 ? "\nLine %d" : "Line %d", line);
    EXPECT_EQ(d.ChartTitle, expected);
}

TEST_F(OptionsDlgTest, TheConstructorGivesNeutralValues)
{
    // A second dialog that Fill never touches, so the values are those of the constructor alone.
    OptionsDlg d(m_parent, wxID_ANY, "x");
    EXPECT_TRUE(d.ChartTitle.empty());
    EXPECT_FALSE(d.ShowLegend);
    EXPECT_FALSE(d.ShowGrid);
    EXPECT_TRUE(d.ShowMaxMin);
    EXPECT_EQ(d.BackType, 0);
    EXPECT_EQ(d.BackLocation, 0);
    EXPECT_EQ(d.TitleColour, ColourPalette[0]);
    EXPECT_EQ(d.GridColour, ColourPalette[22]);
    EXPECT_EQ(d.Data1Colour, ColourPalette[1]);
    EXPECT_EQ(d.Data2Colour, ColourPalette[7]);
    EXPECT_EQ(d.BackColour, ColourPalette[16]);
    EXPECT_FALSE(d.FontsChanged);
    // Still false because the dialog hasn't been shown; the test below finds it true once it is
    // open.
    EXPECT_FALSE(d.Initialised);
}

TEST_F(OptionsDlgTest, OpensOnFontsWithTheGradientsTopColourAndEveryPageShows)
{
    OptionsDlg& d = *m_dialog;
    d.ChartTitle = "Sydney\nObservatory Hill";
    // Neither of the two values the location buttons set. The dialog shows it as "full", yet must
    // hand it back unchanged if no button is clicked, which is checked after OK.
    d.BackLocation = 2;  // from an edited preferences file
    d.Notebook->SetSelection(2);
    const int result = ShowAndRun([&] {
        EXPECT_TRUE(d.Initialised);
        EXPECT_TRUE(d.GradientRadio->GetValue());
        EXPECT_TRUE(d.FullRadio->GetValue());
        EXPECT_FALSE(d.ChartOnlyRadio->GetValue());
        EXPECT_TRUE(d.LegendBox->GetValue());
        EXPECT_FALSE(d.GridBox->GetValue());
        EXPECT_EQ(d.TitleField->GetValue(), "Sydney\nObservatory Hill");
        // With a gradient, the samples use its top colour as their background. Sample 0 is the
        // title and has the title's colour; the other five share the text colour.
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(d.FontSamples[i]->GetBackgroundColour(), d.BackTopColour) << i;
            EXPECT_EQ(d.FontSamples[i]->GetForegroundColour(),
                      i == 0 ? d.TitleColour : d.TextColour)
                << i;
        }
        EXPECT_EQ(d.FontSamples[0]->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_EQ(d.ColourSamples[0]->GetBackgroundColour(), d.TitleColour);
        EXPECT_EQ(d.BackSamples[1]->GetBackgroundColour(), d.BackTopColour);
        // Gradient: only the two gradient colours can be picked.
        EXPECT_FALSE(d.BackButtons[0]->IsEnabled());
        EXPECT_FALSE(d.BackSamples[0]->IsEnabled());
        EXPECT_TRUE(d.BackButtons[1]->IsEnabled());
        EXPECT_TRUE(d.BackButtons[2]->IsEnabled());
        EXPECT_TRUE(d.BackSamples[2]->IsEnabled());
        EXPECT_FALSE(d.ImageField->IsEnabled());
        EXPECT_FALSE(d.BrowseButton->IsEnabled());

        const char* names[] = {"options-title.png", "options-colours.png", "options-fonts.png",
                               "options-background.png"};
        for (int page = 0; page < 4; ++page) {
            d.Notebook->SetSelection(page);
            // The condition is never true, so this simply keeps handling events for the whole time
            // and lets the new page paint before the grab.
            test::PumpUntil([] { return false; }, 300);
            const wxImage shot = Grab(&d);
            SaveShot(shot, names[page]);
            EXPECT_GT(shot.GetWidth(), 320);
            EXPECT_GT(shot.GetHeight(), 390);
        }
        // The user presses OK.
        Click(d.OkButton);
        test::PumpUntil([&] { return !d.IsModal(); }, 3000);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(d.BackLocation, 2) << "no location button was clicked";
    EXPECT_EQ(d.BackType, 1);
    EXPECT_EQ(d.ChartTitle, "Sydney\nObservatory Hill");
    // The loop above left page 3 showing, and closing the dialog must not change that.
    EXPECT_EQ(d.Notebook->GetSelection(), 3);
}

TEST_F(OptionsDlgTest, ClickedBackgroundChoicesEnableTheirOwnControls)
{
    OptionsDlg& d = *m_dialog;
    // Overrides the gradient from Fill, so that the click on the gradient button is a real change.
    d.BackType = 0;
    // The background page has to be in front, as the clicks below are aimed at screen positions.
    d.Notebook->SetSelection(3);
    ShowAndRun([&] {
        EXPECT_TRUE(d.SingleRadio->GetValue());
        EXPECT_TRUE(d.BackButtons[0]->IsEnabled());
        EXPECT_FALSE(d.BackButtons[1]->IsEnabled());

        Click(d.GradientRadio);
        EXPECT_TRUE(test::PumpUntil([&] { return d.BackType == 1; }, 3000));
        // BackType may change before the controls have followed, so their enabled state is read
        // after more pumping.
        test::PumpUntilIdle(300);
        EXPECT_FALSE(d.BackButtons[0]->IsEnabled());
        EXPECT_FALSE(d.BackSamples[0]->IsEnabled());
        EXPECT_TRUE(d.BackButtons[1]->IsEnabled());
        EXPECT_TRUE(d.BackSamples[1]->IsEnabled());
        EXPECT_TRUE(d.BackSamples[2]->IsEnabled());
        EXPECT_FALSE(d.ImageField->IsEnabled());
        EXPECT_FALSE(d.BrowseButton->IsEnabled());

        Click(d.ImageRadio);
        EXPECT_TRUE(test::PumpUntil([&] { return d.BackType == 2; }, 3000));
        test::PumpUntilIdle(300);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(d.BackButtons[i]->IsEnabled()) << i;
            EXPECT_FALSE(d.BackSamples[i]->IsEnabled()) << i;
        }
        EXPECT_TRUE(d.ImageField->IsEnabled());
        EXPECT_TRUE(d.BrowseButton->IsEnabled());

        // "Chart only" comes first because Fill starts with the full area; clicking the button
        // already chosen would prove nothing.
        Click(d.ChartOnlyRadio);
        EXPECT_TRUE(test::PumpUntil([&] { return d.BackLocation == 1; }, 3000));
        Click(d.FullRadio);
        EXPECT_TRUE(test::PumpUntil([&] { return d.BackLocation == 0; }, 3000));
    });
}

TEST_F(OptionsDlgTest, ACheckBoxChangesItsSwitchAtOnce)
{
    OptionsDlg& d = *m_dialog;
    d.Notebook->SetSelection(0);
    ShowAndRun([&] {
        Click(d.GridBox);
        // Checked while the dialog is still open, so the switch follows the click itself and not
        // OK. Fill starts the grid off and the legend on, which covers both directions.
        EXPECT_TRUE(test::PumpUntil([&] { return d.ShowGrid; }, 3000));
        Click(d.LegendBox);
        EXPECT_TRUE(test::PumpUntil([&] { return !d.ShowLegend; }, 3000));
    });
}

struct ColourCase {
    int id;
    // A pointer to member lets one loop read the right colour of any dialog through d.*c.member.
    wxColour OptionsDlg::*member;
};

TEST_F(OptionsDlgTest, EachColourButtonEditsItsOwnColour)
{
    const ColourCase cases[] = {
        {OptionsDlg::ID_COLOUR_TITLE, &OptionsDlg::TitleColour},
        {OptionsDlg::ID_COLOUR_TEXT, &OptionsDlg::TextColour},
        {OptionsDlg::ID_COLOUR_GRID, &OptionsDlg::GridColour},
        {OptionsDlg::ID_COLOUR_DATA1, &OptionsDlg::Data1Colour},
        {OptionsDlg::ID_COLOUR_DATA2, &OptionsDlg::Data2Colour},
        {OptionsDlg::ID_COLOUR_BACK, &OptionsDlg::BackColour},
        {OptionsDlg::ID_COLOUR_TOP, &OptionsDlg::BackTopColour},
        {OptionsDlg::ID_COLOUR_BOTTOM, &OptionsDlg::BackBottomColour},
    };
    OptionsDlg& d = *m_dialog;
    // In the same order as cases, since n indexes both: five samples from the colours page, then
    // three from the background page.
    wxTextCtrl* samples[8] = {d.ColourSamples[0], d.ColourSamples[1], d.ColourSamples[2],
                              d.ColourSamples[3], d.ColourSamples[4], d.BackSamples[0],
                              d.BackSamples[1],   d.BackSamples[2]};
    ScriptedPickers pickers;
    int n = 0;
    for (const ColourCase& c : cases) {
        const wxColour before = d.*c.member;
        // Cancel first: nothing changes.
        pickers.colours.push_back({false, wxColour(1, 2, 3)});
        SendCommand(d.FindWindow(c.id), wxEVT_BUTTON);
        EXPECT_EQ(d.*c.member, before) << c.id;
        // Each earlier case asked the chooser twice and this one once so far: for n = 3 that makes
        // 7 calls.
        ASSERT_EQ(pickers.coloursOffered.size(), static_cast<size_t>(2 * n + 1));
        EXPECT_EQ(pickers.coloursOffered.back(), before) << "preselected " << c.id;
        // Differs for each case, from (10, 20, 30) to (17, 27, 37), so a button that changes a
        // neighbour's colour or sample is noticed.
        const wxColour chosen(10 + n, 20 + n, 30 + n);
        pickers.colours.push_back({true, chosen});
        SendCommand(d.FindWindow(c.id), wxEVT_BUTTON);
        EXPECT_EQ(d.*c.member, chosen) << c.id;
        EXPECT_EQ(samples[n]->GetBackgroundColour(), chosen) << c.id;
        ++n;
    }
    // Colour picks, even confirmed ones, must leave the font flag alone.
    EXPECT_FALSE(d.FontsChanged);
}

struct FontCase {
    int id;
    wxFont OptionsDlg::*member;
};

TEST_F(OptionsDlgTest, EachFontButtonEditsItsOwnFontAndOnlyAConfirmedPickCounts)
{
    // In the order of FontSamples, because n picks the sample that belongs to the case.
    const FontCase cases[] = {
        {OptionsDlg::ID_FONT_TITLE, &OptionsDlg::TitleFont},
        {OptionsDlg::ID_FONT_INFO, &OptionsDlg::InfoFont},
        {OptionsDlg::ID_FONT_AXES, &OptionsDlg::AxesFont},
        {OptionsDlg::ID_FONT_DATES, &OptionsDlg::DatesFont},
        {OptionsDlg::ID_FONT_LEGEND, &OptionsDlg::LegendFont},
        {OptionsDlg::ID_FONT_WEATHER, &OptionsDlg::WeatherFont},
    };
    OptionsDlg& d = *m_dialog;
    ScriptedPickers pickers;
    int n = 0;
    for (const FontCase& c : cases) {
        // Reset for each font, as the flag would otherwise still be set from the case before.
        d.FontsChanged = false;
        const wxFont before = d.*c.member;
        pickers.fonts.push_back({false, PixelFont(30)});
        SendCommand(d.FindWindow(c.id), wxEVT_BUTTON);
        EXPECT_FALSE(d.FontsChanged) << c.id;
        EXPECT_EQ(d.*c.member, before) << c.id;
        EXPECT_EQ(pickers.fontsOffered.back(), before) << c.id;
        // Confirming the very same font counts as a pick.
        pickers.fonts.push_back({true, before});
        SendCommand(d.FindWindow(c.id), wxEVT_BUTTON);
        EXPECT_TRUE(d.FontsChanged) << c.id;
        // 14 to 19 pixels, none of them a height used in Fill, so each confirmed pick really
        // changes the font.
        const wxFont chosen = PixelFont(14 + n);
        pickers.fonts.push_back({true, chosen});
        SendCommand(d.FindWindow(c.id), wxEVT_BUTTON);
        EXPECT_EQ(d.*c.member, chosen) << c.id;
        EXPECT_EQ(d.FontSamples[n]->GetFont(), chosen) << c.id;
        ++n;
    }
}

TEST_F(OptionsDlgTest, HelpAndF1AskTheParentForTheCurrentPagesSection)
{
    OptionsDlg& d = *m_dialog;
    for (int page = 0; page < 4; ++page) {
        d.Notebook->SetSelection(page);
        // The Help button and F1 are two ways to the same request, so each page number is expected
        // twice in a row.
        SendCommand(d.HelpButton, wxEVT_BUTTON);
        wxKeyEvent f1(wxEVT_CHAR_HOOK);
        f1.m_keyCode = WXK_F1;
        f1.SetEventObject(&d);
        d.GetEventHandler()->ProcessEvent(f1);
    }
    test::PumpUntilIdle();
    EXPECT_EQ(m_helpAsked, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
}

TEST_F(OptionsDlgTest, F1AndEscapeTypedInTheDialog)
{
    OptionsDlg& d = *m_dialog;
    d.Notebook->SetSelection(3);
    const int result = ShowAndRun([&] {
        // With the gradient from Fill, Browse is disabled and can't take the focus, so the "full"
        // radio button gets it. The cast gives both branches a common type.
        ASSERT_TRUE(test::FocusForKeys(d.BrowseButton->IsEnabled() ? static_cast<wxWindow*>(d.BrowseButton)
                                                                   : d.FullRadio));
        wxUIActionSimulator sim;
        sim.Char(WXK_F1);
        // Waits for F1 to be handled before Escape is sent, so the request can't be lost in the
        // closing of the dialog.
        EXPECT_TRUE(test::PumpUntil([&] { return !m_helpAsked.empty(); }, 3000));
        sim.Char(WXK_ESCAPE);
        test::PumpUntil([&] { return !d.IsModal(); }, 3000);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(m_helpAsked, std::vector<int>{3});
}

TEST_F(OptionsDlgTest, BrowsePicksTheImageThroughTheFileChooser)
{
    OptionsDlg& d = *m_dialog;
    d.BackType = 2;
    d.BackFilename = "/pictures/old.png";
    // Fills the controls by hand, because this test never shows the dialog.
    d.TransferDataToWindow();
    test::ScriptedChooser chooser;
    // The first answer is Cancel, after which the old file name must still be there; the request
    // is recorded all the same and checked below.
    chooser.Add({wxID_CANCEL, {}, {}});
    SendCommand(d.BrowseButton, wxEVT_BUTTON);
    EXPECT_EQ(d.BackFilename, "/pictures/old.png");
    ASSERT_EQ(chooser.Requests().size(), 1u);
    const FileChooserRequest& request = chooser.Requests()[0].request;
    EXPECT_EQ(request.title, "Choose Background Image File");
    EXPECT_TRUE(request.wildcard.StartsWith("All Image Files ("));
    EXPECT_TRUE(request.wildcard.EndsWith(ImageFileFilter));
    // Only the name, without its folder, is offered as the file name.
    EXPECT_EQ(request.fileName, "old.png");

    chooser.Add({wxID_OK, {}, "/pictures/sky.jpg"});
    SendCommand(d.BrowseButton, wxEVT_BUTTON);
    EXPECT_EQ(d.BackFilename, "/pictures/sky.jpg");
    // The choice has to reach both the member and the field; if the field kept the old path, the
    // two would disagree.
    EXPECT_EQ(d.ImageField->GetValue(), "/pictures/sky.jpg");
}

}  // namespace
