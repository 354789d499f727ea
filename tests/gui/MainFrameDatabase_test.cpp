// The main window opens and closes station databases made by the program's
// own import of real Bureau files: station details, date pickers with their
// ranges, recent files, enabling, and the failure paths.
#include "CommandTestSupport.h"
#include "GuiTestSupport.h"
#include "MainFrame.h"
#include "MainFrameChartStations.h"
#include "Platform.h"
#include "TestSupport.h"
#include "WeatherPlot.h"
#include "DateHelpers.h"
#include "kywxFileCommon.h"
#include "kywxFileDialogs.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// A file chooser that answers the open dialog with a set path and remembers
// the folder it was asked to start in.
class ScriptedChooser : public FileChooser {
public:
    // An empty answer stands for the user cancelling the dialog.
    wxString answer;
    wxString startFolder;
    // Counts cancelled dialogs too, so a test can tell that exactly one dialog came up.
    int opened = 0;

    int OpenOne(const FileChooserRequest& request, FileChooserResult& result) override
    {
        ++opened;
        // Noted before the cancel check, so a test can also see where a cancelled dialog would
        // have started.
        startFolder = request.startFolder;
        if (answer.empty())
            return wxID_CANCEL;
        result.path = answer;
        result.folder = wxFileName(answer).GetPath();
        return wxID_OK;
    }
    // The tests script only the single-file open dialog. The other dialogs answer as if cancelled
    // and leave their results untouched.
    int OpenSeveral(const FileChooserRequest&, FileChooserResult&) override { return wxID_CANCEL; }
    int Save(const FileChooserRequest&, FileChooserResult&) override { return wxID_CANCEL; }
    int ChooseFolder(wxWindow*, const wxString&, const wxString&, long, wxString&) override
    {
        return wxID_CANCEL;
    }
};

// Imports two real stations once for the whole suite and gives each test its own shown window with
// an empty user data folder. The imported files are shared, so tests must leave them as they are;
// a test that needs a damaged, deleted or special file makes it in a temporary folder of its own.
class MainFrameDatabaseTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Made once: the import is the slow part.
        folder = new test::TempDir;
        canberra = new wxString(test::ImportStation(
            folder->Path(),
            {"IDN60903.94926-2024-01-31T1351.json", "IDN60903.94926-2024-01-31T1721.json"},
            "94926", "Canberra"));
        sydney = new wxString(test::ImportStation(
            folder->Path(), {"IDN60901.94768-2017-09.json"}, "94768", "Sydney - Observatory Hill"));
    }
    static void TearDownTestSuite()
    {
        delete canberra;
        delete sydney;
        delete folder;
    }

    void SetUp() override
    {
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
        frame = new MainFrame(nullptr, wxID_ANY);
        // The File menu's builder makes the recent-files list; without it the
        // window works on one of its own.
        if (!frame->RecentFiles)
            frame->RecentFiles = new wxFileHistory(9, wxID_FILE1);
        frame->Show();
        ASSERT_TRUE(test::PumpUntil([&] { return frame->IsShownOnScreen(); }));
        test::PumpUntilIdle();
    }
    void TearDown() override
    {
        // A test registers a chooser that lives on its own stack and is gone by now. The
        // registration is dropped first, before the window handles any more events.
        FileChooser::Set(nullptr);
        if (frame) {
            frame->Destroy();
            test::PumpUntilIdle();
        }
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
    }

    // Returns copies of the paths from the top of the list downwards, so a test can keep the list
    // from before a step and compare it afterwards.
    std::vector<wxString> Recent() const
    {
        std::vector<wxString> paths;
        for (size_t i = 0; i < frame->RecentFiles->GetCount(); ++i)
            paths.push_back(frame->RecentFiles->GetHistoryFile(i));
        return paths;
    }

    // The eight chart controls.
    std::vector<wxWindow*> ChartControls() const
    {
        return {frame->StartDatePicker, frame->EndDatePicker, frame->Parameter1Choice,
                frame->Parameter2Choice, frame->Min1Field, frame->Max1Field,
                frame->Min2Field, frame->Max2Field};
    }

    // Static, because SetUpTestSuite runs before any fixture object exists. Pointers put off the
    // construction until then, so no import runs during static initialization.
    static test::TempDir* folder;
    static wxString* canberra;
    static wxString* sydney;
    wxWeakRef<MainFrame> frame;
};

