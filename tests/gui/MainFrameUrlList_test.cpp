// The URL list: its file, the commands that edit it, the Bureau pages, and a
// whole download-and-import run of the list from a loopback server.
#include "CommandTestSupport.h"
#include "GuiAsker.h"
#include "GuiTestSupport.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "ModDelSelectDlg.h"
#include "Platform.h"
#include "SingleEntryDialog.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UserAsker.h"
#include "WeatherList.h"
#include "kywxFileCommon.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/progdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Gives each test its own main window working on a temporary database folder, so the list, the
// downloads and the databases a command makes can be checked on disk. The members are built before
// SetUp() and destroyed after TearDown(), so the folder's path is usable for as long as the window
// exists.
class UrlListTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The program log lies in this folder and outlives a window. Removing it first means that
        // what ProgramLog() finds was written during the running test.
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
        frame = new MainFrame(nullptr, wxID_ANY);
        // Must be set before a command is sent: the commands look for the list in this folder,
        // where ListPath() also points.
        frame->DatabaseFolder = database.Path();
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        test::PumpUntil([&] { return frame->IsShownOnScreen(); });
        test::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The reference is weak, so it is null if the window has already been destroyed. Destroy()
        // on a top-level window only schedules the deletion, so the events are pumped until it is
        // carried out, before the user data folder is removed.
        if (frame) {
            frame->Destroy();
            test::PumpUntilIdle();
        }
        wxFileName::Rmdir(Platform::UserDataFolder(), wxPATH_RMDIR_RECURSIVE);
    }

    // Runs the menu command through the window's event handlers and returns when the handler does,
    // after any modal dialog it opened has ended. Results of the editing commands can therefore be
    // checked right after the call. An import goes on in a worker after that and needs
    // WaitForReport().
    void Send(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    wxString ListPath() const { return database.File("BOM_URL_List.txt"); }
    std::string ListBytes() const { return test::ReadBytes(ListPath()); }
    // A void function because ASSERT_TRUE returns without a value. This also lets Read(), which
    // returns a vector, make use of it.
    void WriteList(const std::string& bytes) { ASSERT_TRUE(test::WriteBytes(ListPath(), bytes)); }

    // Stores the raw bytes as the list file, has the window read them into an empty array, and
    // returns the entries as UTF-8, so that expected values can be spelt out byte by byte.
    std::vector<std::string> Read(const std::string& bytes)
    {
        WriteList(bytes);
        wxArrayString list;
        frame->ReadURLFile(wxFileName(ListPath()), list);
        std::vector<std::string> lines;
        for (const wxString& line : list)
            lines.push_back(line.utf8_string());
        return lines;
    }

    std::string ProgramLog() const
    {
        return test::ReadBytes(wxFileName(Platform::UserDataFolder(), "Nimbrel.log").GetFullPath());
    }

    // Files in the database folder, by name.
    std::set<wxString> FolderFiles() const
    {
        // Without wxDIR_DIRS the search does not go down into subfolders. The names go into a set
        // so that the order the file system lists them in does not matter.
        wxArrayString files;
        wxDir::GetAllFiles(database.Path(), &files, wxEmptyString, wxDIR_FILES);
        std::set<wxString> names;
        for (const wxString& file : files)
            names.insert(wxFileName(file).GetFullName());
        return names;
    }

    test::TempDir database;
    test::ActiveLoop loop;
    // Becomes null by itself when the window is deleted, which TearDown() relies on.
    wxWeakRef<MainFrame> frame;
};

// Compares the whole text, not a part of it: a message logged with a line break at its end is
// found only if the break is given too.
bool HasEntry(const test::LogCapture& log, wxLogLevel level, const wxString& text)
{
    for (const auto& entry : log.Entries())
        if (entry.level == level && entry.text == text)
            return true;
    return false;
}

// UTF-16 little-endian bytes with a byte-order mark.
std::string Utf16Le(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    // Each 16-bit unit goes out low byte first: U+00E9 becomes E9 00. Plain ASCII characters get a
    // zero byte as well, which std::string holds like any other.
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

TEST_F(UrlListTest, FileIsReadLineByLineWhateverItsEncodingAndLineEnds)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // Blanks and tabs are trimmed at both ends and lines left empty are dropped; a lone CR ends a
    // line just as LF does. In the Windows-1252 case the byte E9 before CR is not valid UTF-8, so
    // the text is expected to be taken as Windows-1252, giving U+00E9, which is C3 A9 in UTF-8.
    const Case cases[] = {
        {"CR LF lines", "http://a.example/1.axf\r\nhttp://b.example/2.json\r\n",
         {"http://a.example/1.axf", "http://b.example/2.json"}},
        {"LF, CR and a last line without end", "http://a/1\nhttp://b/2\rhttp://c/3",
         {"http://a/1", "http://b/2", "http://c/3"}},
        {"blanks, tabs and empty lines", "\r\n  http://a/1 \t\r\n\t\r\n\n \thttp://b/2\r\n   \r\n",
         {"http://a/1", "http://b/2"}},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFhttp://a/\xC3\xA9t\xC3\xA9\r\n",
         {"http://a/\xC3\xA9t\xC3\xA9"}},
        {"UTF-16 with a byte-order mark", Utf16Le(u"http://a/\u00e9\r\nhttp://b/2\r\n"),
         {"http://a/\xC3\xA9", "http://b/2"}},
        {"Windows-1252 text", "http://a/caf\xE9\r\n", {"http://a/caf\xC3\xA9"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.bytes), c.lines);
    }
}

