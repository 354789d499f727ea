#include "DesktopLauncher.h"

#include "Platform.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

namespace DesktopLauncher {
namespace {
Hook& CurrentHook()
{
    static Hook hook;
    return hook;
}
}  // namespace

void SetHook(Hook hook)
{
    CurrentHook() = std::move(hook);
}

bool OpenWebPage(const wxString& url)
{
    if (CurrentHook())
        return CurrentHook()(Target::WebPage, url);
    wxLogNull quiet;  // the caller reports a failure in its own words
    return wxLaunchDefaultBrowser(url);
}

bool OpenFolder(const wxString& folder)
{
    if (folder.empty() || !wxFileName::DirExists(folder))
        return false;
    if (CurrentHook())
        return CurrentHook()(Target::Folder, folder);
    // The file manager starts in a process of its own, which can only tell
    // of a missing program on standard error: look for it first.
    if (FindProgram(Platform::FileManagerProgram).empty())
        return false;
    return Platform::OpenFolderInFileManager(folder);
}

wxString FindProgram(const wxString& name)
{
    if (name.empty() || name.Contains("/"))
        return wxEmptyString;
    wxString path;
    if (!wxGetEnv("PATH", &path))
        path = "/bin:/usr/bin";  // what the system searches without PATH
    wxStringTokenizer folders(path, ":", wxTOKEN_RET_EMPTY_ALL);
    while (folders.HasMoreTokens()) {
        wxString folder = folders.GetNextToken();
        if (folder.empty())
            folder = ".";  // an empty entry stands for the current folder
        const wxString file = wxFileName(folder, name).GetFullPath();
        if (wxFileName::FileExists(file) && wxFileName::IsFileExecutable(file))
            return file;
    }
    return wxEmptyString;
}

}  // namespace DesktopLauncher
