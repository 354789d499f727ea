/*
 * Lays out a small prompt dialog and passes help requests on to the window that opened it. The
 * prompt and field share a padded inner sizer, with the buttons below it in the outer one. The
 * text travels only through Text, so a caller sets it before showing the dialog and reads it after
 * OK.
 */
#include "SingleEntryDialog.h"

#include "GuiResources.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

wxBEGIN_EVENT_TABLE(SingleEntryDialog, wxDialog)
    EVT_CHAR_HOOK(SingleEntryDialog::OnCharHook)
wxEND_EVENT_TABLE()

SingleEntryDialog::SingleEntryDialog(wxWindow* parent, const wxString& title,
                                     const wxString& prompt, int fieldWidth)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog")
{
    wxBoxSizer* inner = new wxBoxSizer(wxVERTICAL);
    wxStaticText* label = new wxStaticText(this, wxID_ANY, prompt);
    label->SetFont(label->GetFont().Bold());
    inner->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, 5);

    // The validator copies Text into the field when the dialog opens and the
    // field back into Text on OK; Cancel leaves Text as it was.
    Field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                           wxTextValidator(wxFILTER_NONE, &Text), "text");
    // The -1 leaves the height to the control; only the width gets a floor.
    Field->SetMinSize(wxSize(fieldWidth, -1));
    inner->Add(Field, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(inner, 1, wxEXPAND | wxALL, 15);

    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    wxButton* ok = new wxButton(this, wxID_OK);
    wxButton* cancel = new wxButton(this, wxID_CANCEL);
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(cancel);
    buttons->Realize();
    const wxFont bold = ok->GetFont().Bold();
    ok->SetFont(bold);
    cancel->SetFont(bold);
    outer->Add(buttons, 0, wxEXPAND | wxALL, 5);

    // Fitting comes after the bold fonts are set, so that the wider labels are measured, and
    // before centring, which needs the final size.
    SetSizerAndFit(outer);
    Centre(wxBOTH);
    SetIcon(GetResourceIcon("programicon"));
}

void SingleEntryDialog::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_F1) {
        // Queued, so the parent handles it after this key event has finished; the queue takes
        // ownership of the new event. With no parent, F1 is simply swallowed.
        if (wxWindow* parent = GetParent())
            parent->GetEventHandler()->QueueEvent(
                new wxCommandEvent(wxEVT_MENU, wxID_HELP_CONTEXT));
        return;
    }
    // Without this, typing, Enter and Escape would stop here.
    event.Skip();
}
