// Import runs in the real main window: the import command, the progress
// dialog and its timer, Cancel, the end of the run, the report of its result,
// merge questions over the progress dialog, and closing during a run.
#include "CommandTestSupport.h"
#include "GuiAsker.h"
#include "GuiTestSupport.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "Platform.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UserAsker.h"
#include "WeatherList.h"
#include "kywxFileCommon.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/notifmsg.h>
#include <wx/progdlg.h>
#include <wx/testing.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

class ImportTest : public testing::Test {
protected:
    void SetUp() override
    {
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
        asker = std::make_unique<GuiAsker>();
        UserAsker::Set(asker.get());
        wxGetApp().Asker = asker.get();
        frame = new MainFrame(nullptr, wxID_ANY);
        frame->DatabaseFolder = database.Path();
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        test::PumpUntil([&] { return frame->IsShownOnScreen(); });
        test::PumpUntilIdle();
    }
    void TearDown() override
    {
        if (frame) {
            frame->Destroy();
            test::PumpUntilIdle();
        }
        wxGetApp().Asker = nullptr;
        UserAsker::Set(nullptr);
        asker.reset();
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
    }

    void Send(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    // Copies a Bureau file into the source folder under the name given.
    wxString Source(const wxString& bureauName, const wxString& name)
    {
        const wxString path = sources.File(name);
        EXPECT_TRUE(wxCopyFile(test::DataPath("bureau/" + bureauName), path));
        return path;
    }

    // Imports the files through the command, the chooser answering with them.
    void Import(const wxArrayString& paths)
    {
        chooser.Add({wxID_OK, paths, wxString()});
        Send(MainFrame::ID_IMPORT);
    }

    // Pumps until the run is over and its result reported.
    bool WaitForReport(int timeoutMs = 30000)
    {
        return test::PumpUntil(
            [&] {
                return !frame->IsWorkerRunning() && !frame->ProgressDialog &&
                       frame->Worker.WorkerMessage.empty() && !frame->MessageQueued;
            },
            timeoutMs);
    }

    std::string ProgramLog() const
    {
        return test::ReadBytes(wxFileName(Platform::UserDataFolder(), "Nimbrel.log").GetFullPath());
    }

    // The one station database of the WMO number in the database folder.
    wxString DatabaseOf(const wxString& wmo) const
    {
        wxArrayString found;
        wxDir::GetAllFiles(database.Path(), &found, "Nimbrel-" + wmo + "-*.zip", wxDIR_FILES);
        return found.size() == 1 ? found[0] : wxString();
    }

    static std::set<std::string> UtcTimes(const WeatherList& list)
    {
        std::set<std::string> times;
        for (const WeatherRecord& record : list.records)
            times.insert(record.utc_date_time);
        return times;
    }

    test::TempDir database;
    test::TempDir sources;
    test::ActiveLoop loop;
    test::ScriptedChooser chooser;
    std::unique_ptr<GuiAsker> asker;
    wxWeakRef<MainFrame> frame;
};

bool HasEntry(const test::LogCapture& log, wxLogLevel level, const wxString& text)
{
    for (const auto& entry : log.Entries())
        if (entry.level == level && entry.text == text)
            return true;
    return false;
}

TEST_F(ImportTest, PickedFilesAreImportedOnTheWorkerAndTheSummaryIsShown)
{
    wxArrayString paths;
    paths.Add(Source("IDN60903.94926-2024-01-31T1351.json", "canberra-1351.json"));
    paths.Add(Source("IDN60903.94926-2024-01-31T1721.json", "canberra-1721.json"));
    test::LogCapture log;
    test::StderrCapture errors;

    Import(paths);
    // The run is under way: the application-modal progress dialog is up.
    ASSERT_NE(frame->ProgressDialog, nullptr);
    EXPECT_EQ(frame->ProgressDialog->GetTitle(), "Progress");
    EXPECT_EQ(frame->ProgressDialog->GetParent(), frame);
    EXPECT_TRUE(frame->ProgressDialog->IsShown());
    EXPECT_FALSE(frame->IsEnabled()) << "the progress dialog keeps the window out of reach";
    EXPECT_TRUE(wxIsBusy());
    EXPECT_EQ(asker->GetParent(), frame->ProgressDialog);

    ASSERT_TRUE(WaitForReport());
    const std::string err = errors.Text();

    // The two files went into one station database.
    const wxString db = DatabaseOf("94926");
    ASSERT_FALSE(db.empty());
    WeatherList stored, first, second;
    ASSERT_TRUE(stored.LoadFromZip(db));
    ASSERT_TRUE(first.LoadJSONFile(paths[0]));
    ASSERT_TRUE(second.LoadJSONFile(paths[1]));
    std::set<std::string> expected = UtcTimes(first);
    for (const std::string& time : UtcTimes(second))
        expected.insert(time);
    EXPECT_EQ(UtcTimes(stored), expected);
    EXPECT_EQ(stored.records.size(), expected.size());
    // Picked files stay where they are.
    EXPECT_TRUE(wxFileExists(paths[0]));
    EXPECT_TRUE(wxFileExists(paths[1]));

    // The summary as one information message, no error.
    bool summary = false;
    for (const auto& entry : log.Entries())
        if (entry.level == wxLOG_Message && entry.text.StartsWith("Imported 2 of 2 files.\n") &&
            entry.text.Contains("Total elapsed time:"))
            summary = true;
    EXPECT_TRUE(summary);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_TRUE(HasEntry(log, wxLOG_Status, "Importing Files..."));

    // Back to idle.
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_FALSE(wxIsBusy());
    EXPECT_FALSE(frame->Timer.IsRunning());
    EXPECT_EQ(asker->GetParent(), nullptr);
    EXPECT_EQ(frame->ImportFileList.size(), 2u);
    EXPECT_TRUE(frame->SyncUrlList.empty());
    EXPECT_EQ(frame->View.LastPath, sources.Path());
    const std::string programLog = ProgramLog();
    EXPECT_NE(programLog.find("\"Importing Files...\""), std::string::npos);
    EXPECT_NE(programLog.find("\"Processing...\""), std::string::npos);
    // Whole seconds between two clock readings of whole seconds: a short run
    // gives 0, or 1 when it crosses a second.
    const size_t complete = programLog.find("\"Import complete = ");
    ASSERT_NE(complete, std::string::npos) << programLog;
    const std::string seconds = programLog.substr(complete + 19, programLog.find(' ', complete + 19) - complete - 19);
    EXPECT_TRUE(seconds == "0" || seconds == "1" || seconds == "2") << seconds;
    EXPECT_NE(programLog.find("\"Imported 2 of 2 files."), std::string::npos);
    EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
}

// The report of a run's result text, queued by the idle handler once the
// progress dialog is gone.
TEST_F(ImportTest, ResultTextIsReportedAsInformationOrErrors)
{
    struct Case {
        const char* what;
        const char* result;
        std::vector<std::pair<wxLogLevel, const char*>> shown;  // in order
        bool errorStatus;
    };
    const Case cases[] = {
        {"summary alone", "Imported 2 of 2 files.\nTotal elapsed time:  0.1 seconds.\n",
         {{wxLOG_Message, "Imported 2 of 2 files.\nTotal elapsed time:  0.1 seconds.\n"}},
         false},
        {"all downloads failed", "\n\nNetwork Error!\n\nhttp://127.0.0.1/a.axf\n",
         {{wxLOG_Error, "Network Error!"},
          {wxLOG_Error, "http://127.0.0.1/a.axf"},
          {wxLOG_Error, "Errors during processing."}},
         true},
        {"summary and collected lines",
         "Imported 0 of 1 files.\nFiles with duplicate data ignored.\nTotal elapsed time:  0.0 "
         "seconds.\n\n\nError loading file:\n/data/a\"b.json\n",
         {{wxLOG_Error, "Error loading file:"},
          {wxLOG_Error, "/data/a\"b.json"},
          {wxLOG_Error, "Imported 0 of 1 files.\nFiles with duplicate data ignored.\nTotal "
                        "elapsed time:  0.0 seconds."}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        frame->Worker.WorkerMessage = c.result;
        ASSERT_TRUE(WaitForReport(5000));
        std::vector<std::pair<wxLogLevel, wxString>> shown;
        for (const auto& entry : log.Entries())
            if (entry.level != wxLOG_Status)
                shown.push_back({entry.level, entry.text});
        ASSERT_EQ(shown.size(), c.shown.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].first, c.shown[i].first) << i;
            EXPECT_EQ(shown[i].second, c.shown[i].second) << i;
        }
        EXPECT_EQ(HasEntry(log, wxLOG_Status, "Errors during processing."), c.errorStatus);
        EXPECT_TRUE(frame->Worker.WorkerMessage.empty());

        // A second message command finds nothing to report.
        log.Clear();
        Send(MainFrame::ID_MESSAGE);
        for (const auto& entry : log.Entries())
            EXPECT_EQ(entry.level, wxLOG_Status);
    }
}

// A result whose lines are huge (a database folder of 100 KB in every path)
// is reported line by line, each line shortened.
TEST_F(ImportTest, HugeResultLinesAreReportedShortened)
{
    const wxString folder = "/home/user/" + wxString('f', 100 * 1024) + "/Weather";
    struct Case {
        const char* what;
        wxString result;
        wxLogLevel level;
    };
    const Case cases[] = {
        {"summary alone", "Imported 1 of 1 files.\n" + folder + "\n", wxLOG_Message},
        {"collected lines", "Imported 0 of 1 files.\n\nError loading file:\n" + folder + "/a.json\n",
         wxLOG_Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        frame->Worker.WorkerMessage = c.result;
        ASSERT_TRUE(WaitForReport(5000));
        bool pathShown = false;
        for (const auto& entry : log.Entries()) {
            EXPECT_LE(entry.text.length(), ShownTextLength);
            if (entry.level == c.level && entry.text.Contains("/home/user/fff") &&
                entry.text.Contains("fff/Weather"))
                pathShown = true;
        }
        EXPECT_TRUE(pathShown);
    }
}

// A merge question asked by the worker is shown on the GUI thread over the
// progress dialog, and the answer reaches the worker.
TEST_F(ImportTest, MergeQuestionIsAskedOverTheProgressDialog)
{
    wxArrayString original;
    original.Add(Source("IDN60903.94941.json", "batemans.json"));
    {
        test::LogCapture log;
        Import(original);
        ASSERT_TRUE(WaitForReport());
    }
    // The same observations, one temperature changed (not in the newest row,
    // which a merge takes without asking).
    std::string changed = test::ReadBytes(original[0]);
    const size_t at = changed.find("\"air_temp\": 22.0,");
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, 17, "\"air_temp\": 25.5,");
    const wxString changedPath = sources.File("batemans-changed.json");
    ASSERT_TRUE(test::WriteBytes(changedPath, changed));

    struct Seen {
        bool shown = false;
        bool onGuiThread = false;
        wxWindow* parent = nullptr;
        wxWindow* progress = nullptr;
        wxString caption;
        wxString message;
    } seen;
    class Question : public wxExpectModalBase<wxMessageDialog, Question> {
    public:
        Question(Seen* seen, MainFrame* frame) : m_seen(seen), m_frame(frame) {}

    protected:
        int OnInvoked(wxMessageDialog* dlg) const override
        {
            m_seen->shown = true;
            m_seen->onGuiThread = wxThread::IsMain();
            m_seen->parent = dlg->GetParent();
            m_seen->progress = m_frame->ProgressDialog;
            m_seen->caption = dlg->GetCaption();
            m_seen->message = dlg->GetMessage();
            return wxID_YES;
        }

    private:
        Seen* m_seen;
        MainFrame* m_frame;
    };

    test::LogCapture log;
    test::StderrCapture errors;
    wxArrayString second;
    second.Add(changedPath);
    wxTEST_DIALOG(
        {
            Import(second);
            ASSERT_TRUE(WaitForReport());
        },
        Question(&seen, frame));
    const std::string err = errors.Text();

    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.onGuiThread);
    ASSERT_NE(seen.progress, nullptr);
    EXPECT_EQ(seen.parent, seen.progress);
    EXPECT_EQ(seen.caption, "Please Confirm");
    EXPECT_TRUE(seen.message.Contains("YES to replace Database with imported."));

