// The view-options dialog.
#include "OptionsDlg.h"

#include "ColourPalette.h"
#include "GuiResources.h"
#include "Platform.h"
#include "PlotPanel.h"
#include "kywxFileCommon.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/fontdlg.h>
#include <wx/gbsizer.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

#include <algorithm>

// ----- pickers ---------------------------------------------------------------

namespace {

// The pickers used when no others are installed. Both take the current value as their starting
// choice and write the argument only after OK, so a cancelled dialog returns false and leaves it
// as it was.
class ToolkitPickers : public OptionsPickers {
public:
    bool ChooseColour(wxWindow* parent, wxColour& colour) override
    {
        wxColourData data;
        data.SetChooseFull(true);
        data.SetColour(colour);
        wxColourDialog dialog(parent, &data);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        colour = dialog.GetColourData().GetColour();
        return true;
    }
    bool ChooseFont(wxWindow* parent, wxFont& font) override
    {
        wxFontData data;
        data.SetInitialFont(font);
        // Strike-out, underline and colour are not offered where the platform's font dialog has
        // them: the text colours of the display are chosen on the Colours page, and only the font
        // is read back here.
        data.EnableEffects(false);
        wxFontDialog dialog(parent, data);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        font = dialog.GetFontData().GetChosenFont();
        return true;
    }
};

// Holds the installed pickers. It returns a reference to the static pointer itself, so that Set
// can replace the value that Get reads; null means that the toolkit's dialogs are used.
OptionsPickers*& Installed()
{
    static OptionsPickers* pickers = nullptr;
    return pickers;
}

}  // namespace

// The choice is made at each call, so a change through Set takes effect with the next button
// press, even in a dialog that is already open.
OptionsPickers& OptionsPickers::Get()
{
    static ToolkitPickers toolkit;
    return Installed() ? *Installed() : toolkit;
}

// The pointer is kept but never deleted here: the caller owns the object and must keep it alive
// while it is installed. The returned previous value lets the caller put it back later; passing
// null returns to the toolkit's dialogs.
OptionsPickers* OptionsPickers::Set(OptionsPickers* pickers)
{
    OptionsPickers* previous = Installed();
    Installed() = pickers;
    return previous;
}

// ----- dialog ----------------------------------------------------------------

wxBEGIN_EVENT_TABLE(OptionsDlg, wxDialog)
    EVT_BUTTON(wxID_HELP, OptionsDlg::OnHelp)
    EVT_BUTTON(wxID_OK, OptionsDlg::OnOK)
    EVT_BUTTON(OptionsDlg::ID_BROWSE, OptionsDlg::OnBrowse)
    EVT_COMMAND_RANGE(OptionsDlg::ID_BACK_SINGLE, OptionsDlg::ID_LOCATION_CHART,
                      wxEVT_RADIOBUTTON, OptionsDlg::OnRadioButton)
    EVT_COMMAND_RANGE(OptionsDlg::ID_COLOUR_TITLE, OptionsDlg::ID_COLOUR_DATA2, wxEVT_BUTTON,
                      OptionsDlg::OnColourButton)
    EVT_COMMAND_RANGE(OptionsDlg::ID_COLOUR_BACK, OptionsDlg::ID_COLOUR_BOTTOM, wxEVT_BUTTON,
                      OptionsDlg::OnColourButton)
    EVT_COMMAND_RANGE(OptionsDlg::ID_FONT_TITLE, OptionsDlg::ID_FONT_WEATHER, wxEVT_BUTTON,
                      OptionsDlg::OnFontButton)
    EVT_COMMAND_RANGE(OptionsDlg::ID_SHOW_LEGEND, OptionsDlg::ID_SHOW_MAXMIN, wxEVT_CHECKBOX,
                      OptionsDlg::OnCheckBox)
    EVT_NOTEBOOK_PAGE_CHANGED(OptionsDlg::ID_NOTEBOOK, OptionsDlg::OnPageChanged)
    EVT_UPDATE_UI_RANGE(OptionsDlg::ID_SHOW_LEGEND, OptionsDlg::ID_BROWSE, OptionsDlg::OnUpdateUI)
    EVT_CHAR_HOOK(OptionsDlg::OnCharHook)
    EVT_INIT_DIALOG(OptionsDlg::OnInitDialog)
