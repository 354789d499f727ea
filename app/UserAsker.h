// The one seam through which the data store asks the user a question.
// The program shows a "Please Confirm" message box on the GUI thread; tests
// install scripted answers.
#pragma once

#include <wx/string.h>

class UserAsker {
public:
    virtual ~UserAsker() = default;
    // style holds wxYES_NO, optionally with wxCANCEL; the answer is wxYES,
    // wxNO or wxCANCEL. May be called from any thread.
    virtual int Ask(const wxString& message, const wxString& caption, long style) = 0;

    // The asker in use (never null: without one installed every question is
    // answered No, which keeps the stored data).
    static UserAsker& Get();
    // Installs an asker (null restores the default); returns the previous one.
    static UserAsker* Set(UserAsker* asker);
};
