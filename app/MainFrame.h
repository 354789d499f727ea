// The main window: the program's only top-level window and the owner of what
// the user works with. Its code is split by concern over MainFrame*.cpp; each
// block below names the file that holds its definitions.
#pragma once

#include "ChartState.h"
#include "ViewOptions.h"
#include "WorkerStatus.h"

#include <wx/datetime.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <condition_variable>
#include <memory>
#include <mutex>

class WorkerThread;
class wxChildFocusEvent;
class wxChoice;
class wxDateEvent;
class wxDatePickerCtrl;
class wxFileHistory;
class wxGenericProgressDialog;
class wxMenu;
class wxMenuBar;
class wxNotificationMessage;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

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
    // Widens the status fields so that their texts fit whole in the status
    // bar's own font, margins and size grip included (MainFrame.cpp).
    void FitStatusFields();
    // Every status text of the window comes through here (wxLogStatus, menu
    // help, direct calls) and is shortened when long (MainFrameEvents.cpp).
    void SetStatusText(const wxString& text, int number = 0) override;
    // Notes the client size the window is shown with (MainFrameEvents.cpp).
    bool Show(bool show = true) override;
    void OnShow(wxShowEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnUpdateStatusBar(wxUpdateUIEvent& event);
    void OnRedraw(wxCommandEvent& event);
    void OnUpdateMenus(wxUpdateUIEvent& event);
    void OnUpdateControls(wxUpdateUIEvent& event);
    void OnFileOpen(wxCommandEvent& event);
    void OnFileClose(wxCommandEvent& event);
    void OnRecent(wxCommandEvent& event);
    void OnDelRecent(wxCommandEvent& event);
    // Closes what is open and opens the station database at path.
    void FileOpen(const wxString& path);
    // Empties the database, the station details and the display.
    void CloseDatabase();
    // Copies every bound control into its member; a control that holds no
    // valid value keeps its member as it was, the others still transfer.
    void TransferControlsToMembers();
    // Enables the database commands of the menus as the open database allows.
    void UpdateDatabaseCommands();

    // ===== chart drawing and chart controls (MainFrameChart*.cpp,
    // ===== MainFrameDefaults.cpp)
    // Rebuilds the whole chart and repaints.
    void Redraw();
    void DrawChart();
    void DrawBackground();
    void DrawTitleBlock();
    void DrawLegend();
    void DrawAxisTitles();
    void DrawGridAndTicks();
    // Data ranges and rain totals of both parameters over the displayed dates.
    void CalcMinMax();
    void DrawData();
    void OnShowAllDates(wxCommandEvent& event);
    void OnChoice(wxCommandEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);
    // The scale fields' numbers into the scales (a field without a valid
    // number, or a scale that does not run upwards, shows the kept one
    // again); redraws when a scale changed.
    void ApplyScaleFields();
    // A scale field left, or Enter pressed in it: ApplyScaleFields.
    void OnScaleFieldFocusLost(wxFocusEvent& event);
    void OnScaleFieldEnter(wxCommandEvent& event);
    void OnDateChanged(wxDateEvent& event);
    // The default fonts with their height factors, then ScaleFonts.
    void DefaultFonts();
    // The default colours; the background becomes a single colour.
    void DefaultColours();
    // The six chart fonts get their pixel heights for the chart's size, each
    // scaled from the font as picked (ViewOptions::PickedFont); a font put in
    // the view settings since the last scaling is taken as a new pick.
    void ScaleFonts();
    // Both axis scales from the data ranges; the scale fields show them.
    void DefaultScale();

    // ===== menus, import runs and progress, URL list (MainFrameMenus.cpp,
    // ===== MainFrameWorker.cpp, MainFrameUrlList.cpp)
    // A new menu bar with the File, Tools, View and Help menus; the File
    // menu's builder also makes RecentFiles, loaded from the preferences.
    wxMenuBar* CreateMenuBar();
    wxMenu* CreateFileMenu();
    wxMenu* CreateToolsMenu();
    wxMenu* CreateViewMenu();
    wxMenu* CreateHelpMenu();

    // "Import File...": closes the open database, asks for files and
    // imports them on a worker thread.
    void OnImport(wxCommandEvent& event);
    // Starts a run with ImportFileList, SyncUrlList and DatabaseFolder as
    // they stand; the caller has started the busy cursor.
    void StartWorker();
    // Worker thread: stores the progress text and percentage.
    void SetWorkerStatus(wxString text, int percent) override;
    // Worker thread: the cancel flag, read under its lock alone.
    bool IsCancelRequested() override;
    // Worker thread: the end event, through the thread-safe event queue.
    void QueueWorkerEvent(wxThreadEvent* event) override;
    // Refreshes the progress dialog from the shared state.
    void OnTimer(wxTimerEvent& event);
    // The worker's end event (-1): the run is over.
    void OnWorkerEvent(wxThreadEvent& event);
    // Queues the report of a finished run's result.
    void OnIdle(wxIdleEvent& event);
    // Reports a finished run's result text.
    void OnMessage(wxCommandEvent& event);
    // True from the start of a worker until it has sent its end event.
    bool IsWorkerRunning();
    // Cancels a running run, waits for its worker to end and removes the
    // progress dialog; nothing when no run is going. Called before the
    // window goes, since the worker holds a pointer to it.
    void EndRunForClose();
    bool Destroy() override;

    // The URL list file in the database folder.
    static constexpr const char* UrlListFileName = "BOM_URL_List.txt";
    wxFileName UrlListFile() const;
    // Appends the addresses of the file (one a line, blanks and tabs trimmed,
    // empty lines skipped); a missing file adds nothing.
    void ReadURLFile(wxFileName file, wxArrayString& list);
    // Replaces the file with the addresses, one a line; on any failure the
    // old file stays whole.
    void WriteURLFile(wxFileName file, wxArrayString list);
    void OnAddURL(wxCommandEvent& event);
    void OnModifyURL(wxCommandEvent& event);
    void OnSyncURL(wxCommandEvent& event);
    void OnBOMSite(wxCommandEvent& event);
    void OnBOMLatest(wxCommandEvent& event);
    // The Bureau's web server and the two pages opened in the browser.
    static const char* const BureauServer;
    static const char* const BureauLatestPage;
    // Width of the URL entry field: a Bureau file address in this window's
    // font, at least 350 pixels.
    int UrlFieldWidth();

    // ===== preferences and data exports (MainFramePrefs.cpp, MainFrameExport.cpp)
    // Reads the preferences file into the view settings, the two parameters
    // and the database folder, keeping every value within what the chart can
    // draw, and scales the fonts read; false (nothing changed) when there is
    // no file.
    bool LoadPreferences();
    // Writes every setting but the window state and the recent files (each
    // font as picked, not as scaled); warns and returns false unless the file
    // reached the disk.
    bool SavePreferences();
    // Saves the settings and the window state, logs the end of the program
    // and lets the window close.
    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnSavePrefs(wxCommandEvent& event);
    void OnLoadPrefs(wxCommandEvent& event);
    void OnDefFonts(wxCommandEvent& event);
    void OnDefColours(wxCommandEvent& event);
    void OnDefScale(wxCommandEvent& event);
    // Tells the user that the settings could not be saved.
    void PreferencesWarning(const wxString& text);
    // Loads View.BackImage from View.BackFilename; a file that is no image
    // gives a single-colour background.
    void LoadBackgroundImage();
    // The open database's name with the parameters (when wanted) and the
    // displayed dates, made a valid file name, without extension.
    wxString DefaultOutputName(bool withParameters) const;
    void OnSaveData(wxCommandEvent& event);
    // Writes local time and the two parameters over the displayed dates as
    // CSV; reports its own failures and returns false on any of them.
    bool SaveDisplayedData(const wxString& path);
    void OnExportDates(wxCommandEvent& event);

    // ===== view options, chart images, help, about, updates, notifications,
    // ===== folders (MainFrameOptions.cpp, MainFrameHelp.cpp)
    // wxID_PREFERENCES: the view-options dialog on a copy of View.
    void OnOptions(wxCommandEvent& event);
    // Loads View.BackFilename into View.BackImage (none when it cannot).
    void LoadBackBitmap();
    // Whether the picture file is small enough to be decoded for the
    // background (its header tells); a larger one is reported.
    bool BackImageFits(const wxString& path);
    // "Save Image": the chart as PNG, JPEG, BMP, TIFF or TGA by extension.
    void OnSaveImage(wxCommandEvent& event);
    // "Change Database Storage Folder": chosen, then saved at once.
    void OnFolder(wxCommandEvent& event);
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
    wxPanel* DetailsPanel = nullptr;
    wxStaticText* ProductIdLabel = nullptr;
    wxTextCtrl* ProductIdField = nullptr;
    wxStaticText* WmoIdLabel = nullptr;
    wxTextCtrl* WmoIdField = nullptr;
    wxStaticText* SiteNameLabel = nullptr;
    wxTextCtrl* SiteNameField = nullptr;
    wxStaticText* FirstEntryLabel = nullptr;
    wxTextCtrl* FirstEntryField = nullptr;
    wxStaticText* LastEntryLabel = nullptr;
    wxTextCtrl* LastEntryField = nullptr;
    wxStaticText* LatitudeLabel = nullptr;
    wxTextCtrl* LatitudeField = nullptr;
    wxStaticText* LongitudeLabel = nullptr;
    wxTextCtrl* LongitudeField = nullptr;
    wxPanel* ControlsPanel = nullptr;
    wxStaticText* StartDateLabel = nullptr;
    wxDatePickerCtrl* StartDatePicker = nullptr;
    wxStaticText* EndDateLabel = nullptr;
    wxDatePickerCtrl* EndDatePicker = nullptr;
    wxChoice* Parameter1Choice = nullptr;
    wxStaticText* Min1Label = nullptr;
    wxTextCtrl* Min1Field = nullptr;
    wxStaticText* Max1Label = nullptr;
    wxTextCtrl* Max1Field = nullptr;
    wxChoice* Parameter2Choice = nullptr;
    wxStaticText* Min2Label = nullptr;
    wxTextCtrl* Min2Field = nullptr;
    wxStaticText* Max2Label = nullptr;
    wxTextCtrl* Max2Field = nullptr;

    // ----- members: chart

    // ----- members: menus, import runs, URL list
    // The progress dialog of the running run (null when none is shown), its
    // refresh timer and the local time at which the run started.
    wxGenericProgressDialog* ProgressDialog = nullptr;
    wxTimer Timer{this, ID_TIMER};
    wxDateTime WorkerStart;
    // The report of a finished run is queued and not yet shown.
    bool MessageQueued = false;
    // The running worker, from its start until it has queued its end event;
    // the worker clears it itself under RunMutex.
    std::mutex RunMutex;
    std::condition_variable RunEnded;
    WorkerThread* RunningWorker = nullptr;
    // Waits for a running worker when the window is deleted without Destroy().
    struct RunGuard {
        MainFrame* frame;
        ~RunGuard() { frame->EndRunForClose(); }
    } EndRunOnDelete{this};

    // ----- members: preferences and exports

    // ----- members: view options, help, about, updates, notifications
    bool NotifierShown = false;  // a notification was shown: close it at the end

private:
    // Puts the process under the user's language and regional settings, but
    // keeps number formatting in the C locale (MainFrame.cpp).
    void InitLocale();
    // Restores the window size saved in the preferences, when there are any.
    void RestoreWindowSize();
    // The least outer size that shows every control whole with the frame
    // the window has now; wxDefaultSize while that cannot be told
    // (MainFrame.cpp).
    wxSize LeastWindowSize() const;
    // Sets the minimum size to it (MainFrame.cpp).
    void KeepMinimumSize();
    // Gives the window the saved outer size once the window manager's frame
    // has been put round it (MainFrame.cpp).
    void KeepRestoredSize();
    // Sets a status field only when its text changes (no needless repaints).
    void SetStatusField(int field, const wxString& text);
    // Size in pixels of the chart's off-screen bitmap; 0 by 0 without a chart.
    wxSize ChartBitmapSize() const;

    // The client size fitted to the controls: the least they need.
    wxSize FittedClientSize = wxDefaultSize;
    // The outer size from the preferences, until the window stands at it
    // with its frame (wxDefaultSize when there is none to keep); the client
    // size the window was shown with; whether a maximised start is still to
    // be seen.
    wxSize RestoredSize = wxDefaultSize;
    wxSize ShownClientSize = wxDefaultSize;
    bool AwaitingMaximise = false;

    wxDECLARE_EVENT_TABLE();
};
