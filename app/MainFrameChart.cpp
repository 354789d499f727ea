// The main window's chart: redraw, drawing order, background, title block
// and legend. The chart is rebuilt from scratch on every redraw.
#include "MainFrame.h"

#include "DateHelpers.h"
#include "MainApp.h"
#include "WeatherPlot.h"

#include <wx/arrstr.h>
#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <vector>

namespace {

// Parameters drawn as words, and directions: neither has a value range in the
// legend.
bool HasNoRangeInLegend(int parameter)
{
    switch (parameter) {
    case wp::wind_dir:
    case wp::press_tend:
    case wp::cloud:
    case wp::cloud_type:
    case wp::sea_state:
    case wp::swell_dir:
    case wp::weather:
        return true;
    default:
        return false;
    }
}

const wxCursor* ChartBusyCursor()
{
    MainApp* app = dynamic_cast<MainApp*>(wxApp::GetInstance());
    if (app && app->BusyCursor.IsOk())
        return &app->BusyCursor;
    return wxHOURGLASS_CURSOR;
}

}  // namespace

void MainFrame::Redraw()
{
    WeatherPlot* chart = State.Chart;
    if (!chart)
        return;
    wxBusyCursor busy(ChartBusyCursor());
    View.ClampToLimits();
    chart->CreateBuffer();
    if (chart->Buffer && chart->BufferDC && chart->BufferDC->IsOk() &&
        chart->Buffer->GetWidth() > 0 && chart->Buffer->GetHeight() > 0)
        DrawChart();
    Refresh(true);
}

void MainFrame::DrawChart()
{
    WeatherPlot* chart = State.Chart;
    chart->SetWorld(0, 100, 0, 100);
    chart->ReadoutKeepClear.clear();
    // The readout's box stands on the plot's background where it is a colour.
    chart->ReadoutBackColour = View.BackType == 1 ? View.BackTopColour : View.BackColour;

    // Whole days from the start date to the end date; an end before the start
    // is no period at all.
    State.DayCount = 0;
    const boost::gregorian::date first = WxDateToGregorian(State.StartDate);
    const boost::gregorian::date last = WxDateToGregorian(State.EndDate);
    if (!first.is_special() && !last.is_special() && last > first)
        State.DayCount = static_cast<int>((last - first).days());

    if (View.BackLocation == 0)
        DrawBackground();
    DrawTitleBlock();
    if (!State.DatabaseOpen)
        return;
    CalcMinMax();
    DrawLegend();
    DrawAxisTitles();
    chart->SetViewport(13, 120, 15, State.PlotTop);

    if (View.BackLocation > 0) {
        const wxRect plot(wxPoint(chart->ViewLeft, chart->ViewTop),
                          wxPoint(chart->ViewRight, chart->ViewBottom));
        if (plot.width > 0 && plot.height > 0) {
            if (View.BackType == 1)
                chart->BufferDC->GradientFillLinear(plot, View.BackTopColour,
                                                    View.BackBottomColour, wxSOUTH);
            else if (View.BackType == 2 && View.BackImage.IsOk())
                chart->DrawBitmap(View.BackImage, plot);
            else
                chart->FillRect(plot, View.BackColour);
        }
    }
    chart->BufferDC->DestroyClippingRegion();
    chart->ClipOn = false;

    // The frame of the plot area.
    chart->SetColour(View.GridColour);
    chart->MoveTo(chart->XMin, chart->YMin);
    chart->LineTo(chart->XMin, chart->YMax);
    chart->LineTo(chart->XMax, chart->YMax);
    chart->LineTo(chart->XMax, chart->YMin);
    chart->LineTo(chart->XMin, chart->YMin);
    if (State.DayCount == 0) {
        // Nothing is plotted in no period; the count of an earlier chart
        // must not stay.
        wxLogStatus(this, " Plotted Data Points: %li.", 0L);
        return;
    }

    DrawGridAndTicks();
    DrawData();
    chart->SetFont(View.AxesFont);
    chart->LabelWidth = chart->TextWidth("WWW.");
    // Left selected: a saved image draws the readout in it.
    chart->SetFont(View.WeatherFont);
    chart->PlotReady = true;
}

void MainFrame::DrawBackground()
{
    WeatherPlot* chart = State.Chart;
    if (!chart->Buffer || chart->MaxPixelX < 0 || chart->MaxPixelY < 0)
        return;
    const wxRect whole(0, 0, chart->MaxPixelX + 1, chart->MaxPixelY + 1);
    if (View.BackType == 1)
        chart->BufferDC->GradientFillLinear(whole, View.BackTopColour, View.BackBottomColour,
                                            wxSOUTH);
    else if (View.BackType == 2 && View.BackImage.IsOk())
        chart->DrawBitmap(View.BackImage, whole);
    else
        chart->SetBackground(View.BackColour);
}

