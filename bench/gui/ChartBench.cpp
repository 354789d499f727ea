// The station view and the chart on a ten-year half-hourly station, in the
// real main window (run under an X server, e.g. Xvfb): the whole open of the
// station (load, times, date range, pickers, ranges, scales, first drawing),
// a redraw of all ten years and of one month on a 1280 by 800 chart, a cursor
// step of the mouse wheel, and the memory with the station open and charted.
#include "GuiBenchSupport.h"
#include "MainFrame.h"
#include "StationGenerator.h"
#include "WeatherPlot.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/datectrl.h>
#include <wx/filename.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Resident memory now or at its peak, in MB.
double ReadStatusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
    }
    return 0.0;
}

void ResetPeakRss()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The generated ten-year station, written once by a child process, so that
// generating it leaves nothing in this process's memory.
const wxString& TenYearZip()
{
    static const wxString path = [] {
        const wxString p = wxString::FromUTF8(GuiBenchHome()) + "/ten-years.zip";
        const pid_t child = fork();
        if (child == 0) {
            WeatherList list;
            GenerateStation(list);
            _exit(list.SaveToZip(p) ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || status != 0) {
            WeatherList list;  // no child: generate here
            GenerateStation(list);
            list.SaveToZip(p);
            malloc_trim(0);
        }
        return p;
    }();
    return path;
}

// A shown main window whose chart is 1280 by 800 pixels.
struct Window {
    Window()
    {
        frame = new MainFrame(nullptr, wxID_ANY);
        frame->DefaultFonts();
        frame->DefaultColours();
        frame->Show();
        PumpEvents();
        const wxSize chart = frame->State.Chart->GetClientSize();
        const wxSize client = frame->GetClientSize();
        frame->SetClientSize(client + wxSize(1280, 800) - chart);
        PumpEvents();
    }
    ~Window()
    {
        frame->Destroy();
        PumpEvents();
    }
    // Redraws and paints the chart window.
    void Redraw()
    {
        frame->Redraw();
        frame->State.Chart->Update();
    }
    MainFrame* frame;
};

void ChartSizeCounters(benchmark::State& state, const MainFrame* frame)
{
    const wxSize size = frame->State.Chart->GetClientSize();
    state.counters["chart_width"] = size.x;
    state.counters["chart_height"] = size.y;
}

void BM_OpenTenYearStation(benchmark::State& state)
{
    const wxString path = TenYearZip();
    Window window;
    double rssMb = 0, peakMb = 0, baseMb = 0, anonMb = 0, baseAnonMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.frame->CloseDatabase();
        malloc_trim(0);
        ResetPeakRss();
        baseMb = ReadStatusMb("VmRSS:");
        baseAnonMb = ReadStatusMb("RssAnon:");
        state.ResumeTiming();

        window.frame->FileOpen(path);
        window.frame->State.Chart->Update();

        state.PauseTiming();
        if (!window.frame->State.DatabaseOpen || !window.frame->State.Chart->PlotReady)
            state.SkipWithError("the station did not open");
        rssMb = ReadStatusMb("VmRSS:");
        anonMb = ReadStatusMb("RssAnon:");
        peakMb = std::max(peakMb, ReadStatusMb("VmHWM:"));
        state.ResumeTiming();
    }
    state.counters["records"] = double(window.frame->State.Database.records.size());
    state.counters["days_charted"] = window.frame->State.DayCount;
    state.counters["rss_open_charted_MB"] = rssMb;
    state.counters["rss_window_alone_MB"] = baseMb;
    // Private memory only: without the pages of shared libraries and fonts.
    state.counters["anon_open_charted_MB"] = anonMb;
    state.counters["anon_window_alone_MB"] = baseAnonMb;
    state.counters["peak_rss_MB"] = peakMb;
    ChartSizeCounters(state, window.frame);
}
BENCHMARK(BM_OpenTenYearStation)->Unit(benchmark::kMillisecond)->UseRealTime();

// Redraws of the opened station over the given last days (0: all of it),
// parameter 2 as given.
void RedrawBench(benchmark::State& state, int days, int parameter2)
{
    Window window;
    MainFrame* frame = window.frame;
    frame->State.Parameter2 = parameter2;
    frame->FileOpen(TenYearZip());
    if (days > 0) {
        frame->State.StartDate = frame->State.EndDate - wxDateSpan::Days(days);
        frame->CalcMinMax();
        frame->DefaultScale();
    }
    for (auto _ : state)
        window.Redraw();
    if (!frame->State.Chart->PlotReady)
        state.SkipWithError("no chart");
    state.counters["days_charted"] = frame->State.DayCount;
    ChartSizeCounters(state, frame);
}

void BM_RedrawTenYears(benchmark::State& state)
{
    RedrawBench(state, 0, wp::rain_trace);
}
BENCHMARK(BM_RedrawTenYears)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RedrawOneMonth(benchmark::State& state)
{
    RedrawBench(state, 31, wp::rain_trace);
}
BENCHMARK(BM_RedrawOneMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RedrawTenYearsWithWeatherWords(benchmark::State& state)
{
    RedrawBench(state, 0, wp::weather);
}
BENCHMARK(BM_RedrawTenYearsWithWeatherWords)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CursorWheelStep(benchmark::State& state)
{
    Window window;
    MainFrame* frame = window.frame;
    frame->FileOpen(TenYearZip());
    WeatherPlot* chart = frame->State.Chart;
    chart->Update();
    // A cursor in the middle of the plot, the mouse inside the chart.
    chart->CursorShown = true;
    chart->CursorValue = chart->DeviceToWorldX((chart->ViewLeft + chart->ViewRight) / 2);
    PlotPanel::MouseInside = true;
    const wxBitmap* bitmap = chart->Buffer;
    int direction = 1;
    for (auto _ : state) {
        if (chart->CursorX >= chart->ViewRight - 1 || chart->CursorX <= chart->ViewLeft + 1)
            direction = -direction;
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        wheel.m_wheelRotation = 120 * direction;
        wheel.m_wheelDelta = 120;
        wheel.SetEventObject(chart);
        chart->GetEventHandler()->ProcessEvent(wheel);
        chart->Update();  // the paint: bitmap copy, cursor and readout
    }
    if (chart->Buffer != bitmap)
        state.SkipWithError("the chart was redrawn");
    state.counters["cursor_column"] = chart->CursorX;
    ChartSizeCounters(state, frame);
}
BENCHMARK(BM_CursorWheelStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