TEST_F(UrlListTest, MissingFileAddsNothingAndSaysNothing)
{
    test::LogCapture log;
    wxArrayString list;
    // An entry from before the call shows that reading a missing file leaves the caller's array as
    // it was, rather than clearing it.
    list.Add("kept");
    frame->ReadURLFile(wxFileName(ListPath()), list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], "kept");
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(UrlListTest, UnreadableFileIsReported)
{
    WriteList("http://a/1\r\n");
    // Mode 0 takes away read permission even from the owner, but root can read the file all the
    // same, which is why the check moves to a child process.
    ASSERT_EQ(chmod(ListPath().fn_str(), 0), 0);
    // As an ordinary user, for whom the permissions apply.
    const std::string outcome = test::RunInChild(
        [&]() -> std::string {
            test::LogCapture log;
            wxArrayString list;
            frame->ReadURLFile(wxFileName(ListPath()), list);
            if (!list.empty())
                return "the list was read";
            if (!HasEntry(log, wxLOG_Status, "Failed to open URL List file for reading."))
                return "no status text";
            if (!HasEntry(log, wxLOG_Error, "Error - Failed to open file: " + ListPath()))
                return "no error";
            return "";
        },
        true, database.Path());
    // Makes the file readable again before anything is asserted, so that this happens whether or
    // not the child succeeded. The child's answer is empty for success and otherwise names the
    // first check that failed.
    chmod(ListPath().fn_str(), 0644);
    EXPECT_EQ(outcome, "");
}

TEST_F(UrlListTest, FileIsWrittenAsUtf8WithCrLfAndNoByteOrderMark)
{
    test::LogCapture log;
    wxArrayString list;
    list.Add("https://a.example/fwo/1.axf");
    // FromUTF8 decodes the bytes C3 A9 to one character whatever the locale of the test run. The
    // file must then hold the same two bytes again.
    list.Add(wxString::FromUTF8("https://b.example/caf\xC3\xA9.json"));
    frame->WriteURLFile(wxFileName(ListPath()), list);
    // The last entry ends with CR LF too, and the first byte is the h of the address, so there is
    // no byte-order mark.
    EXPECT_EQ(ListBytes(), "https://a.example/fwo/1.axf\r\nhttps://b.example/caf\xC3\xA9.json\r\n");
    EXPECT_TRUE(HasEntry(log, wxLOG_Status, "URL list count: 2"));
    const std::string programLog = ProgramLog();
    // The log puts messages in quotes. Searching with both quotes matches the whole message, so a
    // count of 2 cannot be mistaken for 20.
    EXPECT_NE(programLog.find("\"Write URL File\""), std::string::npos);
    EXPECT_NE(programLog.find("\"URL list count: 2\""), std::string::npos);
    EXPECT_EQ(FolderFiles(), std::set<wxString>{"BOM_URL_List.txt"}) << "no temporary file left";
}

TEST_F(UrlListTest, FolderThatCannotTakeTheFileIsReported)
{
    test::LogCapture log;
    // The subfolder does not exist, so the file cannot be opened, and writing the list is expected
    // not to create the folder.
    const wxString path = database.File("missing/BOM_URL_List.txt");
    wxArrayString list;
    list.Add("https://a.example/1.axf");
    frame->WriteURLFile(wxFileName(path), list);
    EXPECT_FALSE(wxFileExists(path));
    EXPECT_TRUE(HasEntry(log, wxLOG_Status, "Failed to open URL List file for writing."));
    EXPECT_TRUE(HasEntry(log, wxLOG_Error, "Error - Failed to open file: " + path));
}

