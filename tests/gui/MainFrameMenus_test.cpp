// The main window's menu bar, identifiers, accelerators and the commands of
// its event table, in a real window.
#include "AboutDialog.h"
#include "CommandTestSupport.h"
#include "GuiTestSupport.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "ModDelSelectDlg.h"
#include "OptionsDlg.h"
#include "Platform.h"
#include "SingleEntryDialog.h"
#include "TestSupport.h"
#include "WeatherList.h"
#include "WeatherRecord.h"

#include <gtest/gtest.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Drives a real MainFrame by its menus at three levels: the labels and ids read from the menu bar,
// key presses simulated in the shown window, and a table of commands sent straight to the frame as
// events. Make builds the window and must come before OpenStation or Send, which use it;
// WritePreferences must come before Make, because the recent files are filled in while the frame
// is constructed. The user data folder is wiped before and after each test, so no preferences pass
// from one test to the next.
class MenuTest : public testing::Test {
protected:
    void SetUp() override
    {
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
    }
    void TearDown() override
    {
        // The weak reference is null when the test never made a window or the window has already
        // gone, as after Exit. Destroy only queues a top-level window for deletion; the pump lets
        // that happen before the folder is removed below.
        if (frame) {
            frame->Destroy();
            test::PumpUntilIdle();
        }
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
    }

    // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
    // without the file.
    void WritePreferences(const std::string& ini)
    {
        // SetUp removed this folder, so it has to be made again before a file can be written into
        // it.
        wxFileName::Mkdir(Platform::UserDataFolder(), 0777, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(test::WriteBytes(Platform::PreferencesFile().GetFullPath(), ini));
    }

    // Call it once in a test: a second call would overwrite the weak reference, and TearDown would
    // then destroy only the newer window. Tests that just read the menus pass false; those that
    // press keys or need focus must have the window shown.
    MainFrame* Make(bool show = true)
    {
        frame = new MainFrame(nullptr, wxID_ANY);
        // Points the frame at the test's own temporary folder, where the tests put their station
        // and URL list and where they look for what the commands leave behind.
        frame->DatabaseFolder = folder.Path();
        if (show) {
            frame->Show();
            wxTheApp->SetTopWindow(frame);
            // Showing a window is asynchronous on X, and keys sent before it is on the screen
            // would not reach it.
            test::PumpUntil([&] { return frame->IsShownOnScreen(); });
            test::PumpUntilIdle();
        }
        return frame;
    }

    // Saves a station database of a real Bureau file and opens it.
    void OpenStation()
    {
        // The path opened is built from the name the list itself gives its database, so it matches
        // what SaveDatabase has just written. The ASSERTs end this helper only; a caller that
        // depends on the open database goes on after a failure.
        WeatherList list;
        ASSERT_TRUE(list.LoadJSONFile(test::DataPath("bureau/IDN60903.94941.json")));
        ASSERT_TRUE(list.SaveDatabase(folder.Path()));
        frame->FileOpen(wxFileName(folder.Path(), list.DatabaseFileName("", ""), "zip").GetFullPath());
        ASSERT_TRUE(frame->State.DatabaseOpen);
    }

    // The event is handled before this returns, a modal dialog included. It bypasses the menu, so
    // a disabled item does not stop it: a caller that cares must look at IsEnabled first.
    void Send(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    test::TempDir folder;
    test::ActiveLoop loop;
    wxWeakRef<MainFrame> frame;
};

// One line of a menu: an item, a separator or a submenu.
struct Line {
    int id;  // wxID_SEPARATOR for a separator, wxID_ANY for the submenu
    const char* label;
    const char* help;
};
constexpr int Sep = wxID_SEPARATOR;
// A marker rather than an expected id: for this line the test asks only whether the item has a
// submenu, and its id is not compared.
constexpr int Sub = wxID_ANY;

// Items are compared by position, so a new, moved or dropped item fails here until the table has
// the same lines in the same order. Labels are compared whole, with the mnemonic's ampersand and
// the accelerator after the tab.
TEST_F(MenuTest, MenuBarHoldsTheFourMenusWithEveryItem)
{
    Make(false);
    struct Menu {
        const char* title;
        std::vector<Line> lines;
    };
    const Menu menus[] = {
        {"&File",
         {
             {wxID_OPEN, "&Open Database...\tCtrl+O", "Open Nimbrel file"},
             {wxID_CLEAR, "&Close Database...\tCtrl+N", "Close Nimbrel file"},
             {Sep, "", ""},
             {MainFrame::ID_FOLDER, "Change Database &Storage Folder",
              "Select the base folder where all data files will be stored."},
             {MainFrame::ID_OPEN_FOLDER, "Open Database Storage &Folder",
              "Open the Database folder in file explorer."},
             {Sep, "", ""},
             {MainFrame::ID_SAVE_IMAGE, "Save &Image...\tCtrl+S", "Save the screen image"},
             {MainFrame::ID_SAVE_DATA, "&Save Displayed Data...\tCtrl+D",
              "Save currently displayed data to a file"},
             {Sep, "", ""},
             {MainFrame::ID_EXPORT_DATES, "&Export Displayed Dates...\tCtrl+E",
              "Export ALL data for currently displayed dates to a file"},
             {Sep, "", ""},
             {MainFrame::ID_IMPORT, "&Import File...\tCtrl+I", "Import a BOM weather data file"},
             {Sep, "", ""},
             {Sub, "&Recent Database Files", ""},
             {MainFrame::ID_DEL_RECENT, "Clear Recent History", "Delete list of recent files"},
             {Sep, "", ""},
             {wxID_EXIT, "E&xit\tAlt+F4", ""},
         }},
        {"&Tools",
         {
             {MainFrame::ID_BOM_SITE, "BOM Main Page", "Open BOM web site in browser"},
             {MainFrame::ID_BOM_LATEST, "BOM Latest Weather",
              "Open BOM page explaining latest weather observations"},
             {Sep, "", ""},
             {MainFrame::ID_ADD_URL, "Add New Data URL", "Add a New Data file URL to Sync list"},
             {MainFrame::ID_MODIFY_URL, "Modify URL List", "Modify the Data file URL list"},
             {Sep, "", ""},
             {MainFrame::ID_SYNC_URL, "Import from BOM URLs",
              "Download URL data files in Sync list and Import into Database"},
         }},
        {"&View",
         {
             {wxID_PREFERENCES, "&Preferences...", "Edit your view preference settings"},
             {Sep, "", ""},
             {MainFrame::ID_SAVE_PREFS, "Save Preferences", "Save user preference settings"},
             {MainFrame::ID_LOAD_PREFS, "Load Preferences", "Load user preference settings"},
             {Sep, "", ""},
             {MainFrame::ID_DEF_FONTS, "Default Fonts", "Reset fonts to default"},
             {MainFrame::ID_DEF_COLOURS, "Default Colours", "Reset colours to default"},
             {MainFrame::ID_DEF_SCALE, "Default Scale", "Reset scale to default"},
             {Sep, "", ""},
             {wxID_ZOOM_FIT, "Show All Dates", "Show data for all available dates"},
         }},
        {"&Help",
         {
             {wxID_HELP, "&View Help\tCtrl+F1", "Open help file"},
             {Sep, "", ""},
             {MainFrame::ID_LICENCE, "&Licence", "View software licence information"},
             {MainFrame::ID_CHECK_UPDATE, "&Check for Updates...",
              "Check online for program updates"},
             {Sep, "", ""},
             {wxID_ABOUT, "&About Nimbrel...", ""},
         }},
    };

    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // The count must be right before the loop, which indexes both the bar and the table up to 3;
    // the size check inside it protects the line index in the same way.
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(frame->FileMenu, bar->GetMenu(0));
    for (size_t m = 0; m < 4; ++m) {
        SCOPED_TRACE(menus[m].title);
        EXPECT_EQ(bar->GetMenuLabel(m), menus[m].title);
        const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
        ASSERT_EQ(items.size(), menus[m].lines.size());
        size_t i = 0;
        for (const wxMenuItem* item : items) {
            const Line& line = menus[m].lines[i++];
            SCOPED_TRACE(line.label);
            // Separators have no label, help or kind worth comparing. The index has already moved
            // on, so skipping the rest keeps items and lines in step.
            if (line.id == Sep) {
                EXPECT_TRUE(item->IsSeparator());
                continue;
            }
            EXPECT_EQ(item->GetItemLabel(), line.label);
            // A stock item without help text has none: not the toolkit's stock
            // text ("Quit this program" for Exit).
            EXPECT_EQ(item->GetHelp(), wxString(line.help));
            EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
            if (line.id == Sub)
                EXPECT_TRUE(item->IsSubMenu());
            else
                EXPECT_EQ(item->GetId(), line.id);
        }
    }
}

// The numbers are written out instead of being derived from each other, so an identifier added in
// the middle that shifts those after it is noticed. Values 102 and 135 to 143 are not covered.
TEST_F(MenuTest, IdentifiersKeepTheirValues)
{
    const std::pair<int, int> ids[] = {
        {ModDelSelectDlg::ID_LIST, 101},      {MainFrame::ID_STATUSBAR, 103},
        {MainFrame::ID_LICENCE, 104},         {MainFrame::ID_CHECK_UPDATE, 105},
        {MainFrame::ID_IMPORT, 106},          {MainFrame::ID_FOLDER, 107},
        {MainFrame::ID_OPEN_FOLDER, 108},     {MainFrame::ID_SAVE_IMAGE, 109},
        {MainFrame::ID_SAVE_DATA, 110},       {MainFrame::ID_EXPORT_DATES, 111},
        {MainFrame::ID_DEL_RECENT, 112},      {MainFrame::ID_BOM_SITE, 113},
        {MainFrame::ID_BOM_LATEST, 114},      {MainFrame::ID_ADD_URL, 115},
        {MainFrame::ID_MODIFY_URL, 116},      {MainFrame::ID_SYNC_URL, 117},
        {MainFrame::ID_SAVE_PREFS, 118},      {MainFrame::ID_LOAD_PREFS, 119},
        {MainFrame::ID_DEF_FONTS, 120},       {MainFrame::ID_DEF_COLOURS, 121},
        {MainFrame::ID_DEF_SCALE, 122},       {MainFrame::ID_START_DATE, 123},
        {MainFrame::ID_END_DATE, 124},        {MainFrame::ID_PARAMETER1, 125},
        {MainFrame::ID_PARAMETER2, 126},      {MainFrame::ID_MIN1, 127},
        {MainFrame::ID_MIN2, 128},            {MainFrame::ID_MAX1, 129},
        {MainFrame::ID_MAX2, 130},            {MainFrame::ID_TIMER, 131},
        {MainFrame::ID_MESSAGE, 132},         {MainFrame::ID_WORKER, 133},
        {MainFrame::ID_LAST, 134},            {MainFrame::ID_SYSMENU_ABOUT, 144},
    };
    for (const auto& [id, value] : ids)
        EXPECT_EQ(id, value);
    // The menu item of "Import from BOM URLs" sends 117.
    Make(false);
    // The lookup uses the bare number, not the constant, which ties the number to the item itself
    // and not just to its name in the code.
    wxMenuItem* item = frame->GetMenuBar()->FindItem(117);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabelText(), "Import from BOM URLs");
}

TEST_F(MenuTest, RecentFilesSubmenuIsEmptyWithoutPreferences)
{
    Make(false);
    ASSERT_NE(frame->RecentFiles, nullptr);
    EXPECT_EQ(frame->RecentFiles->GetMaxFiles(), 9u);
    EXPECT_EQ(frame->RecentFiles->GetBaseId(), wxID_FILE1);
    EXPECT_EQ(frame->RecentFiles->GetCount(), 0u);
    // FindItem looks the label up without its ampersand and gives an id; FindChildItem turns that
    // id into the item, searching this menu only and not its submenus.
    wxMenuItem* sub = frame->FileMenu->FindChildItem(frame->FileMenu->FindItem("Recent Database Files"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetSubMenu()->GetMenuItemCount(), 0u);
}

TEST_F(MenuTest, RecentFilesSubmenuListsAtMostNineSavedFiles)
{
    std::string ini = "[INIT]\r\nMAX=0\r\n[Recent]\r\n";
    // Writes ten entries, one more than the history holds. The site numbers run from 94701 to
    // 94709 and the tenth is 94700 (10 % 10 = 0), so each entry can be told apart.
    for (int n = 1; n <= 10; ++n)
        ini += "file" + std::to_string(n) + "=/data/Nimbrel-9470" + std::to_string(n % 10) +
               "-Site.zip\r\n";
    WritePreferences(ini);
    Make(false);
    ASSERT_EQ(frame->RecentFiles->GetCount(), 9u);
    EXPECT_EQ(frame->RecentFiles->GetHistoryFile(0), "/data/Nimbrel-94701-Site.zip");
    // Index 8 is the ninth entry, 94709: the files keep the order of the preferences, and it is
    // the tenth, 94700, that is dropped.
    EXPECT_EQ(frame->RecentFiles->GetHistoryFile(8), "/data/Nimbrel-94709-Site.zip");
    const wxList& menus = frame->RecentFiles->GetMenus();
    ASSERT_EQ(menus.GetCount(), 1u);
    wxMenu* recent = static_cast<wxMenu*>(menus.GetFirst()->GetData());
    ASSERT_EQ(recent->GetMenuItemCount(), 9u);
    EXPECT_EQ(recent->FindItemByPosition(0)->GetId(), wxID_FILE1);
    EXPECT_EQ(recent->FindItemByPosition(8)->GetId(), wxID_FILE9);
    // Only a part of the label is compared, because the history puts a number before the name and
    // may shorten the path.
    EXPECT_TRUE(recent->FindItemByPosition(0)->GetItemLabelText().Contains("Nimbrel-94701-Site.zip"));
}

TEST_F(MenuTest, HighlightingAnItemShowsItsHelpText)
{
    Make();
    const std::pair<int, const char*> cases[] = {
        {MainFrame::ID_IMPORT, "Import a BOM weather data file"},
        {MainFrame::ID_SYNC_URL, "Download URL data files in Sync list and Import into Database"},
        {wxID_ZOOM_FIT, "Show data for all available dates"},
        {MainFrame::ID_CHECK_UPDATE, "Check online for program updates"},
        // Stock commands without help text of their own show none.
        {wxID_EXIT, ""},
        {wxID_ABOUT, ""},
    };
    for (const auto& [id, help] : cases) {
        SCOPED_TRACE(help);
        // Some text must be there first: for Exit and About the expected help is empty, and an
        // empty status bar would pass even if the highlight did nothing.
        frame->StatusBar->SetStatusText("earlier text", 0);
        wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, id);
        highlight.SetEventObject(frame);
        frame->ProcessWindowEvent(highlight);
        EXPECT_EQ(frame->StatusBar->GetStatusText(0), help);
    }
}

// Real key presses through the X server reach the commands their menu
// items name, Ctrl+F1 included (GTK keeps that key for itself); the items
// of the database commands do nothing while no database is open.
TEST_F(MenuTest, AcceleratorKeysReachTheirCommands)
{
    Make();
    // Handlers added with Bind run before the event table, and this one does not call Skip, so the
    // event ends here. That is why Alt+F4 does not close the window halfway through the keys and
    // Ctrl+N does not close the database.
    std::vector<int> received;
    // Only the routing is checked here: the commands' own handlers do not run.
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { received.push_back(event.GetId()); });
    struct Key {
        int code;
        int modifiers;
        int id;
        bool needsDatabase;
    };
    const Key keys[] = {
        {'O', wxMOD_CONTROL, wxID_OPEN, false},
        {'N', wxMOD_CONTROL, wxID_CLEAR, true},
        {'S', wxMOD_CONTROL, MainFrame::ID_SAVE_IMAGE, true},
        {'D', wxMOD_CONTROL, MainFrame::ID_SAVE_DATA, true},
        {'E', wxMOD_CONTROL, MainFrame::ID_EXPORT_DATES, true},
        {'I', wxMOD_CONTROL, MainFrame::ID_IMPORT, false},
        {WXK_F1, wxMOD_CONTROL, wxID_HELP, false},
        {WXK_F4, wxMOD_ALT, wxID_EXIT, false},
    };
    // The keys are pressed in a text field of the window, as in the chart's
    // scale fields: GTK's text entry binds Ctrl+F1 to its own help signal.
    wxTextCtrl* field = new wxTextCtrl(frame, wxID_ANY, "10");
    frame->Layout();
    test::StderrCapture errors;
    wxUIActionSimulator sim;
    // The closed round must come first, since nothing here closes the database again. In it
    // Ctrl+N, S, D and E must stay silent while the other four keys arrive; in the open round all
    // eight do.
    for (bool open : {false, true}) {
        if (open)
            OpenStation();
        // Brings the items' enabled state up to date with the database now, instead of at some
        // later idle moment, because an accelerator follows the state of its item.
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        test::PumpUntilIdle(200);
        ASSERT_TRUE(test::FocusForKeys(field));
        for (const Key& key : keys) {
            SCOPED_TRACE(wxString::Format("id %d, database open %d", key.id, open));
            const bool reaches = open || !key.needsDatabase;
            received.clear();
            sim.Char(key.code, key.modifiers);
            if (reaches) {
                EXPECT_TRUE(test::PumpUntil([&] { return !received.empty(); }, 3000));
            }
            // Waits even after the event has arrived, so that a key delivered twice gives two
            // entries and fails the size check. For a key that must do nothing, this wait is the
            // only chance for a wrong event to show up.
            test::PumpUntilIdle(200);
            if (!reaches) {
                EXPECT_TRUE(received.empty());
                continue;
            }
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received.front(), key.id);
        }
    }
    const std::string err = errors.Text();
    EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
}

