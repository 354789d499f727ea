// The program's GUI log target: the error box with Copy and OK, plain boxes for
// warnings, the toolkit's dialog for several messages.
#include "CommandTestSupport.h"
#include "GuiLog.h"
#include "GuiTestSupport.h"
#include "MainFrame.h"
#include "Platform.h"
#include "TestSupport.h"
#include "kywxFileCommon.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/button.h>
#include <wx/testing.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

namespace {

// What the message box looked like when it was shown.
struct SeenBox {
    int count = 0;
    wxString message, title, okLabel, cancelLabel;
    long style = 0;
};

// The text a message-box button shows. Under GTK the box keeps stock buttons
// as GTK stock identifiers ("gtk-copy"), which GTK shows as "Copy".
wxString ButtonText(const wxString& label)
{
    if (label == "gtk-copy")
        return "Copy";
    if (label == "gtk-ok")
        return "OK";
    return wxStripMenuCodes(label);
}

// Expects one wxMessageDialog, records it and answers with the given button.
class ExpectBox : public wxExpectModalBase<wxMessageDialog, ExpectBox> {
public:
    ExpectBox(int answer, std::shared_ptr<SeenBox> seen) : m_answer(answer), m_seen(seen) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        m_seen->count++;
        m_seen->message = dlg->GetMessage();
        m_seen->title = dlg->GetTitle();
        m_seen->okLabel = ButtonText(dlg->GetOKLabel());
        m_seen->cancelLabel = ButtonText(dlg->GetCancelLabel());
        m_seen->style = dlg->GetMessageDialogStyle();
        return m_answer;
    }

private:
    int m_answer;
    std::shared_ptr<SeenBox> m_seen;
};

// Expects the toolkit's own log dialog (any dialog that is not a message box).
class ExpectLogDialog : public wxExpectModalBase<wxDialog, ExpectLogDialog> {
public:
    explicit ExpectLogDialog(std::shared_ptr<SeenBox> seen) : m_seen(seen) {}

protected:
    int OnInvoked(wxDialog* dlg) const override
    {
        m_seen->count++;
        EXPECT_EQ(dynamic_cast<wxMessageDialog*>(dlg), nullptr);
        for (wxWindow* child : dlg->GetChildren()) {
            if (auto* button = dynamic_cast<wxButton*>(child)) {
                EXPECT_NE(ButtonText(button->GetLabel()), "Copy");
            }
        }
        return wxID_OK;
    }

private:
    std::shared_ptr<SeenBox> m_seen;
};

void SetClipboardText(const wxString& text)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
}

wxString ClipboardText()
{
    wxString text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
            text = data.GetText();
        wxTheClipboard->Close();
    }
    return text;
}

class GuiLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The program's target, as the toolkit makes it from the traits.
        m_previous = wxLog::SetActiveTarget(wxTheApp->GetTraits()->CreateLogTarget());
        ASSERT_NE(dynamic_cast<MyLogGui*>(wxLog::GetActiveTarget()), nullptr);
    }
    void TearDown() override { delete wxLog::SetActiveTarget(m_previous); }

    wxLog* m_previous = nullptr;
};

}  // namespace

TEST_F(GuiLogTest, SingleErrorShowsCopyAndOkWithOkTheDefault)
{
    SetClipboardText("before");
    auto seen = std::make_shared<SeenBox>();
    wxLogError("Error - Failed to open file:\n%s", "/tmp/x.zip");
    wxTEST_DIALOG(wxLog::FlushActive(), ExpectBox(wxID_CANCEL, seen));

    ASSERT_EQ(seen->count, 1);
    EXPECT_EQ(seen->message, "Error - Failed to open file:\n/tmp/x.zip");
    EXPECT_EQ(seen->title, wxTheApp->GetAppDisplayName() + " Error");
    EXPECT_EQ(seen->okLabel, "Copy");
    EXPECT_EQ(seen->cancelLabel, "OK");
    EXPECT_TRUE(seen->style & wxICON_ERROR);
    EXPECT_TRUE(seen->style & wxCANCEL_DEFAULT) << "Enter presses OK, which copies nothing";
    EXPECT_EQ(ClipboardText(), "before");
}

