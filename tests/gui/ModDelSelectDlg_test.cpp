// The list selection dialog, shown modally in a real window: sorted entries
// mapped back to the caller's order, buttons, double-click, keys.
#include "CommandTestSupport.h"
#include "GuiTestSupport.h"
#include "ModDelSelectDlg.h"
#include "kywxFileCommon.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>

namespace {

// Gives an empty string both when the clipboard can't be opened and when it holds no text, so a
// check against "before" or an entry's text fails in either case.
wxString ClipboardText()
{
    wxString text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText();
        // Paired with a successful Open only; a clipboard left open could not be opened again by
        // the next read or by the dialog's own copy.
        wxTheClipboard->Close();
    }
    return text;
}

// Puts a known text on the clipboard, so that a test can tell "nothing was copied" (the text is
// still there) from "an entry was copied".
void SetClipboardText(const wxString& text)
{
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it must be on the heap and must not
        // be deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

// Gives each test a shown frame as the dialog's parent and counts the help commands that reach it.
// Googletest builds a new fixture object for each test, so the count starts at 0 every time.
class ModDelSelectDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        parent = new wxFrame(nullptr, wxID_ANY, "Nimbrel");
        // Context help reaches the frame as a menu command with this id; the handler holds the
        // fixture's address, so the frame has to be gone before the fixture is.
        parent->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++helpRequests; }, wxID_HELP_CONTEXT);
        parent->Show();
        wxTheApp->SetTopWindow(parent);
        test::PumpUntilIdle();
    }
    void TearDown() override
    {
        // Destroy only schedules the deletion of a top-level window; the pumping after it lets the
        // frame really go before the next test starts.
        parent->Destroy();
        test::PumpUntilIdle();
    }

    // Shows the dialog modally and runs act once it is up; returns what
    // ShowModal returned.
    int RunModal(ModDelSelectDlg& dlg, std::function<void()> act)
    {
        bool acted = false;
        // ShowModal blocks, so the test's actions have to run from inside its event loop.
        // Returning false asks for another try until the dialog is modal and on the screen; true
        // ends the attempts.
        test::Repeater repeater([&] {
            if (!dlg.IsModal() || !dlg.IsShownOnScreen())
                return false;
            // Set before act runs, so an ASSERT that leaves act early is reported as its own
            // failure and not also as "never acted".
            acted = true;
            act();
            return true;
        });
        const int result = dlg.ShowModal();
        EXPECT_TRUE(acted);
        return result;
    }

    // Hands the button's event straight to its handlers, without pointer or focus, so the outcome
    // doesn't depend on where the window lies.
    static void Click(wxButton* button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }

    // Selects the row first, as the first press of a real double-click would, and then sends the
    // event with the row number as its integer value.
    static void DoubleClick(wxListBox* list, int shown)
    {
        list->SetSelection(shown);
        wxCommandEvent event(wxEVT_LISTBOX_DCLICK, list->GetId());
        event.SetEventObject(list);
        event.SetInt(shown);
        list->ProcessWindowEvent(event);
    }

    // Sends the key as the char-hook event that a dialog sees before its controls do. It goes
    // directly to the dialog, so no control needs the focus.
    static void Key(wxDialog& dlg, int code)
    {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = code;
        key.SetEventObject(&dlg);
        dlg.ProcessWindowEvent(key);
    }

    // The caller's list: not sorted, "alpha" twice.
    wxArrayString Choices() const
    {
        // Sorted, the list shows alpha, alpha, mid, zeta, which stand at 1, 3, 2 and 0 here.
        // Nearly every shown position thus differs from the caller's index, and a missing
        // translation between the two is noticed.
        wxArrayString choices;
        for (const char* text : {"zeta", "alpha", "mid", "alpha"})
            choices.Add(text);
        return choices;
    }

    wxFrame* parent = nullptr;
    int helpRequests = 0;
};

