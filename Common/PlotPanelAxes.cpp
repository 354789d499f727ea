// The drawing panel's chart furniture: grid lines, axis lines with ticks,
// number, category, date and hour labels.
//
// Every run of marks is placed at start + i * step (never by adding the step
// up, which drifts and can drop the last mark), has a bounded count, and is
// thinned so that marks stand at least two pixels apart: a step that is
// negative, not finite or far finer than a pixel can neither loop without
// end nor paint a solid bar.
#include "PlotPanel.h"

#include "DateHelpers.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <wx/arrstr.h>

#include <algorithm>
#include <cmath>

namespace {

// Nearest spacing of two marks, in pixels.
constexpr double MinMarkSpacing = 2.0;

// Indices 0, stride, 2 * stride ... up to last of a run of marks.
struct MarkRun {
    long long last = -1;  // -1: no marks
    long long stride = 1;
};

// Completes a run whose last index is lastIndex (a real number, rounded down
// here): thins it to marks at least MinMarkSpacing pixels apart (pixelsPerStep
// is the spacing of consecutive indices) and caps its count.
MarkRun PlanRun(double lastIndex, double pixelsPerStep)
{
    MarkRun run;
    if (!std::isfinite(lastIndex) || lastIndex < 0)
        return run;
    run.last = static_cast<long long>(std::min(std::floor(lastIndex), 1e15));
    const double spacing = std::fabs(pixelsPerStep);
    if (!(spacing >= MinMarkSpacing)) {
        // Consecutive marks closer than the minimum (or all on one pixel):
        // keep every stride-th.
        const double stride = spacing > 0 ? std::ceil(MinMarkSpacing / spacing) : 1e15;
        run.stride = static_cast<long long>(std::min(stride, 1e15));
    }
    const long long count = run.last / run.stride + 1;
    if (count > PlotPanel::MaxMarks)
        run.last = (PlotPanel::MaxMarks - 1) * run.stride;
    return run;
}

// Index of the last mark at or below span (a small tolerance keeps a mark
// that lands on the end but computes a hair beyond it).
double LastIndexWithin(double span, double step)
{
    const double q = span / step;
    return q + 1e-9 * std::max(1.0, std::fabs(q));
}

// Position of mark i; a value that is zero but for rounding shows as zero.
double MarkAt(double start, long long i, double step)
{
    const double v = start + static_cast<double>(i) * step;
    return std::fabs(v) < std::fabs(step) * 1e-9 ? 0.0 : v;
}

// Whether v falls on a multiple of labelStep (a long tick); never for a
// label step of 0.
bool OnLabelStep(double v, double labelStep)
{
    if (labelStep == 0 || !std::isfinite(labelStep))
        return false;
    const double q = v / labelStep;
    return std::fabs(q - RoundToInt(q)) < 1e-8;
}

}  // namespace

bool PlotPanel::BeginFurniture()
{
    const bool clipWasOn = ClipOn;
    if (BufferDC && BufferDC->IsOk())
        BufferDC->DestroyClippingRegion();
    ClipOn = false;
    return clipWasOn;
}

void PlotPanel::EndFurniture(bool clipWasOn, bool text)
{
    if (text)
        TextAngle = 0;
    if (clipWasOn)
        RestoreClip();
    SetCurrentWorld(XMin, YMin);
}

void PlotPanel::DrawGrid(double xStep, double yStep)
{
    const bool clipWasOn = BeginFurniture();
    if (yStep > 0) {
        const MarkRun run = PlanRun(std::floor((YMax - YMin) / yStep), yStep * YScale);
        for (long long i = 0; i <= run.last; i += run.stride) {
            const double y = MarkAt(YMin, i, yStep);
            // Alternate directions, as a plotter pen would.
            if (i % 2) {
                MoveTo(XMin, y);
                LineTo(XMax, y);
            } else {
                MoveTo(XMax, y);
                LineTo(XMin, y);
            }
        }
    }
    if (xStep > 0) {
        const MarkRun run = PlanRun(std::floor((XMax - XMin) / xStep), xStep * XScale);
        for (long long i = 0; i <= run.last; i += run.stride) {
            const double x = MarkAt(XMin, i, xStep);
            if (i % 2) {
                MoveTo(x, YMax);
                LineTo(x, YMin);
            } else {
                MoveTo(x, YMin);
                LineTo(x, YMax);
            }
        }
    }
    EndFurniture(clipWasOn, false);
}

