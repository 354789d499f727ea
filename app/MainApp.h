// The application object: product strings, start-up and the GUI log target.
#pragma once

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/string.h>

class GuiAsker;
class MainFrame;
class wxHtmlHelpController;
class wxWindowDestroyEvent;

class MainApp : public wxApp {
public:
    MainApp();

    bool OnInit() override;
    int OnExit() override;
    wxAppTraits* CreateTraits() override;

    // The process-wide set-up of start-up that creates no window: file-system
    // and image handlers, the text decoder's fallback, the application and
    // vendor names. Tests call it in place of OnInit.
    void InitProcess();
    // Creates the help controller on the help book beside the program
    // (Nimbrel.htb); its window is a dialog, usable while a modal dialog is up.
    // Closing that dialog hides it for the next request.
    void CreateHelp();
    // Makes the window the program's main window: once it is gone the help
    // viewer is closed and the program ends, whatever other windows are left.
    void SetMainWindow(wxWindow* window);

    wxString AppName;
    wxString VendorName;
    wxString Title;
    wxString Version;
    wxString WebPage;
    wxString Copyright;
    wxString Licence;
    wxString Credits;
    wxString Extra;
    wxString ProgramFolder;
    wxCursor BusyCursor;
    wxHtmlHelpController* Help = nullptr;
    // Shows the data store's questions ("Please Confirm") on the GUI thread,
    // whichever thread asks; installed by OnInit, removed by OnExit.
    GuiAsker* Asker = nullptr;
    // Makes the main window at start-up; null (the default) makes the real
    // one. Tests put a maker here whose window cannot be made.
    static MainFrame* (*MainFrameMaker)();

private:
    // Creates the folder named after the application in Documents (the
    // default database folder) when it does not exist.
    void CreateDefaultDatabaseFolder();
    // Writes the start line to the program log and prunes it to 30 days.
    void StartProgramLog();
    void OnMainWindowDestroy(wxWindowDestroyEvent& event);

    wxWindow* MainWindow = nullptr;
};

wxDECLARE_APP(MainApp);
