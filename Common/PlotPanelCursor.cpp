// The drawing panel's cursor: placed by a left click inside the viewport,
// moved a pixel column at a time by the wheel, drawn over the copied bitmap
// when the panel paints (and into the bitmap when it is saved).
#include "PlotPanel.h"

#include "DateHelpers.h"

#include <wx/dc.h>

#include <algorithm>

void PlotPanel::CursorValueFromColumn(int x)
{
    CursorX = x;
    CursorValue = DeviceToWorldX(x);
}

void PlotPanel::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    // Entering and leaving are followed even while no chart is ready, so that
    // the flag is right once one is.
    if (event.Leaving()) {
        MouseInside = false;
    } else if (event.Entering()) {
        MouseInside = true;
        SetFocus();  // wheel events go to the focused window
    }
    if (!PlotReady)
        return;

    bool changed = false;
    if (event.LeftUp() && MouseInside) {
        const wxPoint p = event.GetPosition();
        if (p.x >= ViewLeft && p.x <= ViewRight && p.y >= ViewTop && p.y <= ViewBottom) {
            CursorShown = true;
            CursorValueFromColumn(p.x);
            changed = true;
        } else if (CursorShown) {
            CursorShown = false;
            CursorValue = -999.9;
            CursorX = -1;
            changed = true;
        }
    } else if (event.GetEventType() == wxEVT_MOUSEWHEEL &&
               event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL && MouseInside && CursorShown &&
               event.GetWheelRotation() != 0) {
        // Start from the column of the cursor's world position in the chart as
        // it is now drawn, not from a column of an earlier size.
        const int column = std::clamp(WorldToDeviceX(CursorValue), ViewLeft, std::max(ViewLeft, ViewRight));
        const int step = event.GetWheelRotation() > 0 ? 1 : -1;
        CursorValueFromColumn(std::clamp(column + step, ViewLeft, std::max(ViewLeft, ViewRight)));
        changed = true;
    }
    if (changed)
        Refresh(true);
}

bool PlotPanel::CursorVisible()
{
    if (!CursorShown || !PlotReady)
        return false;
    CursorX = WorldToDeviceX(CursorValue);
    return CursorX >= ViewLeft && CursorX <= ViewRight;
}

void PlotPanel::DrawCursorLine(wxDC* dc, int x1, int y1, int x2, int y2)
{
    dc->DrawLine(x1, y1, x2, y2);
    dc->DrawPoint(x2, y2);
}

void PlotPanel::DrawCursor(wxDC* dc)
{
    if (!dc || !dc->IsOk() || !CursorVisible())
        return;
    CursorPen.SetColour(CursorColour);
    CursorPen.SetWidth(2);
    dc->SetPen(CursorPen);
    const int x = CursorX, b = ViewBottom, t = ViewTop;
    DrawCursorLine(dc, x, b, x - 5, b + 5);  // triangle below the plot
    DrawCursorLine(dc, x - 5, b + 5, x + 5, b + 5);
    DrawCursorLine(dc, x + 5, b + 5, x, b);
    DrawCursorLine(dc, x, b, x, t);  // the line across the plot
    DrawCursorLine(dc, x, t, x - 5, t - 5);  // triangle above it
    DrawCursorLine(dc, x - 5, t - 5, x + 5, t - 5);
    DrawCursorLine(dc, x + 5, t - 5, x, t);
}

void PlotPanel::DrawCursorValue(wxDC* dc)
{
    if (!dc || !dc->IsOk() || !CursorVisible())
        return;
    dc->SetTextForeground(CursorColour);
    dc->DrawText(wxString::Format("X: %s", FormatNumber(CursorValue, 3)), ViewRight + 5, ViewTop);
}
