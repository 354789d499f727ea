// The main window's side of an import run: the import command, the worker's
// start, the progress dialog and its timer, the end of the run and the report
// of its result.
#include "MainFrame.h"

#include "ComLog.h"
#include "GuiAsker.h"
#include "GuiResources.h"
#include "MainApp.h"
#include "WeatherRecord.h"
#include "WorkerThread.h"
#include "kywxFileCommon.h"

#include <wx/filehistory.h>
#include <wx/progdlg.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

// The progress dialog's maximum. The dialog is never updated to it: without
// wxPD_AUTO_HIDE it would then run a modal loop of its own inside the timer
// handler, and the end event would destroy it under that loop.
constexpr int ProgressMaximum = 100;

// The most characters of one line of the progress dialog's text. Its label
// does not wrap, and the dialog widens to the label's longest line.
constexpr size_t ProgressLineLength = 80;

void StatusText(MainFrame* frame, const wxString& text)
{
    wxLogStatus(frame, "%s", text);
}

// The worker's text as the progress dialog shows it: shortened, and its long
// lines broken.
wxString ProgressText(const wxString& text)
{
    return BreakLongRuns(ShortenText(text), ProgressLineLength, '\n', "\n");
}

wxArrayString DeepCopy(const wxArrayString& list)
{
    wxArrayString copy;
    copy.reserve(list.size());
    for (const wxString& item : list)
        copy.Add(item.Clone());
    return copy;
}

void SetAskerParent(wxWindow* parent)
{
    if (wxTheApp && wxGetApp().Asker)
        wxGetApp().Asker->SetParent(parent);
}

void EndBusyCursor()
{
    if (wxIsBusy())
        wxEndBusyCursor();
}

}  // namespace

void MainFrame::OnImport(wxCommandEvent& event)
{
    StatusText(this, wxEmptyString);
    // The open station database and the display are closed before the file
    // dialog, and stay closed when it is cancelled.
    CloseDatabase();

    wxArrayString paths;
    if (kyFileCommon::ChooseMultipleInFiles(this, ImportFileFilter, View.LastPath, paths,
                                            InputFileTitle, _("Select Files")) != wxID_OK)
        return;

    const wxCursor& busy = wxGetApp().BusyCursor;
    wxBeginBusyCursor(busy.IsOk() ? &busy : wxHOURGLASS_CURSOR);
    ImportFileList = paths;
    SyncUrlList.Clear();
    StatusText(this, "Importing Files...");
    ComLog().LogMessage("Importing Files...");
    StartWorker();
}

void MainFrame::StartWorker()
{
    if (ProgressDialog || IsWorkerRunning()) {
        // One run at a time: the shared state belongs to the running one.
        EndBusyCursor();
        return;
    }

    WorkerThread* thread = new WorkerThread(this, wxTHREAD_DETACHED);
    thread->Label = "Importing";
    if (thread->Create() != wxTHREAD_NO_ERROR) {
        ComLog().LogError(_("Can't create thread!"));
        EndBusyCursor();
        delete thread;
        return;
    }
    ComLog().LogMessage("Processing...");

    ProgressDialog = new wxGenericProgressDialog(
        _("Progress"), "Processing...\n\nPlease wait or press [Cancel]\n", ProgressMaximum, this,
        wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_ELAPSED_TIME | wxPD_ESTIMATED_TIME |
            wxPD_REMAINING_TIME);
    ProgressDialog->SetIcon(GetResourceIcon("programicon"));
    // The merge's questions are shown over the progress dialog. The toolkit
    // marks its progress dialog as too short-lived to parent other windows
    // and would put the boxes over the main window instead; this one stays
    // until the run's end event, which cannot come while a question waits.
    ProgressDialog->SetExtraStyle(ProgressDialog->GetExtraStyle() & ~wxWS_EX_TRANSIENT);
    SetAskerParent(ProgressDialog);

    Worker.Reset();  // no worker runs yet: no lock needed
    thread->Folder = DatabaseFolder.Clone();
    thread->FileList = DeepCopy(ImportFileList);
    thread->UrlList = DeepCopy(SyncUrlList);

    {
        std::lock_guard<std::mutex> lock(RunMutex);
        RunningWorker = thread;
    }
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        // A created thread that does not run: nothing refers to it but us.
        {
            std::lock_guard<std::mutex> lock(RunMutex);
            RunningWorker = nullptr;
        }
        SetAskerParent(nullptr);
        delete ProgressDialog;
        ProgressDialog = nullptr;
        ComLog().LogError(_("Can't create thread!"));
        EndBusyCursor();
        return;
    }
    WorkerStart = wxDateTime::Now();
    Timer.StartOnce(100);
}

void MainFrame::SetWorkerStatus(wxString text, int percent)
{
    Worker.SetWorkerStatus(text, percent);
}

bool MainFrame::IsCancelRequested()
{
    return Worker.IsCancelRequested();
}

