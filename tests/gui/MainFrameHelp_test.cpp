// The main window's help, about, update, notification and folder commands,
// in a real window under Xvfb; the version list comes from a loopback server
// and the browser and file manager are replaced through the launcher's hook.
#include "AboutDialog.h"
#include "CheckUpdatesCurl.h"
#include "DesktopLauncher.h"
#include "GuiTestSupport.h"
#include "MainApp.h"
#include "CommandTestSupport.h"
#include "MainFrame.h"
#include "ModDelSelectDlg.h"
#include "OptionsDlg.h"
#include "Platform.h"
#include "SingleEntryDialog.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdlg.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/notifmsg.h>
#include <wx/process.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The question of the update check: answers it and keeps its title and text.
class ExpectQuestion : public wxExpectModalBase<wxMessageDialog> {
public:
    ExpectQuestion(int answer, wxString* seen) : m_answer(answer), m_seen(seen) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        *m_seen = dlg->GetTitle() + "|" + dlg->GetMessage();
        return m_answer;
    }

private:
    int m_answer;
    wxString* m_seen;
};

// The about box: answers it with OK and keeps what it showed.
class ExpectAbout : public wxExpectModalBase<AboutDialog> {
public:
    explicit ExpectAbout(wxString* seen) : m_seen(seen) {}

protected:
    int OnInvoked(AboutDialog* dlg) const override
    {
        *m_seen = dlg->GetTitle() + "|" + dlg->BuildLine() + "|" +
                  (dlg->SplashMode ? "splash" : "box");
        return wxID_OK;
    }

private:
    wxString* m_seen;
};

class MainFrameHelpTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        wxGetApp().CreateHelp();
        www = new test::TempDir;
        wxFileName::Mkdir(www->File("soft"));
        server = new test::TestHttpServer(www->Path());
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete www;
        server = nullptr;
        www = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(server->IsRunning());
        m_savedUrl = CheckUpdates::VersionListUrl;
        CheckUpdates::VersionListUrl = server->Url("/soft/versions.txt");
        DesktopLauncher::SetHook([this](DesktopLauncher::Target target, const wxString& what) {
            m_launched.emplace_back(target, what);
            return m_launchWorks;
        });
        m_frame = new MainFrame(nullptr, wxID_ANY);
        m_frame->Show();
        test::PumpUntil([&] { return m_frame->IsShownOnScreen(); });
        test::PumpUntilIdle();
    }
    void TearDown() override
    {
        DesktopLauncher::SetHook(nullptr);
        CheckUpdates::VersionListUrl = m_savedUrl;
        if (wxHtmlHelpDialog* dialog = wxGetApp().Help->GetDialog())
            dialog->Hide();
        if (m_frame) {
            m_frame->Destroy();
            test::PumpUntilIdle();
        }
    }

    void ServeVersions(const std::string& text)
    {
        ASSERT_TRUE(test::WriteBytes(www->File("soft/versions.txt"), text));
    }

    void Command(int id, int value = 0)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetInt(value);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }

    // The page the help window shows ("" when it is not on screen).
    static wxString ShownHelpPage()
    {
        wxHtmlHelpDialog* dialog = wxGetApp().Help->GetDialog();
        if (!dialog || !dialog->IsShown())
            return wxEmptyString;
        // "…/Nimbrel.htb#zip:main.html", perhaps with an anchor
        return dialog->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage().AfterLast(':').BeforeFirst('#');
    }
    static void HideHelp()
    {
        if (wxHtmlHelpDialog* dialog = wxGetApp().Help->GetDialog())
            dialog->Hide();
        test::PumpUntilIdle();
    }

    static test::TempDir* www;
    static test::TestHttpServer* server;
    wxWeakRef<MainFrame> m_frame;
    wxString m_savedUrl;
    std::vector<std::pair<DesktopLauncher::Target, wxString>> m_launched;
    bool m_launchWorks = true;
};

test::TempDir* MainFrameHelpTest::www = nullptr;
test::TestHttpServer* MainFrameHelpTest::server = nullptr;

// ----- the help book -------------------------------------------------------

TEST_F(MainFrameHelpTest, TheHelpBookBesideTheProgramHasEverySectionAndAnIndex)
{
    ASSERT_TRUE(wxFileExists(Platform::HelpBookPath())) << Platform::HelpBookPath();
    wxHtmlHelpData* data = wxGetApp().Help->GetHelpData();
    const char* pages[] = {"main.html", "licence.html", "options-title.html",
                           "options-colours.html", "options-fonts.html",
                           "options-background.html", "url-entry.html", "url-list.html"};
    for (int id = 1; id <= 8; ++id)
        EXPECT_TRUE(data->FindPageById(id).EndsWith(pages[id - 1])) << id << ": "
                                                                    << data->FindPageById(id);
    EXPECT_TRUE(data->FindPageById(9).empty());
    EXPECT_GE(data->GetIndexArray().size(), 20u);
    EXPECT_GE(data->GetContentsArray().size(), 10u);
}