    // Yes reached the worker: the stored temperature is the imported one.
    WeatherList stored;
    ASSERT_TRUE(stored.LoadFromZip(DatabaseOf("94941")));
    bool found = false;
    for (const WeatherRecord& record : stored.records)
        if (record.utc_date_time.rfind("2024-01-29 22:00", 0) == 0) {
            found = true;
            EXPECT_EQ(record.air_temp, 255);
        }
    EXPECT_TRUE(found);
    EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
}

// GTK, reached at run time (the tests get no GTK headers): enough to find the
// open message box, read its transient parent and press one of its buttons.
struct Gtk {
    struct List {
        void* data;
        List* next;
        List* prev;
    };
    template <class F>
    static F Get(const char* name)
    {
        return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
    List* (*listToplevels)() = Get<List* (*)()>("gtk_window_list_toplevels");
    void (*listFree)(List*) = Get<void (*)(List*)>("g_list_free");
    unsigned long (*messageDialogType)() = Get<unsigned long (*)()>("gtk_message_dialog_get_type");
    int (*isA)(void*, unsigned long) = Get<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    int (*visible)(void*) = Get<int (*)(void*)>("gtk_widget_get_visible");
    void* (*transientFor)(void*) = Get<void* (*)(void*)>("gtk_window_get_transient_for");
    void (*respond)(void*, int) = Get<void (*)(void*, int)>("gtk_dialog_response");

    bool Usable() const
    {
        return listToplevels && listFree && messageDialogType && isA && visible && transientFor &&
               respond;
    }
    void* OpenMessageBox() const
    {
        void* found = nullptr;
        List* all = listToplevels();
        for (List* item = all; item; item = item->next)
            if (isA(item->data, messageDialogType()) && visible(item->data))
                found = item->data;
        listFree(all);
        return found;
    }
};

// The same question as GTK really shows it: a message box transient for the
// progress dialog, answered with its No button; no GTK warning on the way.
TEST_F(ImportTest, RealQuestionBoxIsTransientForTheProgressDialog)
{
    Gtk gtk;
    if (!gtk.Usable())
        GTEST_SKIP() << "GTK functions not reachable";
    wxArrayString original;
    original.Add(Source("IDN60903.94941.json", "batemans.json"));
    {
        test::LogCapture log;
        Import(original);
        ASSERT_TRUE(WaitForReport());
    }
    std::string changed = test::ReadBytes(original[0]);
    changed.replace(changed.find("\"air_temp\": 22.0,"), 17, "\"air_temp\": 25.5,");
    const wxString changedPath = sources.File("batemans-changed.json");
    ASSERT_TRUE(test::WriteBytes(changedPath, changed));

    constexpr int GtkResponseNo = -9;
    void* transientParent = nullptr;
    void* progressWidget = nullptr;
    bool pressed = false;
    test::Repeater presser([&] {
        if (void* box = gtk.OpenMessageBox()) {
            pressed = true;
            transientParent = gtk.transientFor(box);
            progressWidget = frame->ProgressDialog ? frame->ProgressDialog->GetHandle() : nullptr;
            gtk.respond(box, GtkResponseNo);
            return true;
        }
        return false;
    });
    test::LogCapture log;
    test::StderrCapture errors;
    wxArrayString second;
    second.Add(changedPath);
    Import(second);
    ASSERT_TRUE(WaitForReport());
    const std::string err = errors.Text();

    EXPECT_TRUE(pressed);
    ASSERT_NE(progressWidget, nullptr);
    EXPECT_EQ(transientParent, progressWidget);
    // No kept the stored value.
    WeatherList stored;
    ASSERT_TRUE(stored.LoadFromZip(DatabaseOf("94941")));
    for (const WeatherRecord& record : stored.records) {
        if (record.utc_date_time.rfind("2024-01-29 22:00", 0) == 0) {
            EXPECT_EQ(record.air_temp, 220);
        }
    }
    EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
}

// Closing the window while the worker waits for a question that is not shown
// yet: the worker gives up with the safe answer, the window waits for it, and
// no box appears afterwards.
TEST_F(ImportTest, ClosingWhileTheWorkerWaitsForAnAnswerEndsTheRun)
{
    wxArrayString original;
    original.Add(Source("IDN60903.94941.json", "batemans.json"));
    {
        test::LogCapture log;
        Import(original);
        ASSERT_TRUE(WaitForReport());
    }
    std::string changed = test::ReadBytes(original[0]);
    changed.replace(changed.find("\"air_temp\": 22.0,"), 17, "\"air_temp\": 25.5,");
    const wxString changedPath = sources.File("batemans-changed.json");
    ASSERT_TRUE(test::WriteBytes(changedPath, changed));

    test::LogCapture log;
    wxTestingModalHook noBoxes(__FILE__, __LINE__, "no box after closing");
    wxArrayString second;
    second.Add(changedPath);
    Import(second);
    // Without pumping: the merge logs its question just before asking it,
    // and the question then waits in the application's queue.
    for (int i = 0; i < 250 && ProgramLog().find("Imported data mismatch") == std::string::npos; ++i)
        wxMilliSleep(20);
    ASSERT_NE(ProgramLog().find("Imported data mismatch"), std::string::npos);
    wxMilliSleep(200);
    ASSERT_TRUE(wxTheApp->HasPendingEvents());
    EXPECT_TRUE(frame->IsWorkerRunning());

    frame->Close(true);
    EXPECT_FALSE(frame && frame->IsWorkerRunning());
    test::PumpUntil([&] { return frame.get() == nullptr; }, 5000);
    test::PumpUntilIdle(500);
    noBoxes.CheckUnmetExpectations();
    EXPECT_EQ(frame.get(), nullptr);
    EXPECT_NE(ProgramLog().find("\"Import cancelled: the window is closing.\""), std::string::npos);

    // The stored temperature is still the original one.
    WeatherList stored;
    ASSERT_TRUE(stored.LoadFromZip(DatabaseOf("94941")));
    for (const WeatherRecord& record : stored.records) {
        if (record.utc_date_time.rfind("2024-01-29 22:00", 0) == 0) {
            EXPECT_EQ(record.air_temp, 220);
        }
    }
}

// A worker thread that cannot be made (here: the user may start no more
// threads) is reported; no dialog, no run, and the lists stay as they were.
TEST_F(ImportTest, ThreadThatCannotBeCreatedIsReported)
{
    const std::string outcome = test::RunInChild(
        [&]() -> std::string {
            test::LogCapture log;
            struct rlimit none = {0, 0};
            if (setrlimit(RLIMIT_NPROC, &none) != 0)
                return "no process limit";
            frame->ImportFileList.Add("/data/a.json");
            frame->StartWorker();
            if (frame->ProgressDialog || frame->IsWorkerRunning())
                return "a run started";
            if (frame->ImportFileList.size() != 1)
                return "the list changed";
            if (!HasEntry(log, wxLOG_Error, "Can't create thread!"))
                return "no error";
            return "";
        },
        true, database.Path());
    EXPECT_EQ(outcome, "");
}

// Runs against a download that stalls: the run stays in its first transfer
// until it is cancelled.
class StalledRunTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        server = std::make_unique<test::TestHttpServer>(sources.Path(), 120);
        ASSERT_TRUE(server->IsRunning());
        ASSERT_TRUE(test::WriteBytes(wxFileName(database.Path(), "BOM_URL_List.txt").GetFullPath(),
                                     (server->Url("/stall?seconds=30") + "\r\n").ToStdString()));
    }

    // Starts the run and waits until the dialog shows the first transfer.
    void StartStalledRun()
    {
        Send(MainFrame::ID_SYNC_URL);
        ASSERT_NE(frame->ProgressDialog, nullptr);
        ASSERT_TRUE(test::PumpUntil(
            [&] {
                return frame->ProgressDialog &&
                       frame->ProgressDialog->GetMessage().Contains("Downloading file 1 of 1.");
            },
            10000));
    }

    bool DownloadLeft() const
    {
        wxArrayString files;
        wxDir::GetAllFiles(database.Path(), &files, "*stall*", wxDIR_FILES);
        return !files.empty();
    }

    std::unique_ptr<test::TestHttpServer> server;
};

