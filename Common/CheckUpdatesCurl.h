// The update check: reads the maker's published list of program versions and
// picks out one program's version, and compares two version numbers.
//
// The list is plain text, one line per program: its name, a comma and its
// version ("Nimbrel,1.6"). Lines end with LF or CR LF.
#pragma once

#include <wx/string.h>

class CheckUpdates {
public:
    // Fetches the version list (GUI thread; blocks for at most Timeout
    // seconds; a list longer than EasyCurl::TextSizeLimit is a failed
    // transfer) and stores the version listed for the program in version.
    // True when a non-empty version was found; false otherwise, after
    // reporting a failed transfer itself (wxLogError).
    static bool GetVersion(wxString name, wxString& version);

    // The version listed for name in the text of a version list: the first
    // line whose first comma-separated field is exactly name (blanks and
    // tabs around the field ignored, double quotes dropped). version is
    // emptied, then set from that line with blanks, commas, tabs, CR and LF
    // trimmed. True when the line was found and its version is not empty.
    static bool FindVersion(const wxString& list, const wxString& name, wxString& version);

    // A version text read as a decimal number in the C locale ("1.6"); the
    // whole text must be the number. False for anything else.
    static bool ParseVersion(const wxString& text, double& value);

    enum class Outcome {
        UpToDate,   // the same text, or the listed number is not greater
        Newer,      // the listed number is greater than the running one
        NotANumber  // either text is not a plain number
    };
    // What the listed version means for the running one.
    static Outcome Compare(const wxString& running, const wxString& listed);

    // Address of the version list. No public list exists yet: the address is
    // the maker's placeholder, and tests point it at a loopback server.
    static wxString VersionListUrl;
    // Seconds allowed to connect, and for the whole request.
    static long ConnectTimeout;
    static long Timeout;
};
