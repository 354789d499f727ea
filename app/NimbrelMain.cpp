// The program's entry point: the toolkit creates MainApp and runs it.
// (wxGetApp is defined with MainApp, so it is not generated here.)
#include "MainApp.h"

wxIMPLEMENT_WX_THEME_SUPPORT
wxIMPLEMENT_WXWIN_MAIN

static wxAppConsole* CreateMainApp()
{
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "Nimbrel");
    return new MainApp;
}

static wxAppInitializer MainAppInitializer(CreateMainApp);

#if defined(__SANITIZE_ADDRESS__)
// A build checked by AddressSanitizer: fontconfig keeps its font cache until
// the process ends, which LeakSanitizer would report and turn into a failing
// exit code. Blocks of the program's own are still reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
