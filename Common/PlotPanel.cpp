// The drawing panel: off-screen bitmap, frame and mapping, drawing state,
// primitives, painting and images. Furniture (grid, ticks, labels) is in
// PlotPanelAxes.cpp, the cursor in PlotPanelCursor.cpp, fonts sized in pixels
// in PlotPanelFont.cpp.
#include "PlotPanel.h"

#include "DateHelpers.h"
#include "kywxFileCommon.h"

#include <wx/dcclient.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>

// Drawing calls convert world coordinates to pixels and go into an off-screen bitmap through a
// memory device context; painting copies that bitmap to the window and puts the cursor on top. The
// mapping fields, the current position and the pen, brush and font are shared by the drawing
// methods, so the result of a call depends on those before it. CreateBuffer comes first, then
// SetViewport, which resets the frame, then SetWorld, then the primitives. When bitmap and window
// differ in size, painting does not redraw but asks the parent to.
wxIMPLEMENT_CLASS(PlotPanel, wxPanel);

wxBEGIN_EVENT_TABLE(PlotPanel, wxPanel)
    EVT_ERASE_BACKGROUND(PlotPanel::OnEraseBackground)
    EVT_PAINT(PlotPanel::OnPaint)
    EVT_MOUSE_EVENTS(PlotPanel::OnMouse)
wxEND_EVENT_TABLE()

bool PlotPanel::MouseInside = false;

namespace {

// The smallest bitmap the panel keeps, in each direction.
constexpr int MinBufferSide = 20;

// Keeps the world interval lo..hi usable by the mapping: both ends finite and
// a scale (pixels / (hi - lo)) that is finite and, for a viewport with any
// extent, not zero. Otherwise the interval becomes one unit wide above lo
// (wide enough to differ from lo however large lo is).
void GuardInterval(double& lo, double& hi, double pixels)
{
    if (!std::isfinite(lo))
        lo = 0;
    // lo is already finite here, so the widened interval below can always be built from it. A
    // reversed interval such as 100..0 passes unchanged: its scale is negative, which mirrors the
    // axis.
    const double span = hi - lo;
    const double scale = pixels / span;
    // With 400 pixels, 5..5 has span 0 and becomes 5..6. For lo = 1e12 the width added is 1e12 *
    // 1e-9 = 1000 rather than 1, so that precision is left to tell the ends apart.
    if (!std::isfinite(hi) || span == 0 || !std::isfinite(span) || !std::isfinite(scale) ||
        (pixels != 0 && scale == 0))
        hi = lo + std::max(1.0, std::fabs(lo) * 1e-9);
}

}  // namespace

PlotPanel::PlotPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel"),
      RefreshRequestedFor(wxDefaultSize)
{
    PlotReady = false;
    CursorShown = false;
    CursorX = -1;
    CursorValue = -999.9;
    CursorColour = wxColour(255, 0, 0);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A virtual call from a constructor runs this class's version, so an override in a derived
    // panel does not take part here.
    CreateBuffer();
}

PlotPanel::~PlotPanel()
{
    DeleteBuffer();
    delete BackgroundBrush;
    BackgroundBrush = nullptr;
}

void PlotPanel::DeleteBuffer()
{
    // A bitmap must not be deleted while it is selected into a device context, hence the order:
    // deselect, delete the bitmap, then the context. Clearing the pointers lets CreateBuffer and
    // the destructor call this at any time.
    if (BufferDC)
        BufferDC->SelectObject(wxNullBitmap);
    delete Buffer;
    Buffer = nullptr;
    delete BufferDC;
    BufferDC = nullptr;
}

bool PlotPanel::DrawingReady() const
{
    return BufferDC && Buffer && Buffer->IsOk() && BufferDC->IsOk();
}

// ----- buffer ----------------------------------------------------------------