test::TempDir* MainFrameDatabaseTest::folder = nullptr;
wxString* MainFrameDatabaseTest::canberra = nullptr;
wxString* MainFrameDatabaseTest::sydney = nullptr;

// Takes the date with the year first and gives midnight of that day, which is what GetDateOnly
// returns and so can be compared with it directly.
wxDateTime Day(int y, wxDateTime::Month m, int d)
{
    return wxDateTime(wxDateTime::wxDateTime_t(d), m, y);
}

}  // namespace

// Looks at the window just as SetUp leaves it, with no station opened yet.
TEST_F(MainFrameDatabaseTest, BeforeAnyOpenDetailsAreEmptyAndChartControlsDisabled)
{
    for (wxTextCtrl* field : {frame->ProductIdField, frame->WmoIdField, frame->SiteNameField,
                              frame->FirstEntryField, frame->LastEntryField,
                              frame->LatitudeField, frame->LongitudeField}) {
        EXPECT_EQ(field->GetValue(), "");
        EXPECT_FALSE(field->IsEditable());
    }
    for (wxWindow* control : ChartControls())
        EXPECT_FALSE(control->IsEnabled()) << control->GetId();
    // Once shown, the choices show the chart's parameters.
    EXPECT_EQ(frame->Parameter1Choice->GetSelection(), frame->State.Parameter1);
    EXPECT_EQ(frame->Parameter2Choice->GetSelection(), frame->State.Parameter2);
    // The index in the choice is the parameter number itself: entry 0 is blank and entry 1 is the
    // first name. Sorting the entries or inserting one would break this mapping.
    EXPECT_EQ(frame->Parameter1Choice->GetString(1), ParameterNames[1]);
    EXPECT_EQ(frame->Parameter1Choice->GetString(0), "");
    EXPECT_EQ(frame->Parameter1Choice->GetCount(), unsigned(WeatherParameterCount));
    EXPECT_EQ(frame->StatusBar->GetStatusText(1), "");
    EXPECT_EQ(frame->StatusBar->GetStatusText(2), "");
}

