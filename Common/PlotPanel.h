// A child window that draws into an off-screen bitmap and copies it to the
// screen when it paints. Callers draw in their own world coordinates: a world
// rectangle is mapped onto a rectangle of pixels (the viewport) and lines,
// text, filled rectangles and bitmaps are placed through that mapping. On top
// of the primitives the panel draws chart furniture (grid, axes with ticks,
// number, category, date and hour labels), a cursor that the user places with
// the mouse together with its readout, and saves the bitmap as an image file.
//
// GUI thread only. Every drawing call goes into the bitmap; nothing reaches
// the screen until the window paints.
#pragma once

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/pen.h>

class wxArrayString;
class wxDC;

// Texts of the image file choosers (saving the chart, picking a background).
inline constexpr const char* ImageFileFilter =
    "PNG - Portable Network Graphics|*.png|JPG - JPEG Format|*.jpg|BMP - Windows Bitmap|*.bmp|"
    "TIF - Tagged Image File Format|*.tif|TGA - Truevision Targa|*.tga";
inline constexpr const char* ImageDefaultExt = "png";
inline constexpr const char* SaveImageTitle = "Save Image As ...";
inline constexpr const char* ChooseImageTitle = "Choose Image File ...";

class PlotPanel : public wxPanel {
public:
    explicit PlotPanel(wxWindow* parent);
    ~PlotPanel() override;

    // ----- buffer ----------------------------------------------------------
    // A fresh white bitmap of the window's client size (at least 20 x 20) and
    // the default frame; clears PlotReady. The cursor fields stay.
    virtual void CreateBuffer();

    // ----- frame and mapping -----------------------------------------------
    // The default frame: the whole bitmap, world 0..133.33 by 0..100, black,
    // the default Arial font, no clip, no alignment, no angle.
    void ResetFrame();
    // The viewport is the rectangle x1..x2 by y1 (bottom)..y2 (top) of the
    // default frame; the world then equals those values. Clips to it.
    void SetViewport(double x1, double x2, double y1, double y2);
    // World limits of the current viewport; returns the new XScale. Limits of
    // zero width (or not finite) are widened to one unit above the minimum.
    double SetWorld(double xMin, double xMax, double yMin, double yMax);
    // Clips drawing to the viewport again (right column and bottom row
    // excluded) and sets ClipOn.
    void RestoreClip();
    void WorldToDevice(double x, double y, int* px, int* py) const;
    int WorldToDeviceX(double x) const;
    int WorldToDeviceY(double y) const;
    // The inverse mapping, from a pixel column or row to world x or y.
    double DeviceToWorldX(int px) const;
    double DeviceToWorldY(int py) const;

    // ----- drawing state ---------------------------------------------------
    // Colour of the pen and of text; returns the pen's previous colour.
    wxColour SetColour(wxColour c);
    // Width of the pen; returns the previous width.
    int SetLineWidth(int width);
    // Toolkit pen style of the pen (wxPENSTYLE_SOLID 100, wxPENSTYLE_LONG_DASH
    // 102, ...); returns the previous style.
    int SetLineStyle(int style);
    // Makes a usable font the current one (TextAngle back to 0); false and no
    // change for an unusable one.
    bool SetFont(wxFont f);
    // f gets the pixel height RoundToInt(MaxPixelY * factor / 50), at least 4.
    // The font is not selected.
    void ScaleFont(wxFont& f, double factor);
    // Width in pixels of text in the current font; for "" the average
    // character width.
    int TextWidth(wxString text);

    // ----- drawing -----------------------------------------------------------
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void MoveToPixel(int px, int py);
    void LineToPixel(int px, int py);
    // Text at the current position with HAlign, VAlign and TextAngle; moves
    // the current position to the end of the text, and adds the pixels it
    // covers to TextBounds.
    void DrawText(wxString text);
    // A rectangle filled and outlined in c.
    void FillRect(wxRect r, wxColour c);
    // Clears the bitmap (inside the clip, when one is set) to c.
    void SetBackground(wxColour c);
    // b stretched into r.
    void DrawBitmap(wxBitmap b, wxRect r);

    // ----- axes, labels, grid ----------------------------------------------
    // These work without the clip (DrawTicks clips its ticks and leaves the
    // clip on) and leave the current position at (XMin, YMin).
    void DrawGrid(double xStep, double yStep);
    void DrawTicks(double axisX, double axisY, double xTickStep, double yTickStep,
                   double xLabelStep, double yLabelStep);
    void DrawNumberLabels(double axisX, double axisY, double xLimit, double yLimit, double xStep,
                          double yStep);
    void DrawCategoryLabels(double x, const wxArrayString& names, bool withNumbers);
    void DrawDateLabels(wxDateTime start, int count, int stepDays);
    void DrawTimeLabels(wxDateTime start);