TEST_F(StalledRunTest, DialogShowsTheWorkersTextAndARealCancelKeyStopsTheTransfer)
{
    test::LogCapture log;
    test::StderrCapture errors;
    StartStalledRun();
    wxGenericProgressDialog* dialog = frame->ProgressDialog;
    EXPECT_EQ(dialog->GetMessage(),
              "Processing...\nDownloading file 1 of 1.\nPlease wait or press [Cancel]\n");
    EXPECT_EQ(dialog->GetValue(), 1);
    EXPECT_EQ(dialog->GetRange(), 100);
    EXPECT_TRUE(frame->Timer.IsRunning());
    EXPECT_TRUE(HasEntry(log, wxLOG_Status, "Download and Import from URL..."));
    EXPECT_TRUE(frame->ImportFileList.empty());
    ASSERT_EQ(frame->SyncUrlList.size(), 1u);

    // The user presses Return on the dialog's Cancel button.
    wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(test::FocusForKeys(cancel));
    const wxDateTime pressed = wxDateTime::UNow();
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(test::PumpUntil([&] { return frame->Worker.IsCancelRequested(); }, 3000));
    // The transfer is interrupted: the run ends long before the server's 30 s.
    ASSERT_TRUE(WaitForReport(10000));
    EXPECT_LT((wxDateTime::UNow() - pressed).GetMilliseconds().ToLong(), 8000);
    const std::string err = errors.Text();
    EXPECT_FALSE(DownloadLeft()) << "a cut-off download leaves no file";
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_FALSE(wxIsBusy());
    EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
}

