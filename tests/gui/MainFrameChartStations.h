// Station databases for the station view and chart tests: real ones made by
// the program's own import of the Bureau fixtures, and small hand-made ones.
#pragma once

#include "TestSupport.h"
#include "WeatherList.h"
#include "WorkerStatus.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <functional>
#include <string>
#include <vector>

namespace test {

// A worker host that takes the end event and keeps nothing else.
class QuietWorkerHost : public WorkerHost {
public:
    void SetWorkerStatus(wxString, int) override {}
    bool IsCancelRequested() override { return false; }
    void QueueWorkerEvent(wxThreadEvent* event) override { delete event; }
};

// Imports the Bureau fixtures (names under tests/data/bureau) into the
// station databases of folder with the program's import worker and returns
// the path of the database of the given station.
inline wxString ImportStation(const wxString& folder, const std::vector<const char*>& fixtures,
                              const wxString& wmo, const wxString& name)
{
    QuietWorkerHost host;
    auto* worker = new WorkerThread(&host, wxTHREAD_JOINABLE);
    for (const char* fixture : fixtures)
        worker->FileList.Add(DataPath(wxString("bureau/") + fixture));
    worker->Folder = folder;
    EXPECT_EQ(worker->Run(), wxTHREAD_NO_ERROR);
    worker->Wait();
    delete worker;
    WeatherList naming;
    const wxString path =
        wxFileName(folder, naming.DatabaseFileName(wmo, name), "zip").GetFullPath();
    EXPECT_TRUE(wxFileName::FileExists(path)) << path.utf8_string();
    return path;
}

// One record of a hand-made station: its local time and the values it sets.
struct HandRecord {
    std::string local;
    std::function<void(WeatherRecord&)> set;
};

// Writes a hand-made station database (local time = UTC time) to path.
inline bool WriteStation(const wxString& path, const std::vector<HandRecord>& records,
                         const wxString& name = "Handmade", const wxString& wmo = "90001")
{
    WeatherList list;
    list.wmo = wmo;
    list.name = name;
    list.history_product = "IDX60000";
    list.lat = -35.25;
    list.lon = 149.125;
    for (const HandRecord& h : records) {
        WeatherRecord r;
        r.local_date_time = h.local;
        r.utc_date_time = h.local;
        if (h.set)
            h.set(r);
        list.AddRecord(r);
    }
    return list.SaveToZip(path);
}

}  // namespace test
