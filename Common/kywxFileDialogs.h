// The file and folder choosers behind kyFileCommon's dialogs. The toolkit's
// native choosers cannot be driven by a test, so kyFileCommon talks to them
// through FileChooser; tests install a scripted one with FileChooser::Set.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class wxFileDialog;
class wxWindow;

// What a file dialog is shown with.
struct FileChooserRequest {
    wxWindow* parent = nullptr;
    wxString title;
    wxString wildcard;
    wxString startFolder;
    wxString fileName;     // name shown at first
    wxString okLabel;      // empty: the dialog's own label
    int filterIndex = -1;  // -1: the dialog's first filter
};

// What the user chose.
struct FileChooserResult {
    wxString path;         // open one, save
    wxArrayString paths;   // open several
    wxString folder;       // the folder the dialog was in when it closed
    int filterIndex = 0;   // the filter it was on
};

class FileChooser {
public:
    virtual ~FileChooser() = default;

    // Each returns wxID_OK or wxID_CANCEL.
    virtual int OpenOne(const FileChooserRequest& request, FileChooserResult& result) = 0;
    virtual int OpenSeveral(const FileChooserRequest& request, FileChooserResult& result) = 0;
    // A save dialog without the toolkit's own overwrite question.
    virtual int Save(const FileChooserRequest& request, FileChooserResult& result) = 0;
    // style is the folder dialog's window style; folder receives the choice.
    virtual int ChooseFolder(wxWindow* parent, const wxString& message,
                             const wxString& startFolder, long style, wxString& folder) = 0;

    // The chooser in use: the toolkit's dialogs unless one was installed.
    static FileChooser& Get();
    // Installs a chooser (not owned; nullptr restores the toolkit's) and
    // returns the one installed before (nullptr for the toolkit's).
    static FileChooser* Set(FileChooser* chooser);
};

// Relabels the accept button of a file dialog that has not been shown yet.
// False when the label could not be changed.
bool SetFileDialogOkLabel(wxFileDialog& dialog, const wxString& label);
