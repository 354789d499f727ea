// A modal list of texts: the user picks one entry and chooses the caller's
// action for it (first button), "DELETE" or Cancel.
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/string.h>

class wxListBox;
class wxButton;

class ModDelSelectDlg : public wxDialog {
public:
    // Identifier of the list box; 102 is kept free beside it.
    enum { ID_LIST = 101, ID_SPARE = 102 };

    // The list box shows the entries sorted, each row shortened when long;
    // the results refer to the caller's order and texts. Nothing is selected
    // and the action and delete buttons are disabled until the user picks
    // an entry. ShowModal gives wxID_YES (action button or a
    // double-click), wxID_NO ("DELETE") or wxID_CANCEL.
    ModDelSelectDlg(wxWindow* parent, const wxArrayString& choices, const wxString& title,
                    const wxString& actionLabel);

    // Index in the caller's list of the chosen entry (-1 for none) and its text.
    int Selection = -1;
    wxString Selected;
    wxArrayString Choices;

    wxListBox* List = nullptr;
    wxButton* ActionButton = nullptr;
    wxButton* DeleteButton = nullptr;
    wxButton* CancelButton = nullptr;

    // The list box is at most this many average characters wide; a longer
    // row scrolls.
    static constexpr int MaxListWidthChars = 80;

    void OnButton(wxCommandEvent& event);
    void OnListDoubleClick(wxCommandEvent& event);
    void OnUpdateButtons(wxUpdateUIEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // A selection the user did not make (GTK selects the first row when the
    // list takes the focus) is undone.
    void OnListSelected(wxCommandEvent& event);

private:
    // Reads the list box's selection into Selection and Selected.
    void TakeSelection();
    // The user clicked in the list or pressed a key in it.
    bool UserPicks = false;

    wxDECLARE_EVENT_TABLE();
};
