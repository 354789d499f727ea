#include "DesktopLauncher.h"

#include "Platform.h"

#include <wx/filename.h>
#include <wx/log.h>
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
    return Platform::OpenFolderInFileManager(folder);
}

}  // namespace DesktopLauncher
