// The whole program the way a user meets it, in one run: start-up, a URL list
// naming real Bureau files of two stations on a loopback server, "Import from
// BOM URLs", opening a station from the recent-files list, the chart and its
// cursor, closing the window and starting again. Every box the user sees is
// expected and answered; any other one fails the run. Every file written is
// read back.
#include "AboutDialog.h"
#include "CommandTestSupport.h"
#include "GuiAsker.h"
#include "GuiTestSupport.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "OptionsDlg.h"
#include "Platform.h"
#include "ScenarioSupport.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UserAsker.h"
#include "WeatherList.h"
#include "WeatherPlot.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/checkbox.h>
#include <wx/button.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using scenario::ExpectBox;

const char* const Canberra = "94926";
const char* const Sydney = "94768";

// One Bureau file on the server: the fixture and the path it is served under.
struct Served {
    const char* fixture;
    const char* path;
    const char* wmo;
};
const Served ServedFiles[] = {
    {"IDN60903.94926-2015-07.axf", "/fwo/IDN60903/IDN60903.94926.axf", Canberra},
    {"IDN60903.94926-2024-01-31T1351.json", "/fwo/IDN60903/IDN60903.94926.json", Canberra},
    {"IDN60903.94926-2024-01-31T1721.json", "/later/fwo/IDN60903/IDN60903.94926.json", Canberra},
    {"IDN60901.94768-2017-09.json", "/fwo/IDN60901/IDN60901.94768.json", Sydney},
};

std::set<std::string> UtcTimes(const WeatherList& list)
{
    std::set<std::string> times;
    for (const WeatherRecord& record : list.records)
        times.insert(record.utc_date_time);
    return times;
}

// The colour chooser of the view options, answering every question with green.
class GreenPicker : public OptionsPickers {
public:
    GreenPicker() { m_previous = OptionsPickers::Set(this); }
    ~GreenPicker() override { OptionsPickers::Set(m_previous); }
    bool ChooseColour(wxWindow*, wxColour& colour) override
    {
        ++asked;
        colour = wxColour(0, 160, 0);
        return true;
    }
    bool ChooseFont(wxWindow*, wxFont&) override
    {
        ADD_FAILURE() << "no font is chosen in the scenario";
        return false;
    }
    int asked = 0;

private:
    OptionsPickers* m_previous = nullptr;
};

// A real click in the middle of the window, through the X server.
void ClickOn(wxWindow* window)
{
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(wxPoint(window->GetClientSize().GetWidth() / 2,
                                                 window->GetClientSize().GetHeight() / 2)));
    test::PumpUntilIdle(200);
    sim.MouseClick();
    test::PumpUntilIdle(200);
}

// Pixels of exactly that colour inside the chart's plot.
int CountColour(const wxImage& image, const WeatherPlot* chart, const wxColour& colour)
{
    int count = 0;
    for (int py = chart->ViewTop + 1; py < chart->ViewBottom; ++py)
        for (int px = chart->ViewLeft + 1; px < chart->ViewRight; ++px)
            count += image.GetRed(px, py) == colour.Red() && image.GetGreen(px, py) == colour.Green() &&
                     image.GetBlue(px, py) == colour.Blue();
    return count;
}

// Rows of the plot drawn in that colour across nine tenths of its width or more.
int GridRows(const wxImage& image, const WeatherPlot* chart, const wxColour& colour)
{
    int rows = 0;
    const int width = chart->ViewRight - chart->ViewLeft - 1;
    for (int py = chart->ViewTop + 1; py < chart->ViewBottom; ++py) {
        int same = 0;
        for (int px = chart->ViewLeft + 1; px < chart->ViewRight; ++px)
            same += image.GetRed(px, py) == colour.Red() && image.GetGreen(px, py) == colour.Green() &&
                    image.GetBlue(px, py) == colour.Blue();
        rows += same * 10 >= width * 9;
    }
    return rows;
}

class Scenario : public testing::Test {
protected:
    void SetUp() override
    {
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
        wxFileName::Rmdir(DefaultDatabaseFolder(), wxPATH_RMDIR_RECURSIVE);
        for (const Served& s : ServedFiles) {
            const wxFileName target(site.Path() + s.path);
            ASSERT_TRUE(wxFileName::Mkdir(target.GetPath(), 0777, wxPATH_MKDIR_FULL));
            ASSERT_TRUE(wxCopyFile(test::DataPath(wxString("bureau/") + s.fixture),
                                   target.GetFullPath()));
        }
    }
    void TearDown() override
    {
        if (frame) {
            frame->Destroy();
            test::PumpUntilIdle();
        }
        wxTheApp->SetTopWindow(nullptr);
        EndApplication();
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
        wxFileName::Rmdir(DefaultDatabaseFolder(), wxPATH_RMDIR_RECURSIVE);
    }

