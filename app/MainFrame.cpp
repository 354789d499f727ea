// The main window: construction, destruction and window creation.
#include "MainFrame.h"

#include "GuiResources.h"
#include "MainApp.h"
#include "Platform.h"
#include "WeatherPlot.h"

#include <wx/display.h>
#include <wx/filehistory.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/notifmsg.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <memory>

namespace {
// Room a status field needs beside its text: the status bar draws the text a
// few pixels inside the field on both sides (2 in the toolkit's own bar).
constexpr int StatusTextMargins = 2 * 4;
}  // namespace

MainFrame::MainFrame(wxWindow* parent, wxWindowID id)
{
    // --- construction: chart state and view settings
    View.LastPath = Platform::AppDocumentsFolder();
    for (const wxString& name : CloudOktaNames)
        State.CloudOktaNames.Add(name);
    for (const wxString& name : CompassPoints)
        State.CompassPoints.Add(name);
    InitLocale();
    if (!Create(parent, id))
        return;
    FitStatusFields();

    SetIcon(GetResourceIcon("programicon"));
    SetTitle(wxGetApp().AppName);
    FittedClientSize = GetClientSize();
    KeepMinimumSize();

    // --- construction: notification object
    Notifier = new wxNotificationMessage(wxGetApp().AppName, "message", this, wxICON_INFORMATION);

    // --- construction: default fonts and colours
    DefaultFonts();
    DefaultColours();

    RestoreWindowSize();

    // --- construction: preferences and default scale
    DatabaseFolder = Platform::AppDocumentsFolder();
    LoadPreferences();
    DefaultScale();

    // --- construction: empty display
    CloseDatabase();

    SetStatusText(wxEmptyString, 0);
}

MainFrame::~MainFrame()
{
    // --- destruction: notification object
    if (Notifier) {
        // Closing one that never showed makes the notification service complain.
        if (NotifierShown)
            Notifier->Close();
        delete Notifier;
        Notifier = nullptr;
    }
    // The chart and the status bar go first, so that no event of the frame's
    // own destruction reaches them half destroyed.
    if (StatusBar) {
        SetStatusBar(nullptr);
        delete StatusBar;
        StatusBar = nullptr;
    }
    if (State.Chart) {
        delete State.Chart;
        State.Chart = nullptr;
    }
    delete RecentFiles;
    RecentFiles = nullptr;
}

bool MainFrame::Create(wxWindow* parent, wxWindowID id)
{
    if (!wxFrame::Create(parent, id, wxGetApp().AppName, wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL, "frame"))
        return false;
    CreateControls();
    return true;
}

void MainFrame::FitStatusFields()
{
    if (!StatusBar)
        return;
    // The window's font gives the fields their least widths; the status bar
    // draws in its own font, which may be larger.
    auto fieldWidth = [this](const wxString& sample, int least) {
        const int inWindowFont = GetTextExtent(sample + "XX").GetWidth();
        const int inStatusFont = StatusBar->GetTextExtent(sample).GetWidth() + StatusTextMargins;
        return std::max({inWindowFont, inStatusFont, least});
    };
    // The last field also leaves room for the size grip in the bar's corner,
    // which is as wide as the bar is high.
    const int grip = std::max(StatusBar->GetSize().GetHeight(), StatusBar->GetBestSize().GetHeight());
    const int widths[4] = {-1, fieldWidth("Port_Macquarie_Airport", 150),
                           fieldWidth("Nimbrel-94786-Port_Macquarie_Airport.zip", 200),
                           fieldWidth("(8888,8888)", 80) + grip};
    StatusBar->SetStatusWidths(4, widths);
}

void MainFrame::InitLocale()
{
    // The screen follows the user's language and regional settings (numbers
    // and dates included); every number written to a file goes through the
    // C-locale helpers and does not depend on them.
    // A language the system has no locale for must not greet the user with an
    // error box at every start: the program then simply runs in the locale it
    // has.
    wxLogNull quiet;
    if (wxLocale::IsAvailable(wxLANGUAGE_DEFAULT))
        Locale.Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
}