struct SectionCase {
    int section;
    const char* page;
};

TEST_F(MainFrameHelpTest, EachSectionTheContentsAndTheIndexReallyAppear)
{
    const SectionCase cases[] = {
        {1, "main.html"},          {2, "licence.html"},         {3, "options-title.html"},
        {4, "options-colours.html"}, {5, "options-fonts.html"}, {6, "options-background.html"},
        {7, "url-entry.html"},     {8, "url-list.html"},        {0, "index.html"},
    };
    for (const SectionCase& c : cases) {
        HideHelp();
        EXPECT_TRUE(m_frame->ShowHelpSection(c.section)) << c.section;
        EXPECT_TRUE(test::PumpUntil([&] { return ShownHelpPage() == c.page; }))
            << c.section << " shows " << ShownHelpPage();
    }
    HideHelp();
    EXPECT_TRUE(m_frame->ShowHelpSection(-1));
    EXPECT_TRUE(test::PumpUntil([&] { return !ShownHelpPage().empty(); }));
    wxHtmlHelpDialog* dialog = wxGetApp().Help->GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(test::PumpUntil([&] { return dialog->IsShownOnScreen(); }));
    EXPECT_GT(dialog->GetSize().GetWidth(), 300);
    EXPECT_GT(dialog->GetSize().GetHeight(), 200);
}

TEST_F(MainFrameHelpTest, ViewHelpAndLicenceCommandsOpenSectionsOneAndTwo)
{
    HideHelp();
    Command(wxID_HELP);
    EXPECT_TRUE(test::PumpUntil([] { return ShownHelpPage() == "main.html"; })) << ShownHelpPage();
    HideHelp();
    Command(MainFrame::ID_LICENCE);
    EXPECT_TRUE(test::PumpUntil([] { return ShownHelpPage() == "licence.html"; }))
        << ShownHelpPage();
}

TEST_F(MainFrameHelpTest, ContextHelpOfTheViewOptionsPagesOpensSectionsThreeToSix)
{
    const char* pages[] = {"options-title.html", "options-colours.html", "options-fonts.html",
                           "options-background.html"};
    m_frame->HelpTopic = -1;
    for (int page = 0; page < 4; ++page) {
        HideHelp();
        Command(wxID_HELP_CONTEXT, page);
        EXPECT_TRUE(test::PumpUntil([&] { return ShownHelpPage() == pages[page]; }))
            << page << " shows " << ShownHelpPage();
    }
    m_frame->HelpTopic = 0;
}

TEST_F(MainFrameHelpTest, AnUnknownTopicIsReportedAndOpensNothing)
{
    for (int topic : {9, -2, 100}) {
        HideHelp();
        m_frame->HelpTopic = topic;
        test::LogCapture log;
        Command(wxID_HELP_CONTEXT, 1);
        ASSERT_EQ(log.Errors().size(), 1u) << topic;
        EXPECT_EQ(log.Errors()[0], wxString::Format("Unknown Help Topic %i.", topic));
        test::PumpUntilIdle();
        EXPECT_EQ(ShownHelpPage(), "") << topic;
    }
    m_frame->HelpTopic = 0;
}

TEST_F(MainFrameHelpTest, F1PressedInTheMainWindowOpensTheContents)
{
    HideHelp();
    // Until the station controls are built the window has nothing to take
    // the keyboard focus: give it a field, as the controls will.
    wxTextCtrl* field = new wxTextCtrl(m_frame, wxID_ANY);
    m_frame->SendSizeEvent();
    field->SetFocus();
    test::PumpUntilIdle();
    // The key goes through the X server to the focused main window.
    const char* const argv[] = {"xdotool", "search", "--name", "^Nimbrel$", "windowfocus",
                                "--sync", "key", "F1", nullptr};
    ASSERT_EQ(wxExecute(const_cast<char**>(argv), wxEXEC_SYNC | wxEXEC_NODISABLE), 0);
    // The help window took the focus while F1 was down: make sure the X
    // server lets it go, or it would repeat F1 into later tests' windows.
    const char* const release[] = {"xdotool", "keyup", "F1", nullptr};
    wxExecute(const_cast<char**>(release), wxEXEC_SYNC | wxEXEC_NODISABLE);
    EXPECT_TRUE(test::PumpUntil([] { return ShownHelpPage() == "index.html"; }))
        << ShownHelpPage();
}

