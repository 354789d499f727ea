// Helpers of the end-to-end scenario: message boxes answered and checked by
// their text, a guard that keeps an unexpected box from blocking the test,
// menu commands sent as the menu sends them, and the program log read line
// by line.
#pragma once

#include "CommandTestSupport.h"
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
// cancelled with an empty path. A chooser nobody expected fails the test.
class ScenarioChooser : public test::ScriptedChooser {
public:
    ScenarioChooser() { SetStrict(true); }
    void Answer(const wxString& path)
    {
        if (path.empty()) {
            Add({wxID_CANCEL, {}, wxString()});
            return;
        }
        wxArrayString paths;
        paths.Add(path);
        Add({wxID_OK, paths, path});
    }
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