// A menu pick as the user makes it: Alt+T opens the Tools menu, Return
// picks its first item, "BOM Main Page", whose handler opens the browser.
TEST_F(MenuTest, MenuPickedWithTheKeyboardRunsItsCommand)
{
    Make();
    test::LauncherRecorder launcher;
    ASSERT_TRUE(test::FocusForKeys(frame));
    test::StderrCapture errors;
    wxUIActionSimulator sim;
    sim.Char('T', wxMOD_ALT);
    // The menu must be open before Return is sent, or the key would go to the window instead of
    // the first item.
    test::PumpUntilIdle(500);
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(test::PumpUntil([&] { return !launcher.calls.empty(); }, 3000));
    const std::string err = errors.Text();
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].what, "https://www.bom.gov.au");
    EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
}

// Each command of the Tools menu and "Import File..." reached as the user
// reaches them: the menu opened by its mnemonic and the item picked with the
// arrow keys, or the accelerator; the handler's first effect is checked.
TEST_F(MenuTest, ToolsAndImportCommandsRunFromTheKeyboard)
{
    Make();
    // "Modify URL List" needs this file: without one it logs an error instead of opening its
    // dialog, as its line in the command table shows.
    ASSERT_TRUE(test::WriteBytes(wxFileName(folder.Path(), "BOM_URL_List.txt").GetFullPath(),
                                 "https://a.example/fwo/1.axf\r\n"));
    test::LauncherRecorder launcher;
    test::ScriptedChooser chooser;
    struct Pick {
        const char* what;
        // Counts presses of Down from the first item, which is already selected when the menu
        // opens. Separators are passed over: "Add New Data URL" is the fourth line of the menu but
        // needs 2, after "BOM Latest Weather" with 1.
        int downs;  // -1: Ctrl+I instead of the Tools menu
        std::function<bool()> done;
    };
    wxString dialogSeen;
    const Pick picks[] = {
        {"BOM Latest Weather", 1,
         [&] {
             return launcher.calls.size() == 1 &&
                    launcher.calls[0].what.EndsWith("/about-weather-observations.shtml");
         }},
        {"Add New Data URL", 2, [&] { return dialogSeen == "Add New Data URL"; }},
        {"Modify URL List", 3, [&] { return dialogSeen == "Select URL to Modify or Delete:"; }},
        {"Import File", -1, [&] { return chooser.Requests().size() == 1; }},
    };
    test::StderrCapture errors;
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.what);
        // The done conditions ask for exactly one call or request, or for a title, so what the
        // previous pick left must be cleared first.
        launcher.calls.clear();
        chooser.Clear();
        dialogSeen.clear();
        // A dialog that opens is noted and closed.
        test::Repeater closer([&] {
            // ShowModal holds the command's handler until the dialog ends, so the dialog has to be
            // closed from in here. One that is not yet on the screen is left for a later try.
            wxDialog* dialog = test::OpenModalDialog();
            if (!dialog || !dialog->IsShownOnScreen())
                return false;
            dialogSeen = dialog->GetTitle();
            dialog->EndModal(wxID_CANCEL);
            return true;
        });
        ASSERT_TRUE(test::FocusForKeys(frame));
        wxUIActionSimulator sim;
        if (pick.downs < 0) {
            sim.Char('I', wxMOD_CONTROL);
        } else {
            sim.Char('T', wxMOD_ALT);
            test::PumpUntilIdle(300);
            for (int i = 0; i < pick.downs; ++i) {
                sim.Char(WXK_DOWN);
                // Lets the menu take each press before the next; the selection would otherwise lag
                // behind and Return could pick a different item.
                test::PumpUntilIdle(100);
            }
            sim.Char(WXK_RETURN);
        }
        EXPECT_TRUE(test::PumpUntil(pick.done, 5000));
        // The condition can be true while the handler is still returning from its dialog; this
        // lets it finish before the next pick takes the focus.
        test::PumpUntilIdle(200);
    }
    const std::string err = errors.Text();
    EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
}