    static wxString DefaultDatabaseFolder()
    {
        return wxFileName(Platform::DocumentsFolder(), wxEmptyString).GetPathWithSep() + "Nimbrel";
    }

    // The program's start-up as the toolkit runs it; the main window it made.
    MainFrame* StartProgram()
    {
        MainApp& app = wxGetApp();
        if (!app.OnInit())
            return nullptr;
        MainFrame* made = dynamic_cast<MainFrame*>(app.GetTopWindow());
        if (made) {
            test::PumpUntil([&] { return made->IsShownOnScreen(); });
            test::PumpUntilIdle();
        }
        return made;
    }

    // What the application's exit does for the objects start-up made.
    void EndApplication()
    {
        MainApp& app = wxGetApp();
        if (app.Asker) {
            UserAsker::Set(nullptr);
            delete app.Asker;
            app.Asker = nullptr;
        }
    }

    bool RunEnded() const
    {
        return !frame->IsWorkerRunning() && !frame->ProgressDialog &&
               frame->Worker.WorkerMessage.empty() && !frame->MessageQueued;
    }

    wxString StationPath(const char* wmo) const
    {
        for (const wxString& name : scenario::FolderFiles(frame->DatabaseFolder))
            if (name.StartsWith(wxString("Nimbrel-") + wmo + "-") && name.EndsWith(".zip"))
                return wxFileName(frame->DatabaseFolder, name).GetFullPath();
        return wxString();
    }

    wxString StatusField(int field) const { return frame->GetStatusBar()->GetStatusText(field); }

    // The database commands and the chart controls follow whether a station
    // is open; the import command is always there.
    void ExpectDatabaseCommandsEnabled(bool open)
    {
        for (int id : {int(wxID_CLEAR), int(MainFrame::ID_SAVE_IMAGE), int(MainFrame::ID_SAVE_DATA),
                       int(MainFrame::ID_EXPORT_DATES)})
            EXPECT_EQ(scenario::MenuEnabled(frame, id), open) << "menu item " << id;
        EXPECT_TRUE(scenario::MenuEnabled(frame, MainFrame::ID_IMPORT));
        EXPECT_TRUE(scenario::MenuEnabled(frame, MainFrame::ID_SYNC_URL));
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        for (wxWindow* control :
             std::vector<wxWindow*>{frame->StartDatePicker, frame->EndDatePicker,
                                    frame->Parameter1Choice, frame->Parameter2Choice,
                                    frame->Min1Field, frame->Max1Field, frame->Min2Field,
                                    frame->Max2Field})
            EXPECT_EQ(control->IsEnabled(), open) << control->GetId();
    }

    // The records of the station database at path whose local time lies
    // within the displayed dates, both ends included.
    std::vector<WeatherRecord> DisplayedRecords(const wxString& path) const
    {
        WeatherList stored;
        EXPECT_TRUE(stored.LoadFromZip(path));
        const std::string from = frame->State.StartDate.Format("%Y-%m-%d %H:%M:%S").utf8_string();
        const std::string to = frame->State.EndDate.Format("%Y-%m-%d %H:%M:%S").utf8_string();
        std::vector<WeatherRecord> shown;
        for (const WeatherRecord& record : stored.records)
            if (record.local_date_time >= from && record.local_date_time <= to)
                shown.push_back(record);
        return shown;
    }

    // Lines of a file the program wrote: a UTF-8 byte-order mark, then lines
    // that each end in CR LF.
    static std::vector<std::string> CrLfLines(const wxString& path)
    {
        const std::string bytes = test::ReadBytes(path);
        EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << path.utf8_string();
        std::vector<std::string> lines;
        size_t start = 3;
        while (start < bytes.size()) {
            const size_t end = bytes.find("\r\n", start);
            if (end == std::string::npos) {
                ADD_FAILURE() << "last line without CR LF in " << path.utf8_string();
                break;
            }
            lines.push_back(bytes.substr(start, end - start));
            EXPECT_EQ(lines.back().find('\n'), std::string::npos) << "a bare line feed";
            start = end + 2;
        }
        return lines;
    }