// A write that fails part-way (here: the process may not write files beyond
// a size) keeps the old list whole, instead of the lines written before the
// failure.
TEST_F(UrlListTest, WriteErrorKeepsTheOldListWhole)
{
    const std::string old = "https://a.example/1.axf\r\nhttps://b.example/2.axf\r\n";
    WriteList(old);
    wxArrayString list;
    // Each address is 55 characters, 57 with CR LF, so the new list takes 200 * 57 = 11400 bytes.
    // That is well past the 4096 allowed below, and the limit falls inside the 72nd line.
    for (int n = 0; n < 200; ++n)
        list.Add(wxString::Format("https://www.example.com/fwo/IDN60801/IDN60801.%05d.axf", n));

    // In a child process: the size limit must not touch the test process.
    const std::string outcome = test::RunInChild([&]() -> std::string {
        test::LogCapture log;
        // By default the signal for exceeding the file-size limit ends the process. Once it is
        // ignored, the write returns an error instead, which is the path under test.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit small;
        // Reads the present limits first, so that only the soft limit is changed and the hard one
        // is passed back as it was.
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 4096;
        if (setrlimit(RLIMIT_FSIZE, &small) != 0)
            return "no file-size limit";
        frame->WriteURLFile(wxFileName(ListPath()), list);
        // The line break belongs to the logged text, and HasEntry() compares exactly.
        if (!HasEntry(log, wxLOG_Status, "Error - could not write to URL list file.\n"))
            return "no status text";
        if (!HasEntry(log, wxLOG_Error, "Error Writing to File: " + ListPath()))
            return "no error";
        return "";
    });
    EXPECT_EQ(outcome, "");
    // Read by the parent after the child has ended, so this is what is really on disk: the two old
    // lines, not the first 4096 bytes of the new list.
    EXPECT_EQ(ListBytes(), old);
    EXPECT_EQ(FolderFiles(), std::set<wxString>{"BOM_URL_List.txt"}) << "no temporary file left";
}

// An entry dialog answered by the test: its details are checked, the text
// set, and the button returned.
class EntryAnswer : public wxExpectModalBase<SingleEntryDialog, EntryAnswer> {
public:
    EntryAnswer(int id, wxString text, std::function<void(SingleEntryDialog*)> look = {})
        : m_id(id), m_text(std::move(text)), m_look(std::move(look))
    {
    }

protected:
    // Called in place of showing the dialog; the returned id becomes the result of ShowModal().
    // The look function runs first, so it sees the text the command put into the dialog, before
    // the answer overwrites it.
    int OnInvoked(SingleEntryDialog* dlg) const override
    {
        if (m_look)
            m_look(dlg);
        dlg->Text = m_text;
        return m_id;
    }

private:
    int m_id;
    wxString m_text;
    std::function<void(SingleEntryDialog*)> m_look;
};

// A list dialog answered by the test as if the user chose the entry with
// that text (its first place in the list) and pressed the button.
class ListAnswer : public wxExpectModalBase<ModDelSelectDlg, ListAnswer> {
public:
    ListAnswer(int id, wxString choice, std::function<void(ModDelSelectDlg*)> look = {})
        : m_id(id), m_choice(std::move(choice)), m_look(std::move(look))
    {
    }

protected:
    // Works like EntryAnswer: the look function first, then the choice, then the button's id as
    // the result of ShowModal().
    int OnInvoked(ModDelSelectDlg* dlg) const override
    {
        if (m_look)
            m_look(dlg);
        // An empty choice leaves the dialog's own selection alone, like a user who presses the
        // button without picking a line. Otherwise Index() searches from the front and respects
        // case: in a list of b, a, b the choice b gives 0 and a gives 1.
        if (!m_choice.empty()) {
            dlg->Selected = m_choice;
            dlg->Selection = dlg->Choices.Index(m_choice, true);
        }
        return m_id;
    }

private:
    int m_id;
    wxString m_choice;
    std::function<void(ModDelSelectDlg*)> m_look;
};