// The worker's last report stores 100; a tick that sees it must not take the
// dialog to its maximum, where it would wait modally for the user.
TEST_F(StalledRunTest, DialogIsNeverUpdatedToItsMaximum)
{
    test::LogCapture log;
    StartStalledRun();
    bool wentModal = false;
    test::Repeater guard([&] {
        if (frame->ProgressDialog && frame->ProgressDialog->IsModal()) {
            wentModal = true;
            frame->ProgressDialog->EndModal(wxID_CANCEL);
        }
        return false;
    });
    frame->Worker.SetWorkerStatus("Imported 0 of 0 files.", 100);
    ASSERT_TRUE(test::PumpUntil(
        [&] { return frame->ProgressDialog->GetMessage().Contains("Imported 0 of 0 files."); },
        3000));
    test::PumpUntilIdle(500);
    EXPECT_FALSE(wentModal);
    EXPECT_EQ(frame->ProgressDialog->GetValue(), 99);
    frame->Worker.RequestCancel();
    ASSERT_TRUE(WaitForReport(10000));
}

// A huge worker text is shown shortened, its lines broken, and the dialog
// stays on the screen.
TEST_F(StalledRunTest, DialogShowsAHugeTextShortenedAndStaysOnTheScreen)
{
    test::LogCapture log;
    StartStalledRun();
    const wxString huge = "Imported 0 of 1 files.\n\nError loading file:\n/home/user/" +
                          wxString('f', 100 * 1024) + "/Weather/a.json";
    frame->Worker.SetWorkerStatus(huge, 50);
    ASSERT_TRUE(test::PumpUntil(
        [&] { return frame->ProgressDialog->GetMessage().Contains("Error loading file:"); }, 3000));
    test::PumpUntilIdle(300);
    const wxString shown = frame->ProgressDialog->GetMessage();
    const wxSize size = frame->ProgressDialog->GetSize();
    frame->Worker.RequestCancel();
    ASSERT_TRUE(WaitForReport(10000));

    EXPECT_LT(shown.length(), 2 * ShownTextLength);
    EXPECT_TRUE(shown.Contains("a.json")) << shown;
    size_t longest = 0;
    for (const wxString& line : wxSplit(shown, '\n', '\0'))
        longest = std::max(longest, line.length());
    EXPECT_LE(longest, 80u) << shown;
    const wxSize screen = wxGetDisplaySize();
    EXPECT_LE(size.x, screen.x * 3 / 4);
    EXPECT_LE(size.y, screen.y * 3 / 4);
}

