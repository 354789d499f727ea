// The main window's chart controls: parameter choices, date pickers, scale
// fields and "Show All Dates".
#include "MainFrame.h"

#include "ScaleValidator.h"

#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace {

// A scale the chart can map: finite limits running upwards over a width that
// is not lost in the limits' precision.
bool UsableScale(double min, double max)
{
    return std::isfinite(min) && std::isfinite(max) && min < max && std::isfinite(max - min) &&
           (max - min) > std::fabs(max) * 1e-9;
}

}  // namespace

void MainFrame::TransferControlsToMembers()
{
    const double min1 = State.Min1, max1 = State.Max1, min2 = State.Min2, max2 = State.Max2;
    // Every bound control on its own, so that one that holds no valid value
    // does not keep the others from transferring.
    for (wxWindow* control : {static_cast<wxWindow*>(Parameter1Choice),
                              static_cast<wxWindow*>(Parameter2Choice),
                              static_cast<wxWindow*>(Min1Field), static_cast<wxWindow*>(Max1Field),
                              static_cast<wxWindow*>(Min2Field), static_cast<wxWindow*>(Max2Field)}) {
        if (control && control->GetValidator())
            control->GetValidator()->TransferFromWindow();
    }
    const auto rejected = [](wxTextCtrl* field) {
        const auto* v = field ? dynamic_cast<const ScaleValidator*>(field->GetValidator()) : nullptr;
        return v && v->Rejected();
    };
    bool reshow1 = rejected(Min1Field) || rejected(Max1Field);
    bool reshow2 = rejected(Min2Field) || rejected(Max2Field);
    // A scale that does not run upwards keeps the one it had.
    if (!UsableScale(State.Min1, State.Max1)) {
        State.Min1 = min1;
        State.Max1 = max1;
        reshow1 = true;
    }
    if (!UsableScale(State.Min2, State.Max2)) {
        State.Min2 = min2;
        State.Max2 = max2;
        reshow2 = true;
    }
    // The fields whose text was not taken show the kept values again.
    const auto reshow = [](wxTextCtrl* field) {
        if (field && field->GetValidator())
            field->GetValidator()->TransferToWindow();
    };
    if (reshow1) {
        reshow(Min1Field);
        reshow(Max1Field);
    }
    if (reshow2) {
        reshow(Min2Field);
        reshow(Max2Field);
    }
}

void MainFrame::OnShowAllDates(wxCommandEvent& event)
{
    if (!State.DatabaseOpen)
        return;
    const WeatherList& db = State.Database;
    if (!db.first_local.IsValid() || !db.last_local.IsValid())
        return;
    State.StartDate = db.first_local.GetDateOnly();
    State.EndDate = db.last_local.GetDateOnly() + wxDateSpan::Day();
    if (StartDatePicker)
        StartDatePicker->SetValue(State.StartDate);
    if (EndDatePicker)
        EndDatePicker->SetValue(State.EndDate);
    Redraw();
}

void MainFrame::OnChoice(wxCommandEvent& event)
{
    event.Skip();
    TransferControlsToMembers();
    CalcMinMax();
    if (event.GetId() == ID_PARAMETER1)
        WeatherList::GetDefaultRange(State.Parameter1, State.Min1, State.Max1, State.DataMin1,
                                     State.DataMax1);
    else
        WeatherList::GetDefaultRange(State.Parameter2, State.Min2, State.Max2, State.DataMin2,
                                     State.DataMax2);
    if (State.Parameter1 <= 4 && State.Parameter2 <= 4) {  // the temperatures share one scale
        const double min = std::min(State.Min1, State.Min2);
        const double max = std::max(State.Max1, State.Max2);
        State.Min1 = State.Min2 = min;
        State.Max1 = State.Max2 = max;
    }
    TransferDataToWindow();
    State.ScaleEdited = false;
    Redraw();
}

void MainFrame::ApplyScaleFields()
{
    const double before[4] = {State.Min1, State.Max1, State.Min2, State.Max2};
    TransferControlsToMembers();
    const double after[4] = {State.Min1, State.Max1, State.Min2, State.Max2};
    bool changed = false;
    for (int i = 0; i < 4; ++i)
        changed = changed || !(before[i] == after[i]);  // NaN counts as a change
    if (!changed)
        return;
    State.ScaleEdited = true;
    Redraw();
}

void MainFrame::OnChildFocus(wxChildFocusEvent& event)
{
    event.Skip();
    ApplyScaleFields();
}

void MainFrame::OnScaleFieldFocusLost(wxFocusEvent& event)
{
    // The toolkit does not tell the frame about every focus move (Tab onto a
    // choice, for one), so a scale field applies its number as it is left.
    event.Skip();
    if (!IsBeingDeleted() && State.Chart)
        ApplyScaleFields();
}

void MainFrame::OnScaleFieldEnter(wxCommandEvent& event)
{
    ApplyScaleFields();
}

void MainFrame::OnDateChanged(wxDateEvent& event)
{
    event.Skip();
    TransferControlsToMembers();
    if (StartDatePicker)
        State.StartDate = StartDatePicker->GetValue();
    if (EndDatePicker)
        State.EndDate = EndDatePicker->GetValue();
    CalcMinMax();
    if (!State.ScaleEdited)
        DefaultScale();
    Redraw();
}
