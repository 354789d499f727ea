// The program ends when its main window is gone: the help dialog, a
// top-level window of its own, must not keep the event loop running, whether
// it was opened and closed, is still open, or was closed through its close
// box. Each case starts the application as the program does and runs its
// main loop until the main window is closed.
#include "AboutDialog.h"
#include "GuiTestSupport.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "Platform.h"

#include <gtest/gtest.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>

#include <functional>

namespace {

// What happens to the help before the main window is closed.
enum class HelpState { NeverOpened, OpenedThenHidden, ClosedByItsCloseBox, LeftOpen };

struct ExitCase {
    const char* name;
    HelpState help;
};

class MainAppExitTest : public testing::TestWithParam<ExitCase> {};

// The splash of start-up, answered at once.
class ExpectSplash : public wxExpectModalBase<AboutDialog> {
protected:
    int OnInvoked(AboutDialog*) const override { return wxID_OK; }
};

// Runs the main loop; closes the main window once it runs. True when the
// loop ended by itself within the time, false when it had to be stopped.
bool RunMainLoopAndCloseTheWindow(wxWindow* frame)
{
    bool stopped = false;
    wxTimer close, failsafe;
    close.Bind(wxEVT_TIMER, [frame](wxTimerEvent&) { frame->Close(); });
    failsafe.Bind(wxEVT_TIMER, [&stopped](wxTimerEvent&) {
        stopped = true;
        wxTheApp->ExitMainLoop();
    });
    close.StartOnce(300);
    failsafe.StartOnce(20000);
    // As the program runs it: OnRun makes the application end with its last
    // window, then runs the main loop.
    wxTheApp->OnRun();
    return !stopped;
}

TEST_P(MainAppExitTest, TheMainLoopEndsWhenTheMainWindowIsClosed)
{
    MainApp& app = wxGetApp();
    ASSERT_EQ(app.Help, nullptr);
    bool started = false;
    wxTEST_DIALOG(started = app.OnInit(), ExpectSplash());
    ASSERT_TRUE(started);
    MainFrame* frame = dynamic_cast<MainFrame*>(app.GetTopWindow());
    ASSERT_NE(frame, nullptr);
    test::PumpUntil([&] { return frame->IsShownOnScreen(); });

    wxHtmlHelpDialog* dialog = nullptr;
    if (GetParam().help != HelpState::NeverOpened) {
        ASSERT_TRUE(frame->ShowHelpSection(1));
        dialog = app.Help->GetDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(test::PumpUntil([&] { return dialog->IsShownOnScreen(); }));
        test::PumpUntilIdle();
    }
    if (GetParam().help == HelpState::OpenedThenHidden) {
        dialog->Hide();
    } else if (GetParam().help == HelpState::ClosedByItsCloseBox) {
        dialog->Close();
        test::PumpUntilIdle();
        // Closed, it is only hidden: the controller keeps it for the next
        // request, instead of leaving a forgotten window behind.
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_EQ(app.Help->GetDialog(), dialog);
    }
    test::PumpUntilIdle();

    EXPECT_TRUE(RunMainLoopAndCloseTheWindow(frame)) << "the main loop did not end";
    // The help viewer was closed with the main window.
    EXPECT_EQ(app.Help->GetDialog(), nullptr);
    test::PumpUntilIdle();
    for (wxWindow* window : wxTopLevelWindows)
        EXPECT_TRUE(window->IsBeingDeleted() || !window->IsShown()) << window->GetLabel();
    app.OnExit();
    EXPECT_EQ(app.Help, nullptr);
    test::PumpUntilIdle();
}

INSTANTIATE_TEST_SUITE_P(
    HelpStates, MainAppExitTest,
    testing::Values(ExitCase{"NeverOpened", HelpState::NeverOpened},
                    ExitCase{"OpenedThenHidden", HelpState::OpenedThenHidden},
                    ExitCase{"ClosedByItsCloseBox", HelpState::ClosedByItsCloseBox},
                    ExitCase{"LeftOpen", HelpState::LeftOpen}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

}  // namespace
