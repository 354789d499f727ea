// Export speed on ten years of half-hourly records: the selection of all the
// station's dates and its writing as CSV, Bureau-layout JSON and station zip,
// as "Export Displayed Dates" does. Compare with BM_SaveTenYearDatabase.
#include "BenchSupport.h"
#include "StationGenerator.h"
#include "WeatherList.h"

#include <benchmark/benchmark.h>
#include <wx/filename.h>

#include <string>

namespace {

// The generated ten-year station, made once.
const WeatherList& TenYearStation()
{
    static WeatherList* list = [] {
        BenchHome();
        auto* station = new WeatherList;
        GenerateStation(*station);
        station->UpdateDateRange();
        return station;
    }();
    return *list;
}

enum Form { Csv, Json, Zip };

void BM_ExportTenYears(benchmark::State& state)
{
    const WeatherList& station = TenYearStation();
    const Form form = static_cast<Form>(state.range(0));
    const char* extension = form == Csv ? "csv" : form == Json ? "json" : "zip";
    const wxString folder = wxString::FromUTF8(BenchHome()) + "/export";
    wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
    const wxString path = folder + "/ten-years." + extension;
    // The whole station: its first local day to the day after its last.
    const wxDateTime start = station.first_local.GetDateOnly();
    const wxDateTime end = station.last_local.GetDateOnly() + wxDateSpan::Day();

    size_t records = 0;
    for (auto _ : state) {
        WeatherList selected;
        if (!station.ExportList(start, end, &selected))
            state.SkipWithError("selection failed");
        records = selected.records.size();
        bool written = false;
        switch (form) {
        case Csv: written = selected.SaveToCSV(path); break;
        case Json: written = selected.SaveToJSON(path); break;
        case Zip: written = selected.ExportToZip(path); break;
        }
        if (!written)
            state.SkipWithError("export failed");
    }
    state.SetLabel(extension);
    state.counters["records"] = double(records);
    state.counters["file_MB"] = wxFileName(path).GetSize().ToDouble() / (1024.0 * 1024.0);
}
BENCHMARK(BM_ExportTenYears)
    ->Arg(Csv)
    ->Arg(Json)
    ->Arg(Zip)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