TEST_F(GuiLogTest, CopyPutsExactlyTheMessageOnTheClipboard)
{
    SetClipboardText("before");
    auto seen = std::make_shared<SeenBox>();
    const wxString message = "Network Error!\n\nhttp://127.0.0.1/fwo/IDV60901.json";
    wxLogError("%s", message);
    wxTEST_DIALOG(wxLog::FlushActive(), ExpectBox(wxID_OK, seen));  // the Copy button
    ASSERT_EQ(seen->count, 1);
    EXPECT_EQ(ClipboardText(), message);
}

TEST_F(GuiLogTest, WarningAndInformationShowAPlainOkBox)
{
    struct Case {
        void (*log)(const wxString&);
        long icon;
    };
    const Case cases[] = {
        {[](const wxString& m) { wxLogWarning("%s", m); }, wxICON_WARNING},
        {[](const wxString& m) { wxLogMessage("%s", m); }, wxICON_INFORMATION},
    };
    for (const Case& c : cases) {
        auto seen = std::make_shared<SeenBox>();
        c.log("Settings saved");
        wxTEST_DIALOG(wxLog::FlushActive(), ExpectBox(wxID_OK, seen));
        ASSERT_EQ(seen->count, 1);
        EXPECT_EQ(seen->message, "Settings saved");
        EXPECT_TRUE(seen->style & c.icon);
        EXPECT_TRUE(seen->style & wxOK);
        EXPECT_FALSE(seen->style & wxCANCEL);
        EXPECT_EQ(seen->okLabel, "OK");
    }
}

TEST_F(GuiLogTest, TwoPendingErrorsGoToTheToolkitsLogDialog)
{
    auto seen = std::make_shared<SeenBox>();
    wxLogError("first");
    wxLogError("second");
    wxTEST_DIALOG(wxLog::FlushActive(), ExpectLogDialog(seen));
    EXPECT_EQ(seen->count, 1);
}

namespace {

// The outer size of the X window with the title, as xdotool reports it; an
// empty rectangle when there is none.
wxRect ScreenRectOf(const wxString& title)
{
    wxArrayString output, errors;
    const wxString command = "xdotool search --name \"^" + title + "$\" getwindowgeometry --shell";
    if (wxExecute(command, output, errors, wxEXEC_SYNC | wxEXEC_NOEVENTS) != 0)
        return wxRect();
    wxRect rect;
    for (const wxString& line : output) {
        long value = 0;
        if (!line.AfterFirst('=').ToLong(&value))
            continue;
        if (line.StartsWith("X="))
            rect.x = value;
        else if (line.StartsWith("Y="))
            rect.y = value;
        else if (line.StartsWith("WIDTH="))
            rect.width = value;
        else if (line.StartsWith("HEIGHT="))
            rect.height = value;
    }
    return rect;
}

// Shows the pending error box, measures it on the screen and closes it with
// its default button; an empty rectangle when no box came up.
wxRect ShowErrorsAndMeasureTheBox()
{
    const wxString title = wxTheApp->GetAppDisplayName() + " Error";
    wxRect box;
    test::Repeater measure([&] {
        box = ScreenRectOf(title);
        if (box.IsEmpty())
            return false;
        wxUIActionSimulator().Char(WXK_RETURN);  // OK, the default
        return true;
    });
    wxLog::FlushActive();
    return box;
}

// A box of a sensible size, well inside the screen.
void ExpectOnTheScreen(const wxSize& size)
{
    const wxSize screen = wxGetDisplaySize();
    EXPECT_GT(size.x, 100) << "no box was seen";
    EXPECT_LE(size.x, screen.x * 3 / 4) << size.x;
    EXPECT_LE(size.y, screen.y * 3 / 4) << size.y;
}

// A database folder of 100 KB in the preferences, as a user once had.
wxString HugeFolder()
{
    return "/home/user/" + wxString('f', 100 * 1024) + "/Weather";
}

// The longest run of characters without a place where a box may break the line.
size_t LongestRun(const wxString& text)
{
    size_t longest = 0, run = 0;
    for (wxUniChar c : text) {
        if (c == ' ' || c == '\n' || c == wxUniChar(0x200B))
            run = 0;
        else
            longest = std::max(longest, ++run);
    }
    return longest;
}

}  // namespace

