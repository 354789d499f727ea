// The about box's transparent label and picture panel.
#include "TransparentStaticText.h"

#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(TransparentStaticText, wxGenericStaticText);

wxBEGIN_EVENT_TABLE(TransparentStaticText, wxGenericStaticText)
    EVT_PAINT(TransparentStaticText::OnPaint)
wxEND_EVENT_TABLE()

TransparentStaticText::TransparentStaticText() = default;

TransparentStaticText::TransparentStaticText(wxWindow* parent, wxWindowID id,
                                             const wxString& label, const wxPoint& pos,
                                             const wxSize& size, long style,
                                             const wxString& name)
{
    Create(parent, id, label, pos, size, style, name);
}

bool TransparentStaticText::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                                   const wxPoint& pos, const wxSize& size, long style,
                                   const wxString& name)
{
    if (!wxGenericStaticText::Create(parent, id, label, pos, size, style, name))
        return false;
    // The generic text binds its own painter at run time, which would run
    // before any table entry: bind ours after it, so that ours comes first.
    Bind(wxEVT_PAINT, &TransparentStaticText::OnPaintEvent, this);
    return true;
}

void TransparentStaticText::OnPaint(wxPaintEvent& event)
{
    wxPaintDC dc(this);
    if (const wxImagePanel* panel = dynamic_cast<const wxImagePanel*>(GetParent()))
        panel->DrawPictureUnder(dc, this);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxSize size = dc.GetSize();
    dc.DrawLabel(GetLabel(), wxNullBitmap, wxRect(0, 0, size.GetWidth(), size.GetHeight()),
                 GetWindowStyleFlag() & 0xF00, -1);
}

wxIMPLEMENT_CLASS(wxImagePanel, wxPanel);

wxImagePanel::wxImagePanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "ImagePanel")
{
    Bind(wxEVT_PAINT, &wxImagePanel::OnPaint, this);
    Bind(wxEVT_SIZE, &wxImagePanel::OnSize, this);
}

void wxImagePanel::OnSize(wxSizeEvent& event)
{
    // A stretched picture changes everywhere when the size changes, and so
    // does what the transparent labels show of it.
    if (Stretch) {
        Refresh();
        for (wxWindow* child : GetChildren())
            child->Refresh();
    }
    event.Skip();
}

void wxImagePanel::OnPaint(wxPaintEvent& event)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    DrawPicture(dc, wxPoint(0, 0));
}

void wxImagePanel::DrawPictureUnder(wxDC& dc, const wxWindow* child) const
{
    DrawPicture(dc, child->GetPosition());
}

void wxImagePanel::DrawPicture(wxDC& dc, const wxPoint& origin) const
{
    if (!Bitmap.IsOk())
        return;
    const wxSize panel = GetSize();
    double sx = 1.0;
    double sy = 1.0;
    if (Stretch && Bitmap.GetWidth() > 0 && Bitmap.GetHeight() > 0) {
        sx = static_cast<double>(panel.GetWidth()) / Bitmap.GetWidth();
        sy = static_cast<double>(panel.GetHeight()) / Bitmap.GetHeight();
    }
    if (sx <= 0 || sy <= 0)
        return;
    // The origin moves in device pixels, so a child sees exactly the pixels
    // the panel paints under it.
    dc.SetDeviceOrigin(-origin.x, -origin.y);
    dc.SetUserScale(sx, sy);
    dc.DrawBitmap(Bitmap, 0, 0, false);
    dc.SetUserScale(1.0, 1.0);
    dc.SetDeviceOrigin(0, 0);
}