// ---------------------------------------------------------------------------
// The commands of the event table, one line each: what the command does when
// it is sent to the real window with no station database open. Commands
// whose handlers arrive later join the table with their own line.

class CommandTableTest : public MenuTest {
public:
    // Public, like the small functions below, because the table's lambdas are not members: they
    // get the fixture by reference and could not reach the protected members of MenuTest.
    test::LauncherRecorder launcher;
    test::ScriptedChooser chooser;
    // Points at a capture that lives for one pass of the loop in EachCommandReachesItsHandler. It
    // is set after arrange has run, so it is for dialogs and check to read, not for arrange.
    test::LogCapture* log = nullptr;
    MainFrame* Frame() { return frame; }
    void Open() { OpenStation(); }
    const wxString& Folder() { return folder.Path(); }
};

using Expectations = std::vector<std::shared_ptr<wxModalExpectation>>;

// The steps run in this order: arrange, comparison of the item's state with enabled, dialogs,
// sending the command, check. With enabled false the line ends at the comparison and its check
// never runs. A null dialogs means that no dialog may open.
struct Command {
    int id;
    const char* name;
    std::function<void(CommandTableTest&)> arrange;  // null: no database open
    bool enabled;  // after arrange
    std::function<Expectations(CommandTableTest&)> dialogs;
    std::function<void(CommandTableTest&)> check;
};