TEST_F(MainFrameHelpTest, F1IsIgnoredWhileTheMainWindowIsDisabled)
{
    HideHelp();
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_F1;
    key.SetEventObject(m_frame);
    m_frame->Enable(false);
    m_frame->ProcessWindowEvent(key);
    test::PumpUntilIdle();
    m_frame->Enable(true);
    EXPECT_EQ(ShownHelpPage(), "");
    // Ctrl+F1 is left to the "View Help" accelerator, any other key to the window.
    wxKeyEvent ctrlF1(wxEVT_CHAR_HOOK);
    ctrlF1.m_keyCode = WXK_F1;
    ctrlF1.m_controlDown = true;
    ctrlF1.SetEventObject(m_frame);
    m_frame->ProcessWindowEvent(ctrlF1);
    test::PumpUntilIdle();
    EXPECT_EQ(ShownHelpPage(), "");
    wxKeyEvent other(wxEVT_CHAR_HOOK);
    other.m_keyCode = 'A';
    other.SetEventObject(m_frame);
    m_frame->ProcessWindowEvent(other);
    test::PumpUntilIdle();
    EXPECT_EQ(ShownHelpPage(), "");
}

TEST_F(MainFrameHelpTest, F1InTheViewOptionsDialogOpensItsPageWhileTheDialogIsUp)
{
    // The help window is open, so the modal dialog disables it with the other
    // windows: the page asked for must still come up, usable, over the dialog.
    m_frame->ShowHelpSection(1);
    ASSERT_TRUE(test::PumpUntil([] { return ShownHelpPage() == "main.html"; }));
    // Let the X server's notice of the show arrive: coming after the help
    // is closed, the toolkit would take the window as shown again.
    wxMilliSleep(200);
    test::PumpUntilIdle();
    wxString shown;
    bool enabled = false;
    bool helpModal = false;
    bool dialogWaited = false;
    int topic = 0;
    int step = 0;
    wxWeakRef<OptionsDlg> options;
    wxStopWatch total;
    test::Repeater player([&] {
        wxHtmlHelpDialog* help = wxGetApp().Help->GetDialog();
        if (total.Time() > 8000) {
            // Given up: end whatever is still modal, so the test ends.
            if (help && help->IsModal())
                help->EndModal(wxID_CANCEL);
            else if (options && options->IsModal())
                options->EndModal(wxID_CANCEL);
            return !options || !options->IsModal();
        }
        switch (step) {
        case 0:
            options = dynamic_cast<OptionsDlg*>(test::OpenModalDialog());
            if (!options || !options->IsShownOnScreen())
                return false;
            topic = m_frame->HelpTopic;
            options->Notebook->SetSelection(2);
            {
                wxKeyEvent f1(wxEVT_CHAR_HOOK);
                f1.m_keyCode = WXK_F1;
                f1.SetEventObject(options);
                options->GetEventHandler()->ProcessEvent(f1);
            }
            step = 1;
            return false;
        case 1:
            // The help runs its own modal loop over the dialog.
            if (!help || !help->IsModal() || !help->IsShownOnScreen())
                return false;
            if (!helpModal) {
                helpModal = true;
                total.Start();
                return false;
            }
            if (total.Time() < 200)
                return false;
            shown = ShownHelpPage();
            enabled = help->IsEnabled();
            helpModal = true;
            help->EndModal(wxID_CANCEL);
            step = 2;
            return false;
        default:
            if (help && help->IsShown())
                return false;
            dialogWaited = options && test::OpenModalDialog() == options.get();
            if (options)
                options->EndModal(wxID_CANCEL);
            return true;
        }
    });
    Command(wxID_PREFERENCES);
    EXPECT_EQ(topic, -1);
    EXPECT_TRUE(helpModal);
    EXPECT_EQ(shown, "options-fonts.html");
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(dialogWaited);
    EXPECT_EQ(m_frame->HelpTopic, 0);
}

