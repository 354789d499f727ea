// The main window's side of the state it shares with the import worker.
#include "MainFrame.h"

#include <wx/event.h>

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
    QueueEvent(event);
}
