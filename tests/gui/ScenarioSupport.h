// Helpers of the end-to-end scenario: message boxes answered and checked by
// their text, a guard that keeps an unexpected box from blocking the test,
// menu commands sent as the menu sends them, and the program log read line
// by line.
#pragma once

#include "GuiTestSupport.h"
#include "MainFrame.h"
#include "Platform.h"
#include "TestSupport.h"
#include "kywxFileDialogs.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <deque>
#include <functional>
#include <utility>
#include <set>
#include <string>
#include <vector>

namespace scenario {

// A message box whose text holds the given part, answered with answer.
class ExpectBox : public wxExpectModalBase<wxMessageDialog, ExpectBox> {
public:
    explicit ExpectBox(const wxString& part, int answer = wxID_OK) : m_part(part), m_answer(answer)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* box) const override
    {
        const wxString text = box->GetMessage();
        EXPECT_TRUE(text.Contains(m_part))
            << "box \"" << text.utf8_string() << "\" where \"" << m_part.utf8_string()
            << "\" was expected";
        return m_answer;
    }
    wxString GetDefaultDescription() const override
    {
        return "a message box with \"" + m_part + "\"";
    }

private:
    wxString m_part;
    int m_answer;
};

// Registered for the whole scenario, behind the boxes each step expects: a
// modal dialog that no step expected fails the test and is answered with
// Cancel without being shown, so that it cannot block the run. Dialogs that
// allow() accepts are shown for real (the user works in them); their titles
// are kept in shown.
class UnexpectedDialogGuard : public wxModalDialogHook {
public:
    explicit UnexpectedDialogGuard(std::function<bool(wxDialog*)> allow = {})
        : m_allow(std::move(allow))
    {
        Register();
    }
    ~UnexpectedDialogGuard() override { Unregister(); }

    std::vector<wxString> shown;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (m_allow && m_allow(dialog)) {
            shown.push_back(dialog->GetTitle());
            return wxID_NONE;
        }
        wxString what = dialog->GetTitle();
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            what = box->GetMessage();
        ADD_FAILURE() << "a dialog the user should not meet: " << what.utf8_string();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<bool(wxDialog*)> m_allow;
};

// The user's answers to the file choosers, in order: each accepted with the
// path given (the folder the dialog ends in is the chosen file's), or
// cancelled with an empty path. Keeps what each chooser was opened with.
class ScenarioChooser : public FileChooser {
public:
    struct Request {
        wxString kind;
        FileChooserRequest request;
    };

    ScenarioChooser() { m_previous = FileChooser::Set(this); }
    ~ScenarioChooser() override { FileChooser::Set(m_previous); }

    void Answer(const wxString& path) { m_answers.push_back(path); }
    const std::vector<Request>& Requests() const { return m_requests; }
    size_t Unanswered() const { return m_answers.size(); }

    int OpenOne(const FileChooserRequest& request, FileChooserResult& result) override
    {
        return Play("open one", request, result);
    }
    int OpenSeveral(const FileChooserRequest& request, FileChooserResult& result) override
    {
        const int answer = Play("open several", request, result);
        if (answer == wxID_OK)
            result.paths.Add(result.path);
        return answer;
    }
    int Save(const FileChooserRequest& request, FileChooserResult& result) override
    {
        return Play("save", request, result);
    }
    int ChooseFolder(wxWindow* parent, const wxString& message, const wxString& startFolder,
                     long, wxString& folder) override
    {
        FileChooserRequest request;
        request.parent = parent;
        request.title = message;
        request.startFolder = startFolder;
        FileChooserResult result;
        const int answer = Play("folder", request, result);
        if (answer == wxID_OK)
            folder = result.path;
        return answer;
    }

private:
    int Play(const wxString& kind, const FileChooserRequest& request, FileChooserResult& result)
    {
        m_requests.push_back({kind, request});
        if (m_answers.empty()) {
            ADD_FAILURE() << "a file chooser (" << kind.utf8_string() << ", \""
                          << request.title.utf8_string() << "\") nobody expected";
            return wxID_CANCEL;
        }
        const wxString path = m_answers.front();
        m_answers.pop_front();
        if (path.empty())
            return wxID_CANCEL;
        result.path = path;
        result.folder = wxFileName(path).GetPath();
        result.filterIndex = request.filterIndex < 0 ? 0 : request.filterIndex;
        return wxID_OK;
    }

    FileChooser* m_previous = nullptr;
    std::deque<wxString> m_answers;
    std::vector<Request> m_requests;
};

// The menu item of the frame's menu bar with the identifier, or null.
inline wxMenuItem* MenuItem(wxFrame* frame, int id)
{
    wxMenuBar* bar = frame->GetMenuBar();
    return bar ? bar->FindItem(id) : nullptr;
}

// Whether the item is enabled as the menu shows it when it is opened.
inline bool MenuEnabled(wxFrame* frame, int id)
{
    frame->DoMenuUpdates();
    wxMenuItem* item = MenuItem(frame, id);
    return item && item->IsEnabled();
}

// Picks the menu item as the menu does when it is clicked; false (and
// nothing sent) when the item is missing or greyed.
inline bool PickMenu(wxFrame* frame, int id)
{
    if (!MenuEnabled(frame, id))
        return false;
    wxMenuItem* item = MenuItem(frame, id);
    return item->GetMenu()->SendEvent(id);
}

// Names of the files in a folder (no subfolders).
inline std::set<wxString> FolderFiles(const wxString& folder)
{
    std::set<wxString> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more;
         more = dir.GetNext(&name))
        names.insert(name);
    return names;
}

// The messages of the program log, in order (stamp and quotes removed, the
// written "\n" kept as it stands).
inline std::vector<std::string> ProgramLogMessages()
{
    const std::string text =
        test::ReadBytes(wxFileName(Platform::UserDataFolder(), "Nimbrel.log").GetFullPath());
    std::vector<std::string> messages;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t quote = line.find(",\"");
        if (quote != std::string::npos && line.size() >= quote + 3)
            messages.push_back(line.substr(quote + 2, line.size() - quote - 3));
        start = end + 2;
    }
    return messages;
}

}  // namespace scenario