// Real keys for the windows of this process, pressed through the X server.
// xdotool runs on its own (asynchronously), so that the loops here keep
// turning while the X server delivers its keys; the next step waits until it
// has ended, so no key is left over for a later one.
class DialogKeys {
public:
    // Runs each of the xdotool actions in turn in the visible window of this
    // process whose title matches the pattern, focused first. The window
    // must match both (--all): any window of this process would do otherwise,
    // the main window among them, and the keys would reach the dialog only
    // through its grab while the main window holds the focus. A window that
    // goes away while a key is down can make xdotool end before it lets the
    // key go: the X server then repeats the key into whatever window comes
    // next. Let the keys go in a run of their own.
    void Send(const wxString& title, const std::vector<wxString>& actions)
    {
        wxString command;
        for (const wxString& action : actions)
            command += wxString::Format(
                "xdotool search --all --onlyvisible --pid %ld --name '^%s$' windowfocus --sync %s; ",
                wxGetProcessId(), title, action);
        command += "xdotool keyup Escape F1";
        const wxScopedCharBuffer line = command.utf8_str();
        const char* const argv[] = {"sh", "-c", line.data(), nullptr};
        Process* process = new Process(m_running);
        if (wxExecute(const_cast<char**>(argv), wxEXEC_ASYNC, process) <= 0)
            delete process;
        m_since.Start();
    }
    void Send(const wxString& title, const wxString& action)
    {
        Send(title, std::vector<wxString>{action});
    }
    // An xdotool run has not ended yet.
    bool Running() const { return *m_running > 0; }
    // Milliseconds since the last run was started.
    long Since() const { return m_since.Time(); }

private:
    // An xdotool run that counts itself while it lives; the count outlives
    // the test should the run end after it.
    class Process : public wxProcess {
    public:
        explicit Process(std::shared_ptr<int> running) : m_running(std::move(running))
        {
            ++*m_running;
        }
        ~Process() override { --*m_running; }
        void OnTerminate(int, int) override { delete this; }

    private:
        std::shared_ptr<int> m_running;
    };
    std::shared_ptr<int> m_running = std::make_shared<int>(0);
    wxStopWatch m_since;
};

// Help asked for with a real F1 in a modal dialog takes the real keys itself
// (Escape closes it, as the X server delivers them) and gives the dialog back
// with what was typed into it.
struct DialogHelpCase {
    const char* name;
    int command;
    const char* title;  // the dialog's window title
    const char* page;   // the help page F1 opens there
    bool typesText;     // a text field to type into first
};