// Takes one window through a whole session: open a station, replace it by another, close it. The
// expected details come from loading the same file a second time without the window, and fixed
// values beside them catch an error that both loads would share.
TEST_F(MainFrameDatabaseTest, OpeningAnImportedStationFillsDetailsPickersRecentAndEnabling)
{
    WeatherList expected;
    ASSERT_TRUE(expected.LoadFromZip(*canberra));
    ASSERT_GT(expected.records.size(), 156u) << "the two overlapping files merged";

    frame->FileOpen(*canberra);
    test::PumpUntilIdle();

    EXPECT_TRUE(frame->State.DatabaseOpen);
    EXPECT_EQ(frame->WmoIdField->GetValue(), "94926");
    EXPECT_EQ(frame->SiteNameField->GetValue(), "Canberra");
    EXPECT_EQ(frame->ProductIdField->GetValue(), expected.history_product);
    EXPECT_FALSE(frame->ProductIdField->GetValue().empty());
    EXPECT_EQ(frame->LatitudeField->GetValue(), FormatNumber(expected.lat, 6));
    EXPECT_EQ(frame->LongitudeField->GetValue(), FormatNumber(expected.lon, 6));
    // The comparison above runs both sides through FormatNumber, so it would pass whatever that
    // function returned. The fixed texts show that no trailing zeros appear.
    EXPECT_EQ(frame->LatitudeField->GetValue(), "-35.3");
    EXPECT_EQ(frame->LongitudeField->GetValue(), "149.2");
    // The %c format follows the locale, so the expected text is formatted in the same way instead
    // of being written out here.
    EXPECT_EQ(frame->FirstEntryField->GetValue(), expected.first_local.Format("%c"));
    EXPECT_EQ(frame->LastEntryField->GetValue(), expected.last_local.Format("%c"));
    EXPECT_EQ(expected.first_local.GetDateOnly(), Day(2024, wxDateTime::Jan, 28));
    EXPECT_EQ(expected.last_local.GetDateOnly(), Day(2024, wxDateTime::Jan, 31));

    // Dates: the first entry's day to the day after the last entry's.
    EXPECT_EQ(frame->State.StartDate, Day(2024, wxDateTime::Jan, 28));
    // The end date is a midnight. Only the midnight of the following day lies after all entries of
    // 31 January.
    EXPECT_EQ(frame->State.EndDate, Day(2024, wxDateTime::Feb, 1));
    EXPECT_EQ(frame->StartDatePicker->GetValue().GetDateOnly(), Day(2024, wxDateTime::Jan, 28));
    EXPECT_EQ(frame->EndDatePicker->GetValue().GetDateOnly(), Day(2024, wxDateTime::Feb, 1));
    wxDateTime low, high;
    // The bounds keep the two dates from crossing. With 28 January to 1 February set, the start
    // can go up to 31 January, one day short of the end, and the end can go back to 28 January.
    frame->StartDatePicker->GetRange(&low, &high);
    EXPECT_FALSE(low.IsValid()) << "the start picker has no lower bound";
    ASSERT_TRUE(high.IsValid());
    EXPECT_EQ(high.GetDateOnly(), Day(2024, wxDateTime::Jan, 31));
    frame->EndDatePicker->GetRange(&low, &high);
    ASSERT_TRUE(low.IsValid());
    EXPECT_EQ(low.GetDateOnly(), Day(2024, wxDateTime::Jan, 28));
    EXPECT_FALSE(high.IsValid()) << "the end picker has no upper bound";

    EXPECT_EQ(Recent(), std::vector<wxString>{*canberra});
    for (wxWindow* control : ChartControls())
        EXPECT_TRUE(control->IsEnabled()) << control->GetId();
    EXPECT_EQ(frame->StatusBar->GetStatusText(1), "Canberra");
    EXPECT_EQ(frame->StatusBar->GetStatusText(2), "Nimbrel-94926-Canberra.zip");
    EXPECT_TRUE(frame->State.Chart->PlotReady) << "a complete chart was drawn";

    // Another station replaces it; the recent list has the newest first.
    frame->FileOpen(*sydney);
    test::PumpUntilIdle();
    EXPECT_EQ(frame->WmoIdField->GetValue(), "94768");
    EXPECT_EQ(frame->SiteNameField->GetValue(), "Sydney - Observatory Hill");
    EXPECT_EQ(Recent(), (std::vector<wxString>{*sydney, *canberra}));

    // Closing empties everything and disables the controls again.
    wxCommandEvent close(wxEVT_MENU, wxID_CLEAR);
    // ProcessEvent runs the handler before it returns and involves neither the menu nor the
    // keyboard; the shortcuts have a test of their own below.
    frame->GetEventHandler()->ProcessEvent(close);
    test::PumpUntilIdle();
    EXPECT_FALSE(frame->State.DatabaseOpen);
    EXPECT_TRUE(frame->State.Database.records.empty());
    EXPECT_EQ(frame->WmoIdField->GetValue(), "");
    EXPECT_EQ(frame->FirstEntryField->GetValue(), "");
    for (wxWindow* control : ChartControls())
        EXPECT_FALSE(control->IsEnabled()) << control->GetId();
    EXPECT_EQ(frame->StatusBar->GetStatusText(1), "");
    EXPECT_EQ(frame->StatusBar->GetStatusText(2), "");
    EXPECT_FALSE(frame->State.Chart->PlotReady);
    EXPECT_EQ(Recent().size(), 2u) << "closing keeps the recent list";
}

// With one record the first and the last entry are the same moment. The end date must still come
// out a day later, or the range would be empty.
TEST_F(MainFrameDatabaseTest, ASingleEntryGivesThatDayAndTheNext)
{
    test::TempDir dir;
    const wxString path = dir.File("one.zip");
    ASSERT_TRUE(test::WriteStation(path, {{"2024-03-05 18:30:00", [](WeatherRecord& r) {
                                               // Temperatures are stored in tenths of a degree, so
                                               // this is 21.5.
                                               r.air_temp = 215;
                                           }}}));
    frame->FileOpen(path);
    test::PumpUntilIdle();
    ASSERT_TRUE(frame->State.DatabaseOpen);
    EXPECT_EQ(frame->StartDatePicker->GetValue().GetDateOnly(), Day(2024, wxDateTime::Mar, 5));
    EXPECT_EQ(frame->EndDatePicker->GetValue().GetDateOnly(), Day(2024, wxDateTime::Mar, 6));
    // The test sets no position, so these values are the ones WriteStation puts into a handmade
    // station.
    EXPECT_EQ(frame->LatitudeField->GetValue(), "-35.25");
    EXPECT_EQ(frame->LongitudeField->GetValue(), "149.125");
}

