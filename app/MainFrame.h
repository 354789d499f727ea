// The main window: the program's only top-level window and the owner of what
// the user works with. Its code is split by concern over MainFrame*.cpp; each
// block below names the file that holds its definitions.
#pragma once

#include "ChartState.h"
#include "ViewOptions.h"
#include "WorkerStatus.h"

#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/statusbr.h>

class wxFileHistory;
class wxMenu;
class wxMenuBar;
class wxNotificationMessage;

class MainFrame : public wxFrame, public WorkerHost {
public:
    // The main window's private identifiers. Their values are fixed: the
    // event table, the dialogs and the preferences rely on them.
    enum {
        ID_STATUSBAR = 103,
        ID_LICENCE = 104,
        ID_CHECK_UPDATE = 105,
        ID_IMPORT = 106,
        ID_FOLDER = 107,
        ID_OPEN_FOLDER = 108,
        ID_SAVE_IMAGE = 109,
        ID_SAVE_DATA = 110,
        ID_EXPORT_DATES = 111,
        ID_DEL_RECENT = 112,
        ID_BOM_SITE = 113,
        ID_BOM_LATEST = 114,
        ID_ADD_URL = 115,
        ID_MODIFY_URL = 116,
        ID_SYNC_URL = 117,
        ID_SAVE_PREFS = 118,
        ID_LOAD_PREFS = 119,
        ID_DEF_FONTS = 120,
        ID_DEF_COLOURS = 121,
        ID_DEF_SCALE = 122,
        ID_START_DATE = 123,
        ID_END_DATE = 124,
        ID_PARAMETER1 = 125,
        ID_PARAMETER2 = 126,
        ID_MIN1 = 127,
        ID_MIN2 = 128,
        ID_MAX1 = 129,
        ID_MAX2 = 130,
        ID_TIMER = 131,
        ID_MESSAGE = 132,
        ID_WORKER = ID_WORKER_EVENT,  // 133: the worker's end event
        ID_LAST = 134,
        ID_SYSMENU_ABOUT = (ID_LAST + 16) / 16 * 16,  // 144
    };
    static_assert(ID_WORKER == 133, "the worker's end event keeps its identifier");

    // Builds the whole window, hidden; Show() it afterwards.
    MainFrame(wxWindow* parent = nullptr, wxWindowID id = wxID_ANY);
    ~MainFrame() override;

    // Creates the frame window and its controls; false when the frame window
    // cannot be created.
    bool Create(wxWindow* parent = nullptr, wxWindowID id = wxID_ANY);

    // ===== window frame, controls, station details, opening and closing
    // ===== databases (MainFrame.cpp, MainFrameEvents.cpp, MainFrameControls.cpp,
    // ===== MainFrameDatabase.cpp)
    void CreateControls();
    void OnShow(wxShowEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnUpdateStatusBar(wxUpdateUIEvent& event);

    // ===== chart drawing and chart controls (MainFrameChart*.cpp)

    // ===== menus, import runs and progress, URL list (MainFrameMenus.cpp,
    // ===== MainFrameWorker.cpp, MainFrameUrlList.cpp)
    // A new menu bar with the File, Tools, View and Help menus.
    wxMenuBar* CreateMenuBar();
    // Worker thread: stores the progress text and percentage.
    void SetWorkerStatus(wxString text, int percent) override;
    // Worker thread: the cancel flag, read under its lock alone.
    bool IsCancelRequested() override;
    // Worker thread: the end event, through the thread-safe event queue.
    void QueueWorkerEvent(wxThreadEvent* event) override;

    // ===== preferences and data exports (MainFramePrefs.cpp, MainFrameExport.cpp)

    // ===== view options, chart images, help, about, updates, notifications,
    // ===== folders (MainFrameOptions.cpp, MainFrameHelp.cpp)
    void OnHelpMain(wxCommandEvent& event);
    void OnLicence(wxCommandEvent& event);
    // wxID_HELP_CONTEXT: F1 here and in the dialogs (page index in the event's
    // integer while HelpTopic is -1).
    void OnHelpContext(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnCheckUpdate(wxCommandEvent& event);
    void OnOpenFolder(wxCommandEvent& event);
    // F1 while the window is enabled asks for the help contents.
    void OnCharHook(wxKeyEvent& event);
    // Shows a desktop notification for 5 seconds; when none can be shown, a
    // warning is shown as a warning box instead (other texts are dropped).
    void DoNotify(wxString text, int flags);
    // Opens a help section: 0 the contents, -1 the index, 1 to 8 a numbered
    // section with the index as fallback. False when nothing could be shown.
    bool ShowHelpSection(int section);

    // ===== members
    wxNotificationMessage* Notifier = nullptr;  // owned
    wxStatusBar* StatusBar = nullptr;
    wxMenu* FileMenu = nullptr;          // owned by the menu bar
    wxFileHistory* RecentFiles = nullptr;  // owned
    int HelpTopic = 0;  // help section of the next context-help request
    wxString DatabaseFolder;
    wxArrayString ImportFileList;  // files handed to the next import run
    wxArrayString SyncUrlList;     // addresses handed to the next download run
    wxLocale Locale;
    // The station details shown in the read-only fields.
    wxString ProductId;
    wxString WmoId;
    wxString SiteName;
    wxString Latitude;
    wxString Longitude;
    wxString FirstEntry;
    wxString LastEntry;
    // The chart's parameters, dates, scales, ranges, the open station
    // database and the chart window.
    ChartState State;
    bool Maximised = false;
    // The chart's look.
    ViewOptions View;
    // The state shared with the worker thread of a run.
    WorkerStatus Worker;

    // ----- members: frame, controls, station details

    // ----- members: chart

    // ----- members: menus, import runs, URL list

    // ----- members: preferences and exports

    // ----- members: view options, help, about, updates, notifications
    bool NotifierShown = false;  // a notification was shown: close it at the end

private:
    // Puts the process under the user's language and regional settings, but
    // keeps number formatting in the C locale (MainFrame.cpp).
    void InitLocale();
    // Restores the window size saved in the preferences, when there are any.
    void RestoreWindowSize();
    // Sets a status field only when its text changes (no needless repaints).
    void SetStatusField(int field, const wxString& text);
    // Size in pixels of the chart's off-screen bitmap; 0 by 0 without a chart.
    wxSize ChartBitmapSize() const;

    wxDECLARE_EVENT_TABLE();
};
