// The main window's menu bar and its menus.
#include "MainFrame.h"

#include <wx/menu.h>

wxMenuBar* MainFrame::CreateMenuBar()
{
    // The menus are added by the menu work; until then the bar is empty.
    return new wxMenuBar;
}
