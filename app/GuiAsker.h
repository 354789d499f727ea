// The asker the program installs: questions of the data store, asked on any
// thread, shown as "Please Confirm" message boxes on the GUI thread.
#pragma once

#include "UserAsker.h"

#include <memory>

class wxWindow;

class GuiAsker : public UserAsker {
public:
    GuiAsker();
    ~GuiAsker() override;

    // On the GUI thread the box is shown at once. On another thread the
    // question is posted to the GUI thread (CallAfter) and the caller waits
    // for the answer, holding no lock. The answer is wxYES, wxNO or wxCANCEL.
    int Ask(const wxString& message, const wxString& caption, long style) override;

    // The window the boxes are parented to: the progress dialog of the run.
    // Null means the application's top window. GUI thread only; set it back
    // to null before that window is destroyed.
    void SetParent(wxWindow* parent);
    wxWindow* GetParent() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};
