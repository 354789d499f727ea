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

int PopInt(wxString& text);
int PopInt(const wxString& text, size_t& pos);
int PopInt(std::string_view text, size_t& pos);
bool PopFlag(wxString& text);
bool PopFlag(std::string_view text, size_t& pos);
wxDateTime PopDateTime(wxString& text);

wxArrayString SplitString(const wxString& text, wxUniChar delimiter);
void TrimLeftChars(wxString& text, const wxString& chars);
void TrimRightChars(wxString& text, const wxString& chars);
wxString QuoteCsvField(const wxString& text, bool escapeLineBreaks);
wxString MakeValidFileName(const wxString& text);
wxString DecodeHtmlEntities(const wxString& text);

// ---------------------------------------------------------------------------
// kyFileCommon: dialogs (GUI thread only, kywxFileDialogs.cpp) and path parts,
// write checks and file-error messages (kywxFileCommon.cpp).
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