wxEND_EVENT_TABLE()

OptionsDlg::OptionsDlg(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      TitleColour(ColourPalette[0]),
      TextColour(ColourPalette[0]),
      GridColour(ColourPalette[22]),
      Data1Colour(ColourPalette[1]),
      Data2Colour(ColourPalette[7]),
      BackColour(ColourPalette[16])
{
    // The fields get their starting values above, and the caller may replace them until the dialog
    // is shown. The controls first receive them in OnInitDialog, so nothing built here may rely on
    // a control showing its field's value.
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    Notebook = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize,
                              wxNB_TOP | wxNB_MULTILINE);
    // The tabs' font is bold. On GTK the pages would inherit it from the
    // notebook after their layout was made for the normal font, so the bold
    // font is set first and each page is given the normal one back.
    m_pageFont = Notebook->GetFont();
    Notebook->SetFont(m_pageFont.Bold());
    CreateTitlePage();
    CreateColoursPage();
    CreateFontsPage();
    CreateBackgroundPage();
    // The order of these calls fixes the page numbers, 0 for Title to 3 for Background.
    // OnPageChanged tests for 2, the Fonts page, and AskForHelp sends the number to the parent, so
    // a moved or inserted page affects both. The doubled ampersand shows as a single one, not as a
    // keyboard mnemonic.
    Notebook->AddPage(TitlePage, _("Title && Grid"));
    Notebook->AddPage(ColoursPage, _("Colours"), true);
    Notebook->AddPage(FontsPage, _("Fonts"));
    Notebook->AddPage(BackgroundPage, _("Background"));

    if (Platform::IsWindows62OrLater()) {
        // The flat look of newer Windows versions; the pages keep their tab
        // traversal.
        const wxColour back = TitlePage->GetBackgroundColour().ChangeLightness(140);
        // A lightness of 100 would keep the colour and 200 would make it white; 140 moves each
        // channel two fifths of the way to white, so a channel of 200 becomes 200 + 0.4 * 55 =
        // 222.
        for (wxPanel* page : {TitlePage, ColoursPage, FontsPage, BackgroundPage}) {
            page->SetBackgroundColour(back);
            // This replaces the whole style given in NewPage, not just the border, which is why
            // the traversal flag is named again.
            page->SetWindowStyle(wxRAISED_BORDER | wxTAB_TRAVERSAL);
        }
    }
    // GTK has no multi-line tabs: make room for the four tabs side by side.
    int tabs = 0;
    // The widths are measured in the bold font set above, with 40 pixels added to each tab for its
    // padding. Labels of 60, 50, 35 and 80 pixels give 225 + 160 = 385, so the minimum width
    // becomes 395; 330 applies while the sum is at most 320.
    for (size_t i = 0; i < Notebook->GetPageCount(); ++i)
        tabs += Notebook->GetTextExtent(Notebook->GetPageText(i)).GetWidth() + 40;
    sizer->SetMinSize(wxSize(std::max(330, tabs + 10), 400));
    sizer->Add(Notebook, 1, wxEXPAND | wxALL, 5);

    ButtonSizer = new wxStdDialogButtonSizer;
    OkButton = new wxButton(this, wxID_OK);
    OkButton->SetDefault();
    CancelButton = new wxButton(this, wxID_CANCEL);
    HelpButton = new wxButton(this, wxID_HELP);
    ButtonSizer->AddButton(OkButton);
    ButtonSizer->AddButton(CancelButton);
    ButtonSizer->AddButton(HelpButton);
    // Realize puts the buttons into the platform's usual order, so it has to come after the last
    // AddButton.
    ButtonSizer->Realize();
    sizer->Add(ButtonSizer, 0, wxEXPAND | wxALL, 5);

    SetSizer(sizer);
    Layout();
    sizer->Fit(this);
    // GTK allocates a page only once it is shown; until then the pages keep
    // the toolkit's tiny starting size, and laying their controls out into it
    // makes GTK complain. Lay each page out at the size its controls need.
    for (wxPanel* page : {TitlePage, ColoursPage, FontsPage, BackgroundPage}) {
        page->SetSize(page->GetBestSize());
        page->Layout();
    }
    Centre(wxBOTH);
    SetIcon(GetResourceIcon("programicon"));
}