// Tries two kinds of failure, a file that is no zip and a station without records. A good station
// is open each time, which shows that a failed open also closes the one before it.
TEST_F(MainFrameDatabaseTest, ADamagedOrEmptyFileLeavesNothingOpenAndTheRecentListAsItWas)
{
    test::TempDir dir;
    const wxString damaged = dir.File("damaged.zip");
    // The four bytes at the front are the signature of a zip entry, so a look at the beginning of
    // the file alone would accept it.
    ASSERT_TRUE(test::WriteBytes(damaged, "PK\x03\x04 this is no zip at all"));
    const wxString empty = dir.File("empty.zip");
    ASSERT_TRUE(test::WriteStation(empty, {}));

    for (const wxString& bad : {damaged, empty}) {
        frame->FileOpen(*canberra);
        test::PumpUntilIdle();
        ASSERT_TRUE(frame->State.DatabaseOpen);
        // Taken after the good station is opened again, because that open may itself change the
        // list.
        const std::vector<wxString> recentBefore = Recent();

        // Capturing starts only here, so nothing logged while the good station was opened is
        // counted.
        test::LogCapture capture;
        frame->FileOpen(bad);
        const std::vector<wxString> texts = capture.Texts();
        const std::vector<wxString> errors = capture.Errors();
        ASSERT_GE(errors.size(), 2u) << "the reader's own error, then the window's";
        EXPECT_EQ(errors.back(), "Error loading database file:\n" + bad);
        // The reader's error comes first, the status text between the two.
        const auto status = std::find(texts.begin(), texts.end(), "Load error!");
        ASSERT_NE(status, texts.end());
        // The first error is the reader's and the last one the window's. Both are looked up in the
        // one list of all texts, where a smaller iterator means an earlier message.
        const auto reader = std::find(texts.begin(), texts.end(), errors.front());
        const auto window = std::find(texts.begin(), texts.end(), errors.back());
        EXPECT_LT(reader, status);
        EXPECT_LT(status, window);

        EXPECT_FALSE(frame->State.DatabaseOpen) << bad.utf8_string();
        EXPECT_TRUE(frame->State.Database.records.empty());
        EXPECT_EQ(frame->WmoIdField->GetValue(), "");
        EXPECT_EQ(Recent(), recentBefore);
    }
}

// Opens ten files for a list of nine. After station0 to station9 the list runs from station9 down
// to station1.
TEST_F(MainFrameDatabaseTest, RecentListKeepsNineNewestFirstAndMovesAReopenedFileUp)
{
    test::TempDir dir;
    std::vector<wxString> paths;
    for (int i = 0; i < 10; ++i) {
        paths.push_back(dir.File(wxString::Format("station%i.zip", i)));
        // No change function is given for the record, since only the path matters here.
        ASSERT_TRUE(test::WriteStation(paths.back(), {{"2024-03-05 18:30:00", nullptr}}));
        frame->FileOpen(paths.back());
    }
    // The reverse iterators read from the newest path to the oldest, and nine steps stop just
    // before station0.
    std::vector<wxString> expected(paths.rbegin(), paths.rbegin() + 9);
    EXPECT_EQ(Recent(), expected) << "the tenth pushes the oldest out";

    // Opening the second entry through the recent list moves it to the top.
    wxCommandEvent pick(wxEVT_MENU, wxID_FILE2);
    frame->GetEventHandler()->ProcessEvent(pick);
    // Before the pick, station9 was first and station8 second. They change places and the size
    // stays at nine, so the reopened file is moved and not entered a second time.
    EXPECT_EQ(Recent().front(), paths[8]);
    EXPECT_EQ(Recent()[1], paths[9]);
    EXPECT_EQ(Recent().size(), 9u);

    // "Clear Recent History" empties the list, also when it is empty.
    for (int i = 0; i < 2; ++i) {
        wxCommandEvent clear(wxEVT_MENU, MainFrame::ID_DEL_RECENT);
        frame->GetEventHandler()->ProcessEvent(clear);
        EXPECT_TRUE(Recent().empty());
    }
}

