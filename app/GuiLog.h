// The program's GUI log target: a single error is shown in a box that can copy
// its text to the clipboard. No box or status text shows an unbounded text.
#pragma once

#include <wx/apptrait.h>
#include <wx/log.h>

class MyLogGui : public wxLogGui {
public:
    // A run of this many characters without a place to break gets one (an
    // invisible break opportunity), so that a box wraps a long path or
    // address instead of growing past the screen.
    static constexpr size_t BoxRunLength = 80;

    // The text as a box shows it: shortened to ShownTextLength characters,
    // long runs given break opportunities.
    static wxString BoxText(const wxString& message);
    // The text that Copy puts on the clipboard: the box's text without the
    // added break opportunities.
    static wxString CopyText(const wxString& boxText);

protected:
    // Every message, the status texts included, is shortened before the
    // toolkit keeps or shows it.
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;
    void DoShowSingleLogMessage(const wxString& message, const wxString& title,
                                int style) override;
};

// The application traits that give the toolkit MyLogGui as the log target.
class MyAppTraits : public wxGUIAppTraits {
public:
    wxLog* CreateLogTarget() override;
};
