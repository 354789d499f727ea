// The application object: process set-up and the start-up sequence.
#include "GuiLog.h"
#include "GuiTestSupport.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/convauto.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/stdpaths.h>
#include <wx/stream.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <string>

namespace {

// Three bytes long, which is where the offset 3 in the log checks below comes from.
const std::string Bom = "\xEF\xBB\xBF";

// Builds a log line as the tests expect it. The stamp has 19 characters (10 for the date, a comma,
// 8 for the time), and the start-line check below counts on that length.
std::string LogLine(const wxDateTime& when, const std::string& message)
{
    return when.Format("%Y-%m-%d,%H:%M:%S").utf8_string() + ",\"" + message + "\"\r\n";
}

wxString LogPath()
{
    return wxFileName(Platform::UserDataFolder(), "Nimbrel", "log").GetFullPath();
}

wxString DefaultDatabaseFolder()
{
    return wxFileName(Platform::DocumentsFolder(), wxEmptyString).GetPathWithSep() + "Nimbrel";
}

// The tests work on the real user data and database folders of the home directory, so the fixture
// empties both before and after each test. Without this, a log or database left by one test would
// decide what the next one finds.
class MainAppTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The results are not checked: a folder that is not there is no failure.
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
        wxFileName::Rmdir(DefaultDatabaseFolder(), wxPATH_RMDIR_RECURSIVE);
    }
    void TearDown() override
    {
        // Destroy only schedules a top-level window for deletion. Pumping until idle lets the
        // deletion happen before the next test starts.
        if (wxWindow* top = wxTheApp->GetTopWindow()) {
            top->Destroy();
            test::PumpUntilIdle();
        }
        wxTheApp->SetTopWindow(nullptr);
        SetUp();
    }
};

}  // namespace

TEST_F(MainAppTest, ProcessSetUpNamesTheApplicationAndItsFolders)
{
    EXPECT_EQ(wxTheApp->GetAppName(), "Nimbrel");
    EXPECT_EQ(wxTheApp->GetAppDisplayName(), "Nimbrel");
    EXPECT_EQ(wxTheApp->GetVendorName(), "Tarvelon Software");
    EXPECT_EQ(wxTheApp->GetVendorDisplayName(), "Tarvelon Software");
    EXPECT_EQ(Platform::UserDataFolder(), wxGetHomeDir() + "/.Nimbrel");
    EXPECT_EQ(Platform::PreferencesFile().GetFullPath(), wxGetHomeDir() + "/.Nimbrel/Nimbrel.ini");
    EXPECT_EQ(wxConvAuto::GetFallbackEncoding(), wxFONTENCODING_CP1252);
    EXPECT_NE(wxImage::FindHandler(wxBITMAP_TYPE_PNG), nullptr);
    EXPECT_NE(wxImage::FindHandler(wxBITMAP_TYPE_JPEG), nullptr);
    // The cast gives null for any other traits class, so this shows that the application installed
    // its own.
    EXPECT_NE(dynamic_cast<MyAppTraits*>(wxTheApp->GetTraits()), nullptr);
}

// No file system handler is registered here, so the open succeeds only if process set-up has added
// one for zip locations.
TEST_F(MainAppTest, ZipMembersOpenThroughZipLocations)
{
    test::TempDir dir;
    const wxString zip = dir.File("Nimbrel-94926-Canberra.zip");
    {
        // The inner block destroys the zip stream and then the file stream, so the archive is
        // complete on disk before it is opened for reading.
        wxFFileOutputStream file(zip);
        wxZipOutputStream out(file);
        ASSERT_TRUE(out.PutNextEntry("Nimbrel-94926-Canberra.csv"));
        const std::string text = "station,data\r\n";
        out.Write(text.data(), text.size());
        ASSERT_TRUE(out.Close());
    }
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> member(
        fs.OpenFile(wxFileSystem::FileNameToURL(zip) + "#zip:Nimbrel-94926-Canberra.csv"));
    ASSERT_TRUE(member);
    // Zero-filled and read to one byte less than its size, so the text always ends in a null. The
    // 14 bytes of the member fit easily.
    char buffer[64] = {};
    member->GetStream()->Read(buffer, sizeof(buffer) - 1);
    EXPECT_EQ(std::string(buffer), "station,data\r\n");
}