TEST_F(MainFrameHelpTest, RealF1InADialogOpensHelpThatAnswersAndClosesBackToTheDialog)
{
    test::TempDir database;
    m_frame->DatabaseFolder = database.Path();
    wxArrayString urls;
    urls.Add("http://127.0.0.1/fwo/IDN60801/IDN60801.95740.axf");
    m_frame->WriteURLFile(m_frame->UrlListFile(), urls);
    const DialogHelpCase cases[] = {
        {"add URL", MainFrame::ID_ADD_URL, "Add New Data URL", "url-entry.html", true},
        {"URL list", MainFrame::ID_MODIFY_URL, "Select URL to Modify or Delete:", "url-list.html",
         false},
        {"view options", wxID_PREFERENCES, "Nimbrel View Options", "options-title.html", false},
    };
    const wxString typed = "http://typed.example/x.axf";
    for (const DialogHelpCase& c : cases) {
        SCOPED_TRACE(c.name);
        HideHelp();
        wxString shown, textAfter;
        bool helpModal = false, dialogAfter = false, focusAfter = false;
        int step = 0;
        wxWeakRef<wxDialog> dialog;
        wxStopWatch sinceKeys;
        DialogKeys sender;
        auto keys = [&](const wxString& title, const wxString& what) {
            sender.Send(title, what);
            sinceKeys.Start();
        };
        wxStopWatch total;
        test::Repeater player(
            [&] {
                wxHtmlHelpDialog* help = wxGetApp().Help->GetDialog();
                if (total.Time() > 30000) {
                    // Given up: end whatever is still modal, so the test ends.
                    if (help && help->IsModal())
                        help->EndModal(wxID_CANCEL);
                    else if (dialog && dialog->IsModal())
                        dialog->EndModal(wxID_CANCEL);
                    return dialog == nullptr || !dialog->IsModal();
                }
                if (sender.Running())
                    return false;
                switch (step) {
                case 0:
                    dialog = test::OpenModalDialog();
                    if (!dialog || !dialog->IsShownOnScreen())
                        return false;
                    if (dialog->GetTitle() != c.title) {
                        ADD_FAILURE() << "dialog " << dialog->GetTitle();
                        dialog->EndModal(wxID_CANCEL);
                        return true;
                    }
                    sinceKeys.Start();
                    step = 10;
                    return false;
                case 10: {
                    // Keys go where the focus is: wait for it inside the dialog.
                    wxWindow* focus = wxWindow::FindFocus();
                    auto* entry = dynamic_cast<SingleEntryDialog*>(dialog.get());
                    const bool ready = entry ? focus == entry->Field
                                             : focus && wxGetTopLevelParent(focus) == dialog;
                    if (!ready && sinceKeys.Time() < 3000) {
                        if (entry)
                            entry->Field->SetFocus();
                        return false;
                    }
                    if (sinceKeys.Time() < 300)
                        return false;
                    if (c.typesText) {
                        keys(c.title, "type --delay 20 '" + typed + "'");
                        step = 11;
                    } else {
                        keys(c.title, "key F1");
                        step = 1;
                    }
                    return false;
                }
                case 11: {
                    // The typed text is in the field before F1 goes.
                    auto* entry = dynamic_cast<SingleEntryDialog*>(dialog.get());
                    if (entry && entry->Field->GetValue() != typed) {
                        if (sinceKeys.Time() > 3000) {  // keys lost on the way: again
                            entry->Field->Clear();
                            entry->Field->SetFocus();
                            keys(c.title, "type --delay 20 '" + typed + "'");
                        }
                        return false;
                    }
                    keys(c.title, "key F1");
                    step = 1;
                    return false;
                }
                case 1:
                    if (!help || !help->IsModal() || !help->IsShownOnScreen()) {
                        if (sinceKeys.Time() > 5000)  // a key lost on the way: press again
                            keys(c.title, "key F1");
                        return false;
                    }
                    if (!helpModal) {
                        // Let the X server's notice of the show arrive first.
                        helpModal = true;
                        sinceKeys.Start();
                        return false;
                    }
                    if (sinceKeys.Time() < 200)
                        return false;
                    shown = ShownHelpPage();
                    keys("Help.*", "key Escape");
                    step = 2;
                    return false;
                case 2:
                    if (help && help->IsShown()) {
                        if (sinceKeys.Time() > 5000)
                            keys("Help.*", "key Escape");
                        return false;
                    }
                    sinceKeys.Start();
                    step = 3;
                    return false;
                default:
                    // A stray Escape would have reached the dialog by now.
                    if (sinceKeys.Time() < 300)
                        return false;
                    dialogAfter = dialog && test::OpenModalDialog() == dialog.get();
                    if (auto* entry = dynamic_cast<SingleEntryDialog*>(dialog.get())) {
                        textAfter = entry->Field->GetValue();
                        // The field has the keyboard focus back.
                        focusAfter = wxWindow::FindFocus() == entry->Field;
                    }
                    if (dialog)
                        dialog->EndModal(wxID_CANCEL);
                    return true;
                }
            },
            60000);
        Command(c.command);
        EXPECT_TRUE(player.Done());
        EXPECT_TRUE(helpModal);
        EXPECT_EQ(shown, c.page);
        EXPECT_TRUE(dialogAfter) << "the dialog was closed with the help";
        if (c.typesText) {
            EXPECT_EQ(textAfter, typed);
            EXPECT_TRUE(focusAfter);
        }
        test::PumpUntilIdle();
    }
    // Closed over a dialog, the help stays at hand for the main window.
    HideHelp();
    Command(wxID_HELP);
    EXPECT_TRUE(test::PumpUntil([] { return ShownHelpPage() == "main.html"; })) << ShownHelpPage();
    EXPECT_FALSE(wxGetApp().Help->GetDialog()->IsModal());
}

// Where the help over a dialog leaves its text field: the text, the insertion
// point and the selection the field had before F1 (the insertion point is the
// end of the selection the keys moved).
struct FieldState {
    wxString text;
    long point = -1;
    long from = -1;
    long to = -1;
};

FieldState StateOf(const wxTextCtrl* field)
{
    FieldState state;
    state.text = field->GetValue();
    state.point = field->GetInsertionPoint();
    field->GetSelection(&state.from, &state.to);
    return state;
}

std::string Described(const FieldState& state)
{
    return wxString::Format("\"%s\" insertion point %ld, selection %ld-%ld", state.text,
                            state.point, state.from, state.to)
        .utf8_string();
}

// The text field a case types into.
wxTextCtrl* FieldOf(wxDialog* dialog)
{
    if (auto* entry = dynamic_cast<SingleEntryDialog*>(dialog))
        return entry->Field;
    if (auto* options = dynamic_cast<OptionsDlg*>(dialog))
        return options->TitleField;
    return nullptr;
}

struct FieldHelpCase {
    const char* name;
    int command;                   // opens the dialog (the URL list first, for Edit)
    const char* title;             // the dialog with the field
    std::vector<wxString> before;  // xdotool actions in the field before F1
    const char* typedAfter;        // typed once the help has closed
    const char* expected;          // the field's text at the end
    bool firstHelp;                // the first help of the run: its dialog is made anew
};

