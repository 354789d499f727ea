// The export commands of the main window: the default name, the displayed-
// data CSV byte for byte, the writer chosen by the extension, read-back of
// the Canberra station, and failures that claim no success.
#include "GuiTestSupport.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "Platform.h"
#include "TestSupport.h"
#include "WeatherList.h"
#include "kywxFileDialogs.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/testing.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <csignal>
#include <sys/resource.h>

#include <string>
#include <vector>

namespace {

// Answers every save dialog with a path set by the test, and keeps the request.
class ScriptedChooser : public FileChooser {
public:
    // Set hands back the chooser that was installed before, and the destructor puts it back, so
    // the replacement lasts as long as the fixture object and a later test starts with the
    // previous chooser.
    ScriptedChooser() { m_previous = FileChooser::Set(this); }
    ~ScriptedChooser() override { FileChooser::Set(m_previous); }

    // The commands tested here ask only for a save path, so the other dialogs simply cancel.
    int OpenOne(const FileChooserRequest&, FileChooserResult&) override { return wxID_CANCEL; }
    int OpenSeveral(const FileChooserRequest&, FileChooserResult&) override { return wxID_CANCEL; }
    int Save(const FileChooserRequest& request, FileChooserResult& result) override
    {
        // The request is stored before the answer is looked at, so a cancelled dialog is counted
        // as well; CancelledDialogDoesNothing relies on that.
        requests.push_back(request);
        // An empty answer stands for the user pressing Cancel. It is also the initial state, so a
        // test that sets no path gets a cancelled dialog.
        if (answer.empty())
            return wxID_CANCEL;
        result.path = answer;
        result.folder = wxFileName(answer).GetPath();
        return wxID_OK;
    }
    int ChooseFolder(wxWindow*, const wxString&, const wxString&, long, wxString&) override
    {
        return wxID_CANCEL;
    }

    wxString answer;
    std::vector<FileChooserRequest> requests;

private:
    FileChooser* m_previous = nullptr;
};

// Builds a record from values in tenths: 195 is shown as 19.5 and a rain value of 2 as 0.2. The
// value -9999 marks a missing reading and comes out as an empty field. Both numbers must fit in 16
// bits, as the casts do not check them.
WeatherRecord Rec(const std::string& local, int airTemp, int rain)
{
    WeatherRecord r;
    r.local_date_time = local;
    r.utc_date_time = local;  // order only
    r.air_temp = static_cast<int16_t>(airTemp);
    r.rain_trace = static_cast<int16_t>(rain);
    return r;
}

wxDateTime Day(int y, int m, int d)
{
    // Months are counted from 1 here but from 0 in wxDateTime, so Day(2024, 1, 31) passes
    // Month(0), which is January.
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), wxDateTime::Month(m - 1), y);
}

// Keeps every file write of this process below a size while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The default action of SIGXFSZ ends the process. With the signal ignored, a write beyond
        // the limit fails with an error instead, which is what the program has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

