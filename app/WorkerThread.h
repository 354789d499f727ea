// The download-and-import worker: one detached thread per import run.
#pragma once

#include "WorkerStatus.h"

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/thread.h>

class WorkerThread : public wxThread {
public:
    // The longest address a run requests; a longer one is refused as invalid.
    static constexpr size_t MaxAddressLength = 8192;

    // The program runs the worker detached (it deletes itself when Entry
    // returns); tests may run it joinable and wait for it.
    explicit WorkerThread(WorkerHost* frame, wxThreadKind kind = wxTHREAD_DETACHED);
    ~WorkerThread() override;

    // Downloads UrlList (when not empty) into Folder, imports FileList into
    // the station databases of Folder, reports the result and sends the end
    // event.
    ExitCode Entry() override;

    void DownloadFiles();
    void ImportFiles();
    void ReportProgress(int item);
    // The user's cancel request or the toolkit's stop request.
    bool IsCancelled();

    // The name that a download of the address is saved under: the address's
    // whole path made a valid file name (no extension); empty when the path
    // gives none.
    static wxString DownloadName(const wxString& address);
    // How the address's download is read: the lower-case extension of the
    // last segment of its path ("json", "zip", anything else is AXF).
    static wxString AddressKind(const wxString& address);

    wxArrayString FileList;
    wxArrayString UrlList;
    wxString Folder;
    WorkerHost* Frame = nullptr;
    int Total = 0;
    wxString Result;
    wxString Label = "Importing";
    // Parallel to FileList: the reader's kind of each file ("json", "zip" or
    // anything else for AXF). Filled by the download step from the addresses;
    // an entry missing here is taken from the file's own extension.
    wxArrayString FileKinds;
};
