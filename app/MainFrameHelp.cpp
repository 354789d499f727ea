// The main window's help, licence, about, update, notification and folder
// commands.
#include "MainFrame.h"

#include "AboutDialog.h"
#include "CheckUpdatesCurl.h"
#include "ComLog.h"
#include "DesktopLauncher.h"
#include "MainApp.h"
#include "kywxFileCommon.h"
#include "Platform.h"

#include <wx/html/helpctrl.h>
#include <wx/html/helpdlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/notifmsg.h>
#include <wx/notebook.h>
#include <wx/textentry.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <vector>

namespace {

// The help dialog's notebook pages keep the toolkit's tiny starting size
// until GTK first allocates them, and GTK complains about the scrolled lists
// inside them when it shows them at that size: give them the notebook's size
// and lay them out before the first show.
void PrepareHelpDialog(wxHtmlHelpDialog* dialog)
{
    dialog->Layout();
    std::vector<wxWindow*> todo{dialog};
    while (!todo.empty()) {
        wxWindow* window = todo.back();
        todo.pop_back();
        if (wxNotebook* book = dynamic_cast<wxNotebook*>(window)) {
            const wxSize size = book->GetClientSize();
            for (size_t i = 0; i < book->GetPageCount(); ++i) {
                wxWindow* page = book->GetPage(i);
                page->SetSize(wxSize(size.GetWidth(), std::max(size.GetHeight() - 40, 100)));
                page->Layout();
            }
        }
        for (wxWindow* child : window->GetChildren())
            todo.push_back(child);
    }
}

// The modal dialog that holds the input now (the innermost one), leaving out
// the help dialog itself; null when none is up.
wxDialog* WaitingModalDialog(const wxDialog* help)
{
    wxDialog* found = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        wxDialog* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog != help && dialog->IsModal() && dialog->IsShown())
            found = dialog;
    }
    return found;
}

// Where the keyboard focus is in the dialog that waits, and in a text field
// its insertion point and selection, kept while the help is up over the
// dialog. GTK selects a field's whole text when the field takes the focus
// back, so that the next key typed would replace it: the field gets its
// insertion point and selection back with the focus.
class FocusPlace {
public:
    explicit FocusPlace(wxDialog* dialog) : m_dialog(dialog)
    {
        if (!dialog)
            return;
        wxWindow* focus = wxWindow::FindFocus();
        if (!focus || wxGetTopLevelParent(focus) != dialog)
            return;
        m_window = focus;
        if (const wxTextEntry* text = dynamic_cast<wxTextEntry*>(focus)) {
            m_point = text->GetInsertionPoint();
            text->GetSelection(&m_from, &m_to);
        }
    }

    // Raises the dialog and gives the focus back where it was.
    void GiveBack() const
    {
        if (!m_dialog)
            return;
        m_dialog->Raise();
        if (!m_window) {
            m_dialog->SetFocus();
            return;
        }
        m_window->SetFocus();
        wxTextEntry* text = dynamic_cast<wxTextEntry*>(m_window.get());
        if (!text || m_point < 0)
            return;
        const long last = text->GetLastPosition();
        const long point = std::min(m_point, last);
        const long from = std::min(m_from, last);
        const long to = std::min(m_to, last);
        if (from == to) {
            text->SetInsertionPoint(point);
            return;
        }
        // The insertion point stays at the end of the selection it was at
        // (where Shift and an arrow key go on from).
        const long anchor = point == from ? to : from;
        text->SetSelection(anchor, point);
        if (text->GetInsertionPoint() != point)
            text->SetSelection(point, anchor);
    }

private:
    wxWeakRef<wxDialog> m_dialog;
    wxWeakRef<wxWindow> m_window;
    long m_point = -1;
    long m_from = -1;
    long m_to = -1;
};

// Shows the help dialog modally over the modal dialog that waits, so that
// the help takes the input while it is up; closing it gives the input (and
// the keyboard focus, where it was) back to that dialog.
void ShowHelpOver(wxHtmlHelpDialog* help, const FocusPlace& back)
{
    // Opened earlier from the main window, it stays where it is and only
    // becomes modal; hiding it first would make the toolkit's late map
    // notice of the new show mark it shown again after it closes.
    if (!help->IsShown())
        PrepareHelpDialog(help);
    help->Enable(true);
    help->ShowModal();
    back.GiveBack();
}

}  // namespace

bool MainFrame::ShowHelpSection(int section)
{
    wxHtmlHelpController* help = wxGetApp().Help;
    if (!help)
        return false;
    // Displaying a page moves the focus into the help dialog: where it is in
    // the dialog that waits is taken first.
    wxDialog* waiting = WaitingModalDialog(help->GetDialog());
    const FocusPlace back(waiting);
    bool shown;
    {
        wxLogNull quiet;  // a missing section falls back to the index
        if (section == 0)
            shown = help->DisplayContents();
        else if (section == -1)
            shown = help->DisplayIndex();
        else
            shown = help->Display(section) || help->DisplayIndex();
    }
    if (!shown) {
        wxLogError("The help file could not be opened:\n%s", Platform::HelpBookPath());
        return false;
    }
    wxHtmlHelpDialog* dialog = help->GetDialog();
    if (!dialog)
        return true;
    if (dialog->IsModal()) {
        // Already up over a dialog: the new page shows in it.
        dialog->Raise();
        return true;
    }
    // A modal dialog holds the input while it waits: the help opened from it
    // must take the input itself, until it is closed.
    if (waiting && waiting != dialog) {
        ShowHelpOver(dialog, back);
        return true;
    }
    // The first display of a fresh help dialog creates it without showing it.
    if (!dialog->IsShown()) {
        PrepareHelpDialog(dialog);
        dialog->Show();
    }
    dialog->Raise();
    return true;
}

