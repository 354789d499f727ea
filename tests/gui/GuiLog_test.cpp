// The program's GUI log target: the error box with Copy and OK, plain boxes for
// warnings, the toolkit's dialog for several messages.
#include "GuiLog.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/button.h>
#include <wx/testing.h>
#include <wx/utils.h>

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