void PlotPanel::CreateBuffer()
{
    DeleteBuffer();
    const wxSize client = GetClientSize();
    const int width = std::max(MinBufferSide, client.x);
    const int height = std::max(MinBufferSide, client.y);
    Buffer = new wxBitmap(width, height, wxBITMAP_SCREEN_DEPTH);
    BufferDC = new wxMemoryDC;
    PlotReady = false;
    if (Buffer->IsOk())
        BufferDC->SelectObject(*Buffer);
    // On this path MaxPixelX, MaxPixelY, the pen and the frame keep their former values, and the
    // drawing methods skip their output because they test DrawingReady.
    if (!DrawingReady())
        return;  // nothing will draw into this bitmap
    ApplyAntialias();
    BufferDC->SetBackground(*wxWHITE_BRUSH);
    BufferDC->Clear();
    BufferDC->SetMapMode(wxMM_TEXT);
    const wxSize size = Buffer->GetSize();
    // These are the last valid indices, not sizes: a bitmap 801 pixels wide gives 800. The mapping
    // is built on them, so world maximum lands on the last column.
    MaxPixelX = size.x - 1;
    MaxPixelY = size.y - 1;
    Pen = *wxBLACK_PEN;
    Pen.SetJoin(wxJOIN_ROUND);
    Pen.SetStyle(wxPENSTYLE_SOLID);
    BufferDC->SetPen(Pen);
    Brush = *wxWHITE_BRUSH;
    BufferDC->SetBrush(Brush);
    BufferDC->SetTextForeground(*wxBLACK);
    BufferDC->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // Has to follow the steps above, since it computes the frame from MaxPixelX and MaxPixelY and
    // recolours Pen.
    ResetFrame();
}

void PlotPanel::SetAntialias(bool on)
{
    Antialias = on;
    if (DrawingReady())
        ApplyAntialias();
}

// BufferDC must exist. A context without a graphics context behind it returns null here, and the
// setting then has no effect.
void PlotPanel::ApplyAntialias()
{
    if (wxGraphicsContext* gc = BufferDC->GetGraphicsContext())
        gc->SetAntialiasMode(Antialias ? wxANTIALIAS_DEFAULT : wxANTIALIAS_NONE);
}

// ----- frame and mapping -------------------------------------------------------

void PlotPanel::ResetFrame()
{
    SetColour(*wxBLACK);
    ViewLeft = 0;
    ViewRight = MaxPixelX;
    ViewTop = 0;
    ViewBottom = MaxPixelY;
    ViewWidth = MaxPixelX;
    ViewHeight = MaxPixelY;
    AspectRatio = 1.3333333730697632;  // 4/3 in single precision
    if (DrawingReady())
        BufferDC->DestroyClippingRegion();
    ClipOn = false;
    XMin = 0;
    XMax = 100 * AspectRatio;
    YMin = 0;
    YMax = 100;
    // For a bitmap of 801 x 601 this gives 800 / 133.33 = 6 and 600 / 100 = 6 pixels per unit, and
    // the default font below becomes 600 / 50 = 12 pixels high.
    XScale = ViewWidth / XMax;
    YScale = ViewHeight / 100;
    const int fontHeight = std::max(4, static_cast<int>(MaxPixelY / 50.0));
    Font = wxFont(wxSize(0, fontHeight), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                  wxFONTWEIGHT_NORMAL, false, "Arial", wxFONTENCODING_DEFAULT);
    SetFontPixelHeight(Font, fontHeight);
    if (DrawingReady())
        BufferDC->SetFont(Font);
    TextAngle = 0;
    HAlign = 0;
    VAlign = 0;
    // Needs the new scales and view fields; it places the current position at the bottom left
    // pixel.
    SetCurrentWorld(XMin, YMin);
}

void PlotPanel::SetViewport(double x1, double x2, double y1, double y2)
{
    // The arguments are in default frame units, so that frame must be in force before they are
    // converted. This also resets colour, font, alignment and text angle, so callers set those
    // afterwards; line width and style are kept.
    ResetFrame();
    // On an 801 x 601 bitmap, x 20..120 gives columns 120..720 and y 10..90 gives rows 540 up to
    // 60. The four pixels are taken before any view field changes, because the conversion reads
    // those fields.
    const int left = WorldToDeviceX(x1);
    const int right = WorldToDeviceX(x2);
    const int top = WorldToDeviceY(y2);
    const int bottom = WorldToDeviceY(y1);
    if (DrawingReady()) {
        BufferDC->DestroyClippingRegion();
        BufferDC->SetClippingRegion(left, top, right - left, bottom - top);
    }
    ClipOn = true;
    ViewLeft = left;
    ViewRight = right;
    ViewTop = top;
    ViewBottom = bottom;
    ViewWidth = right - left;
    ViewHeight = bottom - top;
    GuardInterval(x1, x2, ViewWidth);
    GuardInterval(y1, y2, ViewHeight);
    XMin = x1;
    XMax = x2;
    YMin = y1;
    YMax = y2;
    XScale = ViewWidth / (x2 - x1);
    YScale = ViewHeight / (y2 - y1);
    SetCurrentWorld(x1, y1);
}

