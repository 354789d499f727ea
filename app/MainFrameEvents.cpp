// The main window: event table and window-level handlers.
#include "MainFrame.h"

#include "WeatherPlot.h"
#include "kywxFileCommon.h"

#include <wx/dateevt.h>
#include <wx/log.h>
#include <wx/menu.h>

// The toolkit takes the first entry that matches. Each group of commands keeps
// its entries in its own block.
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    // --- window, station view and databases
    EVT_MENU(wxID_REFRESH, MainFrame::OnRedraw)
    EVT_MENU(wxID_OPEN, MainFrame::OnFileOpen)
    EVT_MENU(wxID_CLEAR, MainFrame::OnFileClose)
    EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, MainFrame::OnRecent)
    EVT_MENU(MainFrame::ID_DEL_RECENT, MainFrame::OnDelRecent)
    EVT_SHOW(MainFrame::OnShow)
    EVT_SIZE(MainFrame::OnSize)
    EVT_UPDATE_UI(wxID_CLEAR, MainFrame::OnUpdateMenus)
    EVT_UPDATE_UI_RANGE(MainFrame::ID_LICENCE, MainFrame::ID_DEF_SCALE, MainFrame::OnUpdateMenus)
    EVT_UPDATE_UI(MainFrame::ID_STATUSBAR, MainFrame::OnUpdateStatusBar)
    EVT_UPDATE_UI_RANGE(MainFrame::ID_START_DATE, MainFrame::ID_MAX2, MainFrame::OnUpdateControls)

    // --- chart controls
    EVT_MENU(wxID_ZOOM_FIT, MainFrame::OnShowAllDates)
    EVT_CHOICE(MainFrame::ID_PARAMETER1, MainFrame::OnChoice)
    EVT_CHOICE(MainFrame::ID_PARAMETER2, MainFrame::OnChoice)
    EVT_DATE_CHANGED(MainFrame::ID_START_DATE, MainFrame::OnDateChanged)
    EVT_DATE_CHANGED(MainFrame::ID_END_DATE, MainFrame::OnDateChanged)
    EVT_CHILD_FOCUS(MainFrame::OnChildFocus)

    // --- menus, import runs, URL list
    EVT_MENU(MainFrame::ID_IMPORT, MainFrame::OnImport)
    EVT_MENU(MainFrame::ID_BOM_SITE, MainFrame::OnBOMSite)
    EVT_MENU(MainFrame::ID_BOM_LATEST, MainFrame::OnBOMLatest)
    EVT_MENU(MainFrame::ID_ADD_URL, MainFrame::OnAddURL)
    EVT_MENU(MainFrame::ID_MODIFY_URL, MainFrame::OnModifyURL)
    EVT_MENU(MainFrame::ID_SYNC_URL, MainFrame::OnSyncURL)
    EVT_TIMER(MainFrame::ID_TIMER, MainFrame::OnTimer)
    EVT_THREAD(MainFrame::ID_WORKER, MainFrame::OnWorkerEvent)
    EVT_MENU(MainFrame::ID_MESSAGE, MainFrame::OnMessage)
    EVT_IDLE(MainFrame::OnIdle)

    // --- preferences and exports
    EVT_CLOSE(MainFrame::OnClose)
    EVT_MENU(wxID_EXIT, MainFrame::OnQuit)
    EVT_MENU(MainFrame::ID_SAVE_PREFS, MainFrame::OnSavePrefs)
    EVT_MENU(MainFrame::ID_LOAD_PREFS, MainFrame::OnLoadPrefs)
    EVT_MENU(MainFrame::ID_DEF_FONTS, MainFrame::OnDefFonts)
    EVT_MENU(MainFrame::ID_DEF_COLOURS, MainFrame::OnDefColours)
    EVT_MENU(MainFrame::ID_DEF_SCALE, MainFrame::OnDefScale)
    EVT_MENU(MainFrame::ID_SAVE_DATA, MainFrame::OnSaveData)
    EVT_MENU(MainFrame::ID_EXPORT_DATES, MainFrame::OnExportDates)

    // --- view options, images, help, about, updates, folders
    EVT_MENU(MainFrame::ID_SAVE_IMAGE, MainFrame::OnSaveImage)
    EVT_MENU(MainFrame::ID_FOLDER, MainFrame::OnFolder)
    EVT_MENU(MainFrame::ID_OPEN_FOLDER, MainFrame::OnOpenFolder)
    EVT_MENU(wxID_PREFERENCES, MainFrame::OnOptions)
    EVT_MENU(wxID_HELP, MainFrame::OnHelpMain)
    EVT_MENU(wxID_HELP_CONTEXT, MainFrame::OnHelpContext)
    EVT_MENU(MainFrame::ID_LICENCE, MainFrame::OnLicence)
    EVT_MENU(MainFrame::ID_CHECK_UPDATE, MainFrame::OnCheckUpdate)
    EVT_MENU(wxID_ABOUT, MainFrame::OnAbout)
    EVT_MENU(MainFrame::ID_SYSMENU_ABOUT, MainFrame::OnAbout)
    EVT_CHAR_HOOK(MainFrame::OnCharHook)

