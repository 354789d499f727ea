// The program log: Nimbrel.log in the user data folder, one line per message.
#pragma once

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/string.h>

class ComLog {
public:
    ComLog();

    bool LogMessage(wxString message);
    bool LogError(const wxString& message);
    void LogOpenFailed(const wxString& fileName);
    void LogFileNotFound(const wxString& fileName);
    void LogWriteError(const wxString& fileName);
    bool DeleteOlderThan(const wxDateTime& cutoff);
    bool LogFromTextFile(const wxString& path);
    // The same, copying at most about maxBytes of a larger file: its start
    // and its end, with a line between them saying how much was left out.
    bool LogFromTextFile(const wxString& path, size_t maxBytes);

    wxString Path;
    wxFileName File;
};