TEST_F(ModDelSelectDlgTest, IsLaidOutAsAListWithThreeButtons)
{
    ModDelSelectDlg dlg(parent, Choices(), "Select URL to Modify or Delete:", "EDIT");
    EXPECT_EQ(dlg.GetTitle(), "Select URL to Modify or Delete:");
    EXPECT_EQ(dlg.List->GetId(), ModDelSelectDlg::ID_LIST);
    EXPECT_EQ(ModDelSelectDlg::ID_LIST, 101);
    // An ASSERT, because the loop below reads rows 0 to 3 and must not run on a shorter list.
    ASSERT_EQ(dlg.List->GetCount(), 4u);
    const char* shown[] = {"alpha", "alpha", "mid", "zeta"};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(dlg.List->GetString(i), shown[i]) << i;
    EXPECT_GE(dlg.List->GetSize().GetHeight(), 150);
    EXPECT_EQ(dlg.ActionButton->GetLabel(), "EDIT");
    EXPECT_EQ(dlg.ActionButton->GetId(), wxID_YES);
    EXPECT_EQ(dlg.DeleteButton->GetLabel(), "DELETE");
    EXPECT_EQ(dlg.DeleteButton->GetId(), wxID_NO);
    EXPECT_EQ(dlg.CancelButton->GetId(), wxID_CANCEL);
    EXPECT_EQ(dlg.GetDefaultItem(), dlg.ActionButton);
    EXPECT_EQ(dlg.ActionButton->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    // Before any button is used, -1 and an empty text stand for "no choice made".
    EXPECT_EQ(dlg.Selection, -1);
    EXPECT_EQ(dlg.Selected, "");
}

TEST_F(ModDelSelectDlgTest, ChoicesMapBackToTheCallersFirstIndex)
{
    // These names match the dialog's button members on purpose of the switch below: plain
    // ActionButton is the enumerator, dlg.ActionButton the button.
    enum Way { ActionButton, DeleteButton, CancelButton, DoubleClickEntry };
    struct Case {
        const char* what;
        int shown;  // position in the sorted list box, -1 for none
        Way way;
        int result;
        int selection;
        const char* selected;
    };
    // The second case is the telling one: row 1 shows the other "alpha", yet the expected index is
    // 1 and not 3, since equal texts map to their first place in the caller's list. The last case
    // shows that Cancel reports no choice even with a row selected.
    const Case cases[] = {
        {"first shown entry, EDIT", 0, ActionButton, wxID_YES, 1, "alpha"},
        {"second copy of a text, DELETE", 1, DeleteButton, wxID_NO, 1, "alpha"},
        {"last shown entry, double-click", 3, DoubleClickEntry, wxID_YES, 0, "zeta"},
        {"middle entry, DELETE", 2, DeleteButton, wxID_NO, 2, "mid"},
        {"nothing selected, Cancel", -1, CancelButton, wxID_CANCEL, -1, ""},
        {"selected, then Cancel", 2, CancelButton, wxID_CANCEL, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case, so no selection or result is carried over from the case
        // before.
        ModDelSelectDlg dlg(parent, Choices(), "Select", "EDIT");
        const int result = RunModal(dlg, [&] {
            // Selecting from code sends no selection event, so the expected result can't depend on
            // the dialog having received one.
            dlg.List->SetSelection(c.shown);  // wxNOT_FOUND (-1): none
            switch (c.way) {
            case ActionButton:
                Click(dlg.ActionButton);
                break;
            case DeleteButton:
                Click(dlg.DeleteButton);
                break;
            case CancelButton:
                Click(dlg.CancelButton);
                break;
            case DoubleClickEntry:
                DoubleClick(dlg.List, c.shown);
                break;
            }
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dlg.Selection, c.selection);
        EXPECT_EQ(dlg.Selected, c.selected);
    }
}

TEST_F(ModDelSelectDlgTest, ActionAndDeleteAreEnabledOnlyWithASelection)
{
    ModDelSelectDlg dlg(parent, Choices(), "Select", "EDIT");
    dlg.Show();
    test::PumpUntilIdle();
    // GTK may select the first entry when the list gets the focus.
    dlg.List->SetSelection(wxNOT_FOUND);
    // The buttons' state is brought up to date by update-UI events, normally sent in idle time;
    // asking for them here, children included, makes the next checks independent of timing.
    dlg.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(dlg.ActionButton->IsEnabled());
    EXPECT_FALSE(dlg.DeleteButton->IsEnabled());
    EXPECT_TRUE(dlg.CancelButton->IsEnabled());

    dlg.List->SetSelection(2);
    dlg.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(dlg.ActionButton->IsEnabled());
    EXPECT_TRUE(dlg.DeleteButton->IsEnabled());

    // Going back to no selection shows that the buttons are disabled again, not just enabled once.
    dlg.List->SetSelection(wxNOT_FOUND);
    dlg.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(dlg.ActionButton->IsEnabled());
    dlg.Hide();
}

// Real key presses through the X server: C copies the selected entry and
// leaves the dialog open, Esc closes it as Cancel.
TEST_F(ModDelSelectDlgTest, PressingCCopiesTheEntryAndEscCancels)
{
    // Must come before the key press: "mid" can then have got onto the clipboard only through the
    // copy.
    SetClipboardText("before");
    ModDelSelectDlg dlg(parent, Choices(), "Select", "EDIT");
    wxString copied;
    // -2 is neither a row nor wxNOT_FOUND (-1), so a value that was never filled in can't pass for
    // a real answer.
    int selectionAfterC = -2;
    bool stillOpen = false;
    test::StderrCapture errors;
    const int result = RunModal(dlg, [&] {
        dlg.List->SetSelection(2);  // "mid"
        ASSERT_TRUE(test::FocusForKeys(dlg.List));
        wxUIActionSimulator sim;
        sim.Char('c');
        // The key travels through the X server and arrives later, so the clipboard is polled until
        // the text turns up or the time is over.
        test::PumpUntil([&] { return ClipboardText() == "mid"; }, 3000);
        copied = ClipboardText();
        selectionAfterC = dlg.List->GetSelection();
        // Has to be read before Escape is sent; afterwards the dialog is closing and the answer
        // would say nothing about C.
        stillOpen = dlg.IsModal();
        sim.Char(WXK_ESCAPE);
    });
    const std::string err = errors.Text();
    EXPECT_EQ(copied, "mid");
    EXPECT_EQ(selectionAfterC, 2) << "C must not move the selection";
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
}

TEST_F(ModDelSelectDlgTest, InsertCopiesAndNothingSelectedCopiesNothing)
{
    ModDelSelectDlg dlg(parent, Choices(), "Select", "EDIT");
    dlg.Show();
    test::PumpUntilIdle();
    dlg.List->SetSelection(wxNOT_FOUND);

    SetClipboardText("before");
    // With no row selected, both copy keys must leave the clipboard and Selection untouched; that
    // "before" survives proves it for each key in turn.
    Key(dlg, WXK_INSERT);
    EXPECT_EQ(ClipboardText(), "before");
    Key(dlg, 'C');
    EXPECT_EQ(ClipboardText(), "before");
    EXPECT_EQ(dlg.Selection, -1);

    // Row 3 shows "zeta", the caller's entry 0. The copy also records the choice, hence Selection
    // 0 and not 3.
    dlg.List->SetSelection(3);
    Key(dlg, WXK_INSERT);
    EXPECT_EQ(ClipboardText(), "zeta");
    EXPECT_EQ(dlg.Selection, 0) << "the copied entry's index in the caller's list";
    EXPECT_EQ(dlg.Selected, "zeta");
    dlg.Hide();
}

TEST_F(ModDelSelectDlgTest, F1AsksTheParentForHelpAndKeepsTheDialogOpen)
{
    ModDelSelectDlg dlg(parent, Choices(), "Select", "EDIT");
    bool openAfterF1 = false;
    const int result = RunModal(dlg, [&] {
        Key(dlg, WXK_F1);
        // Waits because the help request need not have reached the frame when the key event
        // returns.
        test::PumpUntil([&] { return helpRequests > 0; }, 3000);
        openAfterF1 = dlg.IsModal();
        Click(dlg.CancelButton);
    });
    // Exactly one: a request sent twice for a single F1 would fail here.
    EXPECT_EQ(helpRequests, 1);
    EXPECT_TRUE(openAfterF1);
    EXPECT_EQ(result, wxID_CANCEL);
}

TEST_F(ModDelSelectDlgTest, OtherKeysMoveTheSelection)
{
    ModDelSelectDlg dlg(parent, Choices(), "Select", "EDIT");
    dlg.Show();
    test::PumpUntilIdle();
    // A key the dialog does not use is passed on: the list box gets it.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = 'Z';
    key.SetEventObject(&dlg);
    // Fails only if a handler took the key without skipping it, which would keep the key from
    // going on to the list box.
    EXPECT_FALSE(dlg.ProcessWindowEvent(key) && !key.GetSkipped());
    dlg.Hide();
}

// The dialog as the user meets it, driven by real input through the X
// server: the list has the focus, nothing is selected, EDIT and DELETE are
// disabled, and Return or Space act on nothing until an entry is picked.
TEST_F(ModDelSelectDlgTest, OpensWithNothingSelectedAndReturnActsOnNothing)
{
    ModDelSelectDlg dlg(parent, Choices(), "Select", "EDIT");
    int selectionAtStart = -2, selectionAfterKeys = -2;
    // Each flag starts as the opposite of what is expected below, so a check that stops early
    // can't look like a success.
    bool actionEnabled = true, deleteEnabled = true, openAfterKeys = false, focused = false;
    const int result = RunModal(dlg, [&] {
        // Giving the list the focus is part of the test, as GTK may select the first entry at that
        // moment; the selection is read only after things have settled.
        focused = test::FocusForKeys(dlg.List);
        test::PumpUntilIdle(300);
        selectionAtStart = dlg.List->GetSelection();
        dlg.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        actionEnabled = dlg.ActionButton->IsEnabled();
        deleteEnabled = dlg.DeleteButton->IsEnabled();
        wxUIActionSimulator sim;
        // The keys are handled one at a time, with pumping between them, so each meets the dialog
        // in the state the previous one left.
        for (int key : {WXK_RETURN, WXK_SPACE, WXK_NUMPAD_ENTER}) {
            sim.Char(key);
            test::PumpUntilIdle(300);
        }
        selectionAfterKeys = dlg.List->GetSelection();
        openAfterKeys = dlg.IsModal();
        // Return, Space and Enter are expected to leave the dialog open, so Escape is what ends
        // ShowModal, with wxID_CANCEL.
        sim.Char(WXK_ESCAPE);
    });
    EXPECT_TRUE(focused);
    EXPECT_EQ(selectionAtStart, wxNOT_FOUND);
    EXPECT_FALSE(actionEnabled);
    EXPECT_FALSE(deleteEnabled);
    EXPECT_EQ(selectionAfterKeys, wxNOT_FOUND);
    EXPECT_TRUE(openAfterKeys) << "Return on no entry must not close the dialog";
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(dlg.Selection, -1);
    EXPECT_EQ(dlg.Selected, "");
}

// An arrow key picks the first entry shown; then Return acts on it.
TEST_F(ModDelSelectDlgTest, AnArrowKeyPicksAnEntryAndEnablesTheButtons)
{
    ModDelSelectDlg dlg(parent, Choices(), "Select", "EDIT");
    int picked = -2, pickedNext = -2;
    bool actionEnabled = false, deleteEnabled = false;
    const int result = RunModal(dlg, [&] {
        ASSERT_TRUE(test::FocusForKeys(dlg.List));
        test::PumpUntilIdle(300);
        wxUIActionSimulator sim;
        sim.Char(WXK_DOWN);
        // Waits for the first arrow to take effect before reading the row, so that the later
        // arrows can't blur which one picked it.
        test::PumpUntil([&] { return dlg.List->GetSelection() != wxNOT_FOUND; }, 3000);
        picked = dlg.List->GetSelection();
        dlg.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        actionEnabled = dlg.ActionButton->IsEnabled();
        deleteEnabled = dlg.DeleteButton->IsEnabled();
        // Two more steps go from row 0 over the second "alpha" at row 1 to "mid" at row 2, which
        // is also entry 2 of the caller's list.
        sim.Char(WXK_DOWN);
        sim.Char(WXK_DOWN);
        test::PumpUntil([&] { return dlg.List->GetSelection() == 2; }, 3000);
        pickedNext = dlg.List->GetSelection();
        sim.Char(WXK_RETURN);
    });
    EXPECT_EQ(picked, 0) << "the first arrow picks the first entry shown";
    EXPECT_TRUE(actionEnabled);
    EXPECT_TRUE(deleteEnabled);
    EXPECT_EQ(pickedNext, 2);
    EXPECT_EQ(result, wxID_YES);
    EXPECT_EQ(dlg.Selection, 2);
    EXPECT_EQ(dlg.Selected, "mid");
}

// A click on an entry picks it; a click on DELETE then deletes that one.
TEST_F(ModDelSelectDlgTest, AClickPicksTheEntryClicked)
{
    ModDelSelectDlg dlg(parent, Choices(), "Select", "EDIT");
    int picked = -2;
    bool deleteEnabled = false;
    const int result = RunModal(dlg, [&] {
        test::PumpUntilIdle(300);
        // A point inside the row that shows "zeta" (the fourth).
        wxPoint row(-1, -1);
        const wxSize client = dlg.List->GetClientSize();
        // Walks down a column a third of the way across until a point hits row 3, then goes 3
        // pixels further to be clear of the row's edge. A found row makes y positive, which ends
        // the loop.
        for (int y = 1; y < client.y && row.y < 0; ++y)
            if (dlg.List->HitTest(wxPoint(client.x / 3, y)) == 3)
                row = wxPoint(client.x / 3, y + 3);
        // y is still -1 if no point hit the row; clicking there would land outside the list.
        ASSERT_GE(row.y, 0);
        wxUIActionSimulator sim;
        // The simulator works in screen coordinates, while HitTest works in those of the list.
        sim.MouseMove(dlg.List->ClientToScreen(row));
        test::PumpUntilIdle(100);
        sim.MouseClick();
        test::PumpUntil([&] { return dlg.List->GetSelection() != wxNOT_FOUND; }, 3000);
        test::PumpUntilIdle(300);
        picked = dlg.List->GetSelection();
        dlg.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        deleteEnabled = dlg.DeleteButton->IsEnabled();
        const wxRect button = dlg.DeleteButton->GetScreenRect();
        // Position plus half the size is the button's middle: at (200, 300) with size 80 by 30,
        // that is (240, 315).
        sim.MouseMove(button.GetPosition() + button.GetSize() / 2);
        test::PumpUntilIdle(100);
        sim.MouseClick();
        test::PumpUntil([&] { return !dlg.IsModal(); }, 3000);
        // If the click on DELETE did not close the dialog, Cancel does, so that ShowModal returns
        // and the test fails on its result instead of hanging.
        if (dlg.IsModal())
            Click(dlg.CancelButton);
    });
    EXPECT_EQ(picked, 3);
    EXPECT_TRUE(deleteEnabled);
    EXPECT_EQ(result, wxID_NO);
    EXPECT_EQ(dlg.Selection, 0);
    EXPECT_EQ(dlg.Selected, "zeta");
}

// Long entries are shown shortened, and the dialog stays on the screen; the
// choice still gives the caller's whole entry and its index, even when two
// entries look the same shortened.
TEST_F(ModDelSelectDlgTest, LongEntriesAreShownShortenedAndChosenWhole)
{
    const wxString head = "http://127.0.0.1/fwo/";
    const wxString tail = "/IDN60801.95740.axf";
    wxArrayString choices;
    // Over 100000 characters, differing from the third entry in a single character in the middle,
    // where shortening can hide the difference. Only the whole text tells the two apart.
    choices.Add(head + wxString('a', 50000) + "1" + wxString('a', 50000) + tail);
    choices.Add("http://127.0.0.1/short.axf");
    choices.Add(head + wxString('a', 50000) + "2" + wxString('a', 50000) + tail);
    for (int shown = 0; shown < 3; ++shown) {
        SCOPED_TRACE(shown);
        ModDelSelectDlg dlg(parent, choices, "Select", "EDIT");
        for (unsigned i = 0; i < dlg.List->GetCount(); ++i)
            EXPECT_LE(dlg.List->GetString(i).length(), ShownTextLength);
        wxSize size;
        const int result = RunModal(dlg, [&] {
            // Measured while the dialog is on the screen, since its final size is what the width
            // limit below is about.
            size = dlg.GetSize();
            dlg.List->SetSelection(shown);
            Click(dlg.ActionButton);
        });
        EXPECT_EQ(result, wxID_YES);
        // Guards the next line, which uses Selection as an index into choices.
        ASSERT_GE(dlg.Selection, 0);
        EXPECT_EQ(dlg.Selected, choices[dlg.Selection]);
        // The row picked has to be the shortened form of the entry returned, which ties what the
        // user saw to what the caller gets.
        EXPECT_EQ(dlg.List->GetString(shown), ShortenText(dlg.Selected));
        // At most three quarters of the display's width: on a display 1280 wide, 960.
        EXPECT_LE(size.x, wxGetDisplaySize().x * 3 / 4);
    }
}

}  // namespace