wxEND_EVENT_TABLE()

bool MainFrame::Show(bool show)
{
    // The client size is read just before the window first appears, or appears again after being
    // hidden. It has to come before the base call, because showing the window leads to OnShow,
    // which may change the size. Show(true) on a window already visible leaves the stored size
    // alone.
    if (show && !IsShown())
        ShownClientSize = GetClientSize();
    return wxFrame::Show(show);
}

// Finishes the window once it is on screen. Sizes are settled first, then the controls get their
// values, then the chart is prepared and drawn. An event for hiding does nothing here but is still
// passed on.
void MainFrame::OnShow(wxShowEvent& event)
{
    if (event.IsShown()) {
        Raise();
        KeepMinimumSize();
        // The window manager keeps the size the window is shown with as the
        // size to restore it to.
        if (Maximised) {
            // Set before Maximize, which can send size events to OnSize before it returns, so that
            // code reached from there already finds the flag set.
            AwaitingMaximise = true;
            Maximize(true);
        }
        TransferDataToWindow();
        // Order matters: the fonts are scaled to the chart's height, so the buffer is made first,
        // and Redraw comes last to draw with both.
        if (State.Chart) {
            State.Chart->CreateBuffer();
            ScaleFonts();
        }
        Redraw();
    }
    event.Skip();
}

void MainFrame::OnRedraw(wxCommandEvent& event)
{
    wxLogStatus(this, wxEmptyString);
    // Without a chart the command only clears the status message.
    if (!State.Chart)
        return;
    State.Chart->CreateBuffer();
    ScaleFonts();
    Redraw();
}

// Size events also arrive while the window is hidden. Then only the two size rules are applied,
// and the status field and repaint wait until it is visible.
void MainFrame::OnSize(wxSizeEvent& event)
{
    KeepMinimumSize();
    KeepRestoredSize();
    if (IsShown()) {
        const wxSize chart = ChartBitmapSize();
        SetStatusField(3, wxString::Format("(%i,%i)", chart.GetWidth(), chart.GetHeight()));
        Refresh(true);
    }
    event.Skip();
}

// Runs again and again as the toolkit polls for updates, so each field goes through
// SetStatusField, which writes only changes. An empty string clears a field whose value has gone,
// for example after the database is closed.
void MainFrame::OnUpdateStatusBar(wxUpdateUIEvent& event)
{
    const WeatherList& db = State.Database;
    SetStatusField(2, State.DatabaseOpen && !db.file_path.empty()
                          ? kyFileCommon::GetFileName(db.file_path)
                          : wxString());
    SetStatusField(1, State.DatabaseOpen && !db.name.empty() ? db.name : wxString());
    if (State.Chart) {
        const wxSize chart = ChartBitmapSize();
        SetStatusField(3, wxString::Format("(%i,%i)", chart.GetWidth(), chart.GetHeight()));
    } else {
        SetStatusField(3, wxEmptyString);
    }
    event.Skip();
}

// Answers for wxID_CLEAR and for the id range in the event table. Four commands need an open
// database with records, import is enabled at all times, and other ids are passed on untouched.
void MainFrame::OnUpdateMenus(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    bool enable;
    if (id == wxID_CLEAR || id == ID_SAVE_IMAGE || id == ID_SAVE_DATA || id == ID_EXPORT_DATES)
        enable = State.DatabaseOpen;
    else if (id == ID_IMPORT)
        enable = true;
    else {
        event.Skip();  // always enabled
        return;
    }
    // An item of the File menu is switched directly, so it changes at once. For anything else the
    // answer goes into the event, and its sender applies it.
    if (FileMenu && FileMenu->FindItem(id))
        FileMenu->Enable(id, enable);
    else
        event.Enable(enable);
}

// The event's id picks the control to switch, from the start date to the second maximum. The
// control is set directly and the event carries no answer; an id with no window in the panel
// changes nothing.
void MainFrame::OnUpdateControls(wxUpdateUIEvent& event)
{
    if (ControlsPanel) {
        if (wxWindow* control = ControlsPanel->FindWindow(event.GetId()))
            control->Enable(State.DatabaseOpen);
    }
    event.Skip();
}

void MainFrame::SetStatusField(int field, const wxString& text)
{
    // The bar holds shortened text, so the comparison must use the shortened form too. Comparing
    // the full text would make a long name look changed at every poll and rewrite the field each
    // time.
    const wxString shown = ShortenText(text);
    if (StatusBar && StatusBar->GetStatusText(field) != shown)
        StatusBar->SetStatusText(shown, field);
}

// Overrides the frame's method so that texts set through the frame, such as those of wxLogStatus,
// are shortened like the fields above.
void MainFrame::SetStatusText(const wxString& text, int number)
{
    wxFrame::SetStatusText(ShortenText(text), number);
}

// Gives the size of the chart's bitmap, not of its window. With no chart or no buffer yet it is 0
// by 0.
wxSize MainFrame::ChartBitmapSize() const
{
    if (!State.Chart || !State.Chart->Buffer)
        return wxSize(0, 0);
    return State.Chart->Buffer->GetSize();
}