void PlotPanel::DrawTicks(double axisX, double axisY, double xTickStep, double yTickStep,
                          double xLabelStep, double yLabelStep)
{
    BeginFurniture();
    // A step that is not finite counts as none.
    if (!std::isfinite(xTickStep))
        xTickStep = 0;
    if (!std::isfinite(yTickStep))
        yTickStep = 0;
    if (xTickStep != 0) {
        MoveTo(XMin, axisY);
        LineTo(XMax, axisY);
    }
    if (yTickStep != 0) {
        MoveTo(axisX, YMax);
        LineTo(axisX, YMin);
    }
    RestoreClip();  // the ticks stay inside the viewport, and so does the clip

    if (xTickStep != 0) {
        // The first tick is drawn whatever the step's sign.
        const MarkRun run = PlanRun(std::max(0.0, LastIndexWithin(XMax - XMin, xTickStep)),
                                    xTickStep * XScale);
        const int y = WorldToDeviceY(axisY);
        for (long long i = 0; i <= run.last; i += run.stride) {
            const double l = MarkAt(XMin, i, xTickStep);
            const int t = OnLabelStep(l, xLabelStep) ? 6 : 3;
            const int x = WorldToDeviceX(l);
            MoveToPixel(x, y - t);
            LineToPixel(x, y + t);
        }
    }
    if (yTickStep != 0) {
        const MarkRun run = PlanRun(std::max(0.0, LastIndexWithin(YMax - YMin, yTickStep)),
                                    yTickStep * YScale);
        const int x = WorldToDeviceX(axisX);
        for (long long i = 0; i <= run.last; i += run.stride) {
            const double m = MarkAt(YMin, i, yTickStep);
            const int t = OnLabelStep(m, yLabelStep) ? 6 : 3;
            const int y = WorldToDeviceY(m);
            MoveToPixel(x - t, y);
            LineToPixel(x + t, y);
        }
    }
    SetCurrentWorld(XMin, YMin);
}

void PlotPanel::DrawNumberLabels(double axisX, double axisY, double xLimit, double yLimit,
                                 double xStep, double yStep)
{
    const bool clipWasOn = BeginFurniture();
    const int charWidth = BufferDC && BufferDC->IsOk() ? BufferDC->GetCharWidth() : 0;
    // Labels run while v < max + step / 2, that is for i < span / step + 1/2.
    auto lastLabel = [](double span, double step) {
        return step > 0 ? std::ceil(span / step + 0.5) - 1 : -1.0;
    };
    if (yLimit > axisY && yStep != 0 && std::isfinite(yStep)) {
        TextAngle = 0;
        HAlign = 2;
        VAlign = 1;
        int d = charWidth / 2;
        if (xLimit == axisX) {  // an axis on the right: labels start beside it
            HAlign = 0;
            d = -d;
        }
        const MarkRun run = PlanRun(lastLabel(YMax - YMin, yStep), yStep * YScale);
        const int column = WorldToDeviceX(axisX) - d;
        for (long long i = 0; i <= run.last; i += run.stride) {
            const double v = MarkAt(YMin, i, yStep);
            if (v <= yLimit + std::fabs(yStep) * 1e-9) {
                MoveToPixel(column, WorldToDeviceY(v));
                DrawText(FormatNumber(v, 3));
            }
        }
    }
    if (xLimit > axisX && xStep != 0 && std::isfinite(xStep)) {
        TextAngle = 900;
        HAlign = 2;
        VAlign = 1;
        const int d = charWidth / 2;
        const MarkRun run = PlanRun(lastLabel(XMax - XMin, xStep), xStep * XScale);
        const int row = WorldToDeviceY(axisY) + d;
        for (long long i = 0; i <= run.last; i += run.stride) {
            const double v = MarkAt(XMin, i, xStep);
            if (v <= xLimit + std::fabs(xStep) * 1e-9) {
                MoveToPixel(WorldToDeviceX(v), row);
                DrawText(FormatNumber(v, 3));
            }
        }
    }
    EndFurniture(clipWasOn, true);
}