// A dialog of type T, answered with the id, its details checked first.
template <class T>
class ExpectDialog : public wxExpectModalBase<T, ExpectDialog<T>> {
public:
    ExpectDialog(int id, std::function<void(T*)> look) : m_id(id), m_look(std::move(look)) {}

protected:
    // Called in place of showing the dialog; the returned id is what the handler gets from
    // ShowModal. A null m_look means that a dialog of the right type is enough.
    int OnInvoked(T* dlg) const override
    {
        if (m_look)
            m_look(dlg);
        return m_id;
    }

private:
    int m_id;
    std::function<void(T*)> m_look;
};

// Both the level and the whole text must match, so the same words logged as an error, or a longer
// message that contains them, do not count.
bool HasStatus(const test::LogCapture& log, const wxString& text)
{
    for (const auto& entry : log.Entries())
        if (entry.level == wxLOG_Status && entry.text == text)
            return true;
    return false;
}

bool HasError(const test::LogCapture& log, const wxString& text)
{
    for (const wxString& error : log.Errors())
        if (error == text)
            return true;
    return false;
}

void OpenDatabase(CommandTableTest& t)
{
    t.Open();
}

// For disabled commands this is never called. For Preferences and About the real test is the
// expected dialog, and nothing is left to look at afterwards.
void NothingHappens(CommandTableTest& t) {}

