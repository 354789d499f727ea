// The about box and start-up splash.
#include "AboutDialog.h"

#include "GuiResources.h"
#include "TransparentStaticText.h"

#include <wx/button.h>
#include <wx/platinfo.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

// Builds the box once, in the constructor, and can run it as a timed splash. The constructor
// composes the build line, lays out the controls and creates the timer without starting it.
// OnInitDialog reads SplashMode, so the flag must be set before the dialog is shown; in splash
// mode it hides the button and starts the timer. OnTimer then frees the timer and ends the modal
// loop.
const char* const AboutDialog::MakerAddress = "www.tarvelon.example";

wxBEGIN_EVENT_TABLE(AboutDialog, wxDialog)
    EVT_INIT_DIALOG(AboutDialog::OnInitDialog)
    EVT_TIMER(AboutDialog::ID_SPLASH_TIMER, AboutDialog::OnTimer)
wxEND_EVENT_TABLE()

namespace {

wxFont LabelFont(int points, wxFontWeight weight)
{
    return wxFont(wxFontInfo(points).Family(wxFONTFAMILY_SWISS).FaceName("MS Sans Serif")
                      .Style(wxFONTSTYLE_NORMAL).Weight(weight));
}

// The parent window owns the label, so callers must not delete it. The given style is added to the
// transparent flag, which lets the background picture show through.
TransparentStaticText* MakeLabel(wxWindow* parent, const wxString& text, long style,
                                 const wxColour& colour, int points,
                                 wxFontWeight weight = wxFONTWEIGHT_NORMAL)
{
    auto* label = new TransparentStaticText(parent, wxID_ANY, text, wxDefaultPosition,
                                            wxDefaultSize, wxTRANSPARENT_WINDOW | style);
    label->SetForegroundColour(colour);
    label->SetFont(LabelFont(points, weight));
    return label;
}

}  // namespace

wxString AboutDialog::PlatformName()
{
    return wxPlatformInfo::Get().GetOperatingSystemIdName();
}

AboutDialog::AboutDialog(wxWindow* parent, wxString appName, wxString title, wxString notice,
                         wxString licence, wxString buildSuffix, wxString extra)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog"),
      m_title(title),
      m_notice(notice),
      m_licence(licence),
      m_extra(extra)
{
    // Must be complete before CreateControls runs, which passes it to the build label. A suffix of
    // "-b2" makes the line end in "-unicode-x64-b2".
    m_buildLine = "  Build: " + PlatformName() + "-unicode" + "-x64";
    if (!buildSuffix.empty())
        m_buildLine += buildSuffix;
    CreateControls();
    SetIcon(GetResourceIcon("programicon"));
    SetTitle("About " + appName + "...");
    Timer = new wxTimer(this, ID_SPLASH_TIMER);
}

AboutDialog::~AboutDialog()
{
    delete Timer;
    Timer = nullptr;
}

void AboutDialog::CreateControls()
{
    auto* dialogSizer = new wxBoxSizer(wxHORIZONTAL);
    // Parent of all the controls below, so that they sit over its picture; the dialog's own sizer
    // holds just this panel.
    ImagePanel = new wxImagePanel(this);
    dialogSizer->Add(ImagePanel, 1, wxEXPAND, 0);

    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    // Zero rows means as many as two columns need: picture and title texts first, then logo and
    // maker texts.
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    panelSizer->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxRIGHT, 10);

    auto* picture = new wxStaticBitmap(ImagePanel, wxID_ANY, GetResourceBitmap("programiconbmp"),
                                       wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
    picture->SetMinSize(wxSize(32, 32));
    grid->Add(picture, 0, wxALIGN_CENTER | wxALL, 15);

    auto* titleBox = new wxBoxSizer(wxVERTICAL);
    TitleLabel = MakeLabel(ImagePanel, m_title, 0, wxColour(255, 255, 0), 10, wxFONTWEIGHT_BOLD);
    titleBox->Add(TitleLabel, 0, wxTOP, 5);
    BuildLabel = MakeLabel(ImagePanel, m_buildLine, 0, wxColour(200, 200, 0), 6);
    titleBox->Add(BuildLabel, 0, wxTOP, 4);
    grid->Add(titleBox, 0, wxALL, 10);

    auto* logo = new wxStaticBitmap(ImagePanel, wxID_ANY, GetResourceBitmap("veltaglyph"),
                                    wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
    logo->SetMinSize(wxSize(60, 62));
    grid->Add(logo, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 20);

    const wxColour blue(0, 128, 255);
    auto* makerBox = new wxBoxSizer(wxVERTICAL);
    makerBox->Add(MakeLabel(ImagePanel, "by TARVELON SOFTWARE", 0, blue, 8), 0, wxBOTTOM, 5);
    makerBox->Add(MakeLabel(ImagePanel, MakerAddress, 0, blue, 8), 0, wxBOTTOM, 5);
    NoticeLabel = MakeLabel(ImagePanel, m_notice, 0, blue, 8);
    makerBox->Add(NoticeLabel, 0, 0, 0);
    grid->Add(makerBox, 1, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 15);

    // An empty label would still claim a share of the spare height, since the item has proportion
    // 1.
    if (!m_extra.empty())
        panelSizer->Add(MakeLabel(ImagePanel, m_extra, wxALIGN_CENTRE, blue, 8), 1,
                        wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    LicenceLabel = MakeLabel(ImagePanel, m_licence, wxALIGN_CENTRE, wxColour(0, 187, 85), 8);
    panelSizer->Add(LicenceLabel, 1, wxEXPAND | wxALL, 10);

    auto* buttons = new wxStdDialogButtonSizer;
    OkButton = new wxButton(ImagePanel, wxID_OK, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            0, wxDefaultValidator, "button");
    OkButton->SetFont(OkButton->GetFont().Bold());
    buttons->AddButton(OkButton);
    buttons->Realize();
    panelSizer->Add(buttons, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);

    ImagePanel->Bitmap = GetResourceBitmap("aboutback");
    ImagePanel->Refresh();
    ImagePanel->Stretch = true;
    ImagePanel->Refresh();

    ImagePanel->SetSizer(panelSizer);
    ImagePanel->Layout();
    // Sizes are settled from the inside out: the panel is fitted to its contents, then the dialog
    // to the panel. Centring comes last because it depends on the final size.
    panelSizer->Fit(ImagePanel);
    SetSizer(dialogSizer);
    Layout();
    dialogSizer->Fit(this);
    Centre(wxBOTH);
}

void AboutDialog::OnInitDialog(wxInitDialogEvent& event)
{
    if (SplashMode) {
        // The button is hidden rather than never created, because CreateControls has run before
        // the caller can set SplashMode.
        OkButton->Hide();
        CentreOnScreen(wxBOTH);
        Timer->StartOnce(1000);
    }
    event.Skip();
}

void AboutDialog::OnTimer(wxTimerEvent& event)
{
    if (Timer) {
        Timer->Stop();
        delete Timer;
        // Keeps the destructor from deleting the timer a second time.
        Timer = nullptr;
    }
    // EndModal is valid only while a modal loop is running, so a box shown modeless stays open.
    if (IsModal())
        EndModal(wxID_OK);
    event.Skip();
}