// The run's length in whole seconds goes to the program log; a run of more
// than 5 seconds ends with the desktop notification "Import complete.".
TEST_F(StalledRunTest, EndOfRunLogsTheWholeSecondsAndLongRunsNotify)
{
    bool service = false;
    {
        wxNotificationMessage probe("probe", "probe", frame);
        wxLogNull quiet;
        service = probe.Show(1);
        if (service)
            probe.Close();
    }
    struct Case {
        int secondsAgo;
        int most;  // the cancelled run's own time is added: at most this
        bool notified;
    };
    const Case cases[] = {
        {3, 5, false},
        {6, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        frame->NotifierShown = false;
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
        test::LogCapture log;
        wxTestingModalHook noBox(__FILE__, __LINE__, "no box");
        StartStalledRun();
        frame->WorkerStart = wxDateTime::Now() - wxTimeSpan::Seconds(c.secondsAgo);
        frame->Worker.RequestCancel();
        ASSERT_TRUE(WaitForReport(10000));
        noBox.CheckUnmetExpectations();
        const std::string programLog = ProgramLog();
        bool logged = false;
        for (int n = c.secondsAgo; n <= c.most; ++n)
            if (programLog.find(wxString::Format("\"Import complete = %d seconds\"", n).ToStdString()) !=
                std::string::npos)
                logged = true;
        EXPECT_TRUE(logged) << programLog;
        // Without a notification service nothing shows: it is no warning.
        EXPECT_EQ(frame->NotifierShown, c.notified && service);
        EXPECT_TRUE(log.Errors().empty());
    }
}

// Closing the window during a run cancels it and waits for the worker: when
// Close returns, the worker has ended (its cut-off download is removed).
TEST_F(StalledRunTest, ClosingTheWindowCancelsTheRunAndWaitsForTheWorker)
{
    test::LogCapture log;
    test::StderrCapture errors;
    StartStalledRun();
    ASSERT_TRUE(frame->IsWorkerRunning());
    const wxDateTime closing = wxDateTime::UNow();
    frame->Close(true);
    EXPECT_LT((wxDateTime::UNow() - closing).GetMilliseconds().ToLong(), 8000);
    EXPECT_FALSE(DownloadLeft());
    ASSERT_TRUE(test::PumpUntil([&] { return frame.get() == nullptr; }, 5000));
    test::PumpUntilIdle(300);
    const std::string err = errors.Text();
    EXPECT_FALSE(wxIsBusy());
    EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
}

// Quitting ("Exit") during a run goes the same way.
TEST_F(StalledRunTest, QuittingCancelsTheRunAndWaitsForTheWorker)
{
    test::LogCapture log;
    StartStalledRun();
    Send(wxID_EXIT);
    EXPECT_FALSE(DownloadLeft());
    ASSERT_TRUE(test::PumpUntil([&] { return frame.get() == nullptr; }, 5000));
    EXPECT_NE(ProgramLog().find("\"Import cancelled: the window is closing.\""), std::string::npos);
}

// The same when the window is deleted outright, as the application does
// with windows left at its end.
TEST_F(StalledRunTest, DeletingTheWindowWaitsForTheWorkerToo)
{
    test::LogCapture log;
    StartStalledRun();
    MainFrame* doomed = frame;
    delete doomed;
    EXPECT_FALSE(DownloadLeft());
    EXPECT_EQ(frame.get(), nullptr);
    test::PumpUntilIdle(300);
}

}  // namespace