TEST_F(MainAppTest, StartUpLogsStartLinePrunesAndShowsTheMainWindow)
{
    // Both old lines are dated from one moment. At 10 and 40 days they lie on either side of the
    // age at which lines are pruned.
    const wxDateTime now = wxDateTime::Now();
    const std::string recent = LogLine(now - wxDateSpan::Days(10), "ten days old");
    wxFileName::Mkdir(Platform::UserDataFolder(), 0777, wxPATH_MKDIR_FULL);
    // The trace line has no stamp of its own. It follows the 40-day-old line and is expected to go
    // with it. The file is written without a byte order mark, yet the pruned log must begin with
    // one.
    ASSERT_TRUE(test::WriteBytes(LogPath(), LogLine(now - wxDateSpan::Days(40), "forty days old") +
                                                "*copied trace\r\n" + recent));
    ASSERT_FALSE(wxFileName::DirExists(DefaultDatabaseFolder()));

    MainApp& app = wxGetApp();
    ASSERT_TRUE(app.OnInit());

    // The default database folder is made at first start.
    EXPECT_TRUE(wxFileName::DirExists(DefaultDatabaseFolder()));

    // Old lines are gone; the start line follows the kept ones.
    const std::string log = test::ReadBytes(LogPath());
    ASSERT_EQ(log.substr(0, 3 + recent.size()), Bom + recent);
    const std::string start = log.substr(3 + recent.size());
    const std::string tail = ",\"Nimbrel version 1.6- START PROGRAM\"\r\n";
    // The exact length also rules out further lines after the start line.
    ASSERT_EQ(start.size(), 19 + tail.size()) << start;  // one line: stamp and message
    EXPECT_EQ(start.substr(19), tail);

    MainFrame* frame = dynamic_cast<MainFrame*>(app.GetTopWindow());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(app.Credits, "-wxZip");
    EXPECT_TRUE(app.BusyCursor.IsOk());
    EXPECT_EQ(app.ProgramFolder,
              wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
}

TEST_F(MainAppTest, StartWithoutAMainWindowSaysSoAndEnds)
{
    // The maker is static and would outlive this test. The destructor resets it even when an
    // ASSERT returns early.
    struct Restore {
        ~Restore() { MainApp::MainFrameMaker = nullptr; }
    } restore;
    MainApp::MainFrameMaker = []() -> MainFrame* { return nullptr; };  // cannot be made

    GuiAsker* const askerBefore = wxGetApp().Asker;
    test::LogCapture log;
    EXPECT_FALSE(wxGetApp().OnInit());
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "The main window of Nimbrel could not be created.");
    EXPECT_EQ(wxGetApp().GetTopWindow(), nullptr);
    EXPECT_EQ(wxGetApp().Asker, askerBefore) << "no asker for a program that does not run";
    // The start had begun: its line is in the program log.
    EXPECT_NE(test::ReadBytes(LogPath()).find("Nimbrel version 1.6- START PROGRAM"),
              std::string::npos);
}

TEST_F(MainAppTest, LaterStartLeavesTheExistingDatabaseFolder)
{
    ASSERT_TRUE(wxFileName::Mkdir(DefaultDatabaseFolder()));
    const wxString station = DefaultDatabaseFolder() + "/Nimbrel-94926-Canberra.zip";
    // The content need not be a real archive: the test only compares the bytes before and after
    // the start.
    ASSERT_TRUE(test::WriteBytes(station, "zip bytes"));
    ASSERT_TRUE(wxGetApp().OnInit());
    EXPECT_EQ(test::ReadBytes(station), "zip bytes");
    EXPECT_EQ(Platform::AppDocumentsFolder(), DefaultDatabaseFolder());
}

TEST_F(MainAppTest, ClosingTheMainWindowEndsTheEventLoop)
{
    ASSERT_TRUE(wxGetApp().OnInit());
    wxWindow* top = wxGetApp().GetTopWindow();
    ASSERT_NE(top, nullptr);

    // Ends the loop anyway after a while, so that a failure cannot hang the test.
    class Guard : public wxTimer {
    public:
        bool fired = false;
        void Notify() override
        {
            fired = true;
            wxTheApp->ExitMainLoop();
        }
    } guard;
    guard.StartOnce(10000);
    // OnRun blocks until the loop ends, so the close is queued beforehand and handled once the
    // loop runs.
    wxGetApp().CallAfter([top] { top->Close(); });
    wxGetApp().OnRun();
    guard.Stop();
    EXPECT_FALSE(guard.fired) << "the event loop went on after the main window closed";
    EXPECT_EQ(wxGetApp().GetTopWindow(), nullptr);
}
