// The main window: the controls inside it and their layout. The station
// details band runs across the top, the column of chart controls stands on
// the left and the chart window takes the rest.
#include "MainFrame.h"

#include "ScaleValidator.h"
#include "WeatherPlot.h"

#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/gbsizer.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/valnum.h>
#include <wx/valtext.h>

#include <algorithm>

namespace {

// A label of the controls; no wrapping.
wxStaticText* Label(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0,
                            "staticText");
}

// A group box whose caption is in bold. The caption is a label window of its
// own: a box's font would reach every control inside it.
wxStaticBox* GroupBox(wxWindow* parent, const wxString& caption)
{
    wxStaticText* label = new wxStaticText(parent, wxID_ANY, caption, wxDefaultPosition,
                                           wxDefaultSize, 0, "groupCaption");
    wxFont bold = label->GetFont();
    bold.MakeBold();
    label->SetFont(bold);
    wxStaticBox* box = new wxStaticBox(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize,
                                       0, "groupBox");
    box->SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
    return box;
}

// A read-only station detail field bound to a text member; its text can be
// selected and copied.
wxTextCtrl* DetailField(wxWindow* parent, wxString* member, int minWidth)
{
    wxTextCtrl* field = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                       wxDefaultSize, wxTE_READONLY,
                                       wxTextValidator(wxFILTER_NONE, member), "text");
    field->SetMinSize(wxSize(minWidth, -1));
    return field;
}

// A key typed with Alt alone names a menu of the menu bar (Alt+V opens View).
bool IsMenuKey(const wxKeyEvent& key)
{
    return key.GetModifiers() == wxMOD_ALT && key.GetUnicodeKey() != WXK_NONE &&
           key.GetUnicodeKey() > WXK_SPACE;
}

// A character filter (the number validator of a scale field, the date
// characters of a date picker's field) takes every printable key and drops
// the ones it refuses, so a menu key typed in a filtered field never reached
// the menu bar: Alt+V did nothing there. Pushed on the filtered window, this
// hands such a key to the window with its filter switched off; unprocessed,
// it goes on to the menu bar as it does from every other control. It removes
// itself when its window is destroyed.
class MenuKeyPassage : public wxEvtHandler {
public:
    explicit MenuKeyPassage(wxWindow* window) : m_window(window) { window->PushEventHandler(this); }

    bool ProcessEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_DESTROY && event.GetEventObject() == m_window) {
            wxWindow* const window = m_window;
            window->RemoveEventHandler(this);
            delete this;
            return window->GetEventHandler()->ProcessEvent(event);
        }
        wxValidator* const filter = m_window->GetValidator();
        if (event.GetEventType() != wxEVT_CHAR || !filter || !filter->GetEvtHandlerEnabled() ||
            !IsMenuKey(static_cast<wxKeyEvent&>(event)))
            return wxEvtHandler::ProcessEvent(event);
        filter->SetEvtHandlerEnabled(false);
        const bool processed = wxEvtHandler::ProcessEvent(event);
        filter->SetEvtHandlerEnabled(true);
        return processed;
    }

private:
    wxWindow* m_window;
};

// True when the window's validator filters the characters typed into it.
bool FiltersCharacters(wxWindow* window)
{
    const wxValidator* validator = window->GetValidator();
    if (dynamic_cast<const wxNumValidatorBase*>(validator))
        return true;
    const auto* text = dynamic_cast<const wxTextValidator*>(validator);
    return text && text->GetStyle() != wxFILTER_NONE;
}

// Lets menu keys pass every character filter in the window and below it.
void PassMenuKeys(wxWindow* window)
{
    if (FiltersCharacters(window))
        new MenuKeyPassage(window);
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            PassMenuKeys(child);
}

}  // namespace