    // The displayed-data CSV: the header naming the two parameters and the
    // data set, one row per displayed record, an empty line at each gap.
    void CheckDisplayedData(const wxString& path, const wxString& name,
                            const std::string& parameters, const std::string& knownRow)
    {
        SCOPED_TRACE("displayed data");
        const std::vector<std::string> lines = CrLfLines(path);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "\"local_date_time\"," + parameters + ",\"" + name.utf8_string() + "\"");
        const std::vector<WeatherRecord> shown = DisplayedRecords(StationPath(Canberra));
        std::vector<std::string> rows;
        for (size_t i = 1; i < lines.size(); ++i)
            if (!lines[i].empty())
                rows.push_back(lines[i]);
        ASSERT_EQ(rows.size(), shown.size());
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].substr(0, 20), shown[i].local_date_time + ",") << i;
        EXPECT_NE(std::find(rows.begin(), rows.end(), knownRow), rows.end()) << knownRow;
        EXPECT_NE(lines.back(), "") << "no empty line at the end";
    }

    // The three exports of the displayed dates, read back through the
    // program's own readers.
    void CheckExports(const std::map<wxString, wxString>& exported, const std::string& knownCells)
    {
        const std::vector<WeatherRecord> shown = DisplayedRecords(StationPath(Canberra));
        ASSERT_FALSE(shown.empty());
        std::set<std::string> times;
        for (const WeatherRecord& record : shown)
            times.insert(record.utc_date_time);
        {
            SCOPED_TRACE("csv export");
            const std::vector<std::string> lines = CrLfLines(exported.at("csv"));
            ASSERT_EQ(lines.size(), shown.size() + 1);
            EXPECT_EQ(lines[0].rfind("productID,wmo,name,lat,lon,local_date_time,utc_date_time,"
                                     "air_temp,", 0),
                      0u)
                << lines[0];
            bool known = false;
            for (size_t i = 1; i < lines.size(); ++i) {
                EXPECT_EQ(lines[i].rfind("\"IDN60903\",\"94926\",\"Canberra\",-35.3000,149.2000,", 0), 0u)
                    << lines[i];
                known |= lines[i].find(knownCells) != std::string::npos;
            }
            EXPECT_TRUE(known) << knownCells;
        }
        {
            SCOPED_TRACE("json export");
            WeatherList json;
            ASSERT_TRUE(json.LoadJSONFile(exported.at("json")));
            EXPECT_EQ(json.wmo, "94926");
            EXPECT_EQ(json.name, "Canberra");
            EXPECT_EQ(json.records.size(), shown.size());
            EXPECT_EQ(UtcTimes(json), times);
        }
        {
            SCOPED_TRACE("zip export");
            WeatherList zip;
            ASSERT_TRUE(zip.LoadFromZip(exported.at("zip")));
            EXPECT_EQ(zip.wmo, "94926");
            EXPECT_EQ(zip.name, "Canberra");
            ASSERT_EQ(zip.records.size(), shown.size());
            size_t i = 0;
            for (const WeatherRecord& record : zip.records) {
                EXPECT_EQ(record.utc_date_time, shown[i].utc_date_time) << i;
                EXPECT_EQ(record.air_temp, shown[i].air_temp) << i;
                EXPECT_EQ(record.rain_trace, shown[i].rain_trace) << i;
                ++i;
            }
        }
    }

    test::TempDir site;
    test::ActiveLoop loop;
    scenario::ScenarioChooser chooser;
    wxWeakRef<MainFrame> frame;
};

