// The main window's chart: value ranges over the displayed dates and the two
// data series. The records' times were parsed when the database was opened;
// the period is found by binary search, and each line is thinned to what its
// pixel columns can show before it is stroked.
#include "MainFrame.h"

#include "DateHelpers.h"
#include "SeriesBatcher.h"
#include "SeriesRange.h"
#include "WeatherPlot.h"

#include <wx/dcmemory.h>
#include <wx/log.h>

#include <algorithm>
#include <vector>

namespace bpt = boost::posix_time;

namespace {

constexpr int64_t MaxGapSeconds = 30 * 60;  // a longer gap breaks the line

bool IsTextParameter(int parameter)
{
    return parameter == wp::press_tend || parameter == wp::cloud ||
           parameter == wp::cloud_type || parameter == wp::sea_state ||
           parameter == wp::weather;
}

// 00:00 of a date's calendar day as wall-clock seconds; false for no date.
bool MidnightSeconds(const wxDateTime& date, int64_t& seconds)
{
    const boost::gregorian::date day = WxDateToGregorian(date);
    if (day.is_special())
        return false;
    seconds = ChartTimeIndex::Seconds(bpt::ptime(day));
    return seconds != ChartTimeIndex::BadTime;
}

}  // namespace

void MainFrame::CalcMinMax()
{
    if (State.Database.records.empty())
        return;
    State.DataMin1 = State.DataMin2 = -9999;
    State.DataMax1 = State.DataMax2 = -9999;
    State.RainTotal1 = State.RainTotal2 = 0;
    int64_t start = 0, end = 0;
    if (!MidnightSeconds(State.StartDate, start) || !MidnightSeconds(State.EndDate, end))
        return;
    if (State.Times.Entries().size() != State.Database.records.size())
        State.Times.Build(State.Database);
    const SeriesRange one = SeriesRange::Compute(State.Times, State.Parameter1, start, end);
    const SeriesRange two = SeriesRange::Compute(State.Times, State.Parameter2, start, end);
    State.DataMin1 = one.Min;
    State.DataMax1 = one.Max;
    State.RainTotal1 = one.RainTotal;
    State.DataMin2 = two.Min;
    State.DataMax2 = two.Max;
    State.RainTotal2 = two.RainTotal;
}

void MainFrame::DrawData()
{
    WeatherPlot* chart = State.Chart;
    int64_t start = 0, end = 0;
    const bool period = MidnightSeconds(State.StartDate, start) && MidnightSeconds(State.EndDate, end);
    chart->StartTime = period ? ChartTimeIndex::Time(start) : bpt::ptime(bpt::not_a_date_time);
    chart->ResetColumnRanges();
    chart->DateColour = View.TextColour;
    if (State.Database.records.empty() || !period)
        return;
    if (State.Times.Entries().size() != State.Database.records.size())
        State.Times.Build(State.Database);

    chart->SetFont(View.WeatherFont);
    // Words are vertical: one word takes a line height across; half a line
    // more keeps neighbours apart.
    const int lineHeight = std::max(1, int(chart->BufferDC->GetCharHeight()));
    const int wordGap = lineHeight + lineHeight / 2;
    int64_t firstDay = start;
    if (State.Database.first_local.IsValid())
        MidnightSeconds(State.Database.first_local, firstDay);
    const int minHours = std::max(1, State.DayCount * 24 / 90);
    const auto& entries = State.Times.Entries();
    const auto [first, last] = State.Times.Period(start, end);
    long plotted = 0;
    const int oldWidth = chart->SetLineWidth(View.LineWidthData);

    std::vector<wxRealPoint> polyline;
    polyline.reserve(1000);
    SeriesBatcher batcher([&](const SeriesBatcher::Point* points, int count) {
        polyline.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            polyline[size_t(i)] = wxRealPoint(points[i].x, points[i].y);
        chart->DrawSeries(count, polyline.data());
    });

    const auto series = [&](int index, int parameter, double min, double max,
                            const wxColour& colour, double dataMin, double dataMax) {
        chart->SetLineWidth(View.LineWidthData);
        chart->SetWorld(0, State.DayCount, min, max);
        chart->SetColour(colour);
        chart->SeriesIndex = index;
        const bool words = IsTextParameter(parameter);
        wxString previousWord;
        int64_t lastLabelTime = firstDay;
        int lastWordColumn = 0;
        bool wordDrawn = false;
        int64_t previousTime = ChartTimeIndex::BadTime;
        for (size_t i = first; i < last; ++i) {
            const ChartTimeIndex::Entry& e = entries[i];
            // Records whose time does not parse were reported when the
            // database was opened; the hour repeated when daylight saving
            // ends can put a record before the start.
            if (e.seconds == ChartTimeIndex::BadTime || e.seconds < start)
                continue;
            const double x = double(e.seconds - start) / 86400.0;
            if (words) {
                wxString w = WeatherList::GetParamText(*e.record, parameter);
                if (w.empty())
                    continue;
                w = " " + w;
                if (w == previousWord && (e.seconds - lastLabelTime) / 3600.0 < minHours)
                    continue;
                // A word is written only where it does not cover the one before.
                const int column = chart->WorldToDeviceX(x);
                if (wordDrawn && column - lastWordColumn < wordGap)
                    continue;
                chart->MoveTo(x, 0);
                chart->HAlign = 0;
                chart->VAlign = 1;
                chart->TextAngle = 900;
                chart->DrawText(w);
                previousWord = w;
                lastLabelTime = e.seconds;
                lastWordColumn = column;
                wordDrawn = true;
                continue;
            }
            const double y = WeatherList::GetParamValue(*e.record, parameter);
            if (y <= -900.0) {
                batcher.Break();  // the line breaks at a missing value
                continue;
            }
            if (batcher.Pending() &&
                (previousTime == ChartTimeIndex::BadTime || e.seconds - previousTime > MaxGapSeconds))
                batcher.Break();
            batcher.Add(x, y, chart->WorldToDeviceX(x));
            ++plotted;
            previousTime = e.seconds;
        }
        batcher.Break();
        chart->TextAngle = 0;

        if (View.ShowMaxMin && parameter != wp::wind_dir && parameter != wp::swell_dir) {
            chart->SetLineWidth(oldWidth);
            const int style = chart->SetLineStyle(wxPENSTYLE_LONG_DASH);
            for (const double v : {dataMin, dataMax}) {
                if (v > -900) {
                    chart->MoveTo(0, v);
                    chart->LineTo(State.DayCount, v);
                }
            }
            chart->SetLineStyle(style);
        }
    };

    if (State.Parameter1 >= 1) {
        chart->Series1Colour = View.Data1Colour;
        series(1, State.Parameter1, State.Min1, State.Max1, View.Data1Colour, State.DataMin1,
               State.DataMax1);
    }
    if (State.Parameter2 > 0) {
        chart->Series2Colour = View.Data2Colour;
        series(2, State.Parameter2, State.Min2, State.Max2, View.Data2Colour, State.DataMin2,
               State.DataMax2);
    }
    chart->SeriesIndex = 0;
    chart->SetLineWidth(oldWidth);
    wxLogStatus(this, " Plotted Data Points: %li.", plotted);
}