void MainFrame::CreateControls()
{
    const int nameWidth = std::max(GetTextExtent("Port_Macquarie_AirportXX").GetWidth(), 150);
    const int fileWidth =
        std::max(GetTextExtent("Nimbrel-94786-Port_Macquarie_Airport.zipXX").GetWidth(), 200);

    // 80 pixels hold the chart size in a Windows status bar; GTK's larger
    // status font needs the width of the text itself.
    const int sizeWidth = std::max(GetTextExtent("(8888,8888)XX").GetWidth(), 80);

    StatusBar = new wxStatusBar(this, ID_STATUSBAR, wxSTB_DEFAULT_STYLE, "statusBar");
    const int widths[4] = {-1, nameWidth, fileWidth, sizeWidth};
    const int styles[4] = {wxSB_NORMAL, wxSB_NORMAL, wxSB_NORMAL, wxSB_NORMAL};
    StatusBar->SetFieldsCount(4, widths);
    StatusBar->SetStatusStyles(4, styles);
    SetStatusBar(StatusBar);
    SetMenuBar(CreateMenuBar());

    // The data transfer reaches the controls inside the panels and boxes.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);

    wxArrayString parameterNames;
    for (int i = 0; i < WeatherParameterCount; ++i)
        parameterNames.Add(ParameterNames[i]);

    wxBoxSizer* topSizer = new wxBoxSizer(wxVERTICAL);

    // --- station details ---------------------------------------------------
    DetailsPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                               "panel");
    DetailsPanel->SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
    wxBoxSizer* detailsSizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBox* detailsBox = GroupBox(DetailsPanel, _("Database Details:"));
    wxStaticBoxSizer* detailsBoxSizer = new wxStaticBoxSizer(detailsBox, wxHORIZONTAL);
    wxGridBagSizer* grid = new wxGridBagSizer(0, 0);
    detailsBoxSizer->Add(grid, 1, wxEXPAND);

    const int wa = std::max(GetTextExtent("IDNMMMMMM").GetWidth(), 80);
    const int wb =
        std::max(GetTextExtent(wxDateTime::Now().Format("%c") + "MMM").GetWidth(), 80);
    const int wc = std::max(GetTextExtent("MMMM.MMMMMM").GetWidth(), 60);
    const int labelFlags = wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM;
    const int wideFlags = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM;
    const int fieldFlags = wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM;
    const auto place = [&](wxWindow* w, int row, int col, int flags, int colSpan = 1) {
        grid->Add(w, wxGBPosition(row, col), wxGBSpan(1, colSpan), flags, 10);
    };
    ProductIdLabel = Label(detailsBox, _("Product ID:"));
    ProductIdField = DetailField(detailsBox, &ProductId, wa);
    WmoIdLabel = Label(detailsBox, _("WMO ID:"));
    WmoIdField = DetailField(detailsBox, &WmoId, wa);
    SiteNameLabel = Label(detailsBox, _("Site Name:"));
    SiteNameField = DetailField(detailsBox, &SiteName, 200);
    FirstEntryLabel = Label(detailsBox, _("First Entry:"));
    FirstEntryField = DetailField(detailsBox, &FirstEntry, wb);
    LastEntryLabel = Label(detailsBox, _("Last Entry:"));
    LastEntryField = DetailField(detailsBox, &LastEntry, wb);
    LatitudeLabel = Label(detailsBox, _("Latitude:"));
    LatitudeField = DetailField(detailsBox, &Latitude, wc);
    LongitudeLabel = Label(detailsBox, _("Longitude:"));
    LongitudeField = DetailField(detailsBox, &Longitude, wc);
    place(ProductIdLabel, 0, 0, labelFlags);
    place(ProductIdField, 0, 1, wideFlags);
    place(WmoIdLabel, 0, 2, labelFlags);
    place(WmoIdField, 0, 3, wideFlags);
    place(SiteNameLabel, 0, 4, labelFlags);
    place(SiteNameField, 0, 5, wideFlags, 4);
    place(FirstEntryLabel, 1, 0, labelFlags);
    place(FirstEntryField, 1, 1, fieldFlags);
    place(LastEntryLabel, 1, 2, labelFlags);
    place(LastEntryField, 1, 3, fieldFlags);
    place(LatitudeLabel, 1, 4, labelFlags);
    place(LatitudeField, 1, 5, fieldFlags);
    place(LongitudeLabel, 1, 6, labelFlags);
    place(LongitudeField, 1, 7, fieldFlags);
    // Extra width goes to the site name.
    grid->AddGrowableCol(8, 0);

    detailsSizer->Add(detailsBoxSizer, 0, wxEXPAND | wxALL, 15);
    DetailsPanel->SetSizer(detailsSizer);
    DetailsPanel->Layout();
    detailsSizer->Fit(DetailsPanel);
    topSizer->Add(DetailsPanel, 0, wxEXPAND | wxALL, 0);

    // --- chart controls ----------------------------------------------------
    wxBoxSizer* middleSizer = new wxBoxSizer(wxHORIZONTAL);
    ControlsPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                "panel");
    ControlsPanel->SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
    wxBoxSizer* controlsSizer = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    controlsSizer->Add(column, 0, wxALL, 5);
    const auto group = [&](const wxString& caption) {
        wxStaticBox* box = GroupBox(ControlsPanel, caption);
        wxStaticBoxSizer* sizer = new wxStaticBoxSizer(box, wxVERTICAL);
        column->Add(sizer, 0, wxEXPAND | wxBOTTOM | wxLEFT | wxRIGHT, 10);
        return sizer;
    };

    wxStaticBoxSizer* datesGroup = group(_("Display Dates:"));
    wxStaticBox* datesBox = datesGroup->GetStaticBox();
    const int wd =
        GetTextExtent(wxDateTime(31, wxDateTime::Dec, 2025).Format("%m/%d/%Y") + "M").GetWidth();
    const auto picker = [&](wxWindowID id) {
        wxDatePickerCtrl* p =
            new wxDatePickerCtrl(datesBox, id, wxDefaultDateTime, wxDefaultPosition,
                                 wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY,
                                 wxDefaultValidator, "datectrl");
        p->SetMinSize(wxSize(wd, -1));
        return p;
    };
    wxBoxSizer* datesSizer = new wxBoxSizer(wxVERTICAL);
    StartDateLabel = Label(datesBox, _(" Start Date:"));
    StartDatePicker = picker(ID_START_DATE);
    EndDateLabel = Label(datesBox, _(" End Date:"));
    EndDatePicker = picker(ID_END_DATE);
    datesSizer->Add(StartDateLabel, 0, wxTOP | wxLEFT | wxRIGHT, 10);
    datesSizer->Add(StartDatePicker, 0, wxLEFT | wxRIGHT, 10);
    datesSizer->Add(EndDateLabel, 0, wxTOP | wxLEFT | wxRIGHT, 10);
    datesSizer->Add(EndDatePicker, 0, wxBOTTOM | wxLEFT | wxRIGHT, 10);
    datesGroup->Add(datesSizer, 0, wxALIGN_CENTER_HORIZONTAL, 0);

    // One parameter group: its choice and its two scale fields.
    const auto parameterGroup = [&](const wxString& caption, wxWindowID choiceId, int* parameter,
                                    wxWindowID minId, double* min, wxWindowID maxId, double* max,
                                    wxChoice*& choice, wxStaticText*& minLabel,
                                    wxTextCtrl*& minField, wxStaticText*& maxLabel,
                                    wxTextCtrl*& maxField) {
        wxStaticBoxSizer* sizer = group(caption);
        wxStaticBox* box = sizer->GetStaticBox();
        choice = new wxChoice(box, choiceId, wxDefaultPosition, wxDefaultSize, parameterNames, 0,
                              wxGenericValidator(parameter), "choice");
        choice->SetSelection(0);
        choice->SetMinSize(wxSize(150, -1));
        sizer->Add(choice, 0, wxALL, 10);
        wxBoxSizer* scales = new wxBoxSizer(wxVERTICAL);
        minLabel = Label(box, _(" Min Scale:"));
        minField = new wxTextCtrl(box, minId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxTE_PROCESS_ENTER, ScaleValidator(min), "text");
        maxLabel = Label(box, _(" Max Scale:"));
        maxField = new wxTextCtrl(box, maxId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxTE_PROCESS_ENTER, ScaleValidator(max), "text");
        scales->Add(minLabel, 0, wxLEFT | wxRIGHT, 10);
        scales->Add(minField, 0, wxLEFT | wxRIGHT, 10);
        scales->Add(maxLabel, 0, wxTOP | wxLEFT | wxRIGHT, 10);
        scales->Add(maxField, 0, wxBOTTOM | wxLEFT | wxRIGHT, 10);
        sizer->Add(scales, 0, wxALIGN_CENTER_HORIZONTAL, 0);
        for (wxTextCtrl* field : {minField, maxField}) {
            field->Bind(wxEVT_KILL_FOCUS, &MainFrame::OnScaleFieldFocusLost, this);
            field->Bind(wxEVT_TEXT_ENTER, &MainFrame::OnScaleFieldEnter, this);
        }
        return box;
    };
    parameterGroup(
        _("Parameter 1:"), ID_PARAMETER1, &State.Parameter1, ID_MIN1, &State.Min1, ID_MAX1,
        &State.Max1, Parameter1Choice, Min1Label, Min1Field, Max1Label, Max1Field);
    parameterGroup(
        _("Parameter 2:"), ID_PARAMETER2, &State.Parameter2, ID_MIN2, &State.Min2, ID_MAX2,
        &State.Max2, Parameter2Choice, Min2Label, Min2Field, Max2Label, Max2Field);

    ControlsPanel->SetSizer(controlsSizer);
    ControlsPanel->Layout();
    controlsSizer->Fit(ControlsPanel);
    middleSizer->Add(ControlsPanel, 0, wxEXPAND | wxALL, 0);

    // --- the chart -----------------------------------------------------------
    State.Chart = new WeatherPlot(this);
    State.Chart->SetMinSize(wxSize(400, 300));
    State.Chart->SetWindowStyle(wxBORDER_SUNKEN);
    middleSizer->Add(State.Chart, 1, wxEXPAND | wxALL, 0);
    topSizer->Add(middleSizer, 1, wxEXPAND, 0);

    // The pickers show a whole date with their drop-down button.
    for (wxDatePickerCtrl* p : {StartDatePicker, EndDatePicker})
        p->SetMinSize(wxSize(std::max(wd, p->GetBestSize().x), -1));

    // Alt with a menu's letter opens that menu from the date and scale
    // fields too, whose character filters would take the key.
    PassMenuKeys(ControlsPanel);

    SetSizer(topSizer);
    Layout();
    topSizer->SetSizeHints(this);
    Fit();
    Centre(wxBOTH);
}