// Gives each test a real main window, a temporary folder and the scripted chooser. TearDown runs
// before the members are destroyed, so the window goes away while its folder and the chooser still
// exist.
class MainFrameExport : public testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new MainFrame(nullptr, wxID_ANY);
        // The save dialogs start in this folder, so the start folder in a request can be compared
        // with a known path.
        m_frame->View.LastPath = m_dir.Path();
    }
    void TearDown() override
    {
        if (m_frame) {
            // Destroy only schedules the deletion of a top-level window; pumping events until idle
            // lets it happen before the next test. The weak reference turns null if the window has
            // already gone, hence the check above.
            m_frame->Destroy();
            test::PumpUntilIdle();
        }
    }

    // A small open station: Port Macquarie, parameters air temperature and
    // rain, displayed from 31 January to 2 February 2024.
    void OpenSmallStation()
    {
        // The database is filled in memory and nothing is loaded from disk. The file path matters
        // all the same: the default output names begin with its name, without the extension.
        WeatherList& db = m_frame->State.Database;
        db.wmo = "94786";
        db.name = "Port Macquarie Airport";
        db.history_product = "IDN60801";
        db.file_path = m_dir.File("Nimbrel-94786-Port_Macquarie_Airport.zip");
        // Records are in time order and probe both limits. The first and last fall outside the
        // range and four remain. The gap of 30 minutes gives no blank line in the CSV, while the
        // gap of 31 minutes does.
        db.records = {Rec("2024-01-30 23:30:00", 200, 0),   // before the start
                      Rec("2024-01-31 00:00:00", 195, 0),   // 30 minutes after it
                      Rec("2024-01-31 00:30:00", -9999, 2), // 30 minutes
                      Rec("2024-01-31 01:01:00", -15, -9999), // 31 minutes
                      Rec("2024-02-02 00:00:00", 250, 10),  // the end date's midnight
                      Rec("2024-02-02 00:30:00", 251, 0)};  // after the end
        m_frame->State.DatabaseOpen = true;
        // These two numbers select the columns that appear in the CSV as "Temperature, Air" and
        // "Rain Trace".
        m_frame->State.Parameter1 = 1;
        m_frame->State.Parameter2 = 20;
        m_frame->State.StartDate = Day(2024, 1, 31);
        m_frame->State.EndDate = Day(2024, 2, 2);
    }

    void Command(int id)
    {
        // The event is processed before this function returns, so a test can check files and
        // status texts straight after the call.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }

    wxString Status() const { return m_frame->StatusBar->GetStatusText(0); }
    // While a capture is active the status texts go to it, not to the bar.
    static wxString LastStatus(const test::LogCapture& capture)
    {
        // The marker tells "no status text at all" from an empty text, which a command sends when
        // it clears the status bar.
        wxString last = "<none>";
        for (const auto& e : capture.Entries())
            if (e.level == wxLOG_Status)
                last = e.text;
        return last;
    }
    static std::vector<wxString> ErrorsNaming(const test::LogCapture& capture, const wxString& path)
    {
        // Keeps the errors that mention the path, so a test can count how often one failure was
        // reported even when other errors were logged beside it.
        std::vector<wxString> out;
        for (const wxString& e : capture.Errors())
            if (e.Contains(path))
                out.push_back(e);
        return out;
    }
    static std::string ProgramLog()
    {
        // The log lies in the user data folder, outside the temporary folder, and may hold lines
        // from earlier commands. Tests therefore search it for text with their own path in it.
        return test::ReadBytes(Platform::UserDataFolder() + "/Nimbrel.log");
    }

    test::TempDir m_dir;
    wxWeakRef<MainFrame> m_frame;
    ScriptedChooser m_chooser;
};

// The expected file: a UTF-8 byte order mark, CRLF line ends and a header whose last column
// carries the default name. Trailing zeros are dropped, so 250 becomes 25 and 10 becomes 1. A
// missing value leaves its field empty but keeps the comma. A blank line marks each gap longer
// than 30 minutes.
const std::string kSmallCsv =
    "\xEF\xBB\xBF"
    "\"local_date_time\",\"Temperature, Air\",\"Rain Trace\","
    "\"Nimbrel-94786-Port_Macquarie_Airport-Temperature_Air+Rain_Trace-20240131-20240202\"\r\n"
    "2024-01-31 00:00:00,19.5,0\r\n"
    "2024-01-31 00:30:00,,0.2\r\n"
    "\r\n"
    "2024-01-31 01:01:00,-1.5,\r\n"
    "\r\n"
    "2024-02-02 00:00:00,25,1\r\n";

}  // namespace

TEST_F(MainFrameExport, DefaultNameHasStationParametersAndDates)
{
    OpenSmallStation();
    // True adds the displayed parameters to the name and false leaves them out; the export command
    // proposes the short form. In the file name "Temperature, Air" becomes Temperature_Air.
    EXPECT_EQ(m_frame->DefaultOutputName(true),
              "Nimbrel-94786-Port_Macquarie_Airport-Temperature_Air+Rain_Trace-20240131-20240202");
    EXPECT_EQ(m_frame->DefaultOutputName(false),
              "Nimbrel-94786-Port_Macquarie_Airport-20240131-20240202");
}

