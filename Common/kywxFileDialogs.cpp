// kyFileCommon's dialogs and the file-exists question, and the toolkit's
// file choosers behind FileChooser.
#include "kywxFileDialogs.h"

#include "kywxFileCommon.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <dlfcn.h>

namespace {

// ---------------------------------------------------------------------------
// The toolkit's choosers.
// ---------------------------------------------------------------------------
class ToolkitFileChooser : public FileChooser {
public:
    // The three file choosers run the same steps: build the dialog, Prepare it, show it, then read
    // it back. The result is filled in even when the user cancels, so callers must go by the
    // returned id, which is narrowed to wxID_OK or wxID_CANCEL.
    int OpenOne(const FileChooserRequest& request, FileChooserResult& result) override
    {
        wxFileDialog dialog(request.parent, request.title, request.startFolder, request.fileName,
                            request.wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        Prepare(dialog, request);
        const int answer = dialog.ShowModal();
        Collect(dialog, result);
        result.path = dialog.GetPath();
        return answer == wxID_OK ? wxID_OK : wxID_CANCEL;
    }

    int OpenSeveral(const FileChooserRequest& request, FileChooserResult& result) override
    {
        wxFileDialog dialog(request.parent, request.title, request.startFolder, request.fileName,
                            request.wildcard, wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
        Prepare(dialog, request);
        const int answer = dialog.ShowModal();
        Collect(dialog, result);
        // With wxFD_MULTIPLE the selection has to be read through GetPaths; result.path stays
        // empty here.
        dialog.GetPaths(result.paths);
        return answer == wxID_OK ? wxID_OK : wxID_CANCEL;
    }

    int Save(const FileChooserRequest& request, FileChooserResult& result) override
    {
        // wxFD_OVERWRITE_PROMPT is left out because ChooseOutFile puts its own question, which
        // also offers a numbered name.
        wxFileDialog dialog(request.parent, request.title, request.startFolder, request.fileName,
                            request.wildcard, wxFD_SAVE);
        Prepare(dialog, request);
        const int answer = dialog.ShowModal();
        Collect(dialog, result);
        result.path = dialog.GetPath();
        return answer == wxID_OK ? wxID_OK : wxID_CANCEL;
    }

    // Writes folder only on wxID_OK; after a cancel the caller's string is as it was.
    int ChooseFolder(wxWindow* parent, const wxString& message, const wxString& startFolder,
                     long style, wxString& folder) override
    {
        wxDirDialog dialog(parent, message, startFolder, style);
        if (dialog.ShowModal() != wxID_OK)
            return wxID_CANCEL;
        folder = dialog.GetPath();
        return wxID_OK;
    }

private:
    // Has to run before ShowModal, since both settings shape the dialog as it first appears. A
    // label that cannot be changed is not an error: the dialog then keeps its own.
    static void Prepare(wxFileDialog& dialog, const FileChooserRequest& request)
    {
        // A negative index is skipped, which also covers the -1 that FindFilterIndex hands back
        // when no filter holds the extension.
        if (request.filterIndex >= 0)
            dialog.SetFilterIndex(request.filterIndex);
        if (!request.okLabel.empty())
            SetFileDialogOkLabel(dialog, request.okLabel);
    }

    static void Collect(const wxFileDialog& dialog, FileChooserResult& result)
    {
        result.folder = dialog.GetDirectory();
        result.filterIndex = dialog.GetFilterIndex();
    }
};

ToolkitFileChooser g_toolkitChooser;
// Null means that the toolkit's chooser is in use. Only the pointer is kept, so an installed
// chooser must outlive its installation.
FileChooser* g_installed = nullptr;

// Has the plain function signature that wxArrayString::Sort takes as its comparison.
int CompareNoCase(const wxString& a, const wxString& b)
{
    return a.CmpNoCase(b);
}

// A chooser request with the parts every dialog here fills in; the filter
// index is left to the caller.
FileChooserRequest MakeRequest(wxWindow* parent, const wxString& title, const wxString& wildcard,
                               const wxString& startFolder, const wxString& fileName,
                               const wxString& okLabel)
{
    FileChooserRequest request;
    request.parent = parent;
    request.title = title;
    request.wildcard = wildcard;
    request.startFolder = startFolder;
    request.fileName = fileName;
    request.okLabel = okLabel;
    return request;
}

}  // namespace

FileChooser& FileChooser::Get()
{
    return g_installed ? *g_installed : static_cast<FileChooser&>(g_toolkitChooser);
}

// Handing the returned pointer back to Set undoes an installation, so installations can be nested.
FileChooser* FileChooser::Set(FileChooser* chooser)
{
    FileChooser* previous = g_installed;
    g_installed = chooser;
    return previous;
}

// Finds the button by its response id and sets its text through GTK itself. A missing function,
// widget or button gives false and leaves the dialog untouched.
bool SetFileDialogOkLabel(wxFileDialog& dialog, const wxString& label)
{
    // wxWidgets has no call for this. On GTK the dialog's widget is a
    // GtkFileChooserDialog whose accept button answers GTK_RESPONSE_ACCEPT;
    // the two GTK functions are looked up in the already loaded toolkit, so
    // no GTK headers are needed to build.
#ifdef __WXGTK__
    using GetButtonFn = void* (*)(void*, int);
    using SetLabelFn = void (*)(void*, const char*);
    constexpr int kGtkResponseAccept = -3;
    // Looked up once, at the first call, and kept for the life of the process; dlsym gives null
    // when the loaded toolkit has no such symbol.
    static const auto getButton =
        reinterpret_cast<GetButtonFn>(dlsym(RTLD_DEFAULT, "gtk_dialog_get_widget_for_response"));
    static const auto setLabel =
        reinterpret_cast<SetLabelFn>(dlsym(RTLD_DEFAULT, "gtk_button_set_label"));
    void* widget = dialog.GetHandle();
    if (!getButton || !setLabel || !widget)
        return false;
    void* button = getButton(widget, kGtkResponseAccept);
    if (!button)
        return false;
    // GTK takes UTF-8. The temporary buffer lives until the call ends, and GTK keeps its own copy
    // of the label.
    setLabel(button, label.utf8_str());
    return true;
#else
    return false;
#endif
}

// ---------------------------------------------------------------------------
// kyFileCommon's dialogs.
// ---------------------------------------------------------------------------
int kyFileCommon::ChooseInFile(wxWindow* parent, const wxString& wildcard, wxString& folder,
                               wxString& path, wxString& extension, wxString title,
                               const wxString& okLabel)
{
    extension.clear();
    if (title.empty())
        title = "Select Input File...";
    // Must come before GetDirectory, which resolves relative paths against the working folder:
    // with folder "/data", a path of "sub/a.txt" starts the dialog in "/data/sub". The change
    // applies to the whole process and outlasts the dialog.
    if (!folder.empty())
        wxSetWorkingDirectory(folder);  // reports its own error

    // A bare name such as "a.txt" has no separator and so gives an empty folder; the start then
    // falls back to folder.
    const wxString pathFolder = GetDirectory(path);
    const wxString start = GetStartFolder(pathFolder.empty() ? folder : pathFolder);
    FileChooserRequest request =
        MakeRequest(parent, title, wildcard, start, GetFileName(path), okLabel);
    request.filterIndex = 0;

    FileChooserResult result;
    if (FileChooser::Get().OpenOne(request, result) == wxID_OK) {
        path = result.path;
        // Lower case, without the dot: "/data/Log.CSV" gives "csv".
        extension = GetExtension(path).Lower();
        folder = result.folder;
        return path.empty() ? wxID_CANCEL : wxID_OK;
    }
    // A cancel empties path and extension but leaves folder alone.
    path.clear();
    extension.clear();
    return wxID_CANCEL;
}

int kyFileCommon::ChooseMultipleInFiles(wxWindow* parent, const wxString& wildcard,
                                        wxString& folder, wxArrayString& paths, wxString title,
                                        const wxString& okLabel)
{
    if (title.empty())
        title = "Select Input Files...";
    FileChooserRequest request =
        MakeRequest(parent, title, wildcard, GetStartFolder(folder), wxString(), okLabel);
    request.filterIndex = 0;

    FileChooserResult result;
    if (FileChooser::Get().OpenSeveral(request, result) == wxID_OK) {
        paths = result.paths;
        if (paths.empty())
            return wxID_CANCEL;
        // Taken from the first path in the dialog's own order, before the sort below can move
        // another one to the front.
        folder = GetDirectory(paths[0]);
        paths.Sort(CompareNoCase);
        return wxID_OK;
    }
    // GTK has no "buffer too small" failure for a long selection, so the
    // "Too many files selected" message of the Windows build never arises.
    paths.Clear();
    return wxID_CANCEL;
}

int kyFileCommon::ChooseOutFile(wxWindow* parent, const wxString& wildcard, wxString& folder,
                                wxString& path, wxString& extension, wxString title,
                                const wxString& okLabel)
{
    // Only the last extension goes: "/out/run.v2.txt" is proposed as "run.v2". This must be read
    // before the loop overwrites path.
    const wxString name = path.empty() ? wxString() : RemoveExtension(GetFileName(path), "");
    if (title.empty())
        title = "Select Output File Name...";
    const wxString start = GetStartFolder(folder);
    wxSetWorkingDirectory(start);

    // The extension of the given path wins; the caller's extension is used only when the path has
    // none.
    wxString filterExt = path.empty() ? wxString() : GetExtension(path);
    if (filterExt.empty())
        filterExt = extension;

    FileChooserRequest request = MakeRequest(parent, title, wildcard, start, name, okLabel);
    int index = 0;
    // With "Text|*.txt|CSV|*.csv" and "csv" the index becomes 1. A wildcard with fewer than two
    // filters makes FindFilterIndex return false, and the extension is then put into the proposed
    // name instead, as in "run.v2.txt".
    if (FindFilterIndex(wildcard, index, filterExt))
        request.filterIndex = index;
    else if (!filterExt.empty())
        request.fileName = name + "." + filterExt;

    // Goes round again only after the user declines to overwrite; every other outcome returns.
    for (;;) {
        FileChooserResult chosen;
        if (FileChooser::Get().Save(request, chosen) != wxID_OK)
            return wxID_CANCEL;
        path = chosen.path;
        extension = GetExtension(path).Lower();
        if (path.empty())
            return wxID_CANCEL;

        int result = wxID_OK;
        bool askAgain = false;
        wxFileName file(path);
        if (file.FileExists()) {
            const int answer = OverwriteQuery(parent, path);
            if (answer == wxID_DUPLICATE) {
                // Changes file in place, for instance from "run.txt" to "run(1).txt", so path is
                // taken from it again below. It fails once the numbers up to 9999 are all in use.
                if (!MakeNumberedVersion(file)) {
                    wxLogError("Error saving to duplicate file name:\n%s", file.GetFullPath());
                    path.clear();
                    return wxID_CANCEL;
                }
                path = file.GetFullPath();
            } else if (answer != wxID_YES) {
                askAgain = true;
            }
        }
        // Comes after the renaming, so that the name checked is the one that will be written.
        // CanWriteFile logs the reason itself, and folder is updated only when the check passes.
        if (!CanWriteFile(file))
            result = wxID_CANCEL;
        if (result == wxID_OK)
            folder = chosen.folder;
        if (!askAgain)
            return result;

        // The dialog comes back as the user left it.
        request.startFolder = chosen.folder;
        request.fileName = GetFileName(chosen.path);
        request.filterIndex = chosen.filterIndex;
    }
}

int kyFileCommon::ChooseDirectory(wxWindow* parent, wxString& folder, const wxString& title)
{
    // An existing folder is used as it is, even the root, which GetStartFolder would turn down. A
    // missing one is not traced to its nearest parent: the empty argument leads straight to the
    // documents folder.
    const wxString start =
        (!folder.empty() && wxFileName::DirExists(folder)) ? folder : GetStartFolder(wxString());
    wxString chosen;
    if (FileChooser::Get().ChooseFolder(parent, title, start,
                                        wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER,
                                        chosen) != wxID_OK)
        return wxID_CANCEL;
    folder = chosen;
    return wxID_OK;
}

// Answers wxID_YES to overwrite, wxID_DUPLICATE for a numbered version and wxID_NO to keep the
// file. An empty path only shortens the text.
int kyFileCommon::OverwriteQuery(wxWindow* parent, const wxString& path)
{
    wxString text = "File already exists";
    text += path.empty() ? wxString("!") : ":\n\n" + path;
    text += "\n\nDo you want to Overwrite the file?\n";
    text += "\nSelect RENAME to save new files as numbered versions.\n";

    // The help button serves as the third choice: it is relabelled RENAME, and ShowModal returns
    // wxID_HELP when it is pressed.
    wxMessageDialog dialog(parent, text, "Warning", wxYES_NO | wxHELP | wxICON_WARNING);
    dialog.SetYesNoLabels("OVERWRITE", "Don't Save");
    dialog.SetHelpLabel("RENAME");
    switch (dialog.ShowModal()) {
    case wxID_YES:
        return wxID_YES;
    case wxID_HELP:
        return wxID_DUPLICATE;
    default:
        return wxID_NO;  // "Don't Save", or closed without a button
    }
}
