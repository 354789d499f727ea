// The main window's menu bar and its menus.
#include "MainFrame.h"

#include "MainApp.h"
#include "Platform.h"

#include <wx/accel.h>
#include <wx/filehistory.h>
#include <wx/fileconf.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include <memory>

namespace {

// A menu item that shows no help text in the status bar. Given an empty help
// text, the toolkit fills in its stock one for a stock command ("Quit this
// program" for Exit); the item is made here and its help emptied again.
wxMenuItem* ItemWithoutHelp(wxMenu* menu, int id, const wxString& label)
{
    class Item : public wxMenuItem {
    public:
        // The item is given its parent menu here, but it joins the menu only through the Append
        // below.
        Item(wxMenu* parent, int itemId, const wxString& text) : wxMenuItem(parent, itemId, text)
        {
            // Emptied straight in the field, after the base constructor has filled it: setting an
            // empty text through the toolkit would bring the stock one back.
            m_help.clear();
        }
    };
    // The menu owns the item from here on; the pointer returned is for use, not for deletion.
    return menu->Append(new Item(menu, id, label));
}

}  // namespace

// Builds new menus at each call and returns the bar without attaching it to the frame. The call
// also changes the frame itself: its accelerator table, FileMenu and RecentFiles are replaced.
wxMenuBar* MainFrame::CreateMenuBar()
{
    wxMenuBar* bar = new wxMenuBar;
    bar->Append(CreateFileMenu(), _("&File"));
    bar->Append(CreateToolsMenu(), _("&Tools"));
    bar->Append(CreateViewMenu(), _("&View"));
    bar->Append(CreateHelpMenu(), _("&Help"));

    // GTK keeps Ctrl+F1 for its own help binding, so the accelerator of
    // "View Help" never fires from the menu: the frame's own table has it too.
    wxAcceleratorEntry keys[1];
    // The key sends the same command id as the "View Help" item, so one handler serves both; the
    // two must change together.
    keys[0].Set(wxACCEL_CTRL, WXK_F1, wxID_HELP);
    // This replaces the frame's whole table. A further key needs a larger array and a matching
    // count here, not a second call.
    SetAcceleratorTable(wxAcceleratorTable(1, keys));
    return bar;
}

wxMenu* MainFrame::CreateFileMenu()
{
    wxMenu* menu = new wxMenu;
    // Kept for later use without ownership: the menu bar deletes the menu.
    FileMenu = menu;
    // The text after the tab is the accelerator, which the toolkit reads from the label, so a
    // translation has to keep it.
    menu->Append(wxID_OPEN, _("&Open Database...\tCtrl+O"), _("Open Nimbrel file"));
    menu->Append(wxID_CLEAR, _("&Close Database...\tCtrl+N"), _("Close Nimbrel file"));
    menu->AppendSeparator();
    menu->Append(ID_FOLDER, _("Change Database &Storage Folder"),
                 _("Select the base folder where all data files will be stored."));
    menu->Append(ID_OPEN_FOLDER, _("Open Database Storage &Folder"),
                 _("Open the Database folder in file explorer."));
    menu->AppendSeparator();
    menu->Append(ID_SAVE_IMAGE, _("Save &Image...\tCtrl+S"), _("Save the screen image"));
    menu->Append(ID_SAVE_DATA, _("&Save Displayed Data...\tCtrl+D"),
                 _("Save currently displayed data to a file"));
    menu->AppendSeparator();
    menu->Append(ID_EXPORT_DATES, _("&Export Displayed Dates...\tCtrl+E"),
                 _("Export ALL data for currently displayed dates to a file"));
    menu->AppendSeparator();
    menu->Append(ID_IMPORT, _("&Import File...\tCtrl+I"), _("Import a BOM weather data file"));
    menu->AppendSeparator();

    wxMenu* recent = new wxMenu;
    delete RecentFiles;  // the window's destructor deletes the current one
    // Nine entries take the ids wxID_FILE1 to wxID_FILE9; an entry's index is its id less
    // wxID_FILE1, so wxID_FILE3 stands for index 2.
    RecentFiles = new wxFileHistory(9, wxID_FILE1);
    // Without a preferences file, or when it gives no configuration, the history just starts
    // empty.
    if (Platform::PreferencesFile().FileExists()) {
        std::unique_ptr<wxFileConfig> config(Platform::NewPreferencesConfig());
        if (config) {
            // Load reads from the current group, so the path is set first. OnClose saves the list
            // under "/Recent": the two names must stay the same.
            config->SetPath("Recent");
            RecentFiles->Load(*config);
        }
    }
    // UseMenu only registers the menu for later changes, so the entries already loaded are added
    // by the next call. Registered before Load, which fills the menus it knows, the submenu would
    // list each file twice.
    RecentFiles->UseMenu(recent);
    RecentFiles->AddFilesToMenu(recent);
    menu->AppendSubMenu(recent, "&Recent Database Files", wxEmptyString);

    menu->Append(ID_DEL_RECENT, _("Clear Recent History"), _("Delete list of recent files"));
    menu->AppendSeparator();
    ItemWithoutHelp(menu, wxID_EXIT, _("E&xit\tAlt+F4"));
    return menu;
}