TEST_F(MainFrameHelpTest, AfterHelpOverADialogItsFieldKeepsItsInsertionPointAndSelection)
{
    test::TempDir database;
    m_frame->DatabaseFolder = database.Path();
    const wxString listed = "http://127.0.0.1/fwo/IDN60801/IDN60801.95740.axf";
    m_frame->WriteURLFile(m_frame->UrlListFile(), wxArrayString(1, &listed));
    m_frame->View.ChartTitle = "Sydney";
    m_frame->View.OptionsPage = 0;
    const FieldHelpCase cases[] = {
        {"add URL, at the end", MainFrame::ID_ADD_URL, "Add New Data URL",
         {"type --delay 20 'example.org/abc'"}, "X", "example.org/abcX", false},
        {"add URL, in the middle", MainFrame::ID_ADD_URL, "Add New Data URL",
         {"type --delay 20 'example.org/abc'", "key --delay 50 Left Left Left"}, "X",
         "example.org/Xabc", false},
        {"add URL, a selection made backwards", MainFrame::ID_ADD_URL, "Add New Data URL",
         {"type --delay 20 'example.org/abc'", "key --delay 50 shift+Left shift+Left"}, "X",
         "example.org/aX", false},
        {"edit URL, at the end of the address it opened with", MainFrame::ID_MODIFY_URL,
         "Edit Data URL", {"key End", "type --delay 20 '?a'"}, "X",
         "http://127.0.0.1/fwo/IDN60801/IDN60801.95740.axf?aX", true},
        {"view options, in the chart title", wxID_PREFERENCES, "Nimbrel View Options",
         {"key ctrl+End", "type --delay 20 ' rain'", "key --delay 50 Left Left"}, "X",
         "Sydney raXin", true},
        {"view options, a selection in the chart title", wxID_PREFERENCES,
         "Nimbrel View Options", {"key ctrl+End", "key --delay 50 shift+Left shift+Left"}, "X",
         "SydnX", true},
    };
    for (const FieldHelpCase& c : cases) {
        SCOPED_TRACE(c.name);
        HideHelp();
        if (c.firstHelp) {
            // Made while the dialog waits, the help dialog takes the focus
            // the field had.
            wxGetApp().Help->Quit();
            test::PumpUntilIdle();
            ASSERT_EQ(wxGetApp().Help->GetDialog(), nullptr);
        }
        FieldState before, back;
        wxString final;
        bool focusBack = false;
        int step = 0;
        wxWeakRef<wxDialog> dialog;
        wxTextCtrl* field = nullptr;
        DialogKeys keys;
        wxStopWatch since;
        wxStopWatch total;
        test::Repeater player(
            [&] {
                wxHtmlHelpDialog* help = wxGetApp().Help->GetDialog();
                if (total.Time() > 30000) {
                    // Given up: end whatever is still modal, so the test ends.
                    ADD_FAILURE() << "stopped at step " << step;
                    if (help && help->IsModal())
                        help->EndModal(wxID_CANCEL);
                    else if (wxDialog* open = test::OpenModalDialog())
                        open->EndModal(wxID_CANCEL);
                    return test::OpenModalDialog() == nullptr;
                }
                if (keys.Running())
                    return false;
                if (step > 0 && (!dialog || !dialog->IsModal())) {
                    ADD_FAILURE() << "the dialog closed at step " << step;
                    return true;
                }
                switch (step) {
                case 0: {
                    wxDialog* open = test::OpenModalDialog();
                    if (!open || !open->IsShownOnScreen())
                        return false;
                    if (auto* list = dynamic_cast<ModDelSelectDlg*>(open)) {
                        // The one address of the list, to edit.
                        list->List->SetSelection(0);
                        wxCommandEvent edit(wxEVT_BUTTON, wxID_YES);
                        list->ProcessWindowEvent(edit);
                        return false;
                    }
                    if (open->GetTitle() != c.title) {
                        ADD_FAILURE() << "dialog " << open->GetTitle();
                        open->EndModal(wxID_CANCEL);
                        return true;
                    }
                    dialog = open;
                    field = FieldOf(open);
                    if (!field) {
                        ADD_FAILURE() << "no field in " << open->GetTitle();
                        open->EndModal(wxID_CANCEL);
                        return true;
                    }
                    field->SetFocus();
                    since.Start();
                    step = 1;
                    return false;
                }
                case 1:
                    // Keys go where the focus is: wait for it in the field.
                    if (wxWindow::FindFocus() != field || since.Time() < 300)
                        return false;
                    keys.Send(c.title, c.before);
                    step = 2;
                    return false;
                case 2:
                    if (keys.Since() < 300)  // the last keys' events are handled
                        return false;
                    before = StateOf(field);
                    keys.Send(c.title, "key F1");
                    step = 3;
                    return false;
                case 3:
                    if (!help || !help->IsModal() || !help->IsShownOnScreen()) {
                        if (keys.Since() > 5000)  // a key lost on the way: press again
                            keys.Send(c.title, "key F1");
                        return false;
                    }
                    since.Start();
                    step = 4;
                    return false;
                case 4:
                    // Let the X server's notice of the show arrive first.
                    if (since.Time() < 200)
                        return false;
                    keys.Send("Help.*", "key Escape");
                    step = 5;
                    return false;
                case 5:
                    if (help && help->IsShown()) {
                        if (keys.Since() > 5000)
                            keys.Send("Help.*", "key Escape");
                        return false;
                    }
                    since.Start();
                    step = 6;
                    return false;
                case 6:
                    // The dialog's window takes the X focus back in its own
                    // time: give it that time, as a user would.
                    if (since.Time() < 500)
                        return false;
                    if (wxWindow::FindFocus() != field && since.Time() < 3000)
                        return false;
                    focusBack = wxWindow::FindFocus() == field;
                    back = StateOf(field);
                    keys.Send(c.title, wxString("type '") + c.typedAfter + "'");
                    step = 7;
                    return false;
                default:
                    if (keys.Since() < 300)
                        return false;
                    final = field->GetValue();
                    if (dialog)
                        dialog->EndModal(wxID_CANCEL);
                    return true;
                }
            },
            60000);
        Command(c.command);
        EXPECT_TRUE(player.Done());
        EXPECT_TRUE(focusBack) << "the field lost the keyboard focus";
        EXPECT_EQ(Described(back), Described(before));
        EXPECT_EQ(final.utf8_string(), c.expected);
        test::PumpUntilIdle();
    }
}

