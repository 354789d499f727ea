// The main window: the controls inside it and their layout.
#include "MainFrame.h"

#include <wx/sizer.h>

#include <algorithm>

void MainFrame::CreateControls()
{
    const int nameWidth = std::max(GetTextExtent("Port_Macquarie_AirportXX").GetWidth(), 150);
    const int fileWidth =
        std::max(GetTextExtent("Nimbrel-94786-Port_Macquarie_Airport.zipXX").GetWidth(), 200);

    StatusBar = new wxStatusBar(this, ID_STATUSBAR, wxSTB_DEFAULT_STYLE, "statusBar");
    const int widths[4] = {-1, nameWidth, fileWidth, 80};
    const int styles[4] = {wxSB_NORMAL, wxSB_NORMAL, wxSB_NORMAL, wxSB_NORMAL};
    StatusBar->SetFieldsCount(4, widths);
    StatusBar->SetStatusStyles(4, styles);
    SetStatusBar(StatusBar);
    SetMenuBar(CreateMenuBar());

    wxBoxSizer* topSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(topSizer);
    topSizer->SetSizeHints(this);
    Fit();
    Centre(wxBOTH);
}
