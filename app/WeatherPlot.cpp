// The chart window: column ranges of the drawn series and the cursor readout.
#include "WeatherPlot.h"

#include "ColourPalette.h"
#include "DateHelpers.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>

#include <algorithm>
#include <cmath>

namespace bpt = boost::posix_time;

WeatherPlot::WeatherPlot(wxWindow* parent)
    : PlotPanel(parent),
      DateColour(ColourPalette[PaletteBlack]),
      Series1Colour(ColourPalette[PaletteRed]),
      Series2Colour(ColourPalette[PaletteBlue])
{
}

void WeatherPlot::ResetColumnRanges()
{
    const size_t n = size_t(std::max(0, ViewRight - ViewLeft + 1));
    Min1Column.assign(n, 9999.0);
    Min2Column.assign(n, 9999.0);
    Max1Column.assign(n, -9999.0);
    Max2Column.assign(n, -9999.0);
}

void WeatherPlot::DrawSeries(int count, const wxRealPoint* points)
{
    if (count < 1 || !points)
        return;
    std::vector<double>* low = nullptr;
    std::vector<double>* high = nullptr;
    if (SeriesIndex == 1) {
        low = &Min1Column;
        high = &Max1Column;
    } else if (SeriesIndex == 2) {
        low = &Min2Column;
        high = &Max2Column;
    }
    m_pixels.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const wxRealPoint& p = points[i];
        int px = 0, py = 0;
        WorldToDevice(p.x, p.y, &px, &py);
        m_pixels[size_t(i)] = wxPoint(px, py);
        if (low && px >= ViewLeft && px <= ViewRight) {
            const size_t c = size_t(px - ViewLeft);
            if (c < low->size()) {
                (*high)[c] = std::max((*high)[c], p.y);
                (*low)[c] = std::min((*low)[c], p.y);
            }
        }
    }
    if (count >= 2 && BufferDC && BufferDC->IsOk()) {
        BufferDC->SetPen(Pen);
        BufferDC->DrawLines(count, m_pixels.data());
    }
    MoveTo(points[count - 1].x, points[count - 1].y);
}

wxString WeatherPlot::ValueText(double v)
{
    if (std::fabs(v) == 9999.0)
        return "-";
    return FormatNumber(v, 3);
}

void WeatherPlot::DrawCursorValue(wxDC* dc)
{
    if (!dc || !dc->IsOk() || !CursorVisible() || StartTime.is_special())
        return;
    const size_t c = size_t(CursorX - ViewLeft);
    if (c >= Min1Column.size() || c >= Min2Column.size())
        return;
    wxCoord wW = 0, hW = 0;
    dc->GetTextExtent("W", &wW, &hW);

    // The column's time span: from the world x of its left edge to that of
    // the next column, truncated to whole seconds.
    const auto timeOf = [&](int px) {
        const double s = std::trunc(DeviceToWorldX(px) * 86400.0);
        if (!std::isfinite(s) || std::fabs(s) > 1e12)
            return wxString();
        return PtimeToIsoString(StartTime + bpt::seconds(static_cast<long>(s)));
    };
    const wxString t0 = timeOf(CursorX);
    const wxString t1 = timeOf(CursorX + 1);

    // The readout's lines: text, indent and colour, top to bottom.
    struct Line {
        wxString text;
        int indent;
        wxColour colour;
    };
    const Line lines[] = {
        {t0.Left(10), 0, DateColour},
        {t0.Mid(11, 5) + " - " + t1.Mid(11, 5), 0, DateColour},
        {"Parameter 1:", 0, Series1Colour},
        {"Min: " + ValueText(Min1Column[c]), wW, Series1Colour},
        {"Max: " + ValueText(Max1Column[c]), wW, Series1Colour},
        {"Parameter 2:", 0, Series2Colour},
        {"Min: " + ValueText(Min2Column[c]), wW, Series2Colour},
        {"Max: " + ValueText(Max2Column[c]), wW, Series2Colour},
    };

    // Right of the plot; where the margin is too narrow for the widest line,
    // moved left so that line ends at the bitmap's right edge.
    int widest = 0;
    for (const Line& line : lines)
        widest = std::max(widest, line.indent + dc->GetTextExtent(line.text).x);
    const int width = MaxPixelX + 1;
    int left = ViewRight + LabelWidth;
    if (left + widest > width)
        left = std::max(0, width - widest);

    // Nothing lands outside the bitmap, whatever the DC's own size.
    wxDCClipper clip(*dc, wxRect(0, 0, width, MaxPixelY + 1));
    int top = ViewTop;
    for (const Line& line : lines) {
        dc->SetTextForeground(line.colour);
        dc->DrawText(line.text, left + line.indent, top);
        top += hW;
    }
}
