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
// the file manager cannot start, among others when it is not installed.
bool OpenFolder(const wxString& folder);

// The full path of the program as the system finds it when starting it by
// name (the first executable file of that name in a folder of PATH); empty
// when there is none.
wxString FindProgram(const wxString& name);

}  // namespace DesktopLauncher
