// The application object: product strings and start-up.
#include "MainApp.h"

#include "AboutDialog.h"
#include "ComLog.h"
#include "GuiAsker.h"
#include "GuiLog.h"
#include "GuiResources.h"
#include "MainFrame.h"
#include "Platform.h"

#include <wx/convauto.h>
#include <wx/filename.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdlg.h>
#include <wx/image.h>
#include <wx/log.h>

// The program's entry file registers the factory of MainApp; this is the
// accessor that wxDECLARE_APP promises, kept here so that every user of the
// window library (the tests included) has it.
MainApp& wxGetApp()
{
    return *static_cast<MainApp*>(wxApp::GetInstance());
}

MainFrame* (*MainApp::MainFrameMaker)() = nullptr;

namespace {

// The help controller of the program. The toolkit's help dialog, closed
// through its close box, is forgotten by the controller but stays as a
// hidden top-level window, and the next request makes another: here closing
// only hides it (ends it when modal), so one dialog serves every request and
// the controller can always close it.
class HelpController : public wxHtmlHelpController {
public:
    using wxHtmlHelpController::wxHtmlHelpController;

protected:
    wxHtmlHelpDialog* CreateHelpDialog(wxHtmlHelpData* data) override
    {
        wxHtmlHelpDialog* dialog = wxHtmlHelpController::CreateHelpDialog(data);
        dialog->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent& event) {
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
            else
                dialog->Hide();
        });
        return dialog;
    }
};

}  // namespace

MainApp::MainApp()
    : AppName("Nimbrel"),
      VendorName("Tarvelon Software"),
      Title("Nimbrel version 1.6"),
      Version("1.6"),
      WebPage("https://www.tarvelon.example/nimbrel/download.html"),
      Copyright("Copyright (c) Tarvelon Software"),
      Licence("Free Software")
{
}

void MainApp::InitProcess()
{
    static bool handlersAdded = false;  // the handlers are process-wide: add them once
    if (!handlersAdded) {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        wxInitAllImageHandlers();
        handlersAdded = true;
    }
    wxConvAuto::SetFallbackEncoding(Platform::TextFallbackEncoding());
    SetVendorName(VendorName);
    SetVendorDisplayName(VendorName);
    SetAppName(AppName);
    SetAppDisplayName(AppName);
    Platform::InitStandardPaths();
}

void MainApp::CreateDefaultDatabaseFolder()
{
    // The application's folder in Documents exists exactly when the standard
    // application documents folder differs from the Documents folder.
    const wxString documents = Platform::DocumentsFolder();
    if (Platform::AppDocumentsFolder() != documents)
        return;
    const wxString folder = wxFileName(documents, wxEmptyString).GetPathWithSep() + AppName;
    if (!wxFileName::DirExists(folder)) {
        wxLogNull quiet;  // a folder that cannot be made is not reported
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, 0);
    }
}

void MainApp::StartProgramLog()
{
    ComLog log;
    log.LogMessage(Title + "- START PROGRAM");
    log.DeleteOlderThan(wxDateTime::Now() - wxDateSpan::Days(30));
}

void MainApp::CreateHelp()
{
    if (Help)
        return;
    Help = new HelpController(wxHF_DEFAULT_STYLE | wxHF_DIALOG);
    // A missing help book is met by the help commands, not at start.
    wxLogNull quiet;
    Help->Initialize(Platform::HelpBookPath());
}

bool MainApp::OnInit()
{
    InitProcess();
    ProgramFolder = Platform::ProgramFolder();
    CreateDefaultDatabaseFolder();
    StartProgramLog();
    CreateHelp();

    MainFrame* frame = MainFrameMaker ? MainFrameMaker() : new MainFrame(nullptr, wxID_ANY);
    if (!frame || !frame->GetHandle()) {
        // Without its window the program cannot run: say so and end.
        delete frame;
        wxLogError("The main window of %s could not be created.", AppName);
        wxLog::FlushActive();
        return false;
    }
    SetMainWindow(frame);
    Asker = new GuiAsker;
    UserAsker::Set(Asker);
    BusyCursor = LoadBusyCursor();
    Credits = "-wxZip";
    wxLog::FlushActive();
    {
        AboutDialog splash(frame, AppName, Title, Copyright, Licence, Credits, Extra);
        splash.SplashMode = true;
        splash.ShowModal();
    }
    frame->Show(true);
    return true;
}

void MainApp::SetMainWindow(wxWindow* window)
{
    if (MainWindow)
        MainWindow->Unbind(wxEVT_DESTROY, &MainApp::OnMainWindowDestroy, this);
    MainWindow = window;
    SetTopWindow(window);
    if (window)
        window->Bind(wxEVT_DESTROY, &MainApp::OnMainWindowDestroy, this);
}

void MainApp::OnMainWindowDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() != MainWindow)
        return;
    MainWindow = nullptr;
    // The help dialog is a top-level window of its own: left open or hidden,
    // it would keep the event loop running after the main window is gone.
    if (Help)
        Help->Quit();
    ExitMainLoop();
}

int MainApp::OnExit()
{
    if (Asker) {
        UserAsker::Set(nullptr);
        delete Asker;
        Asker = nullptr;
    }
    if (Help) {
        Help->Quit();
        delete Help;
        Help = nullptr;
    }
    return wxApp::OnExit();
}

wxAppTraits* MainApp::CreateTraits()
{
    return new MyAppTraits;
}