TEST_F(MainFrameExport, SaveDisplayedDataWritesTheCsvAndSaysWhere)
{
    OpenSmallStation();
    const wxString path = m_dir.File("shown.csv");
    m_chooser.answer = path;
    // The capture must exist before the command runs, since it receives the status texts and
    // errors logged from then on.
    test::LogCapture capture;
    Command(MainFrame::ID_SAVE_DATA);
    EXPECT_EQ(test::ReadBytes(path), kSmallCsv);
    EXPECT_EQ(LastStatus(capture), "Data Saved to: " + path);
    EXPECT_NE(ProgramLog().find("\"Saved Data: " + path.utf8_string() + "\""), std::string::npos);
    EXPECT_TRUE(capture.Errors().empty());

    ASSERT_EQ(m_chooser.requests.size(), 1u);
    const FileChooserRequest& asked = m_chooser.requests[0];
    EXPECT_EQ(asked.title, "Select Data Output File Name...");
    EXPECT_EQ(asked.wildcard, "Comma Separated (*.csv)|*.csv");
    EXPECT_EQ(asked.startFolder, m_dir.Path());
    // Only the beginning is compared, so the test does not fix what may follow the name, such as
    // an extension.
    EXPECT_TRUE(asked.fileName.StartsWith(
        "Nimbrel-94786-Port_Macquarie_Airport-Temperature_Air+Rain_Trace-20240131-20240202"));
}

TEST_F(MainFrameExport, DatesWithoutRecordsGiveTheHeaderOnly)
{
    OpenSmallStation();
    m_frame->State.StartDate = Day(2023, 1, 1);
    m_frame->State.EndDate = Day(2023, 1, 2);
    const wxString path = m_dir.File("none.csv");
    // Called directly, without dialog or menu event, to check the return value: a range without
    // records still counts as a successful save.
    ASSERT_TRUE(m_frame->SaveDisplayedData(path));
    const std::string text = test::ReadBytes(path);
    // The first line end must also be the last two bytes. An empty file fails too: find gives
    // npos, while size() - 2 wraps round to npos - 1.
    EXPECT_EQ(text.find("\r\n"), text.size() - 2) << "one line";
}

TEST_F(MainFrameExport, CancelledDialogDoesNothing)
{
    OpenSmallStation();
    for (int id : {int(MainFrame::ID_SAVE_DATA), int(MainFrame::ID_EXPORT_DATES)}) {
        // A known text is put in first, so an empty status afterwards proves that the command
        // cleared it. No capture is active here, so the bar itself receives the text.
        m_frame->StatusBar->SetStatusText("earlier text", 0);
        Command(id);
        EXPECT_EQ(Status(), "") << "the command begins by clearing the status text";
    }
    EXPECT_EQ(m_chooser.requests.size(), 2u);
    wxArrayString files;
    wxDir::GetAllFiles(m_dir.Path(), &files);
    EXPECT_TRUE(files.empty());
}

