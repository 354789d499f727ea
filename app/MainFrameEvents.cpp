// The main window: event table and window-level handlers.
#include "MainFrame.h"

// The toolkit takes the first entry that matches. Each group of commands keeps
// its entries in its own block.
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    // --- window, station view and databases
    EVT_SHOW(MainFrame::OnShow)
    EVT_SIZE(MainFrame::OnSize)
    EVT_UPDATE_UI(MainFrame::ID_STATUSBAR, MainFrame::OnUpdateStatusBar)

    // --- chart controls

    // --- menus, import runs, URL list

    // --- preferences and exports

    // --- view options, images, help, about, updates, folders
    EVT_MENU(MainFrame::ID_OPEN_FOLDER, MainFrame::OnOpenFolder)
    EVT_MENU(wxID_HELP, MainFrame::OnHelpMain)
    EVT_MENU(wxID_HELP_CONTEXT, MainFrame::OnHelpContext)
    EVT_MENU(MainFrame::ID_LICENCE, MainFrame::OnLicence)
    EVT_MENU(MainFrame::ID_CHECK_UPDATE, MainFrame::OnCheckUpdate)
    EVT_MENU(wxID_ABOUT, MainFrame::OnAbout)
    EVT_MENU(MainFrame::ID_SYSMENU_ABOUT, MainFrame::OnAbout)
    EVT_CHAR_HOOK(MainFrame::OnCharHook)

wxEND_EVENT_TABLE()

void MainFrame::OnShow(wxShowEvent& event)
{
    if (event.IsShown()) {
        Raise();
        if (Maximised)
            Maximize(true);
        TransferDataToWindow();
    }
    event.Skip();
}

void MainFrame::OnSize(wxSizeEvent& event)
{
    if (IsShown()) {
        const wxSize chart = ChartBitmapSize();
        SetStatusField(3, wxString::Format("(%i,%i)", chart.GetWidth(), chart.GetHeight()));
        Refresh(true);
    }
    event.Skip();
}

void MainFrame::OnUpdateStatusBar(wxUpdateUIEvent& event)
{
    // No station database can be open in this window yet, and there is no
    // chart window: the database and chart fields stay empty.
    SetStatusField(2, wxEmptyString);
    SetStatusField(1, wxEmptyString);
    SetStatusField(3, wxEmptyString);
    event.Skip();
}

void MainFrame::SetStatusField(int field, const wxString& text)
{
    if (StatusBar && StatusBar->GetStatusText(field) != text)
        StatusBar->SetStatusText(text, field);
}

wxSize MainFrame::ChartBitmapSize() const
{
    return wxSize(0, 0);
}