double PlotPanel::SetWorld(double xMin, double xMax, double yMin, double yMax)
{
    // The current position is not recomputed here: its pixel still stems from the old mapping, so
    // a MoveTo belongs before the next LineTo.
    GuardInterval(xMin, xMax, ViewWidth);
    GuardInterval(yMin, yMax, ViewHeight);
    XMin = xMin;
    XMax = xMax;
    YMin = yMin;
    YMax = yMax;
    XScale = ViewWidth / (xMax - xMin);
    YScale = ViewHeight / (yMax - yMin);
    return XScale;
}

void PlotPanel::RestoreClip()
{
    ClipOn = true;
    if (!DrawingReady())
        return;
    BufferDC->DestroyClippingRegion();
    BufferDC->SetClippingRegion(ViewLeft, ViewTop, ViewRight - ViewLeft, ViewBottom - ViewTop);
}

void PlotPanel::WorldToDevice(double x, double y, int* px, int* py) const
{
    if (px)
        *px = WorldToDeviceX(x);
    if (py)
        *py = WorldToDeviceY(y);
}

int PlotPanel::WorldToDeviceX(double x) const
{
    return RoundToInt((x - XMin) * XScale + ViewLeft);
}

int PlotPanel::WorldToDeviceY(double y) const
{
    // Rows grow downward while world y grows upward, hence the subtraction from ViewHeight. With
    // the viewport rows 60..540 and world 10..90, y = 50 gives 480 - 40 * 6 + 60 = 300.
    return RoundToInt(ViewHeight - (y - YMin) * YScale + ViewTop);
}

double PlotPanel::DeviceToWorldX(int px) const
{
    if (XScale == 0 || !std::isfinite(XScale))
        return XMin;  // a viewport without width: every column is its left edge
    return (px - ViewLeft) / XScale + XMin;
}

double PlotPanel::DeviceToWorldY(int py) const
{
    if (YScale == 0 || !std::isfinite(YScale))
        return YMin;
    return (ViewHeight - (py - ViewTop)) / YScale + YMin;
}

void PlotPanel::SetCurrentPixel(int px, int py)
{
    CurrentPixelX = px;
    CurrentPixelY = py;
    // The position is held both as pixel and as world value. Here the pixel is exact and the world
    // value derived; SetCurrentWorld does the reverse and rounds the pixel.
    CurrentX = DeviceToWorldX(px);
    CurrentY = DeviceToWorldY(py);
}

void PlotPanel::SetCurrentWorld(double x, double y)
{
    CurrentX = x;
    CurrentY = y;
    CurrentPixelX = WorldToDeviceX(x);
    CurrentPixelY = WorldToDeviceY(y);
}

// ----- drawing state -------------------------------------------------------------

void PlotPanel::SelectPen()
{
    // The device context does not follow later changes to Pen, so each change has to be selected
    // again.
    if (DrawingReady())
        BufferDC->SetPen(Pen);
}

wxColour PlotPanel::SetColour(wxColour c)
{
    const wxColour previous = Pen.IsOk() ? Pen.GetColour() : wxColour();
    // Pen is a public field and may have been set to an unusable one, whose attributes cannot be
    // changed; a black pen takes its place.
    if (!Pen.IsOk())
        Pen = *wxBLACK_PEN;
    Pen.SetColour(c);
    SelectPen();
    if (DrawingReady())
        BufferDC->SetTextForeground(c);
    return previous;
}

int PlotPanel::SetLineWidth(int width)
{
    if (!Pen.IsOk())
        Pen = *wxBLACK_PEN;
    const int previous = Pen.GetWidth();
    Pen.SetWidth(width);
    SelectPen();
    return previous;
}

int PlotPanel::SetLineStyle(int style)
{
    if (!Pen.IsOk())
        Pen = *wxBLACK_PEN;
    const int previous = Pen.GetStyle();
    Pen.SetStyle(static_cast<wxPenStyle>(style));
    SelectPen();
    return previous;
}

bool PlotPanel::SetFont(wxFont f)
{
    if (!f.IsOk())
        return false;
    Font = f;
    if (DrawingReady())
        BufferDC->SetFont(Font);
    TextAngle = 0;
    return true;
}

void PlotPanel::ScaleFont(wxFont& f, double factor)
{
    // With MaxPixelY = 600, factor 1.5 gives 18 pixels, and FontHeightFactor(18) gives 1.5 back.
    // Heights raised to 4 do not return their original factor.
    const int height = std::max(4, RoundToInt(MaxPixelY * factor / 50));
    SetFontPixelHeight(f, height);
}

double PlotPanel::FontHeightFactor(int pixelHeight) const
{
    if (MaxPixelY <= 0)
        return 0;
    return pixelHeight * 50.0 / MaxPixelY;
}

int PlotPanel::TextWidth(wxString text)
{
    if (!DrawingReady())
        return 0;
    if (text.empty())
        return BufferDC->GetCharWidth();
    return BufferDC->GetTextExtent(text).x;
}