// Makes an empty page as a child of the notebook. The font is set before the page has any
// controls, because they take it over when they are created; m_pageFont must therefore be filled
// before the first page is made.
wxPanel* OptionsDlg::NewPage()
{
    auto* page = new wxPanel(Notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL | wxNO_BORDER);
    page->SetFont(m_pageFont);
    return page;
}

void OptionsDlg::CreateTitlePage()
{
    TitlePage = NewPage();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(TitlePage, wxID_ANY, _("Title for Display:")), 0,
               wxLEFT | wxRIGHT | wxTOP, 20);
    // The validator keeps a pointer to ChartTitle. TransferDataToWindow copies the field into the
    // control and TransferDataFromWindow copies it back; the check boxes below and the image path
    // work the same way. Colours, fonts and radio buttons have no validator and are handled by
    // their own event methods.
    TitleField = new wxTextCtrl(TitlePage, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                wxDefaultSize, wxTE_MULTILINE,
                                wxTextValidator(wxFILTER_NONE, &ChartTitle));
    // The title may run over several lines. The field's own best height is
    // two lines, too little for GTK's scrollbar once a third one is typed:
    // it shows four, with half a line more for its frame.
    const int line = TitleField->GetCharHeight();
    // With a character height of 17 this is 68 + 8 = 76 pixels, the half line being rounded down.
    // The width of -1 leaves the width to the sizer.
    TitleField->SetMinSize(wxSize(-1, 4 * line + line / 2));
    sizer->Add(TitleField, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 20);
    auto* boxes = new wxBoxSizer(wxVERTICAL);
    LegendBox = new wxCheckBox(TitlePage, ID_SHOW_LEGEND, _("Show Legend"), wxDefaultPosition,
                               wxDefaultSize, 0, wxGenericValidator(&ShowLegend));
    GridBox = new wxCheckBox(TitlePage, ID_SHOW_GRID, _("Show Grid"), wxDefaultPosition,
                             wxDefaultSize, 0, wxGenericValidator(&ShowGrid));
    MaxMinBox = new wxCheckBox(TitlePage, ID_SHOW_MAXMIN, _("Show Max/Min Lines"),
                               wxDefaultPosition, wxDefaultSize, 0,
                               wxGenericValidator(&ShowMaxMin));
    for (wxCheckBox* box : {LegendBox, GridBox, MaxMinBox})
        boxes->Add(box, 0, wxALL, 10);
    sizer->Add(boxes, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    TitlePage->SetSizer(sizer);
}

namespace {

// A static box and its sizer. Its label is made bold once its controls
// exist (BoldLabel), so that they do not inherit the bold font.
wxStaticBoxSizer* BoldBox(wxWindow* page, const wxString& label)
{
    return new wxStaticBoxSizer(wxVERTICAL, page, label);
}

void BoldLabel(wxStaticBoxSizer* box)
{
    box->GetStaticBox()->SetFont(box->GetStaticBox()->GetFont().Bold());
}

}  // namespace