void MainFrame::QueueWorkerEvent(wxThreadEvent* event)
{
    const bool ending = event->GetInt() == -1;
    QueueEvent(event);
    if (!ending)
        return;
    // The worker's last call into this window: from here on it touches
    // nothing of it, so the window may go.
    std::lock_guard<std::mutex> lock(RunMutex);
    RunningWorker = nullptr;
    RunEnded.notify_all();
}

bool MainFrame::IsWorkerRunning()
{
    std::lock_guard<std::mutex> lock(RunMutex);
    return RunningWorker != nullptr;
}

void MainFrame::OnTimer(wxTimerEvent& event)
{
    if (ProgressDialog) {
        wxString message = "Processing...\n";
        wxCriticalSectionLocker messageLock(Worker.MessageLock);
        if (!Worker.WorkerMessage.empty())
            message += ProgressText(Worker.WorkerMessage);
        message += "\nPlease wait or press [Cancel]\n";
        Timer.StartOnce(200);
        wxCriticalSectionLocker progressLock(Worker.ProgressLock);
        const int value = std::clamp(Worker.ProgressValue, 0, ProgressMaximum - 1);
        if (!ProgressDialog->Update(value, message)) {
            wxCriticalSectionLocker cancelLock(Worker.CancelLock);
            Worker.CancelRequested = true;
        }
    }
    event.Skip();
}

void MainFrame::OnWorkerEvent(wxThreadEvent& event)
{
    const int value = event.GetInt();
    if (value != -1) {
        wxCriticalSectionLocker progressLock(Worker.ProgressLock);
        Worker.ProgressValue = value;
        return;
    }

    Timer.Stop();
    if (ProgressDialog) {
        SetAskerParent(nullptr);
        delete ProgressDialog;
        ProgressDialog = nullptr;
        wxWakeUpIdle();
        const long seconds = (wxDateTime::Now() - WorkerStart).GetSeconds().ToLong();
        ComLog().LogMessage(
            wxString::Format("Import complete = %s seconds", wxString::Format("%ld", seconds)));
        if (seconds > 5)
            DoNotify("Import complete.", wxICON_INFORMATION);
    }
    StatusText(this, wxEmptyString);
    EndBusyCursor();
    wxLog::FlushActive();
}

void MainFrame::OnIdle(wxIdleEvent& event)
{
    // After the end event the worker writes nothing more: no lock needed.
    if (!ProgressDialog && !MessageQueued && !Worker.WorkerMessage.empty()) {
        wxLog::FlushActive();
        MessageQueued = true;
        QueueEvent(new wxCommandEvent(wxEVT_MENU, ID_MESSAGE));
    }
    event.Skip();
}

void MainFrame::OnMessage(wxCommandEvent& event)
{
    MessageQueued = false;
    StatusText(this, wxEmptyString);
    if (ProgressDialog || Worker.WorkerMessage.empty())
        return;
    // Taken out first, so that a box shown while reporting (a nested event
    // loop) cannot report it a second time.
    const wxString text = Worker.WorkerMessage;
    Worker.WorkerMessage.clear();

    ComLog log;
    const size_t split = text.find("\n\n");
    if (split == wxString::npos) {
        wxLogMessage("%s", ShortenText(text));
        log.LogMessage(text);
        return;
    }
    // The collected messages, one error each non-empty line. The lines are
    // split plainly: a message may hold a double quote (a file name).
    const wxString collected = text.Mid(split + 2);
    size_t start = 0;
    while (start <= collected.length()) {
        size_t end = collected.find('\n', start);
        if (end == wxString::npos)
            end = collected.length();
        const wxString line = collected.Mid(start, end - start);
        if (!line.empty())
            wxLogError("%s", ShortenText(line));
        start = end + 1;
    }
    wxString summary = text.Left(split);
    if (summary.empty())
        summary = "Errors during processing.";
    log.LogError(summary);
    StatusText(this, "Errors during processing.");
}

void MainFrame::EndRunForClose()
{
    {
        std::unique_lock<std::mutex> lock(RunMutex);
        if (RunningWorker) {
            ComLog().LogMessage("Import cancelled: the window is closing.");
            Worker.RequestCancel();
            // Also the thread's own stop request: a worker waiting for the
            // answer to a question gives up with the safe answer, since this
            // thread will not show the box now. The worker cannot end (and
            // delete itself) while RunMutex is held here.
            RunningWorker->Delete();
            RunEnded.wait(lock, [this] { return RunningWorker == nullptr; });
            // The window is going: the cancelled run's result is not reported.
            Worker.WorkerMessage.clear();
        }
    }
    Timer.Stop();
    if (ProgressDialog) {
        SetAskerParent(nullptr);
        delete ProgressDialog;
        ProgressDialog = nullptr;
        EndBusyCursor();
    }
}

bool MainFrame::Destroy()
{
    EndRunForClose();
    return wxFrame::Destroy();
}