// The lines run from top to bottom in one window. A database left open is closed between them, but
// other changes stay, so the order can matter when a line is added or moved.
const Command Commands[] = {
    {wxID_OPEN, "Open Database", nullptr, true, nullptr,
     [](CommandTableTest& t) {
         // No answer is scripted, so the command ends as a cancelled dialog would: one request is
         // recorded and no database opens.
         ASSERT_EQ(t.chooser.Requests().size(), 1u);
         EXPECT_EQ(t.chooser.Requests()[0].kind, "open one");
         EXPECT_FALSE(t.Frame()->State.DatabaseOpen);
     }},
    {wxID_CLEAR, "Close Database, none open", nullptr, false, nullptr, NothingHappens},
    {wxID_CLEAR, "Close Database", OpenDatabase, true, nullptr,
     [](CommandTableTest& t) { EXPECT_FALSE(t.Frame()->State.DatabaseOpen); }},
    {MainFrame::ID_SAVE_IMAGE, "Save Image, no database", nullptr, false, nullptr, NothingHappens},
    {MainFrame::ID_SAVE_DATA, "Save Displayed Data, no database", nullptr, false, nullptr,
     NothingHappens},
    {MainFrame::ID_EXPORT_DATES, "Export Displayed Dates, no database", nullptr, false, nullptr,
     NothingHappens},
    {MainFrame::ID_DEL_RECENT, "Clear Recent History",
     [](CommandTableTest& t) {
         // Puts at least one file into the history, so that a count of 0 afterwards shows it was
         // cleared.
         t.Frame()->RecentFiles->AddFileToHistory("/data/Nimbrel-94941-Batemans_Bay.zip");
     },
     true, nullptr,
     [](CommandTableTest& t) { EXPECT_EQ(t.Frame()->RecentFiles->GetCount(), 0u); }},
    {MainFrame::ID_IMPORT, "Import File with a database open", OpenDatabase, true, nullptr,
     [](CommandTableTest& t) {
         // The database is closed first and stays closed when the dialog is cancelled.
         EXPECT_EQ(t.chooser.Requests().size(), 1u);
         EXPECT_FALSE(t.Frame()->State.DatabaseOpen);
         EXPECT_EQ(t.Frame()->ProgressDialog, nullptr);
     }},
    {MainFrame::ID_SAVE_DATA, "Save Displayed Data", OpenDatabase, true, nullptr,
     [](CommandTableTest& t) {
         ASSERT_EQ(t.chooser.Requests().size(), 1u);
         EXPECT_EQ(t.chooser.Requests()[0].kind, "save");
     }},
    {MainFrame::ID_EXPORT_DATES, "Export Displayed Dates", OpenDatabase, true, nullptr,
     [](CommandTableTest& t) {
         ASSERT_EQ(t.chooser.Requests().size(), 1u);
         EXPECT_EQ(t.chooser.Requests()[0].kind, "save");
     }},
    {MainFrame::ID_SAVE_PREFS, "Save Preferences", nullptr, true, nullptr,
     [](CommandTableTest& t) {
         // SetUp removed the user data folder, so a file left by an earlier test cannot satisfy
         // this.
         EXPECT_TRUE(Platform::PreferencesFile().FileExists());
         EXPECT_TRUE(HasStatus(*t.log, "Saved Preferences"));
     }},
    {MainFrame::ID_LOAD_PREFS, "Load Preferences", nullptr, true, nullptr,
     [](CommandTableTest& t) { EXPECT_TRUE(HasStatus(*t.log, "Loaded Preferences")); }},
    {MainFrame::ID_DEF_FONTS, "Default Fonts",
     [](CommandTableTest& t) { t.Frame()->View.TitleHeight = 7; }, true, nullptr,
     [](CommandTableTest& t) { EXPECT_EQ(t.Frame()->View.TitleHeight, 2.5); }},
    {MainFrame::ID_DEF_COLOURS, "Default Colours",
     [](CommandTableTest& t) {
         // Both values differ from the expected defaults, red and 0; without this the check would
         // pass even if the command did nothing.
         t.Frame()->View.Data1Colour = wxColour(0, 255, 0);
         t.Frame()->View.BackType = 1;
     },
     true, nullptr,
     [](CommandTableTest& t) {
         EXPECT_EQ(t.Frame()->View.Data1Colour, wxColour(255, 0, 0));
         EXPECT_EQ(t.Frame()->View.BackType, 0);
     }},
    {MainFrame::ID_DEF_SCALE, "Default Scale",
     [](CommandTableTest& t) {
         t.Open();
         // An unlikely value used as a mark: the check asks only that it has gone, not which
         // minimum took its place.
         t.Frame()->State.Min1 = 12345;
         t.Frame()->State.ScaleEdited = true;
     },
     true, nullptr,
     [](CommandTableTest& t) {
         EXPECT_NE(t.Frame()->State.Min1, 12345);
         EXPECT_FALSE(t.Frame()->State.ScaleEdited);
     }},
    {MainFrame::ID_SAVE_IMAGE, "Save Image", OpenDatabase, true, nullptr,
     [](CommandTableTest& t) {
         ASSERT_EQ(t.chooser.Requests().size(), 1u);
         EXPECT_EQ(t.chooser.Requests()[0].kind, "save");
     }},
    {wxID_ZOOM_FIT, "Show All Dates",
     [](CommandTableTest& t) {
         t.Open();
         // Narrows the range to the last day, so the command has to move the start back to the
         // first. This proves something only while the station's data covers more than one day.
         t.Frame()->State.StartDate = t.Frame()->State.Database.last_local.GetDateOnly();
     },
     true, nullptr,
     [](CommandTableTest& t) {
         EXPECT_EQ(t.Frame()->State.StartDate, t.Frame()->State.Database.first_local.GetDateOnly());
     }},
    {MainFrame::ID_FOLDER, "Change Database Storage Folder", nullptr, true, nullptr,
     [](CommandTableTest& t) {
         ASSERT_EQ(t.chooser.Requests().size(), 1u);
         EXPECT_EQ(t.chooser.Requests()[0].kind, "folder");
         EXPECT_EQ(t.Frame()->DatabaseFolder, t.Folder());
     }},
    {MainFrame::ID_OPEN_FOLDER, "Open Database Storage Folder", nullptr, true, nullptr,
     [](CommandTableTest& t) {
         ASSERT_EQ(t.launcher.calls.size(), 1u);
         EXPECT_EQ(t.launcher.calls[0].target, DesktopLauncher::Target::Folder);
         EXPECT_EQ(t.launcher.calls[0].what, t.Folder());
     }},
    {wxID_PREFERENCES, "Preferences", nullptr, true,
     [](CommandTableTest& t) {
         return Expectations{std::make_shared<ExpectDialog<OptionsDlg>>(wxID_CANCEL, nullptr)};
     },
     NothingHappens},
    {wxID_ABOUT, "About", nullptr, true,
     [](CommandTableTest& t) {
         return Expectations{std::make_shared<ExpectDialog<AboutDialog>>(wxID_OK, nullptr)};
     },
     NothingHappens},
    // (Help, Licence and context help need the help book, Check for Updates
    // the maker's server: their own tests cover them.)
    {MainFrame::ID_IMPORT, "Import File", nullptr, true, nullptr,
     [](CommandTableTest& t) {
         // Cancelled file dialog: nothing starts.
         ASSERT_EQ(t.chooser.Requests().size(), 1u);
         const auto& r = t.chooser.Requests()[0];
         EXPECT_EQ(r.kind, "open several");
         EXPECT_EQ(r.request.title, InputFileTitle);
         EXPECT_EQ(r.request.wildcard, ImportFileFilter);
         EXPECT_EQ(r.request.okLabel, "Select Files");
         EXPECT_EQ(r.request.parent, t.Frame());
         EXPECT_EQ(t.Frame()->ProgressDialog, nullptr);
         EXPECT_FALSE(t.Frame()->IsWorkerRunning());
     }},
    {MainFrame::ID_BOM_SITE, "BOM Main Page", nullptr, true, nullptr,
     [](CommandTableTest& t) {
         ASSERT_EQ(t.launcher.calls.size(), 1u);
         EXPECT_EQ(t.launcher.calls[0].target, DesktopLauncher::Target::WebPage);
         EXPECT_EQ(t.launcher.calls[0].what, "https://www.bom.gov.au");
     }},
    {MainFrame::ID_BOM_LATEST, "BOM Latest Weather", nullptr, true, nullptr,
     [](CommandTableTest& t) {
         ASSERT_EQ(t.launcher.calls.size(), 1u);
         EXPECT_EQ(t.launcher.calls[0].what,
                   "https://www.bom.gov.au/catalogue/observations/about-weather-observations.shtml");
     }},
    {MainFrame::ID_ADD_URL, "Add New Data URL", nullptr, true,
     [](CommandTableTest& t) {
         // The lambda below keeps its own copy of the pointer, because it runs later, during Send,
         // when this function has already returned.
         MainFrame* frame = t.Frame();
         return Expectations{std::make_shared<ExpectDialog<SingleEntryDialog>>(
             wxID_CANCEL, [frame](SingleEntryDialog* dlg) {
                 EXPECT_EQ(dlg->GetTitle(), "Add New Data URL");
                 // The topic is 7 while the dialog is open and 0 in the check below, so the
                 // handler must set it before showing the dialog and reset it afterwards.
                 EXPECT_EQ(frame->HelpTopic, 7);
             })};
     },
     [](CommandTableTest& t) {
         EXPECT_EQ(t.Frame()->HelpTopic, 0);
         EXPECT_FALSE(wxFileExists(wxFileName(t.Folder(), "BOM_URL_List.txt").GetFullPath()));
     }},
    {MainFrame::ID_MODIFY_URL, "Modify URL List", nullptr, true, nullptr,
     [](CommandTableTest& t) { EXPECT_TRUE(HasError(*t.log, "URL List not found.")); }},
    {MainFrame::ID_SYNC_URL, "Import from BOM URLs", nullptr, true, nullptr,
     [](CommandTableTest& t) {
         // There is no list because the folder is the test's own and the cancelled "Add New Data
         // URL" above wrote none. The command must stop at that point, before any progress dialog
         // is made.
         EXPECT_TRUE(HasError(*t.log, "URL List not found."));
         EXPECT_EQ(t.Frame()->ProgressDialog, nullptr);
     }},
    // Last: the window goes.
    {wxID_EXIT, "Exit", nullptr, true, nullptr,
     [](CommandTableTest& t) {
         // Frame() reads the weak reference, which turns null only once the window is really
         // deleted, some time after the command returns. A line placed after this one would use a
         // null frame.
         EXPECT_TRUE(test::PumpUntil([&] { return t.Frame() == nullptr; }, 3000));
     }},
};

