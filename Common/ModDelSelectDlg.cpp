#include "ModDelSelectDlg.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(ModDelSelectDlg, wxDialog)
    EVT_BUTTON(wxID_YES, ModDelSelectDlg::OnButton)
    EVT_BUTTON(wxID_NO, ModDelSelectDlg::OnButton)
    EVT_LISTBOX_DCLICK(ModDelSelectDlg::ID_LIST, ModDelSelectDlg::OnListDoubleClick)
    EVT_UPDATE_UI(wxID_YES, ModDelSelectDlg::OnUpdateButtons)
    EVT_UPDATE_UI(wxID_NO, ModDelSelectDlg::OnUpdateButtons)
    EVT_CHAR_HOOK(ModDelSelectDlg::OnCharHook)
wxEND_EVENT_TABLE()

namespace {
wxFont Bold(const wxFont& font)
{
    return font.Bold();
}
}  // namespace

ModDelSelectDlg::ModDelSelectDlg(wxWindow* parent, const wxArrayString& choices,
                                 const wxString& title, const wxString& actionLabel)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      Choices(choices)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);

    wxStaticText* prompt = new wxStaticText(this, wxID_ANY, _("Select One:"));
    prompt->SetFont(Bold(prompt->GetFont()));
    sizer->Add(prompt, 0, wxLEFT | wxRIGHT | wxTOP, 10);

    List = new wxListBox(this, ID_LIST, wxDefaultPosition, wxDefaultSize, choices,
                         wxLB_SORT | wxLB_SINGLE | wxLB_ALWAYS_SB);
    List->SetMinSize(wxSize(-1, 150));
    sizer->Add(List, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    ActionButton = new wxButton(this, wxID_YES, actionLabel);
    DeleteButton = new wxButton(this, wxID_NO, _("DELETE"));
    CancelButton = new wxButton(this, wxID_CANCEL);
    ActionButton->SetDefault();
    buttons->AddButton(ActionButton);
    buttons->AddButton(DeleteButton);
    buttons->AddButton(CancelButton);
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 10);

    ActionButton->Disable();
    DeleteButton->Disable();
    const wxFont bold = Bold(ActionButton->GetFont());
    ActionButton->SetFont(bold);
    DeleteButton->SetFont(bold);
    CancelButton->SetFont(bold);

    SetSizerAndFit(sizer);
    Centre(wxBOTH);
}

void ModDelSelectDlg::TakeSelection()
{
    Selection = List->GetSelection();
    if (Selection == wxNOT_FOUND) {
        Selection = -1;
        return;
    }
    Selected = List->GetString(static_cast<unsigned>(Selection));
    // The list box is sorted: give the caller the entry's place in its own
    // list (the first one, should the text occur twice).
    Selection = Choices.Index(Selected, true);
}

void ModDelSelectDlg::OnButton(wxCommandEvent& event)
{
    TakeSelection();
    EndModal(event.GetId());
}

void ModDelSelectDlg::OnListDoubleClick(wxCommandEvent& event)
{
    TakeSelection();
    EndModal(wxID_YES);
}

void ModDelSelectDlg::OnUpdateButtons(wxUpdateUIEvent& event)
{
    event.Enable(List->GetSelection() != wxNOT_FOUND);
}

void ModDelSelectDlg::OnCharHook(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE: {
        wxCommandEvent* cancel = new wxCommandEvent(wxEVT_BUTTON, wxID_CANCEL);
        cancel->SetEventObject(CancelButton);
        QueueEvent(cancel);
        return;
    }
    case 'C':
    case WXK_INSERT:
        TakeSelection();
        if (Selection >= 0 && wxTheClipboard->Open()) {
            wxTheClipboard->SetData(new wxTextDataObject(Selected));
            wxTheClipboard->Close();
        }
        return;  // C must not move the selection to an entry starting with it
    case WXK_F1:
        if (wxWindow* parent = GetParent())
            parent->GetEventHandler()->QueueEvent(
                new wxCommandEvent(wxEVT_MENU, wxID_HELP_CONTEXT));
        return;
    default:
        event.Skip();
    }
}
