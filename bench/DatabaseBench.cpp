// Station database speed on ten years of half-hourly records: load, save,
// and the import of one real Bureau JSON file into it.
#include "BenchSupport.h"
#include "StationGenerator.h"
#include "WeatherList.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <wx/app.h>
#include <wx/convauto.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

wxString BenchFolder()
{
    const wxString folder = wxString::FromUTF8(BenchHome()) + "/db";
    wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
    return folder;
}

// The generated ten-year database, written once; its path.
const wxString& TenYearZip()
{
    static const wxString path = [] {
        const wxString p = BenchFolder() + "/ten-years.zip";
        {
            WeatherList list;
            GenerateStation(list);
            list.SaveToZip(p);
        }
        // The inner block has destroyed the generated list by now; trimming returns its freed heap
        // to the system, so that it does not count as resident memory in the measurements that
        // follow.
        malloc_trim(0);
        return p;
    }();
    return path;
}

// Resident memory now and at its peak since the last reset, in MB.
double ReadStatusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The key must include its colon and start the line. atof skips the blanks after it and
        // stops at the unit, so "VmRSS:  204800 kB" gives 200.0. A key that is not found gives 0.
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
    }
    return 0.0;
}

// Sets the kernel's peak-resident mark back to the current size.
void ResetPeakRss()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

void BM_LoadTenYearDatabase(benchmark::State& state)
{
    // Fetched before the loop, so that generating and saving the database on first use is not
    // timed.
    const wxString path = TenYearZip();
    size_t records = 0;
    double baseMb = 0.0, peakMb = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // The order matters: freed heap is trimmed first, then the peak mark drops to the smaller
        // size, and only then is the baseline read. Otherwise leftovers of the previous round
        // would show up in both figures.
        malloc_trim(0);
        ResetPeakRss();
        baseMb = ReadStatusMb("VmRSS:");
        state.ResumeTiming();

        auto list = std::make_unique<WeatherList>();
        if (!list->LoadFromZip(path))
            state.SkipWithError("load failed");

        state.PauseTiming();
        // The highest peak of all rounds is kept, whereas baseMb is that of the last round.
        peakMb = std::max(peakMb, ReadStatusMb("VmHWM:"));
        records = list->records.size();
        list.reset();  // freeing the records is not part of the load
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["records"] = double(records);
    state.counters["rss_before_MB"] = baseMb;
    state.counters["peak_rss_MB"] = peakMb;
    state.counters["process_max_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}
// Wall-clock time is reported, so that waiting for the disk counts as well as processor time.
BENCHMARK(BM_LoadTenYearDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveTenYearDatabase(benchmark::State& state)
{
    const wxString folder = BenchFolder() + "/save";
    wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
    WeatherList list;
    // Loaded once outside the timed loop; each round then saves the same list again into the same
    // folder.
    list.LoadFromZip(TenYearZip());
    for (auto _ : state) {
        if (!list.SaveDatabase(folder))
            state.SkipWithError("save failed");
    }
    state.counters["records"] = double(list.records.size());
    state.counters["zip_MB"] =
        double(wxFileName(folder, list.DatabaseFileName("", ""), "zip").GetSize().ToDouble()) /
        (1024.0 * 1024.0);
}
BENCHMARK(BM_SaveTenYearDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportJsonIntoTenYearDatabase(benchmark::State& state)
{
    const wxString json =
        wxString(NIMBREL_FIXTURES) + "/bureau/IDN60903.94926-2024-01-31T1351.json";
    const wxString folder = BenchFolder() + "/import";
    wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
    size_t before = 0, after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round needs a freshly loaded station: a list that has already merged the file holds
        // its records, and an import that changes nothing is reported as an error below.
        WeatherList station;
        station.LoadFromZip(TenYearZip());
        before = station.records.size();
        state.ResumeTiming();

        WeatherList file;
        if (!file.LoadJSONFile(json))
            state.SkipWithError("JSON load failed");
        if (!station.ImportList(file))
            state.SkipWithError("import changed nothing");
        if (!station.SaveDatabase(folder))
            state.SkipWithError("save failed");
        after = station.records.size();

        state.PauseTiming();
        // Emptied while the clock is stopped, because the destructors of station and file run at
        // the end of the body, after timing has resumed. Only the small file list is then freed on
        // the clock.
        station.Clear();
        state.ResumeTiming();
    }
    state.counters["records_before"] = double(before);
    state.counters["records_after"] = double(after);
}
BENCHMARK(BM_ImportJsonIntoTenYearDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
