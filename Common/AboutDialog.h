// The program's about box, which also serves as the start-up splash: texts
// drawn over a stretched background picture, the program's picture and the
// maker's logo.
#pragma once

#include <wx/dialog.h>
#include <wx/string.h>
#include <wx/timer.h>

class TransparentStaticText;
class wxButton;
class wxImagePanel;

class AboutDialog : public wxDialog {
public:
    // The splash timer's identifier.
    enum { ID_SPLASH_TIMER = 100 };

    // The texts in this order: application name, title line, notice line,
    // licence line, build suffix, extra line (no label when empty).
    AboutDialog(wxWindow* parent, wxString appName, wxString title, wxString notice,
                wxString licence, wxString buildSuffix, wxString extra);
    ~AboutDialog() override;

    // Set between construction and ShowModal to show the box as the splash:
    // no OK button, centred on the screen, closed after one second.
    bool SplashMode = false;

    // The build line: "  Build: " + this platform + "-unicode-x64" + suffix.
    const wxString& BuildLine() const { return m_buildLine; }
    // The platform named in the build line.
    static wxString PlatformName();
    // The maker's web address shown in the box.
    static const char* const MakerAddress;

    TransparentStaticText* TitleLabel = nullptr;
    TransparentStaticText* NoticeLabel = nullptr;
    TransparentStaticText* LicenceLabel = nullptr;
    TransparentStaticText* BuildLabel = nullptr;
    wxImagePanel* ImagePanel = nullptr;
    wxTimer* Timer = nullptr;  // owned; null once the splash has ended
    wxButton* OkButton = nullptr;

private:
    void CreateControls();
    void OnInitDialog(wxInitDialogEvent& event);
    void OnTimer(wxTimerEvent& event);

    wxString m_buildLine;
    wxString m_title;
    wxString m_notice;
    wxString m_licence;
    wxString m_extra;

    wxDECLARE_EVENT_TABLE();
};