void MainFrame::DrawTitleBlock()
{
    WeatherPlot* chart = State.Chart;
    chart->SetFont(View.InfoFont);
    const double e = chart->BufferDC->GetCharHeight() / chart->YScale;
    chart->SetFont(View.TitleFont);
    double x = 50;
    chart->HAlign = 1;
    chart->VAlign = 0;
    if (View.ShowLegend) {  // the legend takes the right-hand side
        chart->HAlign = 0;
        x = 10;
    }

    // The title's lines, each with the height the toolkit gives it (an empty
    // line that of a letter), top to bottom.
    const wxArrayString lines = wxSplit(View.ChartTitle, '\n', '\0');
    std::vector<int> heights;
    int titleHeight = 0;
    for (const wxString& line : lines) {
        heights.push_back(chart->BufferDC->GetTextExtent(line.empty() ? "W" : line).GetHeight());
        titleHeight += heights.back();
    }

    // The block stands on the bottom of its last line. A title of several
    // lines grows upward: where its top line would leave the chart, the whole
    // block moves down just as far as that line needs. Below the block the
    // plot keeps the gap a one-line title leaves, and moves down with it, but
    // never below the chart's middle: a block taller than that loses its top
    // lines instead.
    constexpr double TitleBottom = 87;  // the block's bottom as it stands
    constexpr double FittedPlotTop = 85;  // the plot's top under a block that fits
    constexpr double PlotGap = TitleBottom - FittedPlotTop;
    constexpr double LowestPlotTop = 50;
    double bottom = TitleBottom;
    const int titleTop = chart->WorldToDeviceY(bottom + 2 * e) - titleHeight;
    if (titleTop < 0)  // half a pixel more keeps the rounding inside
        bottom -= (0.5 - titleTop) / chart->YScale;
    bottom = std::max(bottom, LowestPlotTop + PlotGap);
    State.PlotTop = std::min(FittedPlotTop, bottom - PlotGap);

    chart->SetColour(View.TitleColour);
    chart->MoveTo(x, bottom + 2 * e);
    const int titleX = chart->CurrentPixelX;
    int lineBottom = chart->CurrentPixelY - titleHeight;  // the block's top
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineTop = lineBottom;
        lineBottom += heights[i];
        if (lineTop >= 0 && !lines[i].empty()) {  // a line above the chart is left out
            chart->MoveToPixel(titleX, lineBottom);
            chart->DrawText(lines[i]);
        }
    }

    chart->SetFont(View.InfoFont);
    chart->SetColour(View.TextColour);
    chart->MoveTo(x, bottom + e);
    chart->DrawText(wxString::Format("WMO: %s, Site Name: %s", WmoId, SiteName));
    chart->MoveTo(x, bottom);
    chart->DrawText(wxString::Format("Latitude: %s, Longitude: %s", Latitude, Longitude));
}

void MainFrame::DrawLegend()
{
    if (!View.ShowLegend)
        return;
    WeatherPlot* chart = State.Chart;
    chart->SetFont(View.LegendFont);
    chart->SetColour(View.TextColour);
    chart->HAlign = 2;
    chart->VAlign = 0;
    const double b = chart->BufferDC->GetCharHeight() / chart->YScale;

    const auto dateText = [](const wxDateTime& d) {
        return d.IsValid() ? d.Format("%x") : wxString();
    };
    chart->MoveTo(90, 87 + 2 * b);
    chart->DrawText(
        wxString::Format("Period: %s-%s", dateText(State.StartDate), dateText(State.EndDate)));

    const auto line = [&](int parameter, const wxColour& colour, const char* format, double low,
                          double high, double total, double y) {
        if (parameter <= 0 || parameter >= WeatherParameterCount)
            return;
        chart->SetColour(colour);
        wxString s = wxString::Format(format, ParameterNames[parameter]);
        if (!HasNoRangeInLegend(parameter)) {
            if (low > -900 || high > -900) {
                s += wxString::Format(", Min: %3.1f, Max: %3.1f", low, high);
                if (parameter == wp::rain_trace)
                    s += wxString::Format(", Total: %3.1f", total);
            } else {
                s += " - No Data.";
            }
        }
        chart->MoveTo(90, y);
        chart->DrawText(s);
    };
    line(State.Parameter1, View.Data1Colour, "Parameter1: %s", State.DataMin1, State.DataMax1,
         State.RainTotal1, 87 + b);
    line(State.Parameter2, View.Data2Colour, "Parameter2: %s", State.DataMin2, State.DataMax2,
         State.RainTotal2, 87);
}