// The file that will vanish is opened first and Canberra after it. That puts the missing file in
// second place, where wxID_FILE2 points, and leaves a good station open when it is picked.
TEST_F(MainFrameDatabaseTest, ARecentEntryWhoseFileIsGoneIsReportedAndRemoved)
{
    test::TempDir dir;
    const wxString gone = dir.File("gone.zip");
    ASSERT_TRUE(test::WriteStation(gone, {{"2024-03-05 18:30:00", nullptr}}));
    frame->FileOpen(gone);
    frame->FileOpen(*canberra);
    ASSERT_TRUE(wxRemoveFile(gone));
    ASSERT_EQ(Recent(), (std::vector<wxString>{*canberra, gone}));

    test::LogCapture capture;
    wxCommandEvent pick(wxEVT_MENU, wxID_FILE2);
    frame->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(capture.Errors(), std::vector<wxString>{"Error - File not found:\n" + gone});
    EXPECT_EQ(Recent(), std::vector<wxString>{*canberra});
    // Unlike a damaged file, a missing one costs the user nothing that is open. Closing the old
    // station before looking for the new file would fail here.
    EXPECT_TRUE(frame->State.DatabaseOpen) << "the open database stays open";
    EXPECT_EQ(frame->SiteNameField->GetValue(), "Canberra");

    // An identifier beyond the list is ignored.
    wxCommandEvent beyond(wxEVT_MENU, wxID_FILE9);
    // Only one entry is left, so the ninth identifier points past the end of the list.
    frame->GetEventHandler()->ProcessEvent(beyond);
    EXPECT_EQ(Recent().size(), 1u);
}

// Follows the start folder through four dialogs: a station inside the database folder, one
// elsewhere, a cancelled dialog, and a cancelled one with no database folder set.
TEST_F(MainFrameDatabaseTest, TheOpenDialogStartsInTheDatabaseFolderAndNeverMovesIt)
{
    ScriptedChooser chooser;
    FileChooser::Set(&chooser);
    frame->DatabaseFolder = folder->Path();
    chooser.answer = *canberra;
    wxCommandEvent open(wxEVT_MENU, wxID_OPEN);
    frame->GetEventHandler()->ProcessEvent(open);
    EXPECT_EQ(chooser.opened, 1);
    EXPECT_EQ(chooser.startFolder, folder->Path());
    EXPECT_TRUE(frame->State.DatabaseOpen);

    // A station elsewhere: the folder stays; a cancelled dialog keeps the
    // open database.
    test::TempDir elsewhere;
    const wxString other = elsewhere.File("other.zip");
    ASSERT_TRUE(test::WriteStation(other, {{"2024-03-05 18:30:00", nullptr}}));
    chooser.answer = other;
    frame->GetEventHandler()->ProcessEvent(open);
    EXPECT_EQ(frame->DatabaseFolder, folder->Path());
    // Handmade is the site name in files made by WriteStation, so it proves that the second
    // station really replaced Canberra.
    EXPECT_EQ(frame->SiteNameField->GetValue(), "Handmade");
    chooser.answer.clear();
    frame->GetEventHandler()->ProcessEvent(open);
    EXPECT_EQ(chooser.startFolder, folder->Path());
    EXPECT_TRUE(frame->State.DatabaseOpen);
    EXPECT_EQ(frame->SiteNameField->GetValue(), "Handmade");

    // Without a database folder the dialog starts in the application's folder.
    frame->DatabaseFolder.clear();
    // The answer is still empty from the step before, so this dialog is cancelled too and only its
    // start folder counts.
    frame->GetEventHandler()->ProcessEvent(open);
    EXPECT_EQ(chooser.startFolder, kyFileCommon::GetStartFolder(Platform::AppDocumentsFolder()));
}