TEST_F(UrlListTest, AddNewDataUrlAppendsValidAddresses)
{
    struct Case {
        const char* what;
        int button;
        const char* typed;
        std::string after;  // the list file after the command ("" = none)
        const char* error;  // nullptr: none
    };
    const std::string one = "https://www.bom.gov.au/fwo/IDN60801/IDN60801.95740.axf\r\n";
    const Case cases[] = {
        {"no scheme: https in front, file made", wxID_OK,
         "www.bom.gov.au/fwo/IDN60801/IDN60801.95740.axf", one, nullptr},
        {"the same address again is appended", wxID_OK,
         "https://www.bom.gov.au/fwo/IDN60801/IDN60801.95740.axf", one + one, nullptr},
        {"http kept", wxID_OK, "http://www.bom.gov.au/fwo/IDV60801/IDV60801.94864.json",
         one + one + "http://www.bom.gov.au/fwo/IDV60801/IDV60801.94864.json\r\n", nullptr},
        {"cancel", wxID_CANCEL, "www.example.com/x.axf",
         one + one + "http://www.bom.gov.au/fwo/IDV60801/IDV60801.94864.json\r\n", nullptr},
        {"not an address", wxID_OK, "not an address",
         one + one + "http://www.bom.gov.au/fwo/IDV60801/IDV60801.94864.json\r\n",
         "Invalid URL: https://not an address"},
        {"empty", wxID_OK, "",
         one + one + "http://www.bom.gov.au/fwo/IDV60801/IDV60801.94864.json\r\n",
         "Invalid URL: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        // The impossible value -1 shows up in the check below if the dialog was never opened.
        int topic = -1;
        wxString title, prompt;
        int width = 0;
        // The look function runs while the command is still waiting for its dialog. It copies the
        // values out, because they are compared after the command has returned, when the dialog
        // may no longer exist and the help section has been set back.
        wxTEST_DIALOG(Send(MainFrame::ID_ADD_URL),
                      EntryAnswer(c.button, c.typed, [&](SingleEntryDialog* dlg) {
                          topic = frame->HelpTopic;
                          title = dlg->GetTitle();
                          prompt = dlg->Text;
                          width = dlg->Field->GetMinSize().GetWidth();
                      }));
        EXPECT_EQ(topic, 7);
        // The section is 7 only while the dialog is up; the command must restore 0 after cancel
        // and after an error as well as after OK.
        EXPECT_EQ(frame->HelpTopic, 0);
        EXPECT_EQ(title, "Add New Data URL");
        EXPECT_EQ(prompt, "") << "the field starts empty";
        EXPECT_GE(width, 350);
        EXPECT_EQ(ListBytes(), c.after);
        if (c.error) {
            EXPECT_TRUE(HasEntry(log, wxLOG_Error, c.error));
            EXPECT_TRUE(HasEntry(log, wxLOG_Status, "Invalid URL."));
        } else {
            EXPECT_TRUE(log.Errors().empty());
        }
    }
    // The address was typed without a scheme in the first case, so the log is expected to show it
    // in its completed form.
    EXPECT_NE(ProgramLog().find("\"URL: https://www.bom.gov.au/fwo/IDN60801/IDN60801.95740.axf\""),
              std::string::npos);
}

TEST_F(UrlListTest, ModifyUrlListEditsOrDeletesTheChosenEntry)
{
    const std::string a = "https://a.example/fwo/1.axf";
    const std::string b = "https://b.example/fwo/2.json";
    // One address appears twice, so the cases can tell a change to one entry from a change to all
    // entries with the same text.
    const std::string start = b + "\r\n" + a + "\r\n" + b + "\r\n";
    struct Case {
        const char* what;
        int listButton;
        const char* choice;
        int entryButton;  // 0: no entry dialog expected
        const char* typed;
        std::string after;
        const char* error;
    };
    // In the list dialog wxID_YES stands for edit and wxID_NO for delete. Deleting the doubled
    // address takes out index 0 and leaves the later copy. The edited entry keeps its place in the
    // middle. Pressing edit with nothing chosen must end the command without an entry dialog.
    const Case cases[] = {
        {"delete removes the first occurrence", wxID_NO, "https://b.example/fwo/2.json", 0, "",
         a + "\r\n" + b + "\r\n", nullptr},
        {"edit replaces the entry", wxID_YES, "https://a.example/fwo/1.axf", wxID_OK,
         "c.example/fwo/3.axf", b + "\r\nhttps://c.example/fwo/3.axf\r\n" + b + "\r\n", nullptr},
        {"edit into an invalid address changes nothing", wxID_YES, "https://a.example/fwo/1.axf",
         wxID_OK, "no good", start, "Invalid URL: https://no good"},
        {"edit cancelled", wxID_YES, "https://a.example/fwo/1.axf", wxID_CANCEL, "x.example/y.axf",
         start, nullptr},
        {"list cancelled", wxID_CANCEL, "", 0, "", start, nullptr},
        {"no choice made", wxID_YES, "", 0, "", start, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Unlike the cases for adding, each of these starts from the same list, so they do not
        // depend on their order.
        WriteList(start);
        test::LogCapture log;
        int listTopic = -1, entryTopic = -1;
        wxString listTitle, entryTitle, entryText;
        std::vector<wxString> choices;
        auto lookList = [&](ModDelSelectDlg* dlg) {
            listTopic = frame->HelpTopic;
            listTitle = dlg->GetTitle();
            for (const wxString& choice : dlg->Choices)
                choices.push_back(choice);
            EXPECT_EQ(dlg->ActionButton->GetLabel(), "EDIT");
        };
        auto lookEntry = [&](SingleEntryDialog* dlg) {
            entryTopic = frame->HelpTopic;
            entryTitle = dlg->GetTitle();
            entryText = dlg->Text;
        };
        // The expected dialogs are matched in the order given, and a missing or additional one
        // fails the test. The entry dialog may therefore be announced only where the case leads to
        // it.
        if (c.entryButton) {
            wxTEST_DIALOG(Send(MainFrame::ID_MODIFY_URL),
                          ListAnswer(c.listButton, c.choice, lookList),
                          EntryAnswer(c.entryButton, c.typed, lookEntry));
            EXPECT_EQ(entryTopic, 7);
            EXPECT_EQ(entryTitle, "Edit Data URL");
            EXPECT_EQ(entryText, c.choice);
        } else {
            wxTEST_DIALOG(Send(MainFrame::ID_MODIFY_URL), ListAnswer(c.listButton, c.choice, lookList));
        }
        EXPECT_EQ(listTopic, 8);
        EXPECT_EQ(listTitle, "Select URL to Modify or Delete:");
        // The dialog offers the entries in file order with the duplicate kept, so a position in it
        // is also a position in the list.
        EXPECT_EQ(choices, (std::vector<wxString>{b, a, b}));
        EXPECT_EQ(frame->HelpTopic, 0);
        EXPECT_EQ(ListBytes(), c.after);
        if (c.error)
            EXPECT_TRUE(HasEntry(log, wxLOG_Error, c.error));
        else
            EXPECT_TRUE(log.Errors().empty());
    }
}

// A long line of the list can be picked: its edit dialog stays on the
// screen (the edited text is refused as before), and DELETE removes it.
TEST_F(UrlListTest, ALongEntryKeepsItsEditDialogOnTheScreenAndCanBeDeleted)
{
    const std::string b = "https://b.example/fwo/2.json";
    // 3000 characters, and 1 << 20 = 1048576. The size_t on both values gives the braced list a
    // single element type.
    for (size_t length : {size_t(3000), size_t(1) << 20}) {
        SCOPED_TRACE(length);
        const std::string huge = "https://a.example/" + std::string(length, 'a') + "/1.axf";
        WriteList(huge + "\r\n" + b + "\r\n");

        wxSize entrySize;
        wxString entryText;
        // Cancelling the edit leaves the file as it was, so the second command below can pick the
        // same entry and delete it.
        wxTEST_DIALOG(Send(MainFrame::ID_MODIFY_URL), ListAnswer(wxID_YES, huge),
                      EntryAnswer(wxID_CANCEL, "", [&](SingleEntryDialog* dlg) {
                          entrySize = dlg->GetSize();
                          entryText = dlg->Text;
                      }));
        EXPECT_EQ(entryText, huge) << "the field holds the whole address";
        // The lower bound shows that the dialog was really laid out. Without it, a size that was
        // never set would pass the upper bound of three quarters of the display's width.
        EXPECT_GT(entrySize.x, 300);
        EXPECT_LE(entrySize.x, wxGetDisplaySize().x * 3 / 4);
        EXPECT_EQ(ListBytes(), huge + "\r\n" + b + "\r\n");

        wxTEST_DIALOG(Send(MainFrame::ID_MODIFY_URL), ListAnswer(wxID_NO, huge));
        EXPECT_EQ(ListBytes(), b + "\r\n");
    }
}

TEST_F(UrlListTest, ListSavedAsUtf16IsWrittenBackAsUtf8)
{
    WriteList(Utf16Le(u"  https://a.example/1.axf\r\n\r\nhttps://b.example/\u00e9.axf\t\r\n"));
    test::LogCapture log;
    // Deleting one entry makes the command write the whole list again. The entry that stays
    // therefore comes out as UTF-8, without the byte-order mark, the tab or the empty line that
    // were in the file.
    wxTEST_DIALOG(Send(MainFrame::ID_MODIFY_URL), ListAnswer(wxID_NO, "https://a.example/1.axf"));
    EXPECT_EQ(ListBytes(), "https://b.example/\xC3\xA9.axf\r\n");
}

TEST_F(UrlListTest, WithoutAListModifyAndImportReportIt)
{
    for (int id : {MainFrame::ID_MODIFY_URL, MainFrame::ID_SYNC_URL}) {
        test::LogCapture log;
        // A hook with no expectations makes any modal dialog opened by the command a test failure,
        // instead of letting it wait for a user.
        wxTestingModalHook noDialog(__FILE__, __LINE__, "no dialog");
        Send(id);
        noDialog.CheckUnmetExpectations();
        EXPECT_TRUE(HasEntry(log, wxLOG_Error, "URL List not found."));
        EXPECT_EQ(frame->ProgressDialog, nullptr);
    }
    // Neither command may leave an empty list behind when it finds none.
    EXPECT_FALSE(wxFileExists(ListPath()));
}

// F1 pressed in the URL dialogs (real keys, real modal dialogs) asks the main
// window for help while its help section is the dialog's: 7 for the address
// entry, 8 for the list.
TEST_F(UrlListTest, F1InTheUrlDialogsAsksForTheirHelpSections)
{
    // Filled by the handler bound next. A handler added with Bind() is tried before the ones
    // already there, and as this one does not call Skip(), the request goes no further.
    std::vector<int> topics;
    // The request is recorded with the section it would open; the help book
    // itself is not opened here.
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { topics.push_back(frame->HelpTopic); },
                wxID_HELP_CONTEXT);
    WriteList("https://a.example/fwo/1.axf\r\n");
    test::StderrCapture errors;
    for (int id : {MainFrame::ID_ADD_URL, MainFrame::ID_MODIFY_URL}) {
        SCOPED_TRACE(id);
        topics.clear();
        bool pressed = false;
        // Send() below does not return while its dialog is open, so the key has to come from a
        // callback that runs inside the modal loop. It returns false until the dialog is on the
        // screen and has the focus, and true once it has done its work.
        test::Repeater presser([&] {
            wxDialog* dialog = test::OpenModalDialog();
            if (!dialog || !dialog->IsShownOnScreen())
                return false;
            // The address field is found by its window name. The list dialog is expected to have
            // no window of that name, so the search by the list's id follows.
            wxWindow* target = dialog->FindWindow("text");
            if (!target)
                target = dialog->FindWindow(ModDelSelectDlg::ID_LIST);
            if (!target || !test::FocusForKeys(target))
                return false;
            wxUIActionSimulator sim;
            sim.Char(WXK_F1);
            // The simulated key arrives as an event of its own, so the request is not there at
            // once. The wait ends after three seconds at the latest, and the dialog is then closed
            // either way, so a lost key fails the test rather than hanging it.
            test::PumpUntil([&] { return !topics.empty(); }, 3000);
            pressed = true;
            dialog->EndModal(wxID_CANCEL);
            return true;
        });
        Send(id);
        EXPECT_TRUE(pressed);
        // Exactly one request per key press; this also makes the access to the first element below
        // valid.
        ASSERT_EQ(topics.size(), 1u);
        EXPECT_EQ(topics[0], id == MainFrame::ID_ADD_URL ? 7 : 8);
        EXPECT_EQ(frame->HelpTopic, 0);
    }
    const std::string err = errors.Text();
    EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
}

TEST_F(UrlListTest, BureauPagesOpenInTheBrowser)
{
    struct Case {
        int id;
        bool started;
        const char* url;
        const char* logLine;
    };
    const Case cases[] = {
        {MainFrame::ID_BOM_SITE, true, "https://www.bom.gov.au",
         "Open link in browser: https://www.bom.gov.au"},
        {MainFrame::ID_BOM_LATEST, true,
         "https://www.bom.gov.au/catalogue/observations/about-weather-observations.shtml",
         "Open link in browser: "
         "https://www.bom.gov.au/catalogue/observations/about-weather-observations.shtml"},
        {MainFrame::ID_BOM_SITE, false, "https://www.bom.gov.au",
         "Failed to open link in browser: https://www.bom.gov.au"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logLine);
        // Stands in for the desktop's launcher and records each call. The flag is the outcome it
        // reports, so the failing case needs no broken browser.
        test::LauncherRecorder launcher(c.started);
        test::LogCapture log;
        Send(c.id);
        ASSERT_EQ(launcher.calls.size(), 1u);
        EXPECT_EQ(launcher.calls[0].target, DesktopLauncher::Target::WebPage);
        EXPECT_EQ(launcher.calls[0].what, c.url);
        EXPECT_NE(ProgramLog().find(std::string("\"") + c.logLine + "\""), std::string::npos);
        // Works in both directions: the line must be shown as an error when the start failed, and
        // must not be when it succeeded. The program log gets it in either case.
        EXPECT_EQ(HasEntry(log, wxLOG_Error, c.logLine), !c.started);
    }
}

// ---------------------------------------------------------------------------
// A whole run: a loopback server serves real Bureau files of two stations,
// the list names them, "Import from BOM URLs" is picked from the Tools menu
// with the keyboard, and the two station databases hold every record.

class UrlRunTest : public UrlListTest {
protected:
    void SetUp() override
    {
        // The base class comes first, as it builds the window. The asker is owned by this fixture;
        // UserAsker and the application are given plain pointers to it.
        UrlListTest::SetUp();
        asker = std::make_unique<GuiAsker>();
        UserAsker::Set(asker.get());
        wxGetApp().Asker = asker.get();
    }
    void TearDown() override
    {
        // The reverse of SetUp(): the window goes while the asker is still in place, then both
        // plain pointers are cleared, and only then is the object deleted, so neither is left
        // pointing at freed memory.
        UrlListTest::TearDown();
        wxGetApp().Asker = nullptr;
        UserAsker::Set(nullptr);
        asker.reset();
    }

    // Puts the Bureau file on the server under the path.
    void Serve(const wxString& bureauName, const wxString& path)
    {
        const wxFileName target(site.Path() + path);
        // Creates missing parent folders and accepts a folder that already exists, which is needed
        // when two files are served from the same one.
        ASSERT_TRUE(wxFileName::Mkdir(target.GetPath(), 0777, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(wxCopyFile(test::DataPath("bureau/" + bureauName), target.GetFullPath()));
        // The order of the Serve() calls is kept, because the list file and the expected requests
        // are both built from it.
        served.push_back({bureauName, path});
    }

    // The run is over only when all four hold: the worker has stopped, the progress dialog is
    // gone, and no message from the worker is still waiting or queued. An idle window can meet
    // this too, so the run must have been started first. The result is false if the time runs out.
    bool WaitForReport(int timeoutMs)
    {
        return test::PumpUntil(
            [&] {
                return !frame->IsWorkerRunning() && !frame->ProgressDialog &&
                       frame->Worker.WorkerMessage.empty() && !frame->MessageQueued;
            },
            timeoutMs);
    }

    test::TempDir site;
    std::vector<std::pair<wxString, wxString>> served;  // Bureau file, path
    std::unique_ptr<GuiAsker> asker;
};

// Records with the same UTC time fall together in the set, so observations found in several files
// count once.
std::set<std::string> UtcTimesOf(const WeatherList& list)
{
    std::set<std::string> times;
    for (const WeatherRecord& record : list.records)
        times.insert(record.utc_date_time);
    return times;
}

TEST_F(UrlRunTest, ImportFromBomUrlsFillsTheDatabasesOfTwoStations)
{
    // Files for one station share a name on the server and differ in the folders before it, so the
    // run must cope with downloads of the same name. Three files belong to one station and two to
    // the other.
    Serve("IDN60903.94926-2024-01-31T1351.json", "/fwo/IDN60903/IDN60903.94926.json");
    Serve("IDN60903.94926-2024-01-31T1721.json", "/later/fwo/IDN60903/IDN60903.94926.json");
    Serve("IDN60903.94926-2015-07.axf", "/fwo/IDN60903/IDN60903.94926.axf");
    Serve("IDN60901.94768-2017-09.json", "/fwo/IDN60901/IDN60901.94768.json");
    Serve("IDN60901.94768-2013-03.json", "/old/fwo/IDN60901/IDN60901.94768.json");
    test::TestHttpServer server(site.Path(), 120);
    ASSERT_TRUE(server.IsRunning());
    std::string list;
    for (const auto& [name, path] : served)
        list += server.Url(path).ToStdString() + "\r\n";
    // The addresses contain the server's own address, so the list can be written only once the
    // server is running.
    WriteList(list);

    test::LogCapture log;
    test::StderrCapture errors;
    // Tools menu by its mnemonic, down to its last item, Return.
    ASSERT_TRUE(test::FocusForKeys(frame));
    wxUIActionSimulator sim;
    sim.Char('T', wxMOD_ALT);
    test::PumpUntilIdle(300);
    for (int i = 0; i < 4; ++i) {
        sim.Char(WXK_DOWN);
        test::PumpUntilIdle(100);
    }
    sim.Char(WXK_RETURN);
    // Waits for the progress dialog first, since WaitForReport() could otherwise be satisfied
    // before the keyboard has started anything.
    ASSERT_TRUE(test::PumpUntil([&] { return frame->ProgressDialog != nullptr; }, 5000))
        << "the run did not start";
    ASSERT_TRUE(WaitForReport(60000));
    const std::string err = errors.Text();

    // Every address was fetched, in list order.
    std::string requests;
    for (const auto& [name, path] : served)
        requests += "GET " + path.ToStdString() + "\n";
    // Comparing the whole text also rules out repeated, additional or reordered requests.
    EXPECT_EQ(server.Requests(), requests);

    // Each station's database holds every observation of its files.
    std::map<wxString, std::set<std::string>> expected;
    // The expected times come from the same source files, read directly with the loaders. They are
    // merged by station, so overlapping files add each time once.
    for (const auto& [name, path] : served) {
        WeatherList file;
        const wxString source = test::DataPath("bureau/" + name);
        ASSERT_TRUE(name.EndsWith(".axf") ? file.LoadAXFFile(source) : file.LoadJSONFile(source));
        for (const std::string& time : UtcTimesOf(file))
            expected[file.wmo].insert(time);
    }
    ASSERT_EQ(expected.size(), 2u);
    std::set<wxString> databases;
    for (const auto& [wmo, times] : expected) {
        SCOPED_TRACE(wmo);
        wxArrayString found;
        wxDir::GetAllFiles(database.Path(), &found, "Nimbrel-" + wmo + "-*.zip", wxDIR_FILES);
        ASSERT_EQ(found.size(), 1u);
        databases.insert(wxFileName(found[0]).GetFullName());
        WeatherList stored;
        ASSERT_TRUE(stored.LoadFromZip(found[0]));
        // The expected times are distinct, so an equal count means that no observation was stored
        // twice; the next check then compares the times themselves.
        EXPECT_EQ(stored.records.size(), times.size());
        EXPECT_EQ(UtcTimesOf(stored), times);
    }

    // The downloads are gone: the folder holds the databases, the list and
    // the transfer trace.
    std::set<wxString> left = databases;
    left.insert("BOM_URL_List.txt");
    left.insert("download_log.txt");
    EXPECT_EQ(FolderFiles(), left);

    // The report.
    bool summary = false;
    for (const auto& entry : log.Entries())
        if (entry.level == wxLOG_Message && entry.text.StartsWith("Imported 5 of 5 files.\n"))
            summary = true;
    EXPECT_TRUE(summary);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_TRUE(HasEntry(log, wxLOG_Status, "Download and Import from URL..."));
    // The addresses of the run stay in the window afterwards, while the queue of files to import
    // has been used up.
    EXPECT_EQ(frame->SyncUrlList.size(), 5u);
    EXPECT_TRUE(frame->ImportFileList.empty());
    // The window must be usable again, with the busy cursor gone, once the report is out.
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_FALSE(wxIsBusy());
    EXPECT_NE(ProgramLog().find("\"Download and Import URL List\""), std::string::npos);
    EXPECT_FALSE(test::HasToolkitWarning(err)) << err;
}

// Addresses that fail are reported one error line each, then the summary.
TEST_F(UrlRunTest, FailedDownloadsAreReportedAsErrors)
{
    Serve("IDN60903.94941.json", "/fwo/IDN60903/IDN60903.94941.json");
    test::TestHttpServer server(site.Path(), 120);
    ASSERT_TRUE(server.IsRunning());
    // A port nothing listens on: the connection is refused.
    const wxString refused = "http://127.0.0.1:1/fwo/IDN60903/IDN60903.94942.json";
    WriteList(server.Url("/fwo/IDN60903/IDN60903.94941.json").ToStdString() + "\r\n" +
              refused.ToStdString() + "\r\n");

    test::LogCapture log;
    Send(MainFrame::ID_SYNC_URL);
    ASSERT_TRUE(WaitForReport(60000));
    const std::vector<wxString> errorsShown = log.Errors();
    // Guards the two indexed checks below: at least the heading, the address and the summary are
    // expected.
    ASSERT_GE(errorsShown.size(), 3u);
    EXPECT_EQ(errorsShown[0], "Network Error!");
    EXPECT_EQ(errorsShown[1], refused);
    // The count covers downloaded files, not addresses: one of the two was never fetched, so it
    // reads 1 of 1. After a failure the summary comes last among the errors, while a run without
    // errors logs it as a message.
    EXPECT_TRUE(errorsShown.back().StartsWith("Imported 1 of 1 files.")) << errorsShown.back();
    EXPECT_TRUE(HasEntry(log, wxLOG_Status, "Errors during processing."));
    wxArrayString found;
    wxDir::GetAllFiles(database.Path(), &found, "Nimbrel-94941-*.zip", wxDIR_FILES);
    // The refused connection must not stop the other address from being imported.
    EXPECT_EQ(found.size(), 1u);
}

// A list line of 50 MB once hung the window for minutes while it laid the
// line out in the report box. The line is refused as an invalid address, the
// other address is fetched, and the report's dialog stays on the screen.
TEST_F(UrlRunTest, AFiftyMegabyteLineIsRefusedAndReportedBounded)
{
    Serve("IDN60903.94941.json", "/fwo/IDN60903/IDN60903.94941.json");
    test::TestHttpServer server(site.Path(), 120);
    ASSERT_TRUE(server.IsRunning());
    const std::string head = server.Url("/fwo/").ToStdString();
    // 50u << 20 is 52428800 letters. The line begins with the running server's address, so a
    // request for it would appear in the server's record.
    WriteList(head + std::string(50u << 20, 'a') + "/IDN60903.94941.axf\r\n" +
              server.Url("/fwo/IDN60903/IDN60903.94941.json").ToStdString() + "\r\n");

    // The program's own log target shows the report; the test closes each
    // dialog it puts up and keeps its size and text.
    std::vector<wxSize> sizes;
    wxString texts;
    // Returns false each time so that it keeps looking, as the number of report dialogs is not
    // fixed. The progress dialog is left out of it: closing that one would interfere with the run.
    test::Repeater closer(
        [&] {
            wxDialog* dialog = test::OpenModalDialog();
            if (dialog && dialog->IsShownOnScreen() && dialog != static_cast<wxDialog*>(frame->ProgressDialog)) {
                sizes.push_back(dialog->GetSize());
                // The labels are collected before EndModal(), while the dialog and its children
                // certainly exist.
                for (wxWindow* child : dialog->GetChildren())
                    texts += child->GetLabel() + "\n";
                dialog->EndModal(wxID_OK);
            }
            return false;
        },
        120000);
    Send(MainFrame::ID_SYNC_URL);
    ASSERT_TRUE(WaitForReport(120000));

    // Only the short address reached the server, so the long line was refused before any request
    // was made.
    EXPECT_EQ(server.Requests(), "GET /fwo/IDN60903/IDN60903.94941.json\n");
    wxArrayString found;
    wxDir::GetAllFiles(database.Path(), &found, "Nimbrel-94941-*.zip", wxDIR_FILES);
    EXPECT_EQ(found.size(), 1u);
    // Without a dialog the loop below would check nothing and pass.
    ASSERT_FALSE(sizes.empty()) << "the errors were reported";
    const wxSize screen = wxGetDisplaySize();
    for (const wxSize& size : sizes) {
        EXPECT_LE(size.x, screen.x * 3 / 4);
        EXPECT_LE(size.y, screen.y * 3 / 4);
    }
    // The limit applies to the labels of all closed dialogs together, so the long address can
    // appear in them only in shortened form.
    EXPECT_LT(texts.length(), 8192u);
    EXPECT_LE(frame->StatusBar->GetStatusText(0).length(), ShownTextLength);
    const std::string log = ProgramLog();
    // The log still names the refused address by its beginning. Staying below 1048576 bytes shows
    // that the 50 MB were not written out in full.
    EXPECT_NE(log.find("Invalid URL: " + head + "aaa"), std::string::npos);
    EXPECT_LT(log.size(), 1u << 20);
}

}  // namespace
