// The view-options dialog: four notebook pages ("Title && Grid", "Colours",
// "Fonts", "Background") over OK, Cancel and Help, editing its own copy of
// the chart's view settings. The caller fills the public members, selects the
// page, shows the dialog and reads the members back after OK.
#pragma once

#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/string.h>

class wxButton;
class wxCheckBox;
class wxNotebook;
class wxBookCtrlEvent;
class wxPanel;
class wxRadioButton;
class wxStdDialogButtonSizer;
class wxTextCtrl;

// The colour and font choosers of the dialog. The toolkit's choosers cannot
// be driven by a test, so the dialog asks through this; tests install their
// own with Set.
class OptionsPickers {
public:
    virtual ~OptionsPickers() = default;
    // Each returns true when the user confirmed a choice, which is then in
    // the argument; false leaves it as it was.
    virtual bool ChooseColour(wxWindow* parent, wxColour& colour) = 0;
    virtual bool ChooseFont(wxWindow* parent, wxFont& font) = 0;

    // The choosers in use: the toolkit's unless others were installed.
    static OptionsPickers& Get();
    // Installs choosers (not owned; nullptr restores the toolkit's) and
    // returns the ones installed before (nullptr for the toolkit's).
    static OptionsPickers* Set(OptionsPickers* pickers);
};

class OptionsDlg : public wxDialog {
public:
    enum {
        ID_NOTEBOOK = 135,
        ID_SHOW_LEGEND = 136,
        ID_SHOW_GRID = 137,
        ID_SHOW_MAXMIN = 138,
        ID_COLOUR_TITLE = 139,
        ID_COLOUR_TEXT = 140,
        ID_COLOUR_GRID = 141,
        ID_COLOUR_DATA1 = 142,
        ID_COLOUR_DATA2 = 143,
        ID_FONT_TITLE = 144,
        ID_FONT_INFO = 145,
        ID_FONT_AXES = 146,
        ID_FONT_DATES = 147,
        ID_FONT_LEGEND = 148,
        ID_FONT_WEATHER = 149,
        ID_BACK_SINGLE = 150,
        ID_BACK_GRADIENT = 151,
        ID_BACK_IMAGE = 152,
        ID_LOCATION_FULL = 153,
        ID_LOCATION_CHART = 154,
        ID_COLOUR_BACK = 155,
        ID_COLOUR_TOP = 156,
        ID_COLOUR_BOTTOM = 157,
        ID_SAMPLE_BACK = 158,
        ID_SAMPLE_TOP = 159,
        ID_SAMPLE_BOTTOM = 160,
        ID_IMAGE_FILE = 161,
        ID_BROWSE = 162,
    };

    OptionsDlg(wxWindow* parent, wxWindowID id, const wxString& title);

    virtual void OnOK(wxCommandEvent& event);
    virtual void OnInitDialog(wxInitDialogEvent& event);

    // The edited copy of the view settings.
    wxString LastPath;
    wxString ChartTitle;
    bool ShowLegend = false;
    bool ShowGrid = false;
    bool ShowMaxMin = true;
    wxColour TitleColour;
    wxColour TextColour;
    wxColour GridColour;
    wxColour Data1Colour;
    wxColour Data2Colour;
    wxFont TitleFont;
    wxFont InfoFont;
    wxFont AxesFont;
    wxFont DatesFont;
    wxFont LegendFont;
    wxFont WeatherFont;
    int BackLocation = 0;
    int BackType = 0;
    wxString BackFilename;
    wxColour BackColour;
    wxColour BackTopColour;
    wxColour BackBottomColour;

    // A font was picked and confirmed since the dialog was shown.
    bool FontsChanged = false;
    // The dialog has been initialised for showing.
    bool Initialised = false;

    wxNotebook* Notebook = nullptr;
    wxPanel* TitlePage = nullptr;
    wxPanel* ColoursPage = nullptr;
    wxPanel* FontsPage = nullptr;
    wxPanel* BackgroundPage = nullptr;
    wxTextCtrl* TitleField = nullptr;
    wxCheckBox* LegendBox = nullptr;
    wxCheckBox* GridBox = nullptr;
    wxCheckBox* MaxMinBox = nullptr;
    wxButton* ColourButtons[5] = {};
    wxTextCtrl* ColourSamples[5] = {};
    wxButton* FontButtons[6] = {};
    wxTextCtrl* FontSamples[6] = {};
    wxRadioButton* SingleRadio = nullptr;
    wxRadioButton* GradientRadio = nullptr;
    wxRadioButton* ImageRadio = nullptr;
    wxRadioButton* FullRadio = nullptr;
    wxRadioButton* ChartOnlyRadio = nullptr;
    wxButton* BackButtons[3] = {};
    wxTextCtrl* BackSamples[3] = {};
    wxTextCtrl* ImageField = nullptr;
    wxButton* BrowseButton = nullptr;
    wxStdDialogButtonSizer* ButtonSizer = nullptr;
    wxButton* OkButton = nullptr;
    wxButton* CancelButton = nullptr;
    wxButton* HelpButton = nullptr;

    void UpdateColourSamples();
    void UpdateFontSamples();

private:
    wxPanel* NewPage();
    void CreateTitlePage();
    void CreateColoursPage();
    void CreateFontsPage();
    void CreateBackgroundPage();
    // The colour or font member a button edits.
    wxColour* ColourFor(int id);
    wxFont* FontFor(int id);
    // Queues the help request of the current page to the parent window.
    void AskForHelp();

    wxFont m_pageFont;  // the pages' font (the tabs' one made bold)

    void OnHelp(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnRadioButton(wxCommandEvent& event);
    void OnColourButton(wxCommandEvent& event);
    void OnFontButton(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxDECLARE_EVENT_TABLE();
};