// The third of four records has a local time that cannot exist, with hour 25. Loading must name it
// once and go on, and drawing the chart again must not repeat the message.
TEST_F(MainFrameDatabaseTest, ABadTimeIsReportedOnceAtLoadAndNotOnRedraw)
{
    test::TempDir dir;
    const wxString path = dir.File("badtime.zip");
    // Makes the change function for one record. The inner lambda holds tenths by value, because it
    // is called after air has returned.
    const auto air = [](int tenths) { return [tenths](WeatherRecord& r) { r.air_temp = tenths; }; };
    ASSERT_TRUE(test::WriteStation(path, {{"2024-03-05 10:00:00", air(100)},
                                          {"2024-03-05 10:30:00", air(110)},
                                          {"2024-03-05 10:45:00",
                                           [](WeatherRecord& r) {
                                               r.air_temp = 120;
                                               // Replaces the valid 10:45 given for this record;
                                               // the expected message quotes exactly this text.
                                               r.local_date_time = "2024-03-05 25:00:00";
                                           }},
                                          {"2024-03-05 11:00:00", air(130)}}));
    test::LogCapture capture;
    frame->FileOpen(path);
    EXPECT_EQ(capture.Errors(), std::vector<wxString>{"Bad time string found: 2024-03-05 25:00:00"});
    ASSERT_TRUE(frame->State.DatabaseOpen);
    // 130 tenths are 13.0, the highest value, and it stands after the bad record. Reading that
    // stopped at the bad time would leave the maximum lower.
    EXPECT_EQ(frame->State.DataMax1, 13.0) << "the records after the bad one still count";
    // Drops the message from loading, so that whatever is captured from here on comes from the
    // redraws.
    capture.Clear();
    for (int i = 0; i < 3; ++i)
        frame->Redraw();
    EXPECT_TRUE(capture.Errors().empty());
}

// As the user does it: Ctrl+O opens the chosen station, Ctrl+N closes it,
// and the close command is greyed before and after.
TEST_F(MainFrameDatabaseTest, ControlOOpensAndControlNClosesThroughTheKeyboard)
{
    ScriptedChooser chooser;
    FileChooser::Set(&chooser);
    chooser.answer = *canberra;
    wxMenuItem* close = frame->GetMenuBar()->FindItem(wxID_CLEAR);
    ASSERT_NE(close, nullptr);
    // The enabled state of a menu item follows from update events, so they are sent by hand before
    // it is read. Later in the test, pumping until idle does the same.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(close->IsEnabled());

    ASSERT_TRUE(test::FocusForKeys(frame->Min1Field));
    // Collects what is written to stderr during both shortcuts, so that a toolkit warning in
    // either of them fails the test at the end.
    test::StderrCapture errors;
    wxUIActionSimulator sim;
    sim.Char('O', wxMOD_CONTROL);
    // The simulated key only enters the event queue. The station opens while events are pumped, so
    // the test waits for the state to change.
    ASSERT_TRUE(test::PumpUntil([&] { return frame->State.DatabaseOpen; }));
    EXPECT_EQ(frame->SiteNameField->GetValue(), "Canberra");
    test::PumpUntilIdle();
    EXPECT_TRUE(close->IsEnabled());
    EXPECT_TRUE(frame->Min1Field->IsEnabled());

    // The open has enabled the chart controls in the meantime, so the focus is asked for afresh
    // before the next shortcut.
    ASSERT_TRUE(test::FocusForKeys(frame->Min1Field));
    sim.Char('N', wxMOD_CONTROL);
    ASSERT_TRUE(test::PumpUntil([&] { return !frame->State.DatabaseOpen; }));
    test::PumpUntilIdle();
    EXPECT_FALSE(close->IsEnabled());
    EXPECT_EQ(frame->SiteNameField->GetValue(), "");
    const std::string err = errors.Text();
    EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
}

