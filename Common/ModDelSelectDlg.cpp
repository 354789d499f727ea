#include "ModDelSelectDlg.h"

#include "kywxFileCommon.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

wxBEGIN_EVENT_TABLE(ModDelSelectDlg, wxDialog)
    EVT_BUTTON(wxID_YES, ModDelSelectDlg::OnButton)
    EVT_BUTTON(wxID_NO, ModDelSelectDlg::OnButton)
    EVT_LISTBOX_DCLICK(ModDelSelectDlg::ID_LIST, ModDelSelectDlg::OnListDoubleClick)
    EVT_LISTBOX(ModDelSelectDlg::ID_LIST, ModDelSelectDlg::OnListSelected)
    EVT_UPDATE_UI(wxID_YES, ModDelSelectDlg::OnUpdateButtons)
    EVT_UPDATE_UI(wxID_NO, ModDelSelectDlg::OnUpdateButtons)
    EVT_CHAR_HOOK(ModDelSelectDlg::OnCharHook)
wxEND_EVENT_TABLE()

namespace {
wxFont Bold(const wxFont& font)
{
    return font.Bold();
}

// The list box, keeping the selection that code set: a selection change the
// user did not make goes back to it.
class PickList : public wxListBox {
public:
    PickList(wxWindow* parent, wxWindowID id, long style)
        : wxListBox(parent, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, style)
    {
    }
    int CodeSelection = wxNOT_FOUND;

protected:
    void DoSetSelection(int n, bool select) override
    {
        if (select)
            CodeSelection = n;
        else if (n == wxNOT_FOUND || n == CodeSelection)
            CodeSelection = wxNOT_FOUND;
        wxListBox::DoSetSelection(n, select);
    }
};

// The caller's index of a row, kept as the row's client data.
void* IndexData(size_t index)
{
    return reinterpret_cast<void*>(static_cast<wxUIntPtr>(index));
}

size_t DataIndex(void* data)
{
    return static_cast<size_t>(reinterpret_cast<wxUIntPtr>(data));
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

    List = new PickList(this, ID_LIST, wxLB_SORT | wxLB_SINGLE | wxLB_ALWAYS_SB);
    // A long entry is shown shortened; the row keeps the entry's index.
    for (size_t i = 0; i < choices.size(); ++i)
        List->Append(ShortenText(choices[i]), IndexData(i));
    List->SetMinSize(wxSize(std::min(List->GetBestSize().GetWidth(),
                                     MaxListWidthChars * List->GetCharWidth()),
                            150));
    // Mouse input in the list is the user's; keys are seen by OnCharHook.
    List->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        UserPicks = true;
        event.Skip();
    });
    List->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) {
        UserPicks = true;
        event.Skip();
    });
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
    // The row may show the entry shortened: its text is the caller's entry.
    const size_t index = DataIndex(List->GetClientData(static_cast<unsigned>(Selection)));
    Selected = index < Choices.size() ? Choices[index] : List->GetString(Selection);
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
    // Only an entry the list shows selected is acted on.
    if (List->GetSelection() == wxNOT_FOUND)
        return;
    TakeSelection();
    EndModal(wxID_YES);
}

void ModDelSelectDlg::OnListSelected(wxCommandEvent& event)
{
    if (!UserPicks) {
        const int kept = static_cast<PickList*>(List)->CodeSelection;
        if (List->GetSelection() != kept)
            List->SetSelection(kept);
    }
    event.Skip();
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
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_SPACE:
        // In the list these select and act on the row under the list's
        // cursor; with nothing picked yet that row is not the user's choice.
        if (wxWindow::FindFocus() == List && List->GetSelection() == wxNOT_FOUND)
            return;
        event.Skip();
        return;
    default:
        if (wxWindow::FindFocus() == List)
            UserPicks = true;
        event.Skip();
    }
}