void MainFrame::OnHelpMain(wxCommandEvent& event)
{
    SetStatusText(wxEmptyString, 0);
    ShowHelpSection(1);
}

void MainFrame::OnLicence(wxCommandEvent& event)
{
    SetStatusText(wxEmptyString, 0);
    ShowHelpSection(2);
}

void MainFrame::OnHelpContext(wxCommandEvent& event)
{
    SetStatusText(wxEmptyString, 0);
    int topic = HelpTopic;
    if (topic == -1)
        topic = event.GetInt() + 3;
    if (static_cast<unsigned>(topic) > 8u) {
        ComLog().LogError(wxString::Format("Unknown Help Topic %i.", topic));
        return;
    }
    ShowHelpSection(topic);
}

void MainFrame::OnCharHook(wxKeyEvent& event)
{
    // Ctrl+F1 is the "View Help" accelerator: only F1 alone is context help.
    if (IsEnabled() && event.GetKeyCode() == WXK_F1 && event.GetModifiers() == wxMOD_NONE) {
        wxCommandEvent* help = new wxCommandEvent(wxEVT_MENU, wxID_HELP_CONTEXT);
        help->SetInt(0);
        help->ResumePropagation(wxEVENT_PROPAGATE_MAX);
        QueueEvent(help);
        return;
    }
    event.Skip();
}

void MainFrame::OnAbout(wxCommandEvent& event)
{
    SetStatusText(wxEmptyString, 0);
    const MainApp& app = wxGetApp();
    AboutDialog about(this, app.AppName, app.Title, app.Copyright, app.Licence, app.Credits,
                      app.Extra);
    about.ShowModal();
}

void MainFrame::OnCheckUpdate(wxCommandEvent& event)
{
    SetStatusText(wxEmptyString, 0);
    const MainApp& app = wxGetApp();
    wxString latest;
    bool found;
    {
        // The request is bounded in time (CheckUpdates::Timeout).
        const wxCursor* cursor = app.BusyCursor.IsOk() ? &app.BusyCursor : wxHOURGLASS_CURSOR;
        wxBusyCursor busy(cursor);
        found = CheckUpdates::GetVersion(app.AppName, latest);
    }
    const CheckUpdates::Outcome outcome =
        found ? CheckUpdates::Compare(app.Version, latest) : CheckUpdates::Outcome::NotANumber;
    if (outcome == CheckUpdates::Outcome::NotANumber) {
        wxLogMessage("%s", "No updates found.");
        return;
    }
    if (outcome == CheckUpdates::Outcome::UpToDate) {
        wxLogMessage("%s is up to date.", app.AppName);
        return;
    }
    wxMessageDialog question(
        this,
        wxString::Format("A newer version of %s (%s) is available.\n\nDo you want to go online "
                         "to download it?\n",
                         app.AppName, latest),
        "Update Available", wxYES_NO | wxICON_QUESTION);
    if (question.ShowModal() != wxID_YES)
        return;
    if (!DesktopLauncher::OpenWebPage(app.WebPage))
        ComLog().LogError(wxString::Format("Failed to open link in browser:\n%s\n", app.WebPage));
}

void MainFrame::DoNotify(wxString text, int flags)
{
    if (Notifier) {
        Notifier->SetMessage(text);
        Notifier->SetFlags(flags);
        bool shown;
        {
            wxLogNull quiet;  // no notification service: fall back below
            shown = Notifier->Show(5);
        }
        if (shown) {
            NotifierShown = true;
            return;
        }
    }
    if (flags == wxICON_WARNING)
        wxLogWarning("%s", text);
}

void MainFrame::OnFolder(wxCommandEvent& event)
{
    SetStatusText(wxEmptyString, 0);
    const wxString title = wxString::Format("Select %s Database Folder", wxGetApp().AppName);
    if (kyFileCommon::ChooseDirectory(this, DatabaseFolder, title) != wxID_OK)
        return;
    SetStatusText(wxString::Format("Set Output Folder: %s", DatabaseFolder), 0);
    ComLog().LogMessage("Set Output Folder: " + DatabaseFolder);
    SavePreferences();
}

void MainFrame::OnOpenFolder(wxCommandEvent& event)
{
    SetStatusText(wxEmptyString, 0);
    ComLog().LogMessage("Open folder in Explorer: " + DatabaseFolder);
    if (!DesktopLauncher::OpenFolder(DatabaseFolder))
        ComLog().LogError(
            wxString::Format("Failed to open the folder in the file manager:\n%s\n", DatabaseFolder));
}
