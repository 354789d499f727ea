// Hands web pages to the user's browser and folders to the file manager.
// Tests replace the launcher so that nothing outside the test starts.
#pragma once

#include <wx/string.h>

#include <functional>

namespace DesktopLauncher {

enum class Target { WebPage, Folder };

// Replaces the real launcher (an empty function restores it). The hook gets
// what would be opened and returns whether it "started".
using Hook = std::function<bool(Target target, const wxString& what)>;
void SetHook(Hook hook);

// Opens the address in the default browser; false when it cannot start.
bool OpenWebPage(const wxString& url);
// Opens an existing folder in the file manager (started with an argument
// vector, never through a shell); false when the folder does not exist or
// the file manager cannot start.
bool OpenFolder(const wxString& folder);

}  // namespace DesktopLauncher
