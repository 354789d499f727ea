// One import run of the worker: 20 real Bureau files of two stations, picked
// on disk, into station databases of ten years each. Reports the run's time
// and how often each station database was loaded and saved, from the program
// log: "Load Database: " (logged by every load request of an existing
// database, also when it is already held), "Load from wxZip: " (the zip
// actually read) and "Saved Database: ".
#include "ComLog.h"
#include "BenchSupport.h"
#include "StationGenerator.h"
#include "WeatherList.h"
#include "WorkerStatus.h"
#include "WorkerThread.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/convauto.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Measures how long WorkerThread takes to import files into large station databases. The two
// databases are generated once as templates. Each run then gets its own numbered folder with
// copies of both and twenty picked files, and only the thread's start, work and end are timed. The
// log is shared by the runs, so each run notes its length beforehand and counts messages only in
// what was added. The counters and the label come from the last run.
const wxString& BenchRoot()
{
    static const wxString root = wxString::FromUTF8(BenchHome());
    return root;
}

class BenchHost : public WorkerHost {
public:
    // Clone makes a deep copy, so the kept string shares no buffer with the caller's, which may
    // belong to the worker thread.
    void SetWorkerStatus(wxString text, int) override { Last = text.Clone(); }
    bool IsCancelRequested() override { return false; }
    // A queued event belongs to its receiver. No event loop delivers it here, so it must be
    // deleted or each one would leak.
    void QueueWorkerEvent(wxThreadEvent* event) override { delete event; }
    wxString Last;
};

struct Station {
    StationOptions options;
    std::vector<const char*> files;  // real files, used in turn
    const char* prefix;              // name of the picked copies
    wxString databaseName;
};

// The list is not const because TemplateFolder fills in databaseName later; until then that field
// is empty.
std::vector<Station>& Stations()
{
    static std::vector<Station> stations = [] {
        std::vector<Station> list(2);
        list[0].options.wmo = "94926";
        list[0].options.name = "Canberra";
        list[0].options.product = "IDN60903";
        list[0].options.lat = -35.3;
        list[0].options.lon = 149.2;
        list[0].options.lastUtc = "2024-01-28 02:30:00";
        list[0].options.seed = 94926;
        // Ten picks from these four go round by index: the first two files are used three times
        // each, the last two twice.
        list[0].files = {"IDN60903.94926-2015-07.axf", "IDN60903.94926-2016-01.json",
                         "IDN60903.94926-2024-01-31T1351.json",
                         "IDN60903.94926-2024-01-31T1721.json"};
        list[0].prefix = "IDN60903.94926";
        list[1].options.wmo = "94768";
        list[1].options.name = "Sydney - Observatory Hill";
        list[1].options.product = "IDN60901";
        list[1].options.lat = -33.9;
        list[1].options.lon = 151.2;
        list[1].options.lastUtc = "2017-09-14 00:00:00";
        list[1].options.seed = 94768;
        list[1].files = {"IDN60901.94768-2013-03.json", "IDN60901.94768-2017-09.json"};
        list[1].prefix = "IDN60901.94768";
        return list;
    }();
    return stations;
}

bool CopyFile(const wxString& from, const wxString& to)
{
    // The last argument allows an existing target to be overwritten, as when a folder was left by
    // an earlier run.
    return wxCopyFile(from, to, true);
}

// The two ten-year databases, made once and copied into each run's folder.
const wxString& TemplateFolder()
{
    static const wxString folder = [] {
        const wxString path = BenchRoot() + "/template";
        wxFileName::Mkdir(path, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        for (Station& station : Stations()) {
            WeatherList list;
            GenerateStation(list, station.options);
            // This must be the name SaveDatabase gives the file in the template folder, because
            // the runs copy it and search the log by it.
            station.databaseName = list.DatabaseFileName(wxString(), wxString()) + ".zip";
            list.SaveDatabase(path);
        }
        return path;
    }();
    return folder;
}

std::string ReadFrom(const wxString& path, std::streamoff offset)
{
    // A log that cannot be opened gives an empty string, and so counts of zero.
    std::ifstream in(path.utf8_string(), std::ios::binary);
    in.seekg(offset);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::streamoff SizeOf(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary | std::ios::ate);
    // Opened at its end, the file's position is its size. A log that does not exist yet counts as
    // 0, so all of it is read after the run.
    return in ? static_cast<std::streamoff>(in.tellg()) : 0;
}

size_t CountLines(const std::string& log, const std::string& text)
{
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

void BM_WorkerImportTwentyFilesOfTwoStations(benchmark::State& state)
{
    // Called before the loop for two reasons: generating the databases stays out of the timing,
    // and databaseName is set before the loop reads it.
    const wxString& templates = TemplateFolder();
    const wxString logPath = ComLog().File.GetFullPath();
    const wxString fixtures = wxString::FromUTF8(NIMBREL_FIXTURES) + "/bureau/";
    std::vector<size_t> loads(Stations().size()), reads(Stations().size()),
        saves(Stations().size());
    wxString result;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const wxString folder = wxString::Format("%s/run%d", BenchRoot(), run);
        const wxString picked = folder + "/picked";
        // The full flag also creates the run folder above "picked", which the database copies
        // need.
        wxFileName::Mkdir(picked, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxArrayString files;
        for (const Station& station : Stations()) {
            CopyFile(templates + "/" + station.databaseName, folder + "/" + station.databaseName);
            for (int i = 0; i < 10; ++i) {
                const wxString source = station.files[i % station.files.size()];
                // The index keeps repeated sources apart and the extension is kept: pick 1 of
                // Canberra becomes IDN60903.94926-01.json, and pick 5, from the same source,
                // IDN60903.94926-05.json.
                const wxString copy = wxString::Format("%s/%s-%02d.%s", picked, station.prefix, i,
                                                       source.AfterLast('.'));
                CopyFile(fixtures + source, copy);
                files.Add(copy);
            }
        }
        const std::streamoff logStart = SizeOf(logPath);
        BenchHost host;
        // Joinable, so that Wait can be used and the object is deleted here; a detached thread
        // would delete itself. The host lives on the stack and must outlast the thread.
        auto* worker = new WorkerThread(&host, wxTHREAD_JOINABLE);
        worker->FileList = files;
        worker->Folder = folder;
        state.ResumeTiming();

        worker->Run();
        // Once Wait returns the thread has ended, so host.Last can be read without a lock.
        worker->Wait();

        state.PauseTiming();
        delete worker;
        result = host.Last;
        const std::string log = ReadFrom(logPath, logStart);
        for (size_t s = 0; s < Stations().size(); ++s) {
            const std::string path = (folder + "/" + Stations()[s].databaseName).utf8_string();
            // The run's folder is part of the searched path, so the two stations are counted
            // apart.
            loads[s] = CountLines(log, "Load Database: " + path);
            reads[s] = CountLines(log, "Load from wxZip: " + path);
            saves[s] = CountLines(log, "Saved Database: " + path);
        }
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
        ++run;
        state.ResumeTiming();
    }
    for (size_t s = 0; s < Stations().size(); ++s) {
        const std::string wmo = Stations()[s].options.wmo;
        state.counters["loads_" + wmo] = static_cast<double>(loads[s]);
        state.counters["zipreads_" + wmo] = static_cast<double>(reads[s]);
        state.counters["saves_" + wmo] = static_cast<double>(saves[s]);
    }
    state.SetLabel(result.BeforeFirst('\n').utf8_string());
}

BENCHMARK(BM_WorkerImportTwentyFilesOfTwoStations)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
