// The chart window: column ranges of the drawn series and the cursor readout.
#include "WeatherPlot.h"

#include "ColourPalette.h"
#include "DateHelpers.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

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
    if (BufferDC && BufferDC->IsOk()) {
        BufferDC->SetPen(Pen);
        // A polyline whose points all fall on one pixel (a lone reading, or
        // readings closer than a pixel) is drawn by the toolkit as nothing.
        const wxPoint& first = m_pixels.front();
        if (std::all_of(m_pixels.begin(), m_pixels.end(),
                        [&](const wxPoint& q) { return q == first; }))
            DrawDot(first);
        else
            BufferDC->DrawLines(count, m_pixels.data());
    }
    MoveTo(points[count - 1].x, points[count - 1].y);
}

void WeatherPlot::DrawDot(const wxPoint& p)
{
    const int w = std::max(1, Pen.GetWidth());
    if (w == 1) {
        BufferDC->DrawPoint(p);
        return;
    }
    BufferDC->SetPen(wxPen(Pen.GetColour(), 1, wxPENSTYLE_SOLID));
    BufferDC->SetBrush(wxBrush(Pen.GetColour(), wxBRUSHSTYLE_SOLID));
    const wxRect dot(p.x - w / 2, p.y - w / 2, w, w);
    if (w <= 3)
        BufferDC->DrawRectangle(dot);  // as wide as the line, and square
    else
        BufferDC->DrawEllipse(dot);
    BufferDC->SetBrush(Brush);
    BufferDC->SetPen(Pen);
}

wxString WeatherPlot::ValueText(double v)
{
    if (std::fabs(v) == 9999.0)
        return "-";
    return FormatNumber(v, 3);
}

std::pair<bpt::ptime, bpt::ptime> WeatherPlot::ColumnSpan(int px) const
{
    const bpt::ptime none(bpt::not_a_date_time);
    if (StartTime.is_special() || !std::isfinite(XScale) || XScale == 0)
        return {none, none};
    const auto timeAt = [&](double column) {
        double days = (column - ViewLeft) / XScale + XMin;
        days = std::clamp(days, std::min(XMin, XMax), std::max(XMin, XMax));
        // Cut to whole seconds, never rounded up: an edge a fraction of a
        // second before a minute must not name that minute, whose reading
        // lies in the next column. An edge exactly on a second that floating
        // point puts a hair below it keeps that second. An exact edge is a
        // whole number of seconds divided by twice the plot's width, so one
        // that is not on a second lies at least 1 / (2 x width) from it, far
        // more than the 10 microseconds allowed here; the rounding error of
        // even a century's span stays far below them.
        const double exact = days * 86400.0;
        const double s = std::trunc(exact + std::copysign(1e-5, exact));
        if (!std::isfinite(s) || std::fabs(s) > 1e11)
            return none;
        try {
            return StartTime + bpt::seconds(static_cast<long>(s));
        } catch (const std::exception&) {
            return none;  // past the last day a time can hold
        }
    };
    return {timeAt(px - 0.5), timeAt(px + 0.5)};
}

std::pair<wxString, wxString> WeatherPlot::SpanTexts(const bpt::ptime& t0, const bpt::ptime& t1)
{
    const wxString from = PtimeToIsoString(t0);
    const wxString to = PtimeToIsoString(t1);
    if (to.empty() || from.Left(10) == to.Left(10))
        return {from.Left(10), from.Mid(11, 5) + " - " + to.Mid(11, 5)};
    return {from.Left(10) + " " + from.Mid(11, 5) + " -", to.Left(10) + " " + to.Mid(11, 5)};
}

wxRect WeatherPlot::ReadoutPlace(const wxSize& text, bool& boxed) const
{
    const int width = MaxPixelX + 1;
    const int height = MaxPixelY + 1;

    // Right of the plot, moved on past every label it would touch.
    boxed = false;
    wxRect margin(ViewRight + std::max(LabelWidth, ReadoutGap), ViewTop, text.x, text.y);
    for (bool moved = true; moved;) {
        moved = false;
        for (const wxRect& label : ReadoutKeepClear) {
            if (label.IsEmpty())
                continue;
            wxRect zone = label;
            zone.Inflate(ReadoutGap);
            if (margin.Intersects(zone)) {
                margin.x = label.GetRight() + 1 + ReadoutGap;
                moved = true;
            }
        }
    }
    if (margin.GetRight() < width && margin.GetBottom() < height)
        return margin;

    // A box inside the plot beside the cursor line (whose pen is two pixels
    // wide), on the side with more room.
    boxed = true;
    wxRect box(0, ViewTop + ReadoutGap, text.x + 2 * ReadoutPadding, text.y + 2 * ReadoutPadding);
    const int rightOf = CursorX + 2 + ReadoutGap;
    const int leftOf = CursorX - 2 - ReadoutGap;
    if (ViewRight - rightOf >= leftOf - ViewLeft)
        box.x = rightOf;
    else
        box.x = leftOf - box.width + 1;
    box.x = std::max(0, std::min(box.x, width - box.width));
    box.y = std::max(0, std::min(box.y, height - box.height));
    return box;
}

void WeatherPlot::DrawCursorValue(wxDC* dc)
{
    ReadoutRect = wxRect();
    if (!dc || !dc->IsOk() || !CursorVisible() || StartTime.is_special())
        return;
    const size_t c = size_t(CursorX - ViewLeft);
    if (c >= Min1Column.size() || c >= Min2Column.size())
        return;
    wxCoord wW = 0, hW = 0;
    dc->GetTextExtent("W", &wW, &hW);

    const auto span = ColumnSpan(CursorX);
    const auto [dateLine, timeLine] = SpanTexts(span.first, span.second);

    // The readout's lines: text, indent and colour, top to bottom.
    struct Line {
        wxString text;
        int indent;
        wxColour colour;
    };
    const Line lines[] = {
        {dateLine, 0, DateColour},
        {timeLine, 0, DateColour},
        {"Parameter 1:", 0, Series1Colour},
        {"Min: " + ValueText(Min1Column[c]), wW, Series1Colour},
        {"Max: " + ValueText(Max1Column[c]), wW, Series1Colour},
        {"Parameter 2:", 0, Series2Colour},
        {"Min: " + ValueText(Min2Column[c]), wW, Series2Colour},
        {"Max: " + ValueText(Max2Column[c]), wW, Series2Colour},
    };
    int widest = 0;
    for (const Line& line : lines)
        widest = std::max(widest, line.indent + dc->GetTextExtent(line.text).x);

    bool boxed = false;
    const wxRect place = ReadoutPlace(wxSize(widest, int(std::size(lines)) * hW), boxed);

    // Nothing lands outside the bitmap, whatever the DC's own size.
    wxDCClipper clip(*dc, wxRect(0, 0, MaxPixelX + 1, MaxPixelY + 1));
    int left = place.x;
    int top = place.y;
    if (boxed) {
        dc->SetPen(wxPen(DateColour, 1, wxPENSTYLE_SOLID));
        dc->SetBrush(wxBrush(ReadoutBackColour, wxBRUSHSTYLE_SOLID));
        dc->DrawRectangle(place);
        left += ReadoutPadding;
        top += ReadoutPadding;
    }
    for (const Line& line : lines) {
        dc->SetTextForeground(line.colour);
        dc->DrawText(line.text, left + line.indent, top);
        top += hW;
    }
    ReadoutRect = place;
}
