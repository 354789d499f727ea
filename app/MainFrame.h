// The main window: the program's only top-level window and the owner of what
// the user works with. Its code is split by concern over MainFrame*.cpp.
#pragma once

#include "WorkerStatus.h"

#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/statusbr.h>

class MainFrame : public wxFrame, public WorkerHost {
public:
    // The main window's private identifiers (fixed values).
    enum {
        ID_STATUSBAR = 103,
        ID_WORKER = ID_WORKER_EVENT,  // 133: the worker's end event
    };

    // Builds the whole window, hidden; Show() it afterwards.
    MainFrame(wxWindow* parent = nullptr, wxWindowID id = wxID_ANY);
    ~MainFrame() override;

    // Creates the frame window and its controls; false when the frame window
    // cannot be created.
    bool Create(wxWindow* parent = nullptr, wxWindowID id = wxID_ANY);

    // --- construction (MainFrameControls.cpp) ---
    void CreateControls();

    // --- window-level event handlers (MainFrameEvents.cpp) ---
    void OnShow(wxShowEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnUpdateStatusBar(wxUpdateUIEvent& event);

    // --- the worker's side of an import run (MainFrameWorker.cpp) ---
    // Worker thread: stores the progress text and percentage.
    void SetWorkerStatus(wxString text, int percent) override;
    // Worker thread: the cancel flag, read under its lock alone.
    bool IsCancelRequested() override;
    // Worker thread: the end event, through the thread-safe event queue.
    void QueueWorkerEvent(wxThreadEvent* event) override;

    // --- members ---
    // The state shared with the worker thread of a run.
    WorkerStatus Worker;
    wxStatusBar* StatusBar = nullptr;
    wxLocale Locale;
    bool Maximised = false;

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
