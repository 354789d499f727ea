// The single-entry dialog, shown modally in a real window.
#include "CommandTestSupport.h"
#include "GuiTestSupport.h"
#include "SingleEntryDialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

// Each test gets a fresh, visible frame as the dialog's parent. RunModal plays the user's part
// from inside the modal loop, Click stands in for a button press, and helpRequests counts the help
// commands that reach the frame.
class SingleEntryDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        parent = new wxFrame(nullptr, wxID_ANY, "Nimbrel");
        // The handler captures the fixture, so the frame must not outlive it; TearDown sees to
        // that.
        parent->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++helpRequests; }, wxID_HELP_CONTEXT);
        parent->Show();
        wxTheApp->SetTopWindow(parent);
        test::PumpUntilIdle();
    }
    void TearDown() override
    {
        // Destroy() may put off deleting a top-level window until the event loop is idle, so the
        // pump that follows lets it go before the next test.
        parent->Destroy();
        test::PumpUntilIdle();
    }

    // ShowModal() blocks until the dialog ends, so the action has to run from its event loop. The
    // callback returns false until the dialog is modal and on screen, then acts and returns true.
    // The action itself must end the dialog, or this call does not return.
    int RunModal(SingleEntryDialog& dlg, std::function<void()> act)
    {
        bool acted = false;
        test::Repeater repeater([&] {
            if (!dlg.IsModal() || !dlg.IsShownOnScreen())
                return false;
            acted = true;
            act();
            return true;
        });
        const int result = dlg.ShowModal();
        EXPECT_TRUE(acted);
        return result;
    }

    // Sends the button event straight to the button, with no mouse involved; its handlers have run
    // by the time this returns. ASSERT_NE needs a function returning void.
    static void Click(wxDialog& dlg, int id)
    {
        wxButton* button = dynamic_cast<wxButton*>(dlg.FindWindow(id));
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }

    wxFrame* parent = nullptr;
    int helpRequests = 0;
};

TEST_F(SingleEntryDialogTest, IsLaidOutWithPromptFieldAndTwoButtons)
{
    SingleEntryDialog dlg(parent, "Add New Data URL", "Enter full URL string including http://",
                          420);
    EXPECT_EQ(dlg.GetTitle(), "Add New Data URL");
    EXPECT_EQ(dlg.Field->GetName(), "text");
    // The requested width is the field's minimum; the layout may stretch the field, hence the
    // looser check on its actual size.
    EXPECT_EQ(dlg.Field->GetMinSize().GetWidth(), 420);
    EXPECT_GE(dlg.Field->GetSize().GetWidth(), 420);
    EXPECT_FALSE(dlg.Field->IsMultiLine());
    wxButton* ok = dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(dlg.GetDefaultItem(), ok);
    EXPECT_EQ(ok->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_NE(dlg.FindWindow(wxID_CANCEL), nullptr);
    EXPECT_TRUE(dlg.GetIcon().IsOk());
    EXPECT_EQ(dlg.Text, "");
}

TEST_F(SingleEntryDialogTest, OkReturnsTheEnteredTextAndCancelKeepsTheOld)
{
    struct Case {
        const char* what;
        int button;
        // Null leaves the field as the dialog filled it.
        const char* typed;
        const char* text;
    };
    const Case cases[] = {
        {"OK takes the edited text", wxID_OK, "https://example.com/a.axf", "https://example.com/a.axf"},
        {"OK with the text untouched", wxID_OK, nullptr, "http://old.example/x.json"},
        {"Cancel keeps the caller's text", wxID_CANCEL, "changed", "http://old.example/x.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SingleEntryDialog dlg(parent, "Edit Data URL", "Enter full URL string including http://",
                              350);
        // Set between construction and ShowModal(): the field has to pick the text up when the
        // dialog opens, which shownAtOpen records.
        dlg.Text = "http://old.example/x.json";
        wxString shownAtOpen;
        const int result = RunModal(dlg, [&] {
            shownAtOpen = dlg.Field->GetValue();
            if (c.typed)
                dlg.Field->ChangeValue(c.typed);
            Click(dlg, c.button);
        });
        EXPECT_EQ(shownAtOpen, "http://old.example/x.json");
        EXPECT_EQ(result, c.button);
        EXPECT_EQ(dlg.Text, c.text);
    }
}

// Real key presses: typing into the field and Enter for the default button.
TEST_F(SingleEntryDialogTest, TypedTextAndEnterReachTheCaller)
{
    SingleEntryDialog dlg(parent, "Add New Data URL", "Enter full URL string including http://",
                          350);
    test::StderrCapture errors;
    const int result = RunModal(dlg, [&] {
        ASSERT_TRUE(test::FocusForKeys(dlg.Field));
        wxUIActionSimulator sim;
        sim.Text("abc.example/x");
        // Simulated keys arrive through the event loop, so Enter must wait until the whole text is
        // in the field; sent sooner, it could close the dialog on a partial entry.
        test::PumpUntil([&] { return dlg.Field->GetValue() == "abc.example/x"; }, 3000);
        sim.Char(WXK_RETURN);
    });
    const std::string err = errors.Text();
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dlg.Text, "abc.example/x");
    EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
}

TEST_F(SingleEntryDialogTest, F1AsksTheParentForHelpAndKeepsTheDialogOpen)
{
    SingleEntryDialog dlg(parent, "Add New Data URL", "prompt", 350);
    bool openAfterF1 = false;
    const int result = RunModal(dlg, [&] {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_F1;
        key.SetEventObject(&dlg);
        dlg.ProcessWindowEvent(key);
        // Waits for the frame's counter, so IsModal() is read after the help request has been
        // delivered.
        test::PumpUntil([&] { return helpRequests > 0; }, 3000);
        openAfterF1 = dlg.IsModal();
        Click(dlg, wxID_CANCEL);
    });
    EXPECT_EQ(helpRequests, 1);
    EXPECT_TRUE(openAfterF1);
    EXPECT_EQ(result, wxID_CANCEL);
}

}  // namespace