// A station that takes a while to load: the busy cursor shows and windows
// still repaint meanwhile.
TEST_F(MainFrameDatabaseTest, ALongOpenShowsTheBusyCursorAndWindowsStillRepaint)
{
    test::TempDir dir;
    const wxString path = dir.File("two-years.zip");
    std::vector<test::HandRecord> records;
    wxDateTime t(1, wxDateTime::Jan, 2022, 0, 0, 0);
    // Two years of half-hourly records make 2 * 365 * 48 = 35040 entries. The temperatures repeat
    // from 0 to 399 tenths, that is 0.0 to 39.9.
    for (int i = 0; i < 2 * 365 * 48; ++i, t += wxTimeSpan::Minutes(30))
        records.push_back({t.Format("%Y-%m-%d %H:%M:%S").utf8_string(),
                           [i](WeatherRecord& r) { r.air_temp = int16_t(i % 400); }});
    ASSERT_TRUE(test::WriteStation(path, records));

    // A window that has nothing to do with the station. It can repaint during the load only if
    // paint events are let through while FileOpen is still running.
    wxFrame* other = new wxFrame(nullptr, wxID_ANY, "another window", wxPoint(0, 0), wxSize(200, 100));
    other->Show();
    test::PumpUntilIdle();
    int paints = 0;
    // One repaint without the busy cursor turns this false for good. That is why the window's
    // first painting is finished before the handler is bound.
    bool busy = true;
    other->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        // A paint handler has to create a wxPaintDC even if it draws nothing; otherwise the window
        // can stay marked as needing a repaint.
        wxPaintDC dc(other);
        ++paints;
        busy = busy && wxIsBusy();
    });
    // Opened from the event loop, as a command is.
    int paintsDuringOpen = -1;
    frame->CallAfter([&] {
        // Refresh only marks the window for painting. The count is reset and FileOpen called
        // without going back to the event loop, so each paint counted below happened inside the
        // open.
        other->Refresh();
        paints = 0;
        frame->FileOpen(path);
        // Copied at once, so that paints after the open do not count. The value also tells the
        // waiting test that the open has returned.
        paintsDuringOpen = paints;
    });
    // The start value of -1 means that the open has not finished. Zero ends the wait as well, so
    // an open without repaints fails at its own check below and not as a timeout. The larger limit
    // leaves time for the long load.
    ASSERT_TRUE(test::PumpUntil([&] { return paintsDuringOpen >= 0; }, 20000));
    EXPECT_TRUE(frame->State.DatabaseOpen);
    EXPECT_GE(paintsDuringOpen, 1) << "the other window repainted while the station loaded";
    EXPECT_TRUE(busy) << "under the busy cursor";
    EXPECT_FALSE(wxIsBusy()) << "the busy cursor ends with the open";
    // This window has no parent, so destroying the main window in TearDown would not remove it.
    other->Destroy();
    test::PumpUntilIdle();
}

// Ctrl+N while a date picker has the keyboard focus: both pickers show the
// day the close sets, whichever of them holds the focus.
TEST_F(MainFrameDatabaseTest, ControlNInADatePickerResetsBothPickers)
{
    // Runs once with the focus in the start picker and once in the end picker. Opening the station
    // again in each round puts its own dates back, so the reset has something to change.
    for (const bool start : {true, false}) {
        frame->FileOpen(*canberra);
        test::PumpUntilIdle();
        ASSERT_TRUE(frame->State.DatabaseOpen);
        // Makes sure the picker is not already on the day the close sets; otherwise the comparison
        // at the end would prove nothing.
        ASSERT_EQ(frame->StartDatePicker->GetValue().GetDateOnly(), Day(2024, wxDateTime::Jan, 28));
        wxDatePickerCtrl* focused = start ? frame->StartDatePicker : frame->EndDatePicker;
        ASSERT_TRUE(test::FocusForKeys(focused));
        test::StderrCapture errors;
        wxUIActionSimulator sim;
        sim.Char('N', wxMOD_CONTROL);
        ASSERT_TRUE(test::PumpUntil([&] { return !frame->State.DatabaseOpen; })) << start;
        test::PumpUntilIdle();
        // The focus leaves the picker, as the user does next.
        frame->Min1Field->SetFocus();
        // The days are compared only after the change of focus has been handled, so a picker that
        // put its old day back on losing the focus would be caught.
        test::PumpUntilIdle();
        // Today gives midnight of the current day, which matches the date-only values it is
        // compared with.
        const wxDateTime today = wxDateTime::Today();
        EXPECT_EQ(frame->StartDatePicker->GetValue().GetDateOnly(), today)
            << start << ": " << frame->StartDatePicker->GetValue().FormatISODate();
        EXPECT_EQ(frame->EndDatePicker->GetValue().GetDateOnly(), today) << start;
        EXPECT_EQ(frame->State.StartDate.GetDateOnly(), today) << start;
        const std::string err = errors.Text();
        EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
    }
}