void OptionsDlg::CreateColoursPage()
{
    ColoursPage = NewPage();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* box = BoldBox(ColoursPage, _("Colour Selection:"));
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    const wxString labels[5] = {_("Title"), _("Text"), _("Grid"), _("Data 1"), _("Data 2")};
    // Button i gets the id ID_COLOUR_TITLE + i, so these five ids must stay consecutive and in the
    // order of the labels. For i = 3, "Data 1", the id has to equal ID_COLOUR_DATA1, or ColourFor
    // would hand out another field.
    for (int i = 0; i < 5; ++i) {
        ColourButtons[i] = new wxButton(box->GetStaticBox(), ID_COLOUR_TITLE + i, labels[i]);
        ColourButtons[i]->SetMinSize(wxSize(90, -1));
        grid->Add(ColourButtons[i], 0, wxALIGN_RIGHT | wxALL, 5);
        // An empty read-only text field serves as the colour swatch: UpdateColourSamples shows the
        // colour as its background.
        ColourSamples[i] = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, wxEmptyString,
                                          wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
        ColourSamples[i]->SetMinSize(wxSize(60, -1));
        grid->Add(ColourSamples[i], 0, wxALL, 5);
    }
    box->Add(grid, 1, wxEXPAND, 0);
    BoldLabel(box);
    sizer->Add(box, 0, wxEXPAND | wxALL, 20);
    ColoursPage->SetSizer(sizer);
}

void OptionsDlg::CreateFontsPage()
{
    FontsPage = NewPage();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* box = BoldBox(FontsPage, _("Font Selection"));
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    // Labels, samples, the ids from ID_FONT_TITLE on, and the font list in UpdateFontSamples share
    // one order. Index 0 must stay the title, since OnPageChanged gives that sample the title's
    // colour and the others the text colour.
    const wxString labels[6] = {_("Title"),       _("Site Data"),   _("Axis Labels"),
                                _("Date Labels"), _("Legend Text"), _("Weather Text")};
    const wxString samples[6] = {_("Title"),      _("Site Data"), _("Axis Text"),
                                 _("25/10/2020"), _("Legend"),    _("Mostly Clear")};
    for (int i = 0; i < 6; ++i) {
        FontButtons[i] = new wxButton(box->GetStaticBox(), ID_FONT_TITLE + i, labels[i]);
        FontButtons[i]->SetMinSize(wxSize(90, -1));
        grid->Add(FontButtons[i], 0, wxALIGN_RIGHT | wxALL, 5);
        FontSamples[i] = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, samples[i],
                                        wxDefaultPosition, wxDefaultSize,
                                        wxTE_READONLY | wxTE_CENTRE);
        FontSamples[i]->SetMinSize(wxSize(100, 40));
        grid->Add(FontSamples[i], 0, wxALL, 5);
    }
    box->Add(grid, 1, wxEXPAND, 0);
    BoldLabel(box);
    sizer->Add(box, 0, wxEXPAND | wxALL, 20);
    FontsPage->SetSizer(sizer);
}

