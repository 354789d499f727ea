// Station databases for the station view and chart tests: real ones made by
// the program's own import of the Bureau fixtures, and small hand-made ones.
#pragma once

#include "DateHelpers.h"
#include "TestSupport.h"
#include "WeatherList.h"
#include "WorkerStatus.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>
#include <wx/event.h>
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

#include "GuiTestSupport.h"
#include "MainFrame.h"
#include "WeatherPlot.h"

#include <wx/filehistory.h>
#include <wx/weakref.h>

namespace test {

// A shown main window with the default chart look, exact pixels (no
// anti-aliasing) and distinct series colours; destroyed with the object.
class ChartWindow {
public:
    explicit ChartWindow(const wxSize& size = wxSize(1200, 900))
    {
        frame = new MainFrame(nullptr, wxID_ANY);
        if (!frame->RecentFiles)
            frame->RecentFiles = new wxFileHistory(9, wxID_FILE1);
        frame->DefaultFonts();
        frame->DefaultColours();
        frame->View.Data1Colour = wxColour(0, 160, 0);
        frame->View.Data2Colour = wxColour(0, 0, 255);
        frame->View.ShowMaxMin = false;
        frame->State.Chart->SetAntialias(false);
        frame->SetSize(size);
        frame->Centre();
        frame->Show();
        PumpUntil([&] { return frame->IsShownOnScreen(); });
        PumpUntilIdle();
    }
    ~ChartWindow()
    {
        if (frame) {
            frame->Destroy();
            PumpUntilIdle();
        }
    }
    ChartWindow(const ChartWindow&) = delete;
    ChartWindow& operator=(const ChartWindow&) = delete;

    WeatherPlot* Chart() const { return frame->State.Chart; }
    wxImage Image() const { return frame->State.Chart->GetImage(); }

    // Pixel column of a time (days after the start) and pixel row of a value
    // on a scale, in the plot of the last drawing.
    int Column(double days) const
    {
        const WeatherPlot* c = Chart();
        return RoundToInt(days * (c->ViewRight - c->ViewLeft) / frame->State.DayCount + c->ViewLeft);
    }
    int Row(double value, double min, double max) const
    {
        const WeatherPlot* c = Chart();
        const double h = c->ViewBottom - c->ViewTop;
        return RoundToInt(h - (value - min) * h / (max - min) + c->ViewTop);
    }

    wxWeakRef<MainFrame> frame;
};

inline wxColour PixelAt(const wxImage& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return wxColour();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Whether any pixel of the column x between rows y0 and y1 has the colour.
inline bool ColumnHas(const wxImage& image, int x, int y0, int y1, const wxColour& colour)
{
    for (int y = y0; y <= y1; ++y)
        if (PixelAt(image, x, y) == colour)
            return true;
    return false;
}

}  // namespace test