// ----- drawing ---------------------------------------------------------------------

void PlotPanel::MoveTo(double x, double y)
{
    SetCurrentWorld(x, y);
}

void PlotPanel::LineTo(double x, double y)
{
    const int px = WorldToDeviceX(x);
    const int py = WorldToDeviceY(y);
    if (DrawingReady()) {
        // Starts at the stored pixel rather than converting CurrentX and CurrentY again, so
        // consecutive segments join exactly.
        BufferDC->DrawLine(CurrentPixelX, CurrentPixelY, px, py);
        // DrawLine leaves out its end point; without this the last pixel of a line would be
        // missing.
        BufferDC->DrawPoint(px, py);
    }
    CurrentX = x;
    CurrentY = y;
    CurrentPixelX = px;
    CurrentPixelY = py;
}

void PlotPanel::MoveToPixel(int px, int py)
{
    SetCurrentPixel(px, py);
}

void PlotPanel::LineToPixel(int px, int py)
{
    if (DrawingReady()) {
        BufferDC->DrawLine(CurrentPixelX, CurrentPixelY, px, py);
        BufferDC->DrawPoint(px, py);
    }
    SetCurrentPixel(px, py);
}

void PlotPanel::DrawText(wxString text)
{
    if (!DrawingReady())
        return;
    const int a = CurrentPixelX;
    const int b = CurrentPixelY;
    wxCoord w = 0, h = 0;
    BufferDC->GetTextExtent(text, &w, &h);
    // e is the shift along the text and g the shift across it. For text 40 x 12 at (100, 200) with
    // HAlign 2 and VAlign 1, e = 40 and g = 6, so level text starts at (60, 194) and ends at
    // column 100.
    const int e = HAlign == 1 ? w / 2 : HAlign == 2 ? w : 0;
    const int g = VAlign == 1 ? h / 2 : VAlign == 2 ? 0 : h;
    if (TextAngle == 0) {
        BufferDC->DrawText(text, a - e, b - g);
        TextBounds.Union(wxRect(a - e, b - g, w, h));
        CurrentPixelX = a - e + w;
        CurrentX = DeviceToWorldX(CurrentPixelX);
    } else {
        // Upward text runs toward smaller rows, so the shifts swap axes. The same text starts at
        // (94, 240) and covers 12 x 40 pixels from (94, 200). This rectangle fits an angle of 900
        // only.
        BufferDC->DrawRotatedText(text, a - g, b + e, TextAngle / 10.0);
        TextBounds.Union(wxRect(a - g, b + e - w, h, w));
        CurrentPixelY = b + e - w;
        CurrentY = DeviceToWorldY(CurrentPixelY);
    }
}

void PlotPanel::FillRect(wxRect r, wxColour c)
{
    if (!DrawingReady())
        return;
    // The outline is drawn with the pen, so it takes the fill colour too. Pen and Brush are
    // selected again below, or later lines would come out in c.
    BufferDC->SetPen(wxPen(c, 1, wxPENSTYLE_SOLID));
    BufferDC->SetBrush(wxBrush(c, wxBRUSHSTYLE_SOLID));
    BufferDC->DrawRectangle(r);
    BufferDC->SetBrush(Brush);
    BufferDC->SetPen(Pen);
}

void PlotPanel::SetBackground(wxColour c)
{
    delete BackgroundBrush;
    BackgroundBrush = new wxBrush(c, wxBRUSHSTYLE_SOLID);
    if (!DrawingReady())
        return;
    // Clear uses the context's background brush. CreateBuffer sets that to white again, so a new
    // bitmap does not inherit this colour.
    BufferDC->SetBackground(*BackgroundBrush);
    BufferDC->Clear();
}

void PlotPanel::DrawBitmap(wxBitmap b, wxRect r)
{
    if (!DrawingReady() || !b.IsOk() || b.GetWidth() <= 0 || b.GetHeight() <= 0)
        return;
    wxMemoryDC source;
    // Selecting as source only reads the bitmap, which avoids a separate copy of pixel data shared
    // with the caller's bitmap.
    source.SelectObjectAsSource(b);
    if (!source.IsOk())
        return;
    BufferDC->StretchBlit(r.x, r.y, r.width, r.height, &source, 0, 0, b.GetWidth(), b.GetHeight(),
                          BufferDC->GetLogicalFunction(), false);
    source.SelectObject(wxNullBitmap);
}

// ----- painting --------------------------------------------------------------------