// The system menu's About command (no item of the menu bar sends it).
TEST_F(CommandTableTest, SystemMenuAboutOpensTheAboutBox)
{
    // This command cannot be a line of the table, because the loop there requires a menu item with
    // the command's id.
    Make();
    wxTestingModalHook hook(__FILE__, __LINE__, "about");
    ExpectDialog<AboutDialog> about(wxID_OK, nullptr);
    hook.AddExpectation(about);
    Send(MainFrame::ID_SYSMENU_ABOUT);
    hook.CheckUnmetExpectations();
}

TEST_F(CommandTableTest, EachCommandReachesItsHandler)
{
    Make();
    for (const Command& command : Commands) {
        SCOPED_TRACE(command.name);
        launcher.calls.clear();
        chooser.Clear();
        // Goes through the window's own close command, so each line starts with no database open
        // whatever the one before it did; a line that needs one opens it in arrange.
        if (frame->State.DatabaseOpen)
            Send(wxID_CLEAR);
        if (command.arrange)
            command.arrange(*this);
        // Created after arrange, so messages from opening a database there are not taken for those
        // of the command under test.
        test::LogCapture capture;
        log = &capture;
        wxMenuItem* item = frame->GetMenuBar()->FindItem(command.id);
        ASSERT_NE(item, nullptr);
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_EQ(item->IsEnabled(), command.enabled);
        // A user could not pick this item, and Send would run the handler all the same, so the
        // line is finished here.
        if (!command.enabled)
            continue;
        {
            // Every dialog shown must be one the line expects.
            wxTestingModalHook hook(__FILE__, __LINE__, command.name);
            // The hook keeps only pointers to the expectations; this local must hold them until
            // the command has run and the hook has been checked.
            Expectations dialogs = command.dialogs ? command.dialogs(*this) : Expectations{};
            for (const auto& dialog : dialogs)
                hook.AddExpectation(*dialog);
            Send(command.id);
            // Dialogs and other work that a handler puts off until later must come while the hook
            // still exists, otherwise an unexpected dialog would open for real and block the test.
            test::PumpUntilIdle(300);
            hook.CheckUnmetExpectations();
        }
        command.check(*this);
        log = nullptr;
    }
}

}  // namespace
