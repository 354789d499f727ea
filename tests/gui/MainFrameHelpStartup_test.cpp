// Start-up's part in help and the about box: the help controller on the help
// book beside the program, and the splash shown before the main window.
#include "AboutDialog.h"
#include "GuiTestSupport.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "Platform.h"

#include <gtest/gtest.h>
#include <wx/html/helpctrl.h>
#include <wx/testing.h>

namespace {

// Runs the application's own OnInit by hand and checks the state it leaves. The expectation
// answers the modal splash in place of a user and copies what it sees through pointers into the
// test's locals, which are compared once OnInit has returned. The window and then the help are
// taken down at the end.
class ExpectSplash : public wxExpectModalBase<AboutDialog> {
public:
    ExpectSplash(wxString* seen, bool* frameShown) : m_seen(seen), m_frameShown(frameShown) {}

protected:
    int OnInvoked(AboutDialog* dlg) const override
    {
        *m_seen = dlg->GetTitle() + "|" + dlg->BuildLine() + "|" +
                  (dlg->SplashMode ? "splash" : "box");
        *m_frameShown = wxTheApp->GetTopWindow() && wxTheApp->GetTopWindow()->IsShown();
        return wxID_OK;
    }

private:
    wxString* m_seen;
    bool* m_frameShown;
};

TEST(MainAppHelpStartup, CreatesTheHelpControllerAndShowsTheSplashBeforeTheWindow)
{
    MainApp& app = wxGetApp();
    // With a controller already present, the non-null check after OnInit would prove nothing.
    ASSERT_EQ(app.Help, nullptr);
    wxString seen;
    // Starts as true, so the later check for false passes only if the splash handler wrote it.
    bool frameShownDuringSplash = true;
    bool started = false;
    wxTEST_DIALOG(started = app.OnInit(), ExpectSplash(&seen, &frameShownDuringSplash));
    ASSERT_TRUE(started);
    EXPECT_EQ(seen, "About Nimbrel...|  Build: Linux-unicode-x64-wxZip|splash");
    EXPECT_FALSE(frameShownDuringSplash);
    ASSERT_NE(app.Help, nullptr);
    EXPECT_EQ(app.Help->GetHelpData()->GetBookRecArray().size(), 1u);
    EXPECT_FALSE(app.Help->GetHelpData()->FindPageById(1).empty());

    wxWindow* frame = app.GetTopWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    frame->Destroy();
    // Destroy only queues a top-level window; idle processing deletes it before OnExit runs.
    test::PumpUntilIdle();
    app.OnExit();
    EXPECT_EQ(app.Help, nullptr);
}

}  // namespace
