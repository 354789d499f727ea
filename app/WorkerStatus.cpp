/*
 * Passes progress and a cancel request between two threads: one side stores text and percentage,
 * the other reads them, and the cancel flag travels the opposite way under its own lock.
 */
#include "WorkerStatus.h"

void WorkerStatus::Reset()
{
    CancelRequested = false;
    WorkerMessage.clear();
    ProgressValue = 0;
}

void WorkerStatus::SetWorkerStatus(const wxString& text, int percent)
{
    wxCriticalSectionLocker messageLock(MessageLock);
    WorkerMessage = text.Clone();
    {
        // Taken while MessageLock is still held, so Read cannot pair a new text with an old
        // percentage.
        wxCriticalSectionLocker progressLock(ProgressLock);
        ProgressValue = percent;
    }
}

bool WorkerStatus::IsCancelRequested()
{
    wxCriticalSectionLocker cancelLock(CancelLock);
    return CancelRequested;
}

void WorkerStatus::RequestCancel()
{
    wxCriticalSectionLocker cancelLock(CancelLock);
    CancelRequested = true;
}

void WorkerStatus::Read(wxString& message, int& progress)
{
    wxCriticalSectionLocker messageLock(MessageLock);
    message = WorkerMessage.Clone();
    wxCriticalSectionLocker progressLock(ProgressLock);
    progress = ProgressValue;
}

wxString WorkerStatus::GetMessage()
{
    wxCriticalSectionLocker messageLock(MessageLock);
    return WorkerMessage.Clone();
}

int WorkerStatus::GetProgress()
{
    wxCriticalSectionLocker progressLock(ProgressLock);
    return ProgressValue;
}