// ----- about ---------------------------------------------------------------

TEST_F(MainFrameHelpTest, BothAboutCommandsShowTheAboutBoxWithItsOkButton)
{
    for (int id : {static_cast<int>(wxID_ABOUT), static_cast<int>(MainFrame::ID_SYSMENU_ABOUT)}) {
        wxString seen;
        wxTEST_DIALOG(Command(id), ExpectAbout(&seen));
        EXPECT_EQ(seen, "About Nimbrel...|  Build: Linux-unicode-x64" + wxGetApp().Credits + "|box");
    }
}

// ----- update check --------------------------------------------------------

TEST_F(MainFrameHelpTest, TheSameVersionIsUpToDate)
{
    ServeVersions("NimbrelPro,9.9\r\nNimbrel,1.6\r\n");
    test::LogCapture log;
    Command(MainFrame::ID_CHECK_UPDATE);
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(log.Texts()[0], "Nimbrel is up to date.");
    EXPECT_TRUE(m_launched.empty());
}

TEST_F(MainFrameHelpTest, ANewerVersionAsksAndYesOpensTheDownloadPage)
{
    ServeVersions("Nimbrel,1.7\n");
    test::LogCapture log;
    wxString seen;
    wxTEST_DIALOG(Command(MainFrame::ID_CHECK_UPDATE), ExpectQuestion(wxID_YES, &seen));
    EXPECT_EQ(seen, "Update Available|A newer version of Nimbrel (1.7) is available.\n\n"
                    "Do you want to go online to download it?\n");
    ASSERT_EQ(m_launched.size(), 1u);
    EXPECT_EQ(m_launched[0].first, DesktopLauncher::Target::WebPage);
    EXPECT_EQ(m_launched[0].second, wxGetApp().WebPage);
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(MainFrameHelpTest, NoOpensNothingAndWritesNothing)
{
    ServeVersions("Nimbrel,2.0\n");
    test::LogCapture log;
    wxString seen;
    wxTEST_DIALOG(Command(MainFrame::ID_CHECK_UPDATE), ExpectQuestion(wxID_NO, &seen));
    EXPECT_TRUE(seen.Contains("(2.0)"));
    EXPECT_TRUE(m_launched.empty());
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(MainFrameHelpTest, ABrowserThatCannotStartIsReported)
{
    ServeVersions("Nimbrel,1.7\n");
    m_launchWorks = false;
    test::LogCapture log;
    wxString seen;
    wxTEST_DIALOG(Command(MainFrame::ID_CHECK_UPDATE), ExpectQuestion(wxID_YES, &seen));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "Failed to open link in browser:\n" + wxGetApp().WebPage + "\n");
}


TEST_F(MainFrameHelpTest, NoUsableVersionSaysNoUpdatesFound)
{
    // 1.10 is less than 1.6 as a number: up to date.
    ServeVersions("Nimbrel,1.10\n");
    {
        test::LogCapture log;
        Command(MainFrame::ID_CHECK_UPDATE);
        ASSERT_EQ(log.Texts().size(), 1u);
        EXPECT_EQ(log.Texts()[0], "Nimbrel is up to date.");
    }
    for (const char* list : {"Nimbrel,1.6a\n", "Other,1.7\n", "NimbrelPro,9.9\n", ""}) {
        ServeVersions(list);
        test::LogCapture log;
        Command(MainFrame::ID_CHECK_UPDATE);
        ASSERT_EQ(log.Texts().size(), 1u) << list;
        EXPECT_EQ(log.Texts()[0], "No updates found.") << list;
    }
    EXPECT_TRUE(m_launched.empty());
}

TEST_F(MainFrameHelpTest, ADeadServerReportsTheNetworkErrorThenNoUpdates)
{
    CheckUpdates::VersionListUrl = "http://127.0.0.1:9/soft/versions.txt";
    test::LogCapture log;
    Command(MainFrame::ID_CHECK_UPDATE);
    const auto texts = log.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_TRUE(texts[1].StartsWith("Network Error!\n\nURL:\nhttp://127.0.0.1:9/"));
    EXPECT_EQ(texts[2], "No updates found.");
    EXPECT_EQ(log.Errors().size(), 2u);
}

// ----- notifications -------------------------------------------------------

TEST_F(MainFrameHelpTest, TheNotificationObjectIsMadeWithTheWindow)
{
    ASSERT_NE(m_frame->Notifier, nullptr);
    EXPECT_FALSE(m_frame->NotifierShown);
}

TEST_F(MainFrameHelpTest, AWarningThatCannotBeNotifiedBecomesAWarningBox)
{
    test::LogCapture log;
    m_frame->DoNotify("Unable to save preferences. (E2)", wxICON_WARNING);
    if (m_frame->NotifierShown) {
        // A notification service is running here: the notification is all.
        EXPECT_TRUE(log.Texts().empty());
        return;
    }
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, wxLOG_Warning);
    EXPECT_EQ(log.Entries()[0].text, "Unable to save preferences. (E2)");
}