void PlotPanel::DrawCategoryLabels(double x, const wxArrayString& names, bool withNumbers)
{
    const bool clipWasOn = BeginFurniture();
    TextAngle = 0;
    HAlign = 2;
    VAlign = 1;
    const int c = BufferDC && BufferDC->IsOk() ? BufferDC->GetCharWidth() : 0;
    int offset = c / 2;
    const bool right = x > (XMax + XMin) / 2;
    if (right) {
        HAlign = 0;
        offset = -(c / 2);
    }
    // Only the names whose index lies on the axis get a label.
    const double low = std::min(YMin, YMax) - 1e-9;
    const double high = std::max(YMin, YMax) + 1e-9;
    const long long count = static_cast<long long>(names.GetCount());
    const long long first = std::max(0LL, static_cast<long long>(std::ceil(std::clamp(low, -1.0, 1e15))));
    const long long last = std::min(count - 1, static_cast<long long>(std::floor(std::min(high, 1e15))));
    const int column = WorldToDeviceX(x) - offset;
    for (long long i = first; i <= last; ++i) {
        const int index = static_cast<int>(i);
        wxString label = names[index];
        if (withNumbers)
            label = right ? wxString::Format("%i %s", index, names[index])
                          : wxString::Format("%s %i", names[index], index);
        MoveToPixel(column, WorldToDeviceY(static_cast<double>(i)));
        DrawText(label);
    }
    EndFurniture(clipWasOn, true);
}

void PlotPanel::DrawDateLabels(wxDateTime start, int count, int stepDays)
{
    if (!start.IsValid() || count <= 0)
        return;
    const bool clipWasOn = BeginFurniture();
    TextAngle = 900;
    HAlign = 2;
    VAlign = 1;
    const int c = BufferDC && BufferDC->IsOk() ? BufferDC->GetCharWidth() : 0;
    const int row = WorldToDeviceY(YMin) + c / 2;
    wxDateTime date = start;
    const int labels = std::min(count, MaxMarks);
    for (int k = 0; k < labels && date.IsValid(); ++k) {
        const double x = static_cast<double>(k) * stepDays;
        MoveToPixel(WorldToDeviceX(x), row);
        DrawText(date.Format("%x"));
        date += wxDateSpan::Days(stepDays);
    }
    EndFurniture(clipWasOn, true);
}

void PlotPanel::DrawTimeLabels(wxDateTime start)
{
    if (!start.IsValid())
        return;
    boost::posix_time::ptime t = WxDateTimeToPtime(start, false);
    const bool clipWasOn = BeginFurniture();
    TextAngle = 900;
    HAlign = 2;
    VAlign = 1;
    const int c = BufferDC && BufferDC->IsOk() ? BufferDC->GetCharWidth() : 0;
    const int row = WorldToDeviceY(YMin) + c / 2;
    for (int k = 0; k <= 24 && !t.is_special(); ++k) {
        MoveToPixel(WorldToDeviceX(k * 60 / 60.0 / 24), row);
        const boost::posix_time::time_duration clock = t.time_of_day();
        DrawText(wxString::Format("%02i:%02i", static_cast<int>(clock.hours()),
                                  static_cast<int>(clock.minutes())));
        t += boost::posix_time::hours(1);
    }
    EndFurniture(clipWasOn, true);
}
