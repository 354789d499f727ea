// A modal dialog that asks for one line of text under a prompt.
#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

class wxTextCtrl;

class SingleEntryDialog : public wxDialog {
public:
    // fieldWidth is the text field's minimum width in pixels.
    SingleEntryDialog(wxWindow* parent, const wxString& title, const wxString& prompt,
                      int fieldWidth);

    // Shown in the field when the dialog opens; the entered text after OK.
    wxString Text;

    wxTextCtrl* Field = nullptr;

    void OnCharHook(wxKeyEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
