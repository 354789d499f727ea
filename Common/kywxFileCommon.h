// File dialogs, file messages, path parts and the shared text helpers.
#pragma once

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <string>
#include <string_view>

class wxWindow;

// ---------------------------------------------------------------------------
// Text helpers (kywxTextHelpers.cpp). Stateless; safe on any thread.
// ---------------------------------------------------------------------------

// Takes the first field off the front of text (delimiter outside double quotes).
wxString PopToken(wxString& text, wxUniChar delimiter, bool keepQuotes);
// The same, reading text from pos onwards and advancing pos past the delimiter
// instead of erasing: the form the file readers use on every cell.
wxString PopToken(const wxString& text, size_t& pos, wxUniChar delimiter, bool keepQuotes);
std::string PopToken(std::string_view text, size_t& pos, char delimiter, bool keepQuotes);

// A leading base-10 number (as wcstol, clamped to the int range; 0 when there
// is none); the number and the one character after it are taken off (only the
// first character when there is no number). The position forms leave pos
// unchanged at or past the end.
int PopInt(wxString& text);
int PopInt(const wxString& text, size_t& pos);
int PopInt(std::string_view text, size_t& pos);
bool PopFlag(wxString& text);
bool PopFlag(std::string_view text, size_t& pos);
// The first comma-separated field read as local "YYYY-MM-DD?hh:mm:ss"
// (anything after the seconds ignored); invalid when it is not one.
wxDateTime PopDateTime(wxString& text);

wxArrayString SplitString(const wxString& text, wxUniChar delimiter);
void TrimLeftChars(wxString& text, const wxString& chars);
void TrimRightChars(wxString& text, const wxString& chars);
wxString QuoteCsvField(const wxString& text, bool escapeLineBreaks);
wxString MakeValidFileName(const wxString& text);
// Named (HTML 4.01 Latin-1 and Windows-1252) and numeric references; a
// reference that gives no Unicode character is left as it is.
wxString DecodeHtmlEntities(const wxString& text);

// The most characters a message box, a status field, a list row or the
// progress dialog shows of one text (an address, a path, a message).
constexpr size_t ShownTextLength = 300;
// The text itself when it has at most maxLength characters; otherwise its
// start and its end joined by an ellipsis, maxLength characters in all, so
// that both the beginning of an address or path and its file name stay.
wxString ShortenText(const wxString& text, size_t maxLength = ShownTextLength);
// The text with mark put in wherever runLength characters in a row hold none
// of stops (which should hold mark), for a label that would otherwise grow as
// wide as its longest run.
wxString BreakLongRuns(const wxString& text, size_t runLength, wxUniChar mark,
                       const wxString& stops);

// ---------------------------------------------------------------------------
// kyFileCommon: dialogs (GUI thread only, kywxFileDialogs.cpp) and path parts,
// write checks and file-error messages (kywxFileCommon.cpp). The dialogs show
// the toolkit's choosers through FileChooser (kywxFileDialogs.h). Paths split
// at the platform separator.
// ---------------------------------------------------------------------------
class kyFileCommon {
public:
    static int ChooseInFile(wxWindow* parent, const wxString& wildcard, wxString& folder,
                            wxString& path, wxString& extension, wxString title,
                            const wxString& okLabel);
    static int ChooseMultipleInFiles(wxWindow* parent, const wxString& wildcard, wxString& folder,
                                     wxArrayString& paths, wxString title, const wxString& okLabel);
    static int ChooseOutFile(wxWindow* parent, const wxString& wildcard, wxString& folder,
                             wxString& path, wxString& extension, wxString title,
                             const wxString& okLabel);
    static int ChooseDirectory(wxWindow* parent, wxString& folder, const wxString& title);
    static int OverwriteQuery(wxWindow* parent, const wxString& path);

    static wxString GetDirectory(const wxString& path);
    static wxString GetFileName(const wxString& path);
    static wxString GetExtension(const wxString& path);
    static wxString RemoveExtension(const wxString& path, const wxString& suffix);
    static bool FindFilterIndex(const wxString& wildcard, int& index, const wxString& extension);
    static bool CanWriteFile(const wxFileName& file);
    static wxString GetStartFolder(const wxString& folder);
    static bool MakeNumberedVersion(wxFileName& file);

    static void OpenFailedMessage(const wxString& path);
    static void FileNotFoundMessage(const wxString& path);
    static void FileWriteErrorMessage(const wxString& path);
};