wxMenu* MainFrame::CreateToolsMenu()
{
    wxMenu* menu = new wxMenu;
    menu->Append(ID_BOM_SITE, _("BOM Main Page"), _("Open BOM web site in browser"));
    menu->Append(ID_BOM_LATEST, _("BOM Latest Weather"),
                 _("Open BOM page explaining latest weather observations"));
    menu->AppendSeparator();
    menu->Append(ID_ADD_URL, _("Add New Data URL"), _("Add a New Data file URL to Sync list"));
    menu->Append(ID_MODIFY_URL, _("Modify URL List"), _("Modify the Data file URL list"));
    menu->AppendSeparator();
    menu->Append(ID_SYNC_URL, _("Import from BOM URLs"),
                 _("Download URL data files in Sync list and Import into Database"));
    return menu;
}

wxMenu* MainFrame::CreateViewMenu()
{
    wxMenu* menu = new wxMenu;
    menu->Append(wxID_PREFERENCES, _("&Preferences..."), _("Edit your view preference settings"));
    menu->AppendSeparator();
    menu->Append(ID_SAVE_PREFS, _("Save Preferences"), _("Save user preference settings"));
    menu->Append(ID_LOAD_PREFS, _("Load Preferences"), _("Load user preference settings"));
    menu->AppendSeparator();
    menu->Append(ID_DEF_FONTS, _("Default Fonts"), _("Reset fonts to default"));
    menu->Append(ID_DEF_COLOURS, _("Default Colours"), _("Reset colours to default"));
    menu->Append(ID_DEF_SCALE, _("Default Scale"), _("Reset scale to default"));
    menu->AppendSeparator();
    // A stock id serves for the date range here; the label and help text given replace the
    // toolkit's own zoom wording.
    menu->Append(wxID_ZOOM_FIT, _("Show All Dates"), _("Show data for all available dates"));
    return menu;
}

wxMenu* MainFrame::CreateHelpMenu()
{
    wxMenu* menu = new wxMenu;
    menu->Append(wxID_HELP, _("&View Help\tCtrl+F1"), _("Open help file"));
    menu->AppendSeparator();
    menu->Append(ID_LICENCE, _("&Licence"), _("View software licence information"));
    menu->Append(ID_CHECK_UPDATE, _("&Check for Updates..."), _("Check online for program updates"));
    menu->AppendSeparator();
    // The label is put together once, so AppName must be set before the menu bar is created.
    ItemWithoutHelp(menu, wxID_ABOUT, "&About " + wxGetApp().AppName + "...");
    return menu;
}
