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