// A failed save names the failure once and keeps the file that was there;
// the status text follows all the same.
TEST_F(MainFrameExport, FailedSaveOfDisplayedDataKeepsTheOldFile)
{
    OpenSmallStation();
    const wxString path = m_dir.File("shown.csv");
    const std::string old = "kept\r\n";
    m_chooser.answer = path;

    struct Case {
        const char* name;
        bool badTime;
        wxString error;
    };
    // The two cases fail at different stages: one on a record that cannot be formatted, the other
    // while the file is written. Only the second message contains the path, which explains the
    // different counts expected below.
    const Case cases[] = {
        {"bad time", true, "Bad time string found: 2024-01-31 0x:45:00"},
        {"write error", false, "Error Writing to File: " + path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::WriteBytes(path, old));
        auto& records = m_frame->State.Database.records;
        // Index 3 lies between 00:30 and 01:01, inside the displayed range, so two good rows come
        // before the bad one.
        if (c.badTime)
            records.insert(std::next(records.begin(), 3), Rec("2024-01-31 0x:45:00", 1, 1));
        // Both cases use the same path, so the log is removed first; a line found later must come
        // from this run of the command.
        if (wxFileExists(Platform::UserDataFolder() + "/Nimbrel.log"))
            wxRemoveFile(Platform::UserDataFolder() + "/Nimbrel.log");
        // The overwrite question comes first: the user agrees.
        test::LogCapture capture;
        if (c.badTime) {
            // The macro answers the modal question with Yes and fails the test if the question
            // does not appear. The old file makes the question necessary.
            wxTEST_DIALOG(Command(MainFrame::ID_SAVE_DATA),
                          wxExpectModal<wxMessageDialog>(wxID_YES).Describe("overwrite"));
        } else {
            // Half the size of the expected CSV, so the write cannot finish. The limit ends with
            // this block, before the next case has to write its own files.
            FileSizeLimit limit(kSmallCsv.size() / 2);
            wxTEST_DIALOG(Command(MainFrame::ID_SAVE_DATA),
                          wxExpectModal<wxMessageDialog>(wxID_YES).Describe("overwrite"));
        }
        ASSERT_FALSE(capture.Errors().empty());
        EXPECT_EQ(capture.Errors()[0], c.error);
        EXPECT_EQ(ErrorsNaming(capture, path).size(), c.badTime ? 0u : 1u) << "reported once";
        // The command names the file in the status bar and the program log
        // whatever the outcome, after the error.
        // (The size limit of the write error keeps the program log short too.)
        EXPECT_EQ(LastStatus(capture), "Data Saved to: " + path);
        if (c.badTime) {
            EXPECT_NE(ProgramLog().find("\"Saved Data: " + path.utf8_string() + "\""),
                      std::string::npos);
        }
        // Equal bytes show that the old file was neither emptied nor partly overwritten before the
        // failure.
        EXPECT_EQ(test::ReadBytes(path), old);
        // Takes out the bad record again, so that the next case can fail only because of the size
        // limit.
        if (c.badTime)
            records.erase(std::next(records.begin(), 3));
    }
    wxArrayString files;
    wxDir::GetAllFiles(m_dir.Path(), &files, wxEmptyString, wxDIR_FILES);
    EXPECT_EQ(files.size(), 1u) << "no temporary file is left";
}