void PlotPanel::OnEraseBackground(wxEraseEvent&)
{
    // Every pixel is painted from the bitmap: erasing first would only flicker.
}

void PlotPanel::OnPaint(wxPaintEvent&)
{
    // A paint handler must create this object even when it draws nothing; otherwise the window
    // stays marked as needing paint on some platforms.
    wxPaintDC dc(this);
    if (!BufferDC)
        return;
    const wxSize have = Buffer && Buffer->IsOk() ? Buffer->GetSize() : wxSize(0, 0);
    if (DrawingReady())
        dc.Blit(0, 0, have.x, have.y, BufferDC, 0, 0);
    // The bitmap is never smaller than 20 x 20, so a smaller client area is
    // compared with its raised size: it never asks for a redraw that could
    // not make the two match.
    const wxSize client = GetClientSize();
    const wxSize wanted(std::max(MinBufferSide, client.x), std::max(MinBufferSide, client.y));
    if (have != wanted) {
        // Ask once per client size: a bitmap that cannot be made at this size
        // must not start a redraw that paints and asks again without end.
        if (GetParent() && RefreshRequestedFor != client) {
            RefreshRequestedFor = client;
            wxCommandEvent* request = new wxCommandEvent(wxEVT_MENU, wxID_REFRESH);
            request->SetEventObject(this);
            // The queue takes ownership of the event and delivers it later, so the redraw does not
            // run inside this paint handler.
            GetParent()->GetEventHandler()->QueueEvent(request);
        }
        return;
    }
    // Once the sizes match, the record is cleared, so a later return to a size requested before
    // can ask again.
    RefreshRequestedFor = wxDefaultSize;
    // Drawn on the window and not into the bitmap, so the cursor can move with a repaint alone,
    // without redrawing the chart.
    if (CursorShown) {
        DrawCursor(&dc);
        DrawCursorValue(&dc);
    }
}

// ----- images --------------------------------------------------------------------

wxBitmapType PlotPanel::ImageTypeFromExtension(wxString path)
{
    const wxString extension = kyFileCommon::GetExtension(path).Lower();
    if (extension == "jpg")
        return wxBITMAP_TYPE_JPEG;
    if (extension == "png")
        return wxBITMAP_TYPE_PNG;
    if (extension == "tif")
        return wxBITMAP_TYPE_TIFF;
    if (extension == "tga")
        return wxBITMAP_TYPE_TGA;
    if (extension == "bmp")
        return wxBITMAP_TYPE_BMP;
    // Longer spellings such as "jpeg" or "tiff" end here as well, so SaveImage writes "chart.jpeg"
    // as "chart.jpeg.png".
    return wxBITMAP_TYPE_ANY;
}

wxImage PlotPanel::GetImage() const
{
    if (!DrawingReady())
        return wxImage();
    // Copied through a second device context: the bitmap's own pixel data may
    // lag behind what was drawn into it while it is selected.
    const wxSize size = Buffer->GetSize();
    wxBitmap copy(size.x, size.y, 24);
    {
        // The inner block ends the target context, and with it the selection of copy, before the
        // bitmap is converted.
        wxMemoryDC target(copy);
        target.Blit(0, 0, size.x, size.y, BufferDC, 0, 0);
    }
    wxImage image = copy.ConvertToImage();
    if (image.IsOk() && image.HasAlpha())
        image.ClearAlpha();
    return image;
}

bool PlotPanel::SaveImage(wxString path)
{
    if (!DrawingReady())
        return false;
    if (CursorShown) {
        // Lets the cursor and its readout extend past the viewport. The clip is not set again
        // here, and ClipOn records that.
        BufferDC->DestroyClippingRegion();
        ClipOn = false;
        DrawCursor(BufferDC);
        DrawCursorValue(BufferDC);
        // The cursor stays in the bitmap; the drawing state does not change.
        BufferDC->SetPen(Pen);
        // The cursor methods are virtual and may select their own colours and font. Text takes the
        // pen's colour, as SetColour keeps the two equal.
        BufferDC->SetTextForeground(Pen.IsOk() ? Pen.GetColour() : *wxBLACK);
        BufferDC->SetFont(Font);
    }
    const wxImage image = GetImage();
    const wxBitmapType type = ImageTypeFromExtension(path);
    switch (type) {
    case wxBITMAP_TYPE_JPEG:
    case wxBITMAP_TYPE_PNG:
    case wxBITMAP_TYPE_TIFF:
    case wxBITMAP_TYPE_TGA:
    case wxBITMAP_TYPE_BMP:
        return image.SaveFile(path, type);
    default:
        return image.SaveFile(path + ".png", wxBITMAP_TYPE_PNG);
    }
}