TEST_F(GuiLogTest, AHugeErrorIsShownShortAndCopiedWithoutBreakMarks)
{
    SetClipboardText("before");
    auto seen = std::make_shared<SeenBox>();
    wxLogError("Error - the database folder does not exist:\n%s", HugeFolder());
    wxTEST_DIALOG(wxLog::FlushActive(), ExpectBox(wxID_OK, seen));  // Copy

    ASSERT_EQ(seen->count, 1);
    const wxString shown = MyLogGui::CopyText(seen->message);
    EXPECT_LE(shown.length(), ShownTextLength);
    EXPECT_TRUE(shown.StartsWith("Error - the database folder does not exist:\n/home/user/fff"))
        << shown;
    EXPECT_TRUE(shown.EndsWith("fff/Weather")) << shown;
    EXPECT_NE(shown.Find(wchar_t(0x2026)), wxNOT_FOUND) << "an ellipsis marks the cut";
    EXPECT_LE(LongestRun(seen->message), MyLogGui::BoxRunLength);
    EXPECT_EQ(ClipboardText(), shown);
}

TEST_F(GuiLogTest, ShortTextsAreShownUnchanged)
{
    const wxString texts[] = {
        "Error - Failed to open file:\n/tmp/x.zip",
        "Network Error!\n\nhttp://www.bom.gov.au/fwo/IDN60801/IDN60801.95740.axf",
        "Imported 3 of 4 files.\nFiles with duplicate data ignored.",
    };
    for (const wxString& text : texts) {
        EXPECT_EQ(MyLogGui::BoxText(text), text);
        EXPECT_EQ(MyLogGui::CopyText(MyLogGui::BoxText(text)), text);
    }
}

// The real box on the screen: before, a 100 KB text made it 32,767 pixels
// wide with its buttons off the screen.
TEST_F(GuiLogTest, AHugeErrorBoxFitsOnTheScreen)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Nimbrel");
    frame->Show();
    wxTheApp->SetTopWindow(frame);
    test::PumpUntilIdle();

    wxLogError("Error - the database folder does not exist:\n%s", HugeFolder());
    const wxRect box = ShowErrorsAndMeasureTheBox();
    frame->Destroy();
    test::PumpUntilIdle();

    ExpectOnTheScreen(box.GetSize());
}

// Several messages go to the toolkit's own dialog; it stays on the screen too.
TEST_F(GuiLogTest, SeveralHugeErrorsKeepTheLogDialogOnTheScreen)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Nimbrel");
    frame->Show();
    wxTheApp->SetTopWindow(frame);
    test::PumpUntilIdle();

    wxLogError("Error - the database folder does not exist:\n%s", HugeFolder());
    wxLogError("Invalid URL: http://%s", HugeFolder());
    wxSize size;
    test::Repeater measure([&] {
        wxDialog* dialog = test::OpenModalDialog();
        if (!dialog || !dialog->IsShownOnScreen())
            return false;
        test::PumpUntilIdle(300);
        size = dialog->GetSize();
        dialog->EndModal(wxID_OK);
        return true;
    });
    wxLog::FlushActive();
    frame->Destroy();
    test::PumpUntilIdle();

    ExpectOnTheScreen(size);
}

// The status bar takes what wxLogStatus gives it, shortened.
TEST_F(GuiLogTest, AHugeStatusTextIsShortened)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Nimbrel");
    frame->CreateStatusBar();
    frame->Show();
    test::PumpUntilIdle();

    wxLogStatus(frame, "Folder: %s", HugeFolder());
    const wxString status = frame->GetStatusBar()->GetStatusText();
    frame->Destroy();
    test::PumpUntilIdle();

    EXPECT_LE(status.length(), ShownTextLength);
    EXPECT_TRUE(status.StartsWith("Folder: /home/user/fff")) << status;
    EXPECT_TRUE(status.EndsWith("fff/Weather")) << status;
}

// The case as a user met it: a database folder of 100 KB in the preferences
// file. The main window reads it at start, and the box that says it does not
// exist fits on the screen.
TEST_F(GuiLogTest, AHugeFolderInThePreferencesGivesABoxThatFitsOnTheScreen)
{
    wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
    ASSERT_TRUE(wxFileName::Mkdir(Platform::UserDataFolder(), 0777, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(test::WriteBytes(Platform::PreferencesFile().GetFullPath(),
                                 "[INIT]\nDATABASE_PATH=" + HugeFolder().utf8_string() + "\n"));
    MainFrame* frame = new MainFrame(nullptr, wxID_ANY);
    frame->Show();
    wxTheApp->SetTopWindow(frame);
    test::PumpUntil([&] { return frame->IsShownOnScreen(); });

    const wxRect box = ShowErrorsAndMeasureTheBox();
    frame->Destroy();
    test::PumpUntilIdle();
    wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);

    ExpectOnTheScreen(box.GetSize());
}