    // ----- cursor ------------------------------------------------------------
    void OnMouse(wxMouseEvent& event);
    // The cursor line and its readout on dc; nothing unless CursorVisible().
    virtual void DrawCursor(wxDC* dc);
    virtual void DrawCursorValue(wxDC* dc);
    // Recomputes CursorX from CursorValue and tells whether the cursor is to
    // be drawn: it is placed, the chart is ready and the column lies inside
    // the viewport. Readouts of derived panels call it first. The column is
    // taken through the viewport and world in force, so a chart ends its
    // drawing with the plot's viewport and world set.
    bool CursorVisible();

    // ----- images ------------------------------------------------------------
    // Toolkit bitmap type for the file extension of path (jpg, png, tif, tga,
    // bmp, any case); wxBITMAP_TYPE_ANY for any other.
    static wxBitmapType ImageTypeFromExtension(wxString path);
    // Saves the bitmap (with the cursor, when one is placed); a path whose
    // extension names no type gets ".png" added and is saved as PNG. Returns
    // the toolkit's result; false without a bitmap.
    bool SaveImage(wxString path);
    // A copy of the bitmap's current pixels (empty image without a bitmap).
    wxImage GetImage() const;

    // ----- fonts by pixel height ---------------------------------------------
    // Gives f a letter height of height pixels (line height as the toolkit
    // measures text), whatever unit the platform sizes fonts in; reading it
    // back with FontPixelHeight gives height. Heights below 1 count as 1.
    static void SetFontPixelHeight(wxFont& f, int height);
    // The pixel height of f as text drawn in it measures; 0 for an unusable font.
    static int FontPixelHeight(const wxFont& f);
    // The height factor that reproduces pixelHeight on this bitmap
    // (pixelHeight * 50 / MaxPixelY); 0 when there is no bitmap height.
    double FontHeightFactor(int pixelHeight) const;

    // Anti-aliasing of lines and shapes drawn into the bitmap (on by default);
    // kept over CreateBuffer. Tests that compare exact pixels switch it off.
    void SetAntialias(bool on);

    // ----- state (the chart code reads and sets these directly) --------------
    int MaxPixelX = 19;
    int MaxPixelY = 19;
    double XMax = 133.33333730697632;
    double XMin = 0;
    double YMax = 100;
    double YMin = 0;
    bool PlotReady = false;     // a complete chart is in the bitmap
    bool CursorShown = false;   // the cursor is placed
    int CursorX = -1;           // pixel column of the cursor
    double CursorValue = -999.9;  // world x of the cursor
    wxColour CursorColour{255, 0, 0};
    wxPen CursorPen;
    int ViewRight = 0;
    int ViewLeft = 0;
    int ViewBottom = 0;
    int ViewTop = 0;
    wxMemoryDC* BufferDC = nullptr;  // owned; draws into Buffer
    wxBitmap* Buffer = nullptr;      // owned; the off-screen image
    wxBrush* BackgroundBrush = nullptr;  // owned; last given to SetBackground
    wxFont Font;
    wxPen Pen;
    wxBrush Brush;
    double CurrentX = 0;
    double CurrentY = 0;
    int CurrentPixelX = 0;
    int CurrentPixelY = 0;
    int HAlign = 0;  // 0 text starts at the position, 1 centred on it, 2 ends at it
    int VAlign = 0;  // 0 text bottom at the position, 1 middle, 2 top
    double ViewWidth = 0;
    double ViewHeight = 0;
    double XScale = 0;  // pixels per world unit
    double YScale = 0;
    int TextAngle = 0;  // tenths of a degree: 0 or 900 (reading upward)
    double AspectRatio = 1.3333333730697632;
    bool ClipOn = false;
    // The pixels covered by the texts drawn since it was last emptied (by the
    // caller: an empty rectangle), so that a caller can keep other things off
    // the labels it drew.
    wxRect TextBounds;

    // Whether the mouse is inside a panel (shared by every panel).
    static bool MouseInside;

    // Most ticks, grid lines or labels one call draws on one axis.
    static constexpr int MaxMarks = 10000;

protected:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

private:
    void DeleteBuffer();
    bool DrawingReady() const;
    void ApplyAntialias();
    void SelectPen();
    void SetCurrentPixel(int px, int py);
    void SetCurrentWorld(double x, double y);
    // Shared frame of the furniture operations.
    bool BeginFurniture();
    void EndFurniture(bool clipWasOn, bool text);
    void CursorValueFromColumn(int x);
    void DrawCursorLine(wxDC* dc, int x1, int y1, int x2, int y2);

    bool Antialias = true;
    wxSize RefreshRequestedFor;  // client size of the last redraw request

    wxDECLARE_CLASS(PlotPanel);
    wxDECLARE_EVENT_TABLE();
};