wxSize MainFrame::LeastWindowSize() const
{
    // The minimum is the size at which every control shows whole: the client
    // size fitted to them with the menu bar, the status bar and the window
    // manager's frame around it. A window smaller than its minimum is not
    // placed yet, one without a client area is iconised: neither tells
    // anything about its frame. While the window is maximised the minimum
    // stays as it is: the toolkit hands it to the window manager again for
    // the frame the window gets back when it is restored.
    const wxSize size = GetSize();
    const wxSize client = GetClientSize();
    if (FittedClientSize == wxDefaultSize || IsMaximized() || client.x <= 0 || client.y <= 0 ||
        size.x < GetMinSize().x || size.y < GetMinSize().y)
        return wxDefaultSize;
    return ClientToWindowSize(FittedClientSize);
}

void MainFrame::KeepMinimumSize()
{
    // The toolkit keeps a minimum as an outer size, but the window manager's
    // frame is not known before the window manager has taken the window, and
    // it changes as the window is maximised and restored: an outer size taken
    // once would leave the controls that much short. So the minimum is set
    // again whenever the frame may have changed.
    const wxSize least = LeastWindowSize();
    if (least == wxDefaultSize || least == GetMinSize())
        return;
    if (!IsShown()) {
        SetMinSize(least);
        return;
    }
    // Size events come while GTK gives the window its size, and a minimum
    // set then may never reach the window manager: set it just after.
    CallAfter([this] {
        const wxSize now = LeastWindowSize();
        if (now != wxDefaultSize && now != GetMinSize())
            SetMinSize(now);
    });
}

void MainFrame::RestoreWindowSize()
{
    if (!Platform::PreferencesFile().FileExists())
        return;
    std::unique_ptr<wxFileConfig> config(Platform::NewPreferencesConfig());
    long width = -1;
    long height = -1;
    config->Read("INIT/LAST_X", &width, -1L);
    config->Read("INIT/LAST_Y", &height, -1L);
    config->Read("INIT/MAX", &Maximised);
    // The two values are a width and a height, not a position. A size from
    // the file is kept between the window's minimum size and the work area
    // of the display: what a damaged or hand-edited file holds must not make
    // a window (and a chart bitmap) larger than any screen. The size given
    // here is what the next close saves.
    const wxRect area = wxDisplay(static_cast<const wxWindow*>(this)).GetClientArea();
    const wxSize least = GetMinSize();
    const wxSize created = GetSize();
    const auto fit = [](long value, int low, int high, int created) -> int {
        if (value == -1)
            return created;  // absent: the created size stays
        if (high < low)
            high = low;
        return static_cast<int>(std::max<long>(low, std::min<long>(high, value)));
    };
    const wxSize size(fit(width, least.x, area.width, created.x),
                      fit(height, least.y, area.height, created.y));
    if (size != created) {
        // Given as a client size. A window whose outer size is set before the
        // window manager's frame is known is first shown a pixel wide by the
        // toolkit, while it asks the window manager for the frame: GTK warns
        // that the menu bar does not fit, and a window maximised at its start
        // is later restored to its minimum, the size it had then. The outer
        // size is made good once the frame is known (KeepRestoredSize).
        SetClientSize(WindowToClientSize(size));
        RestoredSize = size;
    }
    Centre(wxBOTH);
}

void MainFrame::KeepRestoredSize()
{
    if (RestoredSize == wxDefaultSize || !IsShown() || IsIconized())
        return;
    // A maximised start: the window manager keeps the size the window had
    // when it was maximised, and restores it; the frame is made good then.
    if (IsMaximized()) {
        AwaitingMaximise = false;
        return;
    }
    const wxSize size = GetSize();
    if (AwaitingMaximise || size.x < GetMinSize().x || size.y < GetMinSize().y)
        return;
    // The toolkit keeps the client size when it learns the window manager's
    // frame, and the outer size grows by the frame: then the window is given
    // the saved outer size, just after this size event (given during it,
    // the toolkit would undo it). A client size changed otherwise (by the
    // user or the window manager) leaves nothing to keep.
    const wxSize restored = RestoredSize;
    if (GetClientSize() != ShownClientSize) {
        RestoredSize = wxDefaultSize;
    } else if (size != restored) {
        RestoredSize = wxDefaultSize;
        CallAfter([this, restored] { SetSize(restored); });
    }
}