TEST_F(MainFrameExport, ExportWriterFollowsTheExtensionExactly)
{
    OpenSmallStation();
    struct Case {
        const char* name;
        std::string start;
    };
    // The extension is compared with case: .JSON and .ZIP in capitals, like an unknown extension,
    // give the CSV form. The zip case looks for the signature that begins a zip archive.
    const Case cases[] = {
        {"out.csv", "\xEF\xBB\xBFproductID,wmo,name,lat,lon,local_date_time"},
        {"out.json", "\xEF\xBB\xBF{\r\n   \"observations\": {"},
        {"out.zip", "PK\x03\x04"},
        {"upper.JSON", "\xEF\xBB\xBFproductID,"},
        {"upper.ZIP", "\xEF\xBB\xBFproductID,"},
        {"none.txt", "\xEF\xBB\xBFproductID,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = m_dir.File(c.name);
        m_chooser.answer = path;
        test::LogCapture capture;
        Command(MainFrame::ID_EXPORT_DATES);
        EXPECT_TRUE(capture.Errors().empty());
        // Only the start of each file is compared, enough to tell the writers apart. The Canberra
        // test below checks the values in the JSON and zip files.
        EXPECT_EQ(test::ReadBytes(path).substr(0, c.start.size()), c.start);
        EXPECT_EQ(LastStatus(capture), "Displayed dates Exported to: " + path);
    }
    const std::string log = ProgramLog();
    EXPECT_NE(log.find("\"Dates: 2024-01-31 - 2024-02-02\""), std::string::npos);
    EXPECT_NE(log.find("\"Exported to: " + m_dir.File("out.zip").utf8_string() + "\""),
              std::string::npos);

    ASSERT_FALSE(m_chooser.requests.empty());
    const FileChooserRequest& asked = m_chooser.requests[0];
    EXPECT_EQ(asked.wildcard, ExportFileFilter);
    EXPECT_EQ(asked.title, "Select Data Output File Name...");
    EXPECT_TRUE(asked.fileName.StartsWith("Nimbrel-94786-Port_Macquarie_Airport-20240131-20240202"));
}

TEST_F(MainFrameExport, ExportOfDatesWithoutDataWritesNothing)
{
    OpenSmallStation();
    // The range ends years before the first record, so the export finds nothing to write.
    m_frame->State.StartDate = Day(2020, 1, 1);
    m_frame->State.EndDate = Day(2020, 1, 5);
    const wxString path = m_dir.File("empty.csv");
    m_chooser.answer = path;
    test::LogCapture capture;
    Command(MainFrame::ID_EXPORT_DATES);
    EXPECT_EQ(capture.Errors(), std::vector<wxString>{"Found no data between specified dates."});
    EXPECT_FALSE(wxFileExists(path));
    EXPECT_EQ(LastStatus(capture), "");
}

TEST_F(MainFrameExport, FailedExportClaimsNoSuccessAndKeepsTheOldFile)
{
    OpenSmallStation();
    for (const char* name : {"old.csv", "old.json", "old.zip"}) {
        SCOPED_TRACE(name);
        const wxString path = m_dir.File(name);
        // The old file is larger than the limit below, so it has to be written before the limit is
        // in force. Its size and content also differ from any export, which makes a partial
        // overwrite visible.
        const std::string old(4000, 'o');
        ASSERT_TRUE(test::WriteBytes(path, old));
        m_chooser.answer = path;
        test::LogCapture capture;
        {
            FileSizeLimit limit(300);  // each export is larger
            wxTEST_DIALOG(Command(MainFrame::ID_EXPORT_DATES),
                          wxExpectModal<wxMessageDialog>(wxID_YES).Describe("overwrite"));
        }
        EXPECT_FALSE(ErrorsNaming(capture, path).empty());
        EXPECT_EQ(LastStatus(capture), "");
        EXPECT_EQ(test::ReadBytes(path), old);
        EXPECT_EQ(ProgramLog().find("\"Exported to: " + path.utf8_string()), std::string::npos);
    }
}

// The Canberra station, opened as the program opens it, exported through the
// command and read back through the program's own readers.
TEST_F(MainFrameExport, CanberraExportsReadBackAsTheDisplayedRecords)
{
    {
        // Builds the database from several source files and saves it. The block discards this
        // list, so what follows uses only the data read back from the zip.
        WeatherList imported;
        const char* files[] = {"IDN60903.94926-2015-07.axf", "IDN60903.94926-2016-01.json",
                               "IDN60903.94926-2024-01-31T1351.json",
                               "IDN60903.94926-2024-01-31T1721.json"};
        for (const char* name : files) {
            WeatherList file;
            const wxString path = test::DataPath(wxString("bureau/") + name);
            ASSERT_TRUE(path.EndsWith(".axf") ? file.LoadAXFFile(path) : file.LoadJSONFile(path));
            // True until records have been imported, so the position comes from the first file and
            // later files do not replace it.
            if (imported.records.empty()) {
                imported.lat = file.lat;
                imported.lon = file.lon;
            }
            ASSERT_TRUE(imported.ImportList(file));
        }
        ASSERT_TRUE(imported.SaveDatabase(m_dir.Path()));
    }
    WeatherList& db = m_frame->State.Database;
    ASSERT_TRUE(db.LoadFromZip(m_dir.File("Nimbrel-94926-Canberra.zip")));
    m_frame->State.DatabaseOpen = true;
    m_frame->State.StartDate = Day(2024, 1, 29);
    m_frame->State.EndDate = Day(2024, 1, 31);

    // The expected records are picked here, independently of the program's own selection. Times in
    // this fixed format sort as text in time order. The pointers refer into db.records, which must
    // not change while they are in use.
    std::vector<const WeatherRecord*> shown;
    for (const WeatherRecord& r : db.records)
        if (r.local_date_time >= "2024-01-29 00:00:00" && r.local_date_time <= "2024-01-31 00:00:00")
            shown.push_back(&r);
    // Guards against a comparison of almost nothing. Two days of half-hourly records with both
    // midnights would be 2 * 48 + 1 = 97.
    ASSERT_GT(shown.size(), 90u);

    for (const char* name : {"canberra.json", "canberra.zip"}) {
        SCOPED_TRACE(name);
        const wxString path = m_dir.File(name);
        m_chooser.answer = path;
        Command(MainFrame::ID_EXPORT_DATES);
        // Stops here if the export failed, so that the readers are not given a file that was never
        // written.
        ASSERT_EQ(Status(), "Displayed dates Exported to: " + path);
        WeatherList back;
        ASSERT_TRUE(path.EndsWith("json") ? back.LoadJSONFile(path) : back.LoadFromZip(path));
        EXPECT_EQ(back.wmo, "94926");
        EXPECT_EQ(back.name, "Canberra");
        // Must hold before the loop, which advances the iterator once for each shown record
        // without checking for the end.
        ASSERT_EQ(back.records.size(), shown.size());
        auto it = back.records.begin();
        for (const WeatherRecord* r : shown) {
            const WeatherRecord& b = *it++;
            // Adds the record's time to a failure message, since the same comparisons run for
            // dozens of records.
            SCOPED_TRACE(r->local_date_time);
            EXPECT_EQ(b.local_date_time, r->local_date_time);
            EXPECT_EQ(b.utc_date_time, r->utc_date_time);
            EXPECT_EQ(b.air_temp, r->air_temp);
            EXPECT_EQ(b.rain_trace, r->rain_trace);
            EXPECT_EQ(b.press_msl, r->press_msl);
            EXPECT_EQ(b.wind_dir, r->wind_dir);
            EXPECT_EQ(b.gust_kmh, r->gust_kmh);
            EXPECT_EQ(b.cloud, r->cloud);
            EXPECT_EQ(b.vis_km, r->vis_km);
            EXPECT_EQ(b.weather, r->weather);
        }
    }
}

// Ctrl+E as the user presses it, once the File menu carries the command.
TEST_F(MainFrameExport, CtrlEExportsThroughTheMenu)
{
    // Without the menu item there is no accelerator to test, so the test is skipped rather than
    // failed.
    wxMenuBar* bar = m_frame->GetMenuBar();
    if (!bar || !bar->FindItem(MainFrame::ID_EXPORT_DATES))
        GTEST_SKIP() << "the File menu has no Export Displayed Dates item yet";
    OpenSmallStation();
    const wxString path = m_dir.File("keyed.csv");
    m_chooser.answer = path;
    m_frame->Show();
    m_frame->Raise();
    // The simulator sends real key input to whatever has the focus, so the window must be on
    // screen and focused before the key is pressed.
    ASSERT_TRUE(test::PumpUntil([&] { return m_frame->IsShownOnScreen(); }));
    m_frame->SetFocus();
    test::PumpUntilIdle();
    wxUIActionSimulator sim;
    sim.Char('e', wxMOD_CONTROL);
    // The key press arrives through the event loop, not during the call above, so events are
    // pumped until the file appears.
    EXPECT_TRUE(test::PumpUntil([&] { return wxFileExists(path); }));
    EXPECT_EQ(Status(), "Displayed dates Exported to: " + path);
}