TEST_F(Scenario, ImportOpenChartCloseAndStartAgain)
{
    // The splash at start and the view options are shown for real.
    scenario::UnexpectedDialogGuard guard([](wxDialog* dialog) {
        if (auto* about = dynamic_cast<AboutDialog*>(dialog))
            return about->SplashMode;
        return dynamic_cast<OptionsDlg*>(dialog) != nullptr;
    });
    test::StderrCapture errors;

    // ---- Start-up: the main window, empty, the default database folder made.
    frame = StartProgram();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetTitle(), "Nimbrel");
    ASSERT_EQ(guard.shown.size(), 1u) << "the splash before the main window";
    EXPECT_EQ(guard.shown[0], "About Nimbrel...");
    EXPECT_TRUE(wxFileName::DirExists(DefaultDatabaseFolder()));
    // Without preferences the database folder is the one start-up made.
    ASSERT_EQ(frame->DatabaseFolder, DefaultDatabaseFolder());
    const wxString folder = frame->DatabaseFolder;
    ExpectDatabaseCommandsEnabled(false);
    EXPECT_EQ(frame->RecentFiles->GetCount(), 0u);
    const wxSize firstSize = frame->GetSize();

    // ---- The URL list, as a text editor leaves it: CR LF, a blank line,
    // blanks around an address.
    test::TestHttpServer server(site.Path(), 240);
    ASSERT_TRUE(server.IsRunning());
    std::string list;
    for (const Served& s : ServedFiles)
        list += "  " + server.Url(s.path).ToStdString() + "\t\r\n\r\n";
    ASSERT_TRUE(test::WriteBytes(wxFileName(folder, "BOM_URL_List.txt").GetFullPath(), list));

    // ---- Tools > Import from BOM URLs: the progress dialog, then the summary.
    bool sawProgress = false;
    wxTEST_DIALOG(
        {
            ASSERT_TRUE(scenario::PickMenu(frame, MainFrame::ID_SYNC_URL));
            sawProgress = test::PumpUntil(
                [&] { return frame->ProgressDialog && frame->ProgressDialog->IsShown(); }, 5000);
            EXPECT_FALSE(frame->IsEnabled()) << "the progress dialog keeps the window out of reach";
            EXPECT_TRUE(test::PumpUntil([&] { return RunEnded(); }, 90000)) << "the run did not end";
        },
        ExpectBox("Imported 4 of 4 files.").Describe("the run's summary"));
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_FALSE(wxIsBusy());

    // Every address fetched once, in list order.
    std::string requests;
    for (const Served& s : ServedFiles)
        requests += std::string("GET ") + s.path + "\n";
    EXPECT_EQ(server.Requests(), requests);

    // Each station's database holds every observation of its files.
    std::map<std::string, std::set<std::string>> expected;
    for (const Served& s : ServedFiles) {
        WeatherList file;
        const wxString source = test::DataPath(wxString("bureau/") + s.fixture);
        ASSERT_TRUE(wxString(s.fixture).EndsWith(".axf") ? file.LoadAXFFile(source)
                                                         : file.LoadJSONFile(source));
        for (const std::string& time : UtcTimes(file))
            expected[s.wmo].insert(time);
    }
    std::map<std::string, wxString> stations;
    for (const char* wmo : {Canberra, Sydney}) {
        SCOPED_TRACE(wmo);
        stations[wmo] = StationPath(wmo);
        ASSERT_FALSE(stations[wmo].empty());
        WeatherList stored;
        ASSERT_TRUE(stored.LoadFromZip(stations[wmo]));
        EXPECT_EQ(UtcTimes(stored), expected[wmo]);
        EXPECT_EQ(stored.records.size(), expected[wmo].size());
    }
    EXPECT_EQ(wxFileName(stations[Canberra]).GetFullName(), "Nimbrel-94926-Canberra.zip");
    EXPECT_EQ(wxFileName(stations[Sydney]).GetFullName(),
              "Nimbrel-94768-Sydney_-_Observatory_Hill.zip");

    // Nothing left of the downloads: the two databases, the list and the
    // transfer trace.
    const std::set<wxString> afterImport = {"BOM_URL_List.txt", "download_log.txt",
                                            "Nimbrel-94926-Canberra.zip",
                                            "Nimbrel-94768-Sydney_-_Observatory_Hill.zip"};
    EXPECT_EQ(scenario::FolderFiles(folder), afterImport);
    // The transfer trace holds the whole run.
    const std::string trace = test::ReadBytes(wxFileName(folder, "download_log.txt").GetFullPath());
    for (const auto& served : ServedFiles)
        EXPECT_NE(trace.find(std::string("GET ") + served.path + " "), std::string::npos)
            << served.path << "\n" << trace;
    // The list is left as the user wrote it.
    EXPECT_EQ(test::ReadBytes(wxFileName(folder, "BOM_URL_List.txt").GetFullPath()), list);

    // ---- File > Open: Canberra, then Sydney, through the file chooser that
    // starts in the database folder.
    ExpectDatabaseCommandsEnabled(false);
    for (const char* wmo : {Canberra, Sydney}) {
        chooser.Answer(stations[wmo]);
        ASSERT_TRUE(scenario::PickMenu(frame, wxID_OPEN));
        test::PumpUntilIdle();
        ASSERT_TRUE(frame->State.DatabaseOpen) << wmo;
        ASSERT_FALSE(chooser.Requests().empty());
        EXPECT_EQ(chooser.Requests().back().kind, "open one");
        EXPECT_EQ(chooser.Requests().back().request.startFolder, folder);
    }
    EXPECT_EQ(frame->WmoIdField->GetValue(), Sydney);

    // ---- File > Recent Database Files: Sydney on top, Canberra second;
    // picking Canberra opens it and moves it to the top.
    ASSERT_EQ(frame->RecentFiles->GetCount(), 2u);
    EXPECT_EQ(frame->RecentFiles->GetHistoryFile(0), stations[Sydney]);
    EXPECT_EQ(frame->RecentFiles->GetHistoryFile(1), stations[Canberra]);
    ASSERT_TRUE(scenario::PickMenu(frame, wxID_FILE2));
    test::PumpUntilIdle();
    ASSERT_TRUE(frame->State.DatabaseOpen);
    EXPECT_EQ(frame->RecentFiles->GetHistoryFile(0), stations[Canberra]);
    EXPECT_EQ(frame->RecentFiles->GetHistoryFile(1), stations[Sydney]);

    // The station's details, the status bar and the dates of the whole
    // database (2015-07-09 to the day after 2024-01-31).
    EXPECT_EQ(frame->ProductIdField->GetValue(), "IDN60903");
    EXPECT_EQ(frame->WmoIdField->GetValue(), Canberra);
    EXPECT_EQ(frame->SiteNameField->GetValue(), "Canberra");
    EXPECT_EQ(frame->LatitudeField->GetValue(), "-35.3");
    EXPECT_EQ(frame->LongitudeField->GetValue(), "149.2");
    EXPECT_FALSE(frame->FirstEntryField->GetValue().empty());
    EXPECT_FALSE(frame->LastEntryField->GetValue().empty());
    EXPECT_EQ(StatusField(1), "Canberra");
    EXPECT_EQ(StatusField(2), "Nimbrel-94926-Canberra.zip");
    EXPECT_EQ(frame->StartDatePicker->GetValue().Format("%Y-%m-%d"), "2015-07-09");
    EXPECT_EQ(frame->EndDatePicker->GetValue().Format("%Y-%m-%d"), "2024-02-01");
    ExpectDatabaseCommandsEnabled(true);

    // ---- The chart is drawn.
    WeatherPlot* chart = frame->State.Chart;
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(test::PumpUntil([&] { return chart->PlotReady; }));
    ASSERT_NE(chart->Buffer, nullptr);
    EXPECT_EQ(chart->Buffer->GetSize(), chart->GetClientSize());

    // ---- The chart controls: both parameters chosen with the keyboard, a
    // scale typed in and taken when the user clicks elsewhere, then the dates
    // narrowed to the last days; the typed scale stays.
    wxUIActionSimulator sim;
    for (auto [choice, name] : {std::pair<wxChoice*, const char*>{frame->Parameter1Choice,
                                                                  "Humidity, Relative"},
                                {frame->Parameter2Choice, "Temperature, Dewpoint"}}) {
        ASSERT_TRUE(test::FocusForKeys(choice));
        ASSERT_TRUE(sim.Select(name)) << name;
        test::PumpUntilIdle();
    }
    EXPECT_EQ(frame->State.Parameter1, 5);
    EXPECT_EQ(frame->State.Parameter2, 3);
    EXPECT_EQ(frame->Max1Field->GetValue(), "100") << "relative humidity's scale";
    ASSERT_TRUE(test::FocusForKeys(frame->Max1Field));
    frame->Max1Field->SelectAll();
    sim.Text("95");
    test::PumpUntilIdle();
    // A click into the start date's field moves the focus on.
    const wxSize pickerSize = frame->StartDatePicker->GetSize();
    sim.MouseMove(frame->StartDatePicker->ClientToScreen(
        wxPoint(pickerSize.GetWidth() / 4, pickerSize.GetHeight() / 2)));
    test::PumpUntilIdle();
    sim.MouseClick();
    ASSERT_TRUE(test::PumpUntil([&] { return frame->State.Max1 == 95; }))
        << "the typed scale took no effect when the focus moved on: field \""
        << frame->Max1Field->GetValue() << "\", focus on "
        << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : -1);
    EXPECT_TRUE(frame->State.ScaleEdited);
    const wxDateTime firstDay(28, wxDateTime::Jan, 2024), endDay(1, wxDateTime::Feb, 2024);
    for (auto [picker, day] : {std::pair<wxDatePickerCtrl*, wxDateTime>{frame->StartDatePicker,
                                                                        firstDay},
                               {frame->EndDatePicker, endDay}}) {
        picker->SetValue(day);
        wxDateEvent changed(picker, day, wxEVT_DATE_CHANGED);
        picker->GetEventHandler()->ProcessEvent(changed);
        test::PumpUntilIdle();
    }
    EXPECT_EQ(frame->State.StartDate.Format("%Y-%m-%d"), "2024-01-28");
    EXPECT_EQ(frame->State.EndDate.Format("%Y-%m-%d"), "2024-02-01");
    EXPECT_EQ(frame->State.DayCount, 4);
    EXPECT_EQ(frame->State.Max1, 95) << "a typed scale outlives date changes";
    ASSERT_TRUE(test::PumpUntil([&] { return chart->PlotReady; }));
    // Both series are drawn in their colours inside the plot.
    {
        const wxImage image = chart->Buffer->ConvertToImage();
        int red = 0, blue = 0;
        for (int py = chart->ViewTop + 1; py < chart->ViewBottom; ++py)
            for (int px = chart->ViewLeft + 1; px < chart->ViewRight; ++px) {
                const unsigned char r = image.GetRed(px, py), g = image.GetGreen(px, py),
                                    b = image.GetBlue(px, py);
                red += r > 200 && g < 60 && b < 60;
                blue += b > 200 && r < 60 && g < 60;
            }
        EXPECT_GT(red, 200) << "series 1";
        EXPECT_GT(blue, 200) << "series 2";
    }

    // ---- The cursor: a real click in the plot, then two wheel steps.
    const int y = (chart->ViewTop + chart->ViewBottom) / 2;
    const int x = (chart->ViewLeft + chart->ViewRight) / 2;
    sim.MouseMove(chart->ClientToScreen(wxPoint(x, y)));
    test::PumpUntilIdle();
    sim.MouseClick();
    ASSERT_TRUE(test::PumpUntil([&] { return chart->CursorShown; })) << "the click placed no cursor";
    EXPECT_EQ(chart->CursorX, x);
    for (int step = 1; step <= 2; ++step) {
        ASSERT_EQ(wxExecute("xdotool click 4", wxEXEC_SYNC | wxEXEC_NODISABLE), 0);
        EXPECT_TRUE(test::PumpUntil([&] { return chart->CursorX == x + step; }, 2000))
            << "wheel step " << step;
    }

    // ---- File > Save Displayed Data: the chooser offers the default name in
    // the last folder (the database folder); the user keeps both.
    const wxString start = frame->State.StartDate.Format("%Y%m%d");
    const wxString end = frame->State.EndDate.Format("%Y%m%d");
    const std::string parameterCells = "\"Humidity, Relative\",\"Temperature, Dewpoint\"";
    const wxString displayedName =
        "Nimbrel-94926-Canberra-Humidity_Relative+Temperature_Dewpoint-" + start + "-" + end;
    const wxString displayed = wxFileName(folder, displayedName, "csv").GetFullPath();
    // ---- View > Preferences...: the grid switched on on the first page and
    // series 1 drawn in green (the colour chooser answers), OK clicked.
    EXPECT_EQ(GridRows(chart->Buffer->ConvertToImage(), chart, frame->View.Data1Colour), 0);
    {
        GreenPicker picker;
        bool worked = false;
        test::Repeater user([&] {
            auto* dialog = dynamic_cast<OptionsDlg*>(test::OpenModalDialog());
            if (!dialog || !dialog->IsShownOnScreen())
                return false;
            test::PumpUntilIdle(300);
            dialog->Notebook->SetSelection(0);
            test::PumpUntilIdle(300);
            EXPECT_FALSE(dialog->GridBox->GetValue()) << "no grid by default";
            ClickOn(dialog->GridBox);
            EXPECT_TRUE(test::PumpUntil([&] { return dialog->GridBox->GetValue(); }, 2000))
                << "the click did not reach the check box";
            dialog->Notebook->SetSelection(1);
            test::PumpUntilIdle(300);
            ClickOn(dialog->ColourButtons[3]);
            test::PumpUntil([&] { return picker.asked > 0; }, 2000);
            ClickOn(dialog->OkButton);
            worked = true;
            return true;
        });
        ASSERT_TRUE(scenario::PickMenu(frame, wxID_PREFERENCES));
        EXPECT_TRUE(worked);
        EXPECT_EQ(picker.asked, 1);
    }
    test::PumpUntilIdle();
    EXPECT_EQ(guard.shown.back(), "Nimbrel View Options");
    EXPECT_TRUE(frame->View.ShowGrid);
    EXPECT_EQ(frame->View.Data1Colour, wxColour(0, 160, 0));
    ASSERT_TRUE(test::PumpUntil([&] { return chart->PlotReady; }));
    // The grid: rows across the whole plot in series 1's colour.
    EXPECT_GE(GridRows(chart->Buffer->ConvertToImage(), chart, wxColour(0, 160, 0)), 3)
        << "the grid is drawn";
    EXPECT_GT(CountColour(chart->Buffer->ConvertToImage(), chart, wxColour(0, 160, 0)), 200)
        << "series 1 in its new colour";
    EXPECT_TRUE(chart->CursorShown) << "the cursor stays through the redraw";

    // ---- File > Save Image: the chart with the cursor drawn into it.
    const wxString image = wxFileName(folder, displayedName, "png").GetFullPath();
    chooser.Answer(image);
    ASSERT_TRUE(scenario::PickMenu(frame, MainFrame::ID_SAVE_IMAGE));
    test::PumpUntilIdle();
    EXPECT_EQ(chooser.Requests().back().request.startFolder, folder);
    EXPECT_EQ(chooser.Requests().back().request.fileName.BeforeFirst('.'), displayedName);
    {
        wxImage saved;
        ASSERT_TRUE(saved.LoadFile(image, wxBITMAP_TYPE_PNG));
        EXPECT_EQ(saved.GetSize(), chart->Buffer->GetSize());
        EXPECT_GT(CountColour(saved, chart, wxColour(0, 160, 0)), 200) << "series 1";
        int cursor = 0;
        for (int py = chart->ViewTop + 1; py < chart->ViewBottom; ++py)
            cursor += saved.GetRed(chart->CursorX, py) == 255 &&
                      saved.GetGreen(chart->CursorX, py) == 0 && saved.GetBlue(chart->CursorX, py) == 0;
        EXPECT_GT(cursor, (chart->ViewBottom - chart->ViewTop) / 2) << "the cursor's line";
        // The screen's chart no longer holds the copy of the cursor.
        const wxImage screen = chart->Buffer->ConvertToImage();
        int left = 0;
        for (int py = chart->ViewTop + 1; py < chart->ViewBottom; ++py)
            left += screen.GetRed(chart->CursorX, py) == 255 &&
                    screen.GetGreen(chart->CursorX, py) == 0 && screen.GetBlue(chart->CursorX, py) == 0;
        EXPECT_LT(left, 5);
    }

    chooser.Answer(displayed);
    ASSERT_TRUE(scenario::PickMenu(frame, MainFrame::ID_SAVE_DATA));
    test::PumpUntilIdle();
    ASSERT_EQ(chooser.Requests().back().kind, "save");
    EXPECT_EQ(chooser.Requests().back().request.startFolder, folder);
    EXPECT_EQ(chooser.Requests().back().request.fileName.BeforeFirst('.'), displayedName);
    EXPECT_TRUE(StatusField(0).StartsWith("Data Saved to: ")) << StatusField(0);
    CheckDisplayedData(displayed, displayedName, parameterCells, "2024-01-31 17:00:00,67,17.1");

    // ---- File > Export Displayed Dates, once in each form.
    const wxString exportName = "Nimbrel-94926-Canberra-" + start + "-" + end;
    std::map<wxString, wxString> exported;
    for (const char* extension : {"csv", "json", "zip"}) {
        SCOPED_TRACE(extension);
        exported[extension] = wxFileName(folder, exportName, extension).GetFullPath();
        chooser.Answer(exported[extension]);
        ASSERT_TRUE(scenario::PickMenu(frame, MainFrame::ID_EXPORT_DATES));
        test::PumpUntilIdle();
        EXPECT_EQ(chooser.Requests().back().request.fileName.BeforeFirst('.'), exportName);
        EXPECT_EQ(StatusField(0), "Displayed dates Exported to: " + exported[extension]);
    }
    CheckExports(exported, "\"2024-01-31 17:00:00\",\"2024-01-31 06:00:00\",23.6,");

    // ---- The window is made larger, then the user closes it.
    const wxSize largerSize(firstSize.GetWidth() + 120, firstSize.GetHeight() + 90);
    frame->SetSize(largerSize);
    test::PumpUntilIdle();
    ASSERT_EQ(frame->GetSize(), largerSize);
    frame->Close();
    ASSERT_TRUE(test::PumpUntil([&] { return !frame; }, 5000)) << "the window did not close";
    wxTheApp->SetTopWindow(nullptr);
    EndApplication();

    // Nothing left behind in the database folder: no download, no temporary
    // file of a save.
    std::set<wxString> afterExports = afterImport;
    afterExports.insert(wxFileName(displayed).GetFullName());
    afterExports.insert(wxFileName(image).GetFullName());
    for (const auto& [extension, path] : exported)
        afterExports.insert(wxFileName(path).GetFullName());
    EXPECT_EQ(scenario::FolderFiles(folder), afterExports);

    // The preferences file holds what the window had.
    const wxString ini = Platform::PreferencesFile().GetFullPath();
    const std::string prefs = test::ReadBytes(ini);
    for (const std::string& line :
         {std::string("LAST_X=") + std::to_string(largerSize.GetWidth()),
          std::string("LAST_Y=") + std::to_string(largerSize.GetHeight()), std::string("MAX=0"),
          std::string("Parameter1=5"), std::string("Parameter2=3"), std::string("ShowGrid=1"),
          std::string("DATA1=") + std::to_string(0 + 160 * 256)})
        EXPECT_NE(prefs.find(line), std::string::npos) << line << " in\n" << prefs;

    // ---- The program log: start and end lines, the commands, no error.
    const std::vector<std::string> log = scenario::ProgramLogMessages();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Nimbrel version 1.6- START PROGRAM");
    EXPECT_EQ(log.back(), "Nimbrel version 1.6- END PROGRAM");
    const std::regex failure("rror|ailed|not found|nvalid|annot|nable to");
    for (const std::string& line : log)
        EXPECT_FALSE(std::regex_search(line, failure)) << "log line: " << line;
    auto logged = [&](const std::string& message) {
        for (const std::string& line : log)
            if (line == message)
                return true;
        return false;
    };
    EXPECT_TRUE(logged("Download and Import URL List"));
    EXPECT_TRUE(logged("Processing..."));
    EXPECT_TRUE(logged("Saved Data: " + displayed.utf8_string()));
    EXPECT_TRUE(logged("Saved Image: " + image.utf8_string()));
    EXPECT_TRUE(logged("Changed Options."));
    for (const auto& [extension, path] : exported)
        EXPECT_TRUE(logged("Exported to: " + path.utf8_string())) << path.utf8_string();

    // ---- A second start: the window's size, the settings and the recent
    // list come back; no station is open.
    frame = StartProgram();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->DatabaseFolder, folder);
    EXPECT_EQ(frame->View.LastPath, folder);
    EXPECT_EQ(frame->GetSize(), largerSize);
    EXPECT_EQ(frame->State.Parameter1, 5);
    EXPECT_EQ(frame->State.Parameter2, 3);
    EXPECT_EQ(frame->Parameter1Choice->GetStringSelection(), "Humidity, Relative");
    EXPECT_EQ(frame->Parameter2Choice->GetStringSelection(), "Temperature, Dewpoint");
    EXPECT_TRUE(frame->View.ShowGrid);
    EXPECT_EQ(frame->View.Data1Colour, wxColour(0, 160, 0));
    EXPECT_FALSE(frame->State.DatabaseOpen) << "no station is opened at start";
    ExpectDatabaseCommandsEnabled(false);
    ASSERT_EQ(frame->RecentFiles->GetCount(), 2u);
    EXPECT_EQ(frame->RecentFiles->GetHistoryFile(0), stations[Canberra]);
    EXPECT_EQ(frame->RecentFiles->GetHistoryFile(1), stations[Sydney]);
    // The first recent entry opens the station again.
    ASSERT_TRUE(scenario::PickMenu(frame, wxID_FILE1));
    test::PumpUntilIdle();
    EXPECT_TRUE(frame->State.DatabaseOpen);
    EXPECT_EQ(frame->SiteNameField->GetValue(), "Canberra");
    frame->Close();
    ASSERT_TRUE(test::PumpUntil([&] { return !frame; }, 5000));
    wxTheApp->SetTopWindow(nullptr);
    EndApplication();
    EXPECT_EQ(scenario::FolderFiles(folder), afterExports);

    EXPECT_EQ(chooser.Unanswered(), 0u);
    const std::string err = errors.Text();
    EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
}

}  // namespace
