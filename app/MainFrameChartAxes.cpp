// The main window's chart: axis titles, value axes, time axis, grid and the
// date or hour labels under the plot.
#include "MainFrame.h"

#include "WeatherPlot.h"

#include <wx/arrstr.h>

namespace {

// Tick step and label step of a value axis from its range.
void ValueAxisSteps(double range, double& tick, double& label)
{
    if (range > 1000) {
        tick = 100;
        label = 500;
    } else if (range > 100) {
        tick = 5;
        label = 10;
    } else if (range > 10) {
        tick = 1;
        label = 10;
    } else {
        tick = 0.5;
        label = 1;
    }
}

// The time axis of a period of dayCount days (at least 1): tick step, long
// tick and grid step (days), and the date labels (count and step in days;
// no date labels for a single day, which gets hour labels).
struct TimeAxis {
    double tick;
    double longTick;
    int labelCount;
    int labelStep;
};

TimeAxis TimeAxisFor(int dayCount)
{
    if (dayCount <= 1)
        return {1.0 / 48.0, 0.25, 0, 0};
    if (dayCount <= 7)
        return {1.0 / 24.0, 0.25, dayCount + 1, 1};
    if (dayCount <= 31)
        return {1, 7, dayCount + 1, 1};
    if (dayCount <= 62)
        return {1, 7, dayCount / 7 + 1, 7};
    if (dayCount <= 93)
        return {1, 30, dayCount / 7 + 1, 7};
    if (dayCount <= 365)
        return {1, 30, dayCount / 30 + 1, 30};
    if (dayCount <= 720)
        return {30.44, 182.64, dayCount / 30 + 1, 30};
    return {30.44, 182.64, dayCount / 183 + 1, 183};
}

bool IsTextParameter(int parameter)
{
    return parameter == wp::press_tend || parameter == wp::cloud ||
           parameter == wp::cloud_type || parameter == wp::sea_state ||
           parameter == wp::weather;
}

}  // namespace

void MainFrame::DrawAxisTitles()
{
    WeatherPlot* chart = State.Chart;
    chart->SetColour(View.TextColour);
    chart->SetFont(View.AxesFont);
    chart->MoveTo(50, 2);
    chart->HAlign = 1;
    chart->VAlign = 0;
    wxString bottom = "Local Date/Time";
    if (State.DayCount <= 1 && State.StartDate.IsValid())
        bottom += "  (" + State.StartDate.Format("%x") + ")";
    chart->DrawText(bottom);

    const auto title = [&](int parameter, double x, const wxColour& colour) {
        if (parameter <= 0 || parameter >= WeatherParameterCount)
            return;
        if (parameter == wp::cloud_oktas) {
            chart->MoveTo(x, State.PlotTop);
            chart->TextAngle = 0;
        } else {
            chart->MoveTo(x, (15 + State.PlotTop) / 2);
            chart->TextAngle = 900;
        }
        chart->HAlign = 1;
        chart->VAlign = 1;
        chart->SetColour(colour);
        wxString text = ParameterNames[parameter];
        if (!ParameterUnits[parameter].empty())
            text += " (" + ParameterUnits[parameter] + ")";
        chart->DrawText(text);
    };
    title(State.Parameter1, 5, View.Data1Colour);
    chart->TextBounds = wxRect();
    title(State.Parameter2, 95, View.Data2Colour);
    chart->ReadoutKeepClear.push_back(chart->TextBounds);
    chart->TextAngle = 0;
}

void MainFrame::DrawGridAndTicks()
{
    WeatherPlot* chart = State.Chart;
    const double days = State.DayCount;
    chart->SetFont(View.AxesFont);
    chart->SetColour(View.GridColour);
    State.TickMajor = 10;
    chart->SetWorld(0, days, 0, 100);

    wxArrayString compass(State.CompassPoints);
    wxArrayString oktas(State.CloudOktaNames);
    // One value axis: its line and ticks in the colour current at that
    // moment, then its labels in the series colour.
    const auto valueAxis = [&](int parameter, double min, double max, double axisX,
                               const wxColour& colour) {
        chart->SetWorld(0, days, min, max);
        ValueAxisSteps(max - min, State.TickMinor, State.TickMajor);
        chart->DrawTicks(axisX, min, 0, State.TickMinor, 0, State.TickMajor);
        chart->SetColour(colour);
        if (parameter == wp::wind_dir || parameter == wp::swell_dir)
            chart->DrawCategoryLabels(axisX, compass, false);
        else if (parameter == wp::cloud_oktas)
            chart->DrawCategoryLabels(axisX, oktas, true);
        else if (!IsTextParameter(parameter))
            chart->DrawNumberLabels(axisX, min, days, max, 0, State.TickMajor);
    };
    if (State.Parameter2 > 0) {
        chart->TextBounds = wxRect();
        valueAxis(State.Parameter2, State.Min2, State.Max2, days, View.Data2Colour);
        chart->ReadoutKeepClear.push_back(chart->TextBounds);
    }
    if (State.Parameter1 > 0)
        valueAxis(State.Parameter1, State.Min1, State.Max1, 0, View.Data1Colour);

    const TimeAxis axis = TimeAxisFor(State.DayCount);
    if (View.ShowGrid)
        chart->DrawGrid(axis.longTick, State.TickMajor);
    chart->DrawTicks(0, State.Min1, axis.tick, 0, axis.longTick, 0);
    chart->SetColour(View.TextColour);
    chart->TextBounds = wxRect();
    if (State.DayCount <= 1) {
        chart->DrawTimeLabels(State.StartDate);
    } else {
        chart->SetFont(View.DatesFont);
        chart->DrawDateLabels(State.StartDate, axis.labelCount, axis.labelStep);
    }
    chart->ReadoutKeepClear.push_back(chart->TextBounds);
}
