// The main window: opening and closing station databases and the list of
// recently opened ones.
#include "MainFrame.h"

#include "ComLog.h"
#include "DateHelpers.h"
#include "MainApp.h"
#include "Platform.h"
#include "kywxFileCommon.h"

#include <wx/datectrl.h>
#include <wx/evtloop.h>
#include <wx/filehistory.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Collects what the reader logs on the loading thread, so that the GUI thread
// can pass it on in its order once the load has ended.
class LoadLog : public wxLog {
public:
    struct Message {
        wxLogLevel level;
        wxString text;
        wxLogRecordInfo info;
    };

    void Replay() const
    {
        for (const Message& m : m_messages)
            wxLog::OnLog(m.level, m.text, m.info);
    }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override
    {
        m_messages.push_back(Message{level, msg, info});
    }

private:
    std::vector<Message> m_messages;
};

// Loads the station database at path into list and parses its times into
// index on a thread of its own, while the GUI thread keeps repainting its
// windows (user input and commands wait). What the reader reports reaches
// the user afterwards, in its order.
bool LoadStation(WeatherList& list, ChartTimeIndex& index, const wxString& path)
{
    LoadLog log;
    std::atomic<bool> done{false};
    bool ok = false;
    std::thread loader([&] {
        wxLog::SetThreadActiveTarget(&log);
        ok = list.LoadFromZip(path);
        if (ok)
            index.Build(list);
        wxLog::SetThreadActiveTarget(nullptr);
        done = true;
    });
    while (!done) {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop && !loop->IsYielding())
            loop->YieldFor(wxEVT_CATEGORY_UI);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    loader.join();
    log.Replay();
    return ok;
}

// The cursor of long operations: the application's, else the toolkit's.
const wxCursor* BusyCursorToShow()
{
    MainApp* app = dynamic_cast<MainApp*>(wxApp::GetInstance());
    if (app && app->BusyCursor.IsOk())
        return &app->BusyCursor;
    return wxHOURGLASS_CURSOR;
}

}  // namespace

void MainFrame::OnFileOpen(wxCommandEvent& event)
{
    wxLogStatus(this, wxEmptyString);
    // The dialog works on a copy: choosing a file elsewhere never moves the
    // database folder.
    wxString folder = DatabaseFolder.empty() ? Platform::AppDocumentsFolder() : DatabaseFolder;
    wxString path, extension;
    if (kyFileCommon::ChooseInFile(this, DatabaseFileFilter, folder, path, extension,
                                   InputFileTitle, wxEmptyString) == wxID_OK)
        FileOpen(path);
    State.DatabaseOpen = !State.Database.records.empty();
    UpdateDatabaseCommands();
}

void MainFrame::FileOpen(const wxString& path)
{
    wxBusyCursor busy(BusyCursorToShow());
    wxLogStatus(this, "Loading database file...");
    CloseDatabase();
    if (StatusBar)
        StatusBar->Update();  // the message shows while the file loads

    if (LoadStation(State.Database, State.Times, path)) {
        if (RecentFiles)
            RecentFiles->AddFileToHistory(path);
        wxLogStatus(this, "Loaded database file.");
        const WeatherList& db = State.Database;
        ProductId = db.history_product;
        WmoId = db.wmo;
        SiteName = db.name;
        Latitude = FormatNumber(db.lat, 6);
        Longitude = FormatNumber(db.lon, 6);
        FirstEntry = db.first_local.IsValid() ? db.first_local.Format("%c") : wxString();
        LastEntry = db.last_local.IsValid() ? db.last_local.Format("%c") : wxString();

        State.StartDate = db.first_local.IsValid() ? db.first_local.GetDateOnly() : wxDateTime();
        State.EndDate = db.last_local.IsValid() ? db.last_local.GetDateOnly() + wxDateSpan::Day()
                                                : wxDateTime();
        // Ranges first, values second: a picker ignores a value outside its range.
        const wxDateTime lastDay =
            db.last_local.IsValid() ? db.last_local.GetDateOnly() : wxDateTime();
        if (StartDatePicker && EndDatePicker) {
            StartDatePicker->SetRange(wxDefaultDateTime, lastDay);
            EndDatePicker->SetRange(State.StartDate, wxDefaultDateTime);
            if (State.StartDate.IsValid())
                StartDatePicker->SetValue(State.StartDate);
            if (State.EndDate.IsValid())
                EndDatePicker->SetValue(State.EndDate);
        }

        // A record whose time does not parse is left out of the chart; it is
        // reported once, here, and not on every redraw.
        const auto& bad = State.Times.BadTimes();
        if (!bad.empty()) {
            wxString text = "Bad time string found: " + wxString::FromUTF8(bad.front());
            if (bad.size() > 1)
                text += wxString::Format("\n(%zu more records with bad times)", bad.size() - 1);
            ComLog().LogError(text);
        }
    } else {
        CloseDatabase();  // the list may hold part of the file
        wxLogStatus(this, "Load error!");
        ComLog().LogError(wxString::Format("Error loading database file:\n%s", path));
    }

    CalcMinMax();
    DefaultScale();
    State.DatabaseOpen = !State.Database.records.empty();
    TransferDataToWindow();
    UpdateDatabaseCommands();
    Redraw();
}

void MainFrame::UpdateDatabaseCommands()
{
    // The toolkit updates menu items only when a menu opens; their keys work
    // only while the items are enabled, so the items follow the open
    // database at once.
    if (GetMenuBar())
        DoMenuUpdates();
}

void MainFrame::OnFileClose(wxCommandEvent& event)
{
    wxLogStatus(this, wxEmptyString);
    CloseDatabase();
}

void MainFrame::CloseDatabase()
{
    State.DatabaseOpen = false;
    State.Times.Clear();  // it points into the records
    State.Database.Clear();
    ProductId.clear();
    WmoId.clear();
    SiteName.clear();
    Latitude.clear();
    Longitude.clear();
    FirstEntry.clear();
    LastEntry.clear();
    State.StartDate = wxDateTime::Now();
    State.EndDate = State.StartDate;
    if (StartDatePicker && EndDatePicker) {
        // Open ranges while the values change: a picker keeps its old date
        // when the new range leaves it outside.
        for (wxDatePickerCtrl* picker : {StartDatePicker, EndDatePicker})
            picker->SetRange(wxDefaultDateTime, wxDefaultDateTime);
        StartDatePicker->SetValue(State.StartDate);
        EndDatePicker->SetValue(State.EndDate);
        StartDatePicker->SetRange(State.StartDate, State.EndDate);
        EndDatePicker->SetRange(State.StartDate, State.EndDate);
    }
    TransferDataToWindow();
    UpdateDatabaseCommands();
    Redraw();
}

void MainFrame::OnRecent(wxCommandEvent& event)
{
    wxLogStatus(this, wxEmptyString);
    if (!RecentFiles)
        return;
    const int index = event.GetId() - wxID_FILE1;
    if (index < 0 || size_t(index) >= RecentFiles->GetCount())
        return;
    const wxString path = RecentFiles->GetHistoryFile(size_t(index));
    if (wxFileName::FileExists(path)) {
        FileOpen(path);
    } else {
        kyFileCommon::FileNotFoundMessage(path);
        RecentFiles->RemoveFileFromHistory(size_t(index));
    }
}

void MainFrame::OnDelRecent(wxCommandEvent& event)
{
    wxLogStatus(this, wxEmptyString);
    while (RecentFiles && RecentFiles->GetCount() > 0)
        RecentFiles->RemoveFileFromHistory(0);
}
