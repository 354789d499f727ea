// The state that the main window shares with the download-and-import worker,
// and the interface through which the worker talks to its host window.
#pragma once

#include <wx/string.h>
#include <wx/thread.h>

class wxThreadEvent;

// Identifier of the worker's end event (wxEVT_THREAD, integer -1). The main
// window's event table binds the same value as MainFrame::ID_WORKER.
constexpr int ID_WORKER_EVENT = 133;

// Progress text, progress value and cancel flag of a run. Locks are always
// taken in the order MessageLock, ProgressLock, CancelLock; the worker's
// cancel test takes CancelLock alone.
class WorkerStatus {
public:
    // Clears the three shared fields. Takes no lock: called before a run
    // starts, while no worker exists.
    void Reset();

    // Worker side: MessageLock, then ProgressLock inside it.
    void SetWorkerStatus(const wxString& text, int percent);
    // CancelLock alone.
    bool IsCancelRequested();
    void RequestCancel();

    // GUI side: copies of the text and the value, read under MessageLock and
    // ProgressLock in that order.
    void Read(wxString& message, int& progress);
    wxString GetMessage();
    int GetProgress();

    wxCriticalSection MessageLock;
    wxString WorkerMessage;
    wxCriticalSection ProgressLock;
    int ProgressValue = 0;
    wxCriticalSection CancelLock;
    bool CancelRequested = false;
};

// What the worker needs of the window that started it. The main window
// implements it over its WorkerStatus; tests use a fake.
class WorkerHost {
public:
    virtual ~WorkerHost() = default;
    // Stores the worker's progress text and percentage (worker thread).
    virtual void SetWorkerStatus(wxString text, int percent) = 0;
    // The user's cancel request, read under the cancel lock alone.
    virtual bool IsCancelRequested() = 0;
    // Takes ownership of the event and hands it to the host's thread-safe
    // event queue (wxEvtHandler::QueueEvent).
    virtual void QueueWorkerEvent(wxThreadEvent* event) = 0;
};
