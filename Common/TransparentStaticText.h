// Two small windows of the about box: a static text that draws only its
// letters over whatever its parent shows, and a panel that paints a picture.
#pragma once

#include <wx/bitmap.h>
#include <wx/generic/stattextg.h>
#include <wx/panel.h>

// A static text that paints only its label. It derives from the toolkit's
// generic static text, whose painting is the program's own: on GTK the native
// static text is drawn by the toolkit and never asks for a paint.
class TransparentStaticText : public wxGenericStaticText {
public:
    TransparentStaticText();
    TransparentStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                          const wxPoint& pos = wxDefaultPosition,
                          const wxSize& size = wxDefaultSize, long style = 0,
                          const wxString& name = "staticText");

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = "staticText");

    // Paints the label in the control's font and foreground colour, aligned by
    // the style's wxALIGN_ bits. Where the parent is a picture panel, the part
    // of its picture under the control is drawn first: a child window of its
    // own on GTK has an opaque background otherwise.
    virtual void OnPaint(wxPaintEvent& event);

private:
    void OnPaintEvent(wxPaintEvent& event) { OnPaint(event); }

    wxDECLARE_DYNAMIC_CLASS(TransparentStaticText);
    wxDECLARE_EVENT_TABLE();
};

// A panel that paints a bitmap, stretched to the panel's size when Stretch
// is set. The owner sets the two members and refreshes the panel.
class wxImagePanel : public wxPanel {
public:
    explicit wxImagePanel(wxWindow* parent);

    // Draws, into a child's device context, the part of the picture that lies
    // under that child; nothing when there is no picture.
    void DrawPictureUnder(wxDC& dc, const wxWindow* child) const;

    wxBitmap Bitmap;
    bool Stretch = false;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    // Draws the picture as the panel shows it, seen from a window whose
    // top-left corner is at origin in the panel.
    void DrawPicture(wxDC& dc, const wxPoint& origin) const;

    wxDECLARE_CLASS(wxImagePanel);
};
