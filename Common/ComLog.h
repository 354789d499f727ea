// The program log: Nimbrel.log in the user data folder, one line per message.
#pragma once

#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/string.h>

class ComLog {
public:
    // The most characters of one message the log keeps: a longer one keeps
    // its start and its end around an ellipsis.
    static constexpr size_t MaxMessageLength = 32 * 1024;

    ComLog();

    bool LogMessage(wxString message);
    bool LogError(const wxString& message);
    void LogOpenFailed(const wxString& fileName);
    void LogFileNotFound(const wxString& fileName);
    void LogWriteError(const wxString& fileName);
    bool DeleteOlderThan(const wxDateTime& cutoff);
    bool LogFromTextFile(const wxString& path);
    // The same, copying only the part of the file from byte offset from on
    // (the whole file when it is shorter than that), and at most about
    // maxBytes of a larger part: its start and its end, with a line between
    // them saying how much was left out.
    bool LogFromTextFile(const wxString& path, size_t maxBytes, wxFileOffset from = 0);

    wxString Path;
    wxFileName File;
};
