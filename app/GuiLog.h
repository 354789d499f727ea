// The program's GUI log target: a single error is shown in a box that can copy
// its text to the clipboard.
#pragma once

#include <wx/apptrait.h>
#include <wx/log.h>

class MyLogGui : public wxLogGui {
protected:
    void DoShowSingleLogMessage(const wxString& message, const wxString& title,
                                int style) override;
};

// The application traits that give the toolkit MyLogGui as the log target.
class MyAppTraits : public wxGUIAppTraits {
public:
    wxLog* CreateLogTarget() override;
};
