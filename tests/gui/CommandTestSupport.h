// Helpers shared by the tests of the main window's commands and their
// dialogs: stderr capture (GTK warnings), running code inside a real modal
// loop, and a frame that records the commands it receives.
#pragma once

#include "DesktopLauncher.h"
#include "GuiTestSupport.h"
#include "kywxFileDialogs.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test {

// Sends what is written to stderr (GTK and GLib warnings among it) into a
// temporary file while it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        char name[] = "/tmp/nimbrel-stderr-XXXXXX";
        m_fd = mkstemp(name);
        m_path = name;
        fflush(stderr);
        m_saved = dup(2);
        dup2(m_fd, 2);
    }
    ~StderrCapture()
    {
        Restore();
        close(m_fd);
        unlink(m_path.c_str());
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written so far; stderr goes back to where it was.
    std::string Text()
    {
        Restore();
        std::string text;
        char chunk[4096];
        lseek(m_fd, 0, SEEK_SET);
        for (ssize_t n; (n = read(m_fd, chunk, sizeof chunk)) > 0;)
            text.append(chunk, static_cast<size_t>(n));
        // Pass it on, so that a failing run still shows it.
        fwrite(text.data(), 1, text.size(), stderr);
        return text;
    }

private:
    void Restore()
    {
        if (m_saved < 0)
            return;
        fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    int m_fd = -1;
    int m_saved = -1;
    std::string m_path;
};

inline bool HasToolkitWarning(const std::string& text)
{
    for (const char* mark : {"Gtk-", "GLib-", "Gdk-", "GLib-GObject-", "CRITICAL", "WARNING"})
        if (text.find(mark) != std::string::npos)
            return true;
    return false;
}

// Calls step every 20 ms on the GUI thread (also inside modal loops) until it
// returns true or the time is up.
class Repeater {
public:
    explicit Repeater(std::function<bool()> step, int timeoutMs = 10000)
        : m_step(std::move(step)), m_left(timeoutMs / 20)
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (m_done)
                return;
            if (m_step() || --m_left <= 0) {
                m_done = true;
                m_timer.Stop();
            }
        });
        m_timer.Start(20);
    }
    ~Repeater() { m_timer.Stop(); }
    bool Done() const { return m_done; }

private:
    std::function<bool()> m_step;
    int m_left;
    bool m_done = false;
    wxTimer m_timer;
};

// The modal dialog shown now (the innermost), or null.
inline wxDialog* OpenModalDialog()
{
    wxDialog* found = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        wxDialog* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal())
            found = dialog;
    }
    return found;
}

// Gives the window the keyboard focus, as far as a bare X server allows, and
// waits until the toolkit reports it.
inline bool FocusForKeys(wxWindow* window)
{
    wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window));
    if (top) {
        top->Raise();
        top->SetFocus();
    }
    window->SetFocus();
    return PumpUntil([&] { return wxWindow::FindFocus() == window; }, 3000);
}

// A file chooser that plays back scripted answers and keeps the requests.
class ScriptedChooser : public FileChooser {
public:
    struct Answer {
        int id = wxID_CANCEL;
        wxArrayString paths;
        wxString path;
    };
    struct Request {
        wxString kind;
        FileChooserRequest request;
    };

    ScriptedChooser() { m_previous = FileChooser::Set(this); }
    ~ScriptedChooser() override { FileChooser::Set(m_previous); }

    void Add(const Answer& answer) { m_answers.push_back(answer); }
    const std::vector<Request>& Requests() const { return m_requests; }
    size_t Unanswered() const { return m_answers.size(); }
    // A chooser opened with no answer left fails the test (it is cancelled).
    void SetStrict(bool strict) { m_strict = strict; }
    void Clear()
    {
        m_answers.clear();
        m_requests.clear();
    }

    int OpenOne(const FileChooserRequest& request, FileChooserResult& result) override
    {
        return Play("open one", request, result);
    }
    int OpenSeveral(const FileChooserRequest& request, FileChooserResult& result) override
    {
        return Play("open several", request, result);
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
        const int id = Play("folder", request, result);
        if (id == wxID_OK)
            folder = result.path;
        return id;
    }

private:
    int Play(const wxString& kind, const FileChooserRequest& request, FileChooserResult& result)
    {
        m_requests.push_back({kind, request});
        if (m_answers.empty()) {
            if (m_strict)
                ADD_FAILURE() << "a file chooser (" << kind.utf8_string() << ", \""
                              << request.title.utf8_string() << "\") nobody expected";
            return wxID_CANCEL;
        }
        const Answer answer = m_answers.front();
        m_answers.pop_front();
        result.paths = answer.paths;
        result.path = answer.path;
        // As a real dialog: the folder it was in when it closed (that of the
        // picked file), on the filter it was opened with.
        const wxString picked = !answer.path.empty()
                                    ? answer.path
                                    : (answer.paths.empty() ? wxString() : answer.paths[0]);
        result.folder = picked.empty() ? request.startFolder : wxFileName(picked).GetPath();
        result.filterIndex = std::max(0, request.filterIndex);
        return answer.id;
    }

    FileChooser* m_previous = nullptr;
    bool m_strict = false;
    std::deque<Answer> m_answers;
    std::vector<Request> m_requests;
};

// Replaces the desktop launcher while it lives and keeps what it was asked
// to open.
class LauncherRecorder {
public:
    struct Call {
        DesktopLauncher::Target target;
        wxString what;
    };
    explicit LauncherRecorder(bool succeed = true)
    {
        DesktopLauncher::SetHook([this, succeed](DesktopLauncher::Target target, const wxString& what) {
            calls.push_back({target, what});
            return succeed;
        });
    }
    ~LauncherRecorder() { DesktopLauncher::SetHook({}); }
    LauncherRecorder(const LauncherRecorder&) = delete;
    LauncherRecorder& operator=(const LauncherRecorder&) = delete;

    std::vector<Call> calls;
};

// An event loop made active for the life of the object, as the program's
// main loop is while it runs: windows that need an active loop (the progress
// dialog) then use it instead of making their own.
class ActiveLoop {
public:
    ActiveLoop() : m_loop(new wxEventLoop), m_activator(m_loop.get()) {}

private:
    std::unique_ptr<wxEventLoopBase> m_loop;
    wxEventLoopActivator m_activator;
};

}  // namespace test
