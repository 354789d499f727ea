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

    wxString Path;
    wxFileName File;
};