TEST_F(MainFrameHelpTest, WithoutTheNotificationObjectOnlyWarningsAreShown)
{
    delete m_frame->Notifier;
    m_frame->Notifier = nullptr;
    test::LogCapture log;
    m_frame->DoNotify("Import complete.", wxICON_INFORMATION);
    EXPECT_TRUE(log.Entries().empty());
    m_frame->DoNotify("Unable to save preferences. (E4)", wxICON_WARNING);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, wxLOG_Warning);
    EXPECT_EQ(log.Entries()[0].text, "Unable to save preferences. (E4)");
}

// ----- database folder -----------------------------------------------------

TEST_F(MainFrameHelpTest, TheFolderGoesToTheFileManagerAsOneArgument)
{
    test::TempDir dir;
    const wxString folder = dir.File("My \"weather\" data; $(echo x)");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    m_frame->DatabaseFolder = folder;
    test::LogCapture log;
    Command(MainFrame::ID_OPEN_FOLDER);
    ASSERT_EQ(m_launched.size(), 1u);
    EXPECT_EQ(m_launched[0].first, DesktopLauncher::Target::Folder);
    EXPECT_EQ(m_launched[0].second, folder);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(MainFrameHelpTest, AFileManagerThatCannotStartIsReported)
{
    test::TempDir dir;
    m_frame->DatabaseFolder = dir.Path();
    m_launchWorks = false;
    test::LogCapture log;
    Command(MainFrame::ID_OPEN_FOLDER);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0],
              "Failed to open the folder in the file manager:\n" + dir.Path() + "\n");
}

TEST_F(MainFrameHelpTest, AFileManagerThatIsNotInstalledIsReported)
{
    // The real launcher, on a PATH where no file manager can be found.
    DesktopLauncher::SetHook(nullptr);
    test::TempDir dir, empty;
    m_frame->DatabaseFolder = dir.Path();
    wxString savedPath;
    const bool hadPath = wxGetEnv("PATH", &savedPath);
    wxSetEnv("PATH", empty.Path());
    test::LogCapture log;
    Command(MainFrame::ID_OPEN_FOLDER);
    if (hadPath)
        wxSetEnv("PATH", savedPath);
    else
        wxUnsetEnv("PATH");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0],
              "Failed to open the folder in the file manager:\n" + dir.Path() + "\n");
}

TEST_F(MainFrameHelpTest, AMissingFolderIsReported)
{
    test::TempDir dir;
    m_frame->DatabaseFolder = dir.File("gone");
    test::LogCapture log;
    Command(MainFrame::ID_OPEN_FOLDER);
    EXPECT_TRUE(m_launched.empty());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Errors()[0].Contains(dir.File("gone")));
}

}  // namespace