void OptionsDlg::CreateBackgroundPage()
{
    BackgroundPage = NewPage();
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    wxStaticBoxSizer* back = BoldBox(BackgroundPage, _("Background:"));
    wxWindow* box = back->GetStaticBox();
    auto* bag = new wxGridBagSizer(0, 0);
    // wxRB_GROUP starts a group that the gradient and image buttons join, because they are created
    // later without the flag. FullRadio starts the second group, so the background's kind and its
    // location are chosen independently.
    SingleRadio = new wxRadioButton(box, ID_BACK_SINGLE, _("Single Colour"), wxDefaultPosition,
                                    wxDefaultSize, wxRB_GROUP);
    bag->Add(SingleRadio, wxGBPosition(0, 0), wxGBSpan(1, 2), wxLEFT | wxRIGHT | wxTOP, 10);
    const wxString labels[3] = {_("Colour"), _("Top Colour"), _("Bottom")};
    // The grid rows of the three colour buttons. Rows 0, 2 and 5 belong to the radio buttons, so
    // the single colour stands under the first one and the top and bottom colours under the
    // gradient.
    const int rows[3] = {1, 3, 4};
    for (int i = 0; i < 3; ++i) {
        BackButtons[i] = new wxButton(box, ID_COLOUR_BACK + i, labels[i]);
        BackButtons[i]->SetMinSize(wxSize(90, -1));
        bag->Add(BackButtons[i], wxGBPosition(rows[i], 0), wxGBSpan(1, 1),
                 wxALIGN_CENTER_VERTICAL | wxLEFT, 40);
        // The samples have ids of their own, consecutive like those of the buttons, so that
        // OnUpdateUI can enable or grey each one along with its button.
        BackSamples[i] = new wxTextCtrl(box, ID_SAMPLE_BACK + i, wxEmptyString,
                                        wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
        BackSamples[i]->SetMinSize(wxSize(60, -1));
        bag->Add(BackSamples[i], wxGBPosition(rows[i], 1), wxGBSpan(1, 1),
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    GradientRadio = new wxRadioButton(box, ID_BACK_GRADIENT, _("Gradient"));
    bag->Add(GradientRadio, wxGBPosition(2, 0), wxGBSpan(1, 2), wxLEFT | wxRIGHT | wxTOP, 10);
    ImageRadio = new wxRadioButton(box, ID_BACK_IMAGE, _("Background Image File"));
    bag->Add(ImageRadio, wxGBPosition(5, 0), wxGBSpan(1, 2), wxLEFT | wxRIGHT | wxTOP, 10);
    // The user cannot type here, so the path changes only through OnBrowse.
    ImageField = new wxTextCtrl(box, ID_IMAGE_FILE, wxEmptyString, wxDefaultPosition,
                                wxDefaultSize, wxTE_READONLY | wxTE_RIGHT,
                                wxTextValidator(wxFILTER_NONE, &BackFilename));
    bag->Add(ImageField, wxGBPosition(6, 0), wxGBSpan(1, 2), wxEXPAND | wxALL, 5);
    BrowseButton = new wxButton(box, ID_BROWSE, _("Browse..."));
    BrowseButton->SetMinSize(wxSize(60, -1));
    bag->Add(BrowseButton, wxGBPosition(6, 2), wxGBSpan(1, 1),
             wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM, 5);
    back->Add(bag, 1, wxALIGN_CENTER_HORIZONTAL, 0);
    BoldLabel(back);
    sizer->Add(back, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 20);

    wxStaticBoxSizer* place = BoldBox(BackgroundPage, _("Background Location:"));
    FullRadio = new wxRadioButton(place->GetStaticBox(), ID_LOCATION_FULL, _("Full Background"),
                                  wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    place->Add(FullRadio, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    ChartOnlyRadio = new wxRadioButton(place->GetStaticBox(), ID_LOCATION_CHART, _("Chart Only"));
    place->Add(ChartOnlyRadio, 0, wxALL, 10);
    BoldLabel(place);
    sizer->Add(place, 0, wxEXPAND | wxALL, 20);
    BackgroundPage->SetSizer(sizer);
}

void OptionsDlg::OnInitDialog(wxInitDialogEvent& event)
{
    TransferDataToWindow();
    // From here on the controls hold the fields' values, so OnPageChanged may copy them back.
    Initialised = true;
    // Setting a radio button from code raises no event, so OnRadioButton does not run and BackType
    // keeps its value. A value other than 1 or 2 is shown as the single colour.
    if (BackType == 1)
        GradientRadio->SetValue(true);
    else if (BackType == 2)
        ImageRadio->SetValue(true);
    else
        SingleRadio->SetValue(true);
    if (BackLocation == 1)
        ChartOnlyRadio->SetValue(true);
    else
        FullRadio->SetValue(true);
    // Cleared when the dialog is shown, so that it tells only of fonts picked in this showing.
    FontsChanged = false;
    UpdateFontSamples();
    UpdateColourSamples();
    event.Skip();
}

void OptionsDlg::UpdateColourSamples()
{
    // The two arrays are paired by index: a colour added to one needs its sample at the same place
    // in the other.
    const wxColour colours[8] = {TitleColour, TextColour,  GridColour,    Data1Colour,
                                 Data2Colour, BackColour, BackTopColour, BackBottomColour};
    wxTextCtrl* samples[8] = {ColourSamples[0], ColourSamples[1], ColourSamples[2],
                              ColourSamples[3], ColourSamples[4], BackSamples[0],
                              BackSamples[1],   BackSamples[2]};
    for (int i = 0; i < 8; ++i)
        samples[i]->SetBackgroundColour(colours[i]);
    Refresh(true);
}

void OptionsDlg::UpdateFontSamples()
{
    const wxFont* fonts[6] = {&TitleFont, &InfoFont, &AxesFont, &DatesFont, &LegendFont,
                              &WeatherFont};
    // A font that was never set is not valid and is passed over; its sample keeps the page's font.
    for (int i = 0; i < 6; ++i)
        if (fonts[i]->IsOk())
            FontSamples[i]->SetFont(*fonts[i]);
    Refresh(true);
}

// Returns the field itself, not a copy, so that OnColourButton can both read the present colour
// and store the new one. An id that belongs to no colour gives null, which the caller must test.
wxColour* OptionsDlg::ColourFor(int id)
{
    switch (id) {
    case ID_COLOUR_TITLE: return &TitleColour;
    case ID_COLOUR_TEXT: return &TextColour;
    case ID_COLOUR_GRID: return &GridColour;
    case ID_COLOUR_DATA1: return &Data1Colour;
    case ID_COLOUR_DATA2: return &Data2Colour;
    case ID_COLOUR_BACK: return &BackColour;
    case ID_COLOUR_TOP: return &BackTopColour;
    case ID_COLOUR_BOTTOM: return &BackBottomColour;
    default: return nullptr;
    }
}

wxFont* OptionsDlg::FontFor(int id)
{
    switch (id) {
    case ID_FONT_TITLE: return &TitleFont;
    case ID_FONT_INFO: return &InfoFont;
    case ID_FONT_AXES: return &AxesFont;
    case ID_FONT_DATES: return &DatesFont;
    case ID_FONT_LEGEND: return &LegendFont;
    case ID_FONT_WEATHER: return &WeatherFont;
    default: return nullptr;
    }
}

void OptionsDlg::OnColourButton(wxCommandEvent& event)
{
    TransferDataFromWindow();
    if (wxColour* target = ColourFor(event.GetId())) {
        // The picker works on a copy, so the field stays untouched unless the choice is confirmed.
        // A confirmed colour goes into the field at once, before OK is pressed, and Cancel does
        // not restore the old one here: the fields count as chosen only if the dialog ends with
        // OK.
        wxColour chosen = *target;
        if (OptionsPickers::Get().ChooseColour(this, chosen)) {
            *target = chosen;
            UpdateColourSamples();
        }
    }
    event.Skip();
}

void OptionsDlg::OnFontButton(wxCommandEvent& event)
{
    TransferDataFromWindow();
    if (wxFont* target = FontFor(event.GetId())) {
        wxFont chosen = *target;
        if (OptionsPickers::Get().ChooseFont(this, chosen)) {
            *target = chosen;
            UpdateFontSamples();
            // Set on every confirmed choice, even when the same font was picked again.
            FontsChanged = true;
        }
    }
    event.Skip();
}

void OptionsDlg::OnPageChanged(wxBookCtrlEvent& event)
{
    // Adding and selecting pages in the constructor can already raise this event. Copying then
    // would overwrite the fields with the contents of controls that have not been filled yet.
    if (Initialised)
        TransferDataFromWindow();
    if (event.GetSelection() == 2) {
        // The font samples imitate the display, on one flat colour: a gradient is represented by
        // its top colour, and the other kinds, an image included, by the single background colour.
        // Doing this on each visit picks up colours changed on the other pages.
        const wxColour back = BackType == 1 ? BackTopColour : BackColour;
        for (int i = 0; i < 6; ++i) {
            FontSamples[i]->SetBackgroundColour(back);
            FontSamples[i]->SetForegroundColour(i == 0 ? TitleColour : TextColour);
        }
        Refresh(true);
    }
    event.Skip();
}

void OptionsDlg::OnRadioButton(wxCommandEvent& event)
{
    TransferDataFromWindow();
    // Only the field is set here; the controls that belong to the new kind are enabled by the next
    // OnUpdateUI. The numbers must match those tested there and in OnInitDialog.
    switch (event.GetId()) {
    case ID_BACK_SINGLE: BackType = 0; break;
    case ID_BACK_GRADIENT: BackType = 1; break;
    case ID_BACK_IMAGE: BackType = 2; break;
    case ID_LOCATION_FULL: BackLocation = 0; break;
    case ID_LOCATION_CHART: BackLocation = 1; break;
    default: break;
    }
    event.Skip();
}

void OptionsDlg::OnCheckBox(wxCommandEvent& event)
{
    event.Skip();
    TransferDataFromWindow();
}

void OptionsDlg::OnUpdateUI(wxUpdateUIEvent& event)
{
    // Only the controls of the chosen kind of background are usable: with BackType 1 the top and
    // bottom colours are enabled while the single colour and the image file are greyed. Other ids
    // in the range reach the default case and keep their state, since Enable is not called for
    // them.
    switch (event.GetId()) {
    case ID_COLOUR_BACK:
    case ID_SAMPLE_BACK:
        event.Enable(BackType == 0);
        break;
    case ID_COLOUR_TOP:
    case ID_COLOUR_BOTTOM:
    case ID_SAMPLE_TOP:
    case ID_SAMPLE_BOTTOM:
        event.Enable(BackType == 1);
        break;
    case ID_IMAGE_FILE:
    case ID_BROWSE:
        event.Enable(BackType == 2);
        break;
    default:
        break;
    }
}

void OptionsDlg::OnBrowse(wxCommandEvent& event)
{
    // The transfer at the end rewrites every control that has a validator, so a title being typed
    // has to be saved into its field first or it would be lost.
    TransferDataFromWindow();
    // The first entry covers the formats whose image handlers are registered at this moment, so
    // handlers must be added before the dialog is used for browsing.
    const wxString wildcard =
        "All Image Files " + wxImage::GetImageExtWildcard() + "|" + ImageFileFilter;
    wxString path = BackFilename;
    wxString extension = ImageDefaultExt;
    if (kyFileCommon::ChooseInFile(this, wildcard, LastPath, path, extension,
                                   "Choose Background Image File", wxEmptyString) == wxID_OK)
        BackFilename = path;
    TransferDataToWindow();
}

void OptionsDlg::OnOK(wxCommandEvent& event)
{
    TransferDataFromWindow();
    // Skipping passes the click on to the toolkit's own handler, which closes the dialog; without
    // it OK would do nothing visible.
    event.Skip();
}

// Help is left to the parent window, which gets a menu command carrying the number of the open
// page. The event is queued, so it is handled after the current one has finished, and the queue
// takes over its ownership. Without a parent nothing happens.
void OptionsDlg::AskForHelp()
{
    if (wxWindow* parent = GetParent()) {
        auto* help = new wxCommandEvent(wxEVT_MENU, wxID_HELP_CONTEXT);
        help->SetInt(Notebook->GetSelection());
        parent->GetEventHandler()->QueueEvent(help);
    }
}

void OptionsDlg::OnHelp(wxCommandEvent& event)
{
    TransferDataFromWindow();
    AskForHelp();
}

// Sees each key before the focused control does. Escape acts as a press of Cancel, queued so that
// the dialog does not close inside its own key handler, and F1 asks for help. Both stop here;
// other keys must be skipped, or nothing could be typed into the title.
void OptionsDlg::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE) {
        GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_BUTTON, wxID_CANCEL));
        return;
    }
    if (event.GetKeyCode() == WXK_F1) {
        AskForHelp();
        return;
    }
    event.Skip();
}
