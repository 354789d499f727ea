// kyFileCommon's dialogs with a scripted file chooser, and the file-exists
// question as a real message box answered through wxTEST_DIALOG.
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "kywxFileCommon.h"
#include "kywxFileDialogs.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/testing.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <vector>

namespace {

// One scripted answer of the chooser.
struct Answer {
    // The tests fill this struct by position, as {id, path, paths, folder}, so the order of the
    // members matters.
    int id = wxID_OK;
    wxString path;
    wxArrayString paths;
    wxString folder;
};

// Plays back answers and keeps every request it was shown.
class ScriptedChooser : public FileChooser {
public:
    // Installs itself as the program's chooser and keeps the one Set hands back, which the
    // destructor reinstalls so that no script outlives its test.
    ScriptedChooser() { m_previous = FileChooser::Set(this); }
    ~ScriptedChooser() override { FileChooser::Set(m_previous); }

    void Add(const Answer& answer) { m_answers.push_back(answer); }

    int OpenOne(const FileChooserRequest& request, FileChooserResult& result) override
    {
        return Play("open one", request, result);
    }
    int OpenSeveral(const FileChooserRequest& request, FileChooserResult& result) override
    {
        return Play("open several", request, result);
    }
    int Save(const FileChooserRequest& request, FileChooserResult& result) override
    {
        return Play("save", request, result);
    }
    // Packs its arguments into a request so that folder choices use the same queue of answers as
    // the file dialogs. The style is kept aside in folderStyle, and the caller's folder is written
    // only on wxID_OK.
    int ChooseFolder(wxWindow* parent, const wxString& message, const wxString& startFolder,
                     long style, wxString& folder) override
    {
        FileChooserRequest request;
        request.parent = parent;
        request.title = message;
        request.startFolder = startFolder;
        folderStyle = style;
        FileChooserResult result;
        const int id = Play("folder", request, result);
        if (id == wxID_OK)
            folder = result.folder;
        return id;
    }

    // Play adds to kinds and requests together, so an index names the same showing in both, until
    // a test clears only requests, as the loops over cases do.
    std::vector<wxString> kinds;
    std::vector<FileChooserRequest> requests;
    long folderStyle = 0;

private:
    // Records the request before looking for an answer, so that even an unscripted showing can be
    // inspected. Without an answer it fails the test but returns Cancel, which lets the calling
    // code finish.
    int Play(const char* kind, const FileChooserRequest& request, FileChooserResult& result)
    {
        kinds.push_back(kind);
        requests.push_back(request);
        if (m_answers.empty()) {
            ADD_FAILURE() << "chooser shown more often than scripted";
            return wxID_CANCEL;
        }
        // Taken as a copy, because pop_front destroys the element that front refers to.
        const Answer answer = m_answers.front();
        m_answers.pop_front();
        // The result is filled for a cancelled answer too, so it is up to the code under test to
        // look at the returned id first.
        result.path = answer.path;
        result.paths = answer.paths;
        result.folder = answer.folder;
        // A request of -1 selects no particular filter; the result then reports the first one,
        // index 0.
        result.filterIndex = request.filterIndex < 0 ? 0 : request.filterIndex;
        return answer.id;
    }

    FileChooser* m_previous = nullptr;
    std::deque<Answer> m_answers;
};

// Any modal dialog that no wxTEST_DIALOG expects fails the test and is
// answered with Cancel instead of blocking.
class NoUnexpectedDialogs : public wxModalDialogHook {
public:
    NoUnexpectedDialogs() { Register(); }
    ~NoUnexpectedDialogs() override { Unregister(); }

protected:
    // A return value other than wxID_NONE makes wxWidgets skip showing the dialog and use it as
    // the result of ShowModal. The hook of wxTEST_DIALOG is registered later and asked first, so
    // expected dialogs do not get here.
    int Enter(wxDialog* dialog) override
    {
        ADD_FAILURE() << "unexpected modal dialog: " << dialog->GetTitle();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Answers the file-exists question and keeps what it showed.
class ExpectOverwriteQuery : public wxExpectModalBase<wxMessageDialog, ExpectOverwriteQuery> {
public:
    // OnInvoked is const, so the text goes out through a pointer. The string belongs to the test
    // and must outlive the dialog call; null means that the text is not wanted.
    ExpectOverwriteQuery(int id, wxString* message = nullptr) : m_id(id), m_message(message) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        if (m_message)
            *m_message = dialog->GetMessage();
        EXPECT_EQ(dialog->GetTitle(), "Warning");
        // Stands for the button the user pressed; the box itself does not appear.
        return m_id;
    }
    wxString GetDefaultDescription() const override { return "the file-exists question"; }

private:
    int m_id;
    wxString* m_message;
};

// The working folder belongs to the whole process, and ChooseOutFile and ChooseInFile change it,
// so without this one test would decide where the next one starts.
class WorkingFolder {
public:
    WorkingFolder() : m_old(wxGetCwd()) {}
    ~WorkingFolder() { wxSetWorkingDirectory(m_old); }

private:
    wxString m_old;
};

// Members are built from top to bottom and destroyed in reverse. The dialog guard is therefore in
// place first and removed last, and the old working folder is noted before a test can change it.
class FileDialogs : public testing::Test {
protected:
    NoUnexpectedDialogs noDialogs;
    WorkingFolder restoreCwd;
    test::TempDir dir;
    ScriptedChooser chooser;
};

// Description and pattern alternate, so the filter indexes are 0 for *.csv, 1 for *.zip and 2 for
// *.*.
const wxString kCsvZip = "CSV files|*.csv|Zip files|*.zip|All files|*.*";

// ---------------------------------------------------------------------------
// OverwriteQuery
// ---------------------------------------------------------------------------
TEST_F(FileDialogs, OverwriteQueryAnswers)
{
    struct Case {
        int button;
        int answer;
    };
    // The box has no rename button of its own: Help carries that choice and comes back as
    // wxID_DUPLICATE. Closing the box counts as No, so the existing file is kept.
    const Case cases[] = {
        {wxID_YES, wxID_YES},
        {wxID_NO, wxID_NO},
        {wxID_HELP, wxID_DUPLICATE},
        {wxID_CANCEL, wxID_NO},  // closed without a button
    };
    for (const auto& c : cases) {
        // Zero is none of the expected ids, so an answer left over from the previous case cannot
        // pass.
        int answer = 0;
        // The macro runs the statement and fails the test if the expected box does not come up, so
        // it also proves that the question was asked.
        wxTEST_DIALOG(answer = kyFileCommon::OverwriteQuery(nullptr, "/d/report.csv"),
                      ExpectOverwriteQuery(c.button));
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(FileDialogs, OverwriteQueryShowsThePathAndTheProgramsButtons)
{
    // The labels and the style can be read only while the question is open, so the checks run
    // inside OnInvoked.
    class Check : public wxExpectModalBase<wxMessageDialog, Check> {
    protected:
        int OnInvoked(wxMessageDialog* dialog) const override
        {
            EXPECT_EQ(dialog->GetYesLabel(), "OVERWRITE");
            EXPECT_EQ(dialog->GetNoLabel(), "Don't Save");
            EXPECT_EQ(dialog->GetHelpLabel(), "RENAME");
            const long style = dialog->GetMessageDialogStyle();
            EXPECT_TRUE(style & wxICON_WARNING);
            // wxHELP is what gives the message box its third button, the one labelled RENAME.
            EXPECT_TRUE(style & wxHELP);
            return wxID_YES;
        }
        wxString GetDefaultDescription() const override { return "the file-exists question"; }
    };

    wxString withPath;
    wxString withoutPath;
    wxTEST_DIALOG(kyFileCommon::OverwriteQuery(nullptr, "/d/report.csv"), Check());
    wxTEST_DIALOG(kyFileCommon::OverwriteQuery(nullptr, "/d/report.csv"),
                  ExpectOverwriteQuery(wxID_YES, &withPath));
    wxTEST_DIALOG(kyFileCommon::OverwriteQuery(nullptr, ""),
                  ExpectOverwriteQuery(wxID_YES, &withoutPath));
    // Both texts end alike; an empty path only changes the start, from a colon and the path to an
    // exclamation mark.
    const wxString tail = "\n\nDo you want to Overwrite the file?\n"
                          "\nSelect RENAME to save new files as numbered versions.\n";
    EXPECT_EQ(withPath, "File already exists:\n\n/d/report.csv" + tail);
    EXPECT_EQ(withoutPath, "File already exists!" + tail);
}

// ---------------------------------------------------------------------------
// ChooseOutFile
// ---------------------------------------------------------------------------
TEST_F(FileDialogs, OutFileNewFileTakesTheChoice)
{
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("out")));
    // The upper-case extension tests the normalising: path keeps the spelling "Result.CSV", while
    // extension comes back as "csv".
    chooser.Add({wxID_OK, dir.File("out/Result.CSV"), {}, dir.File("out")});
    // Neither level exists, so the search for a start folder has to climb twice, to dir. The
    // folder part of path, "/elsewhere", plays no role in it.
    wxString folder = dir.File("missing/deeper");
    wxString path = "/elsewhere/report.zip";
    wxString extension = "csv";

    EXPECT_EQ(kyFileCommon::ChooseOutFile(nullptr, kCsvZip, folder, path, extension, "",
                                          "Export"),
              wxID_OK);
    EXPECT_EQ(path, dir.File("out/Result.CSV"));
    EXPECT_EQ(extension, "csv");
    EXPECT_EQ(folder, dir.File("out"));

    ASSERT_EQ(chooser.requests.size(), 1u);
    const auto& r = chooser.requests[0];
    EXPECT_EQ(chooser.kinds[0], "save");
    EXPECT_EQ(r.title, "Select Output File Name...");
    EXPECT_EQ(r.okLabel, "Export");
    EXPECT_EQ(r.startFolder, dir.Path());  // nearest existing folder
    EXPECT_EQ(r.fileName, "report");       // the path's name without extension
    EXPECT_EQ(r.filterIndex, 1);           // the path's extension picks "*.zip"
    EXPECT_EQ(wxGetCwd(), dir.Path());     // the start folder became the working folder
    // The write check must not leave an empty file behind at the chosen name.
    EXPECT_FALSE(wxFileName::Exists(path));
}

TEST_F(FileDialogs, OutFileNameAndFilterChoice)
{
    struct Case {
        const char* label;
        wxString wildcard;
        const char* path;
        const char* extension;
        const char* fileName;
        int filterIndex;
    };
    // With several filters the name loses its extension, and the path's own extension goes before
    // the argument: "/d/a.png" finds no *.png and gives -1 although the argument is csv, while
    // "/d/a" falls back to zip, index 1. With one filter or none the index stays -1 and the name
    // keeps its extension, down to a bare ".json" for an empty path.
    const Case cases[] = {
        {"extension of the argument", kCsvZip, "", "zip", "", 1},
        {"no matching filter", kCsvZip, "/d/a.png", "csv", "a", -1},
        {"path without extension", kCsvZip, "/d/a", "zip", "a", 1},
        {"single filter: name with extension", "PNG images|*.png", "/d/chart.png", "", "chart.png",
         -1},
        {"no wildcard", "", "", "json", ".json", -1},
        {"no wildcard, no extension", "", "/d/name", "", "name", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Requests pile up over the cases; clearing them makes index 0 the request of this case.
        chooser.requests.clear();
        chooser.Add({wxID_CANCEL, "", {}, ""});
        wxString folder = dir.Path();
        wxString path = c.path;
        wxString extension = c.extension;
        EXPECT_EQ(kyFileCommon::ChooseOutFile(nullptr, c.wildcard, folder, path, extension, "T", ""),
                  wxID_CANCEL);
        ASSERT_EQ(chooser.requests.size(), 1u);
        EXPECT_EQ(chooser.requests[0].fileName, c.fileName);
        EXPECT_EQ(chooser.requests[0].filterIndex, c.filterIndex);
        EXPECT_EQ(chooser.requests[0].title, "T");
        // Cancelled at once: the arguments are as they were.
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(extension, c.extension);
        EXPECT_EQ(folder, dir.Path());
    }
}

TEST_F(FileDialogs, OutFileOverwriteKeepsTheName)
{
    const wxString target = dir.File("report.csv");
    ASSERT_TRUE(test::WriteBytes(target, "old"));
    chooser.Add({wxID_OK, target, {}, dir.Path()});
    wxString folder, path, extension;
    int result = 0;
    wxTEST_DIALOG(
        result = kyFileCommon::ChooseOutFile(nullptr, kCsvZip, folder, path, extension, "", ""),
        ExpectOverwriteQuery(wxID_YES));
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(path, target);
    EXPECT_EQ(folder, dir.Path());
    EXPECT_EQ(test::ReadBytes(target), "old");  // the check wrote nothing
}

TEST_F(FileDialogs, OutFileDontSaveShowsTheDialogAgain)
{
    const wxString taken = dir.File("report.csv");
    ASSERT_TRUE(test::WriteBytes(taken, "old"));
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("sub")));
    chooser.Add({wxID_OK, taken, {}, dir.Path()});
    // The second name is free, so it must not raise the question again; only one box is expected.
    chooser.Add({wxID_OK, dir.File("sub/new.zip"), {}, dir.File("sub")});
    wxString folder, path, extension;
    int result = 0;
    wxTEST_DIALOG(
        result = kyFileCommon::ChooseOutFile(nullptr, kCsvZip, folder, path, extension, "", ""),
        ExpectOverwriteQuery(wxID_NO));
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(path, dir.File("sub/new.zip"));
    EXPECT_EQ(extension, "zip");
    EXPECT_EQ(folder, dir.File("sub"));

    // The second showing starts where the user left the first.
    ASSERT_EQ(chooser.requests.size(), 2u);
    EXPECT_EQ(chooser.requests[1].startFolder, dir.Path());
    // The refused name is offered whole here, whereas a first showing with several filters drops
    // the extension.
    EXPECT_EQ(chooser.requests[1].fileName, "report.csv");
}

TEST_F(FileDialogs, OutFileDontSaveThenCancelKeepsTheRefusedFile)
{
    const wxString taken = dir.File("Report.CSV");
    ASSERT_TRUE(test::WriteBytes(taken, "old"));
    chooser.Add({wxID_OK, taken, {}, dir.Path()});
    chooser.Add({wxID_CANCEL, "", {}, ""});
    // The root folder is a start value that differs from dir, so the change made by the refused
    // round can be seen.
    wxString folder = "/", path, extension;
    int result = 0;
    wxTEST_DIALOG(
        result = kyFileCommon::ChooseOutFile(nullptr, kCsvZip, folder, path, extension, "", ""),
        ExpectOverwriteQuery(wxID_NO));
    EXPECT_EQ(result, wxID_CANCEL);
    // The result is Cancel, yet path holds the refused file and not its former value. A caller has
    // to go by the returned id, not by whether path is empty.
    EXPECT_EQ(path, taken);
    EXPECT_EQ(extension, "csv");
    EXPECT_EQ(folder, dir.Path());  // set on the refused round, which passed the write check
}

TEST_F(FileDialogs, OutFileRenameTakesTheNextNumberedName)
{
    struct Case {
        std::vector<const char*> existing;
        const char* expected;
    };
    // Numbering starts at 1 and takes the first free name: with report.csv and report(1).csv
    // present, the result is report(2).csv.
    const Case cases[] = {
        {{"report.csv"}, "report(1).csv"},
        {{"report.csv", "report(1).csv"}, "report(2).csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new folder for each case keeps the files of the previous one from counting as taken
        // numbers.
        test::TempDir here;
        for (const char* name : c.existing)
            ASSERT_TRUE(test::WriteBytes(here.File(name), "old"));
        chooser.Add({wxID_OK, here.File("report.csv"), {}, here.Path()});
        wxString folder, path, extension;
        int result = 0;
        wxTEST_DIALOG(
            result = kyFileCommon::ChooseOutFile(nullptr, kCsvZip, folder, path, extension, "", ""),
            ExpectOverwriteQuery(wxID_HELP));
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(path, here.File(c.expected));
        EXPECT_EQ(extension, "csv");
        EXPECT_EQ(folder, here.Path());
        // Rename only settles the name; creating the file is left to the caller.
        EXPECT_FALSE(wxFileName::Exists(path));
    }
}

TEST_F(FileDialogs, OutFileRenameWithEveryNumberTaken)
{
    ASSERT_TRUE(test::WriteBytes(dir.File("r.csv"), ""));
    // Together with r.csv this makes 10000 files, which uses up the numbers 1 to 9999 and forces
    // the search to give up.
    for (int i = 1; i <= 9999; ++i)
        ASSERT_TRUE(test::WriteBytes(dir.File(wxString::Format("r(%d).csv", i)), ""));
    chooser.Add({wxID_OK, dir.File("r.csv"), {}, dir.Path()});
    wxString folder = "/", path, extension;
    int result = 0;
    test::LogCapture log;
    wxTEST_DIALOG(
        result = kyFileCommon::ChooseOutFile(nullptr, kCsvZip, folder, path, extension, "", ""),
        ExpectOverwriteQuery(wxID_HELP));
    EXPECT_EQ(result, wxID_CANCEL);
    // Running out of numbers empties path, so the caller is not left with a name that is taken,
    // and folder keeps the value it came with.
    EXPECT_EQ(path, "");
    EXPECT_EQ(folder, "/");
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    // The message names the file the user chose, not the last number tried.
    EXPECT_EQ(errors[0], "Error saving to duplicate file name:\n" + dir.File("r.csv"));
}

TEST_F(FileDialogs, OutFileUnwritableChoiceIsCancelled)
{
    // The folder of the choice does not exist, so the write check fails. No question may come up
    // either: the fixture's hook would report it.
    chooser.Add({wxID_OK, dir.File("missing/x.csv"), {}, dir.File("missing")});
    wxString folder = "/", path, extension;
    test::LogCapture log;
    EXPECT_EQ(kyFileCommon::ChooseOutFile(nullptr, kCsvZip, folder, path, extension, "", ""),
              wxID_CANCEL);
    // The refused path is still handed back, although the result is Cancel and folder is
    // unchanged.
    EXPECT_EQ(path, dir.File("missing/x.csv"));
    EXPECT_EQ(folder, "/");
    EXPECT_TRUE(log.Contains("Error - folder does not exist:\n" + dir.File("missing/x.csv")));
}

// A file that nobody may write is refused by the write check, root included.
TEST_F(FileDialogs, OutFileReadOnlyDontSaveWarnsAndAsksAgain)
{
    const wxString locked = dir.File("locked.csv");
    ASSERT_TRUE(test::WriteBytes(locked, "old"));
    // Mode 0444 takes the write permission from owner, group and others alike.
    chmod(locked.fn_str(), 0444);
    chooser.Add({wxID_OK, locked, {}, dir.Path()});
    chooser.Add({wxID_CANCEL, "", {}, ""});
    wxString folder, path, extension;
    int result = 0;
    test::LogCapture log;
    wxTEST_DIALOG(
        result = kyFileCommon::ChooseOutFile(nullptr, kCsvZip, folder, path, extension, "", ""),
        ExpectOverwriteQuery(wxID_NO));
    EXPECT_EQ(result, wxID_CANCEL);
    // The refusal is not final: the question is asked, the warning is logged, and No leads to a
    // second showing, which the scripted Cancel ends.
    EXPECT_EQ(chooser.requests.size(), 2u);
    EXPECT_TRUE(log.Contains("Error - File is in use, or you do not have write permission:\n" +
                             locked));
    chmod(locked.fn_str(), 0644);
}

TEST_F(FileDialogs, OutFileEmptyChoiceIsCancelled)
{
    // OK with an empty path counts as Cancel. Unlike a real Cancel at the first showing, which
    // leaves the arguments alone, it empties path and extension.
    chooser.Add({wxID_OK, "", {}, dir.Path()});
    wxString folder = "/", path = "/d/a.csv", extension = "csv";
    EXPECT_EQ(kyFileCommon::ChooseOutFile(nullptr, kCsvZip, folder, path, extension, "", ""),
              wxID_CANCEL);
    EXPECT_EQ(path, "");
    EXPECT_EQ(extension, "");
    EXPECT_EQ(folder, "/");
}

// ---------------------------------------------------------------------------
// ChooseMultipleInFiles
// ---------------------------------------------------------------------------
TEST_F(FileDialogs, MultipleFilesSortedWithoutCaseAndFolderOfTheFirst)
{
    const wxString cwd = wxGetCwd();
    wxArrayString chosen;
    // The files are given out of order and with one capital: a comparison by character code would
    // put "Beta" before "alpha", so the expected list holds only if case is ignored.
    for (const char* p : {"/e/x.axf", "/d/zeta.axf", "/d/Beta.axf", "/d/alpha.axf"})
        chosen.Add(p);
    chooser.Add({wxID_OK, "", chosen, "/e"});
    wxString folder = dir.Path();
    wxArrayString paths;
    EXPECT_EQ(kyFileCommon::ChooseMultipleInFiles(nullptr, "AXF|*.axf|All|*.*", folder, paths, "",
                                                  "Select Files"),
              wxID_OK);
    // "/e" is the folder the chooser reported and also that of the first file picked; after
    // sorting, the first file lies in "/d", which must not be used.
    EXPECT_EQ(folder, "/e");
    const std::vector<wxString> expected = {"/d/alpha.axf", "/d/Beta.axf", "/d/zeta.axf",
                                            "/e/x.axf"};
    EXPECT_EQ(std::vector<wxString>(paths.begin(), paths.end()), expected);

    ASSERT_EQ(chooser.requests.size(), 1u);
    const auto& r = chooser.requests[0];
    EXPECT_EQ(chooser.kinds[0], "open several");
    EXPECT_EQ(r.title, "Select Input Files...");
    EXPECT_EQ(r.okLabel, "Select Files");
    EXPECT_EQ(r.startFolder, dir.Path());
    EXPECT_EQ(r.fileName, "");
    EXPECT_EQ(r.filterIndex, 0);
    EXPECT_EQ(wxGetCwd(), cwd);  // the working folder is left alone
}

TEST_F(FileDialogs, MultipleFilesNoneOrCancelled)
{
    // OK without a single file is treated like Cancel, so both ids expect the same outcome.
    for (int id : {wxID_OK, wxID_CANCEL}) {
        SCOPED_TRACE(id);
        chooser.Add({id, "", {}, "/e"});
        wxString folder = dir.Path();
        wxArrayString paths;
        // An entry from an earlier call must not survive, because a caller could take it for a new
        // choice; the list is emptied even on Cancel, while folder is kept.
        paths.Add("/left/over");
        EXPECT_EQ(kyFileCommon::ChooseMultipleInFiles(nullptr, "", folder, paths, "T", ""),
                  wxID_CANCEL);
        EXPECT_TRUE(paths.empty());
        EXPECT_EQ(folder, dir.Path());
    }
}

// ---------------------------------------------------------------------------
// ChooseInFile
// ---------------------------------------------------------------------------
TEST_F(FileDialogs, InFileStartsAtThePathsFolderAndTakesTheChoice)
{
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("db")));
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("work")));
    chooser.Add({wxID_OK, dir.File("db/Station.ZIP"), {}, dir.File("db")});
    wxString folder = dir.File("work");
    // "db/missing" does not exist, so the start folder climbs to "db". It comes from path and goes
    // before the folder argument, "work".
    wxString path = dir.File("db/missing/old.zip");
    // A wrong value to begin with shows that the extension is taken anew from the chosen
    // "Station.ZIP", in lower case.
    wxString extension = "stale";
    EXPECT_EQ(kyFileCommon::ChooseInFile(nullptr, "Zip|*.zip", folder, path, extension, "",
                                         "Open"),
              wxID_OK);
    EXPECT_EQ(path, dir.File("db/Station.ZIP"));
    EXPECT_EQ(extension, "zip");
    EXPECT_EQ(folder, dir.File("db"));
    EXPECT_EQ(wxGetCwd(), dir.File("work"));  // the folder argument became the working folder

    ASSERT_EQ(chooser.requests.size(), 1u);
    const auto& r = chooser.requests[0];
    EXPECT_EQ(chooser.kinds[0], "open one");
    EXPECT_EQ(r.title, "Select Input File...");
    EXPECT_EQ(r.okLabel, "Open");
    EXPECT_EQ(r.startFolder, dir.File("db"));
    // An input dialog offers the old name with its extension, even though the file is not in the
    // start folder.
    EXPECT_EQ(r.fileName, "old.zip");
    EXPECT_EQ(r.filterIndex, 0);
}

TEST_F(FileDialogs, InFileWithoutPathStartsAtTheFolder)
{
    chooser.Add({wxID_CANCEL, "", {}, ""});
    // "bare.zip" has no folder part to start from, so the folder argument is used instead.
    wxString folder = dir.Path(), path = "bare.zip", extension = "zip";
    EXPECT_EQ(kyFileCommon::ChooseInFile(nullptr, "", folder, path, extension, "T", ""),
              wxID_CANCEL);
    EXPECT_EQ(chooser.requests[0].startFolder, dir.Path());
    EXPECT_EQ(chooser.requests[0].fileName, "bare.zip");
    // Cancel empties path and extension here, whereas ChooseOutFile leaves them as they were when
    // its first showing is cancelled.
    EXPECT_EQ(path, "");
    EXPECT_EQ(extension, "");
    EXPECT_EQ(folder, dir.Path());
}

TEST_F(FileDialogs, InFileEmptyChoiceIsCancelled)
{
    // OK without a file name gives the same result as Cancel, and the old path is dropped.
    chooser.Add({wxID_OK, "", {}, dir.Path()});
    wxString folder, path = "/d/a.zip", extension;
    EXPECT_EQ(kyFileCommon::ChooseInFile(nullptr, "", folder, path, extension, "", ""),
              wxID_CANCEL);
    EXPECT_EQ(path, "");
}

// ---------------------------------------------------------------------------
// ChooseDirectory
// ---------------------------------------------------------------------------
TEST_F(FileDialogs, DirectoryStartsInAnExistingFolder)
{
    // Looked up at run time, since the folder depends on the user's home and the application's
    // settings.
    const wxString documents = wxStandardPaths::Get().GetAppDocumentsDir();
    struct Case {
        wxString folder;
        wxString start;
    };
    // A missing folder falls back to the documents folder. It does not climb to the nearest
    // existing parent as ChooseOutFile does, which would give dir for the second case.
    const Case cases[] = {
        {dir.Path(), dir.Path()},
        {dir.File("missing"), documents},
        {"", documents},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.utf8_string());
        chooser.requests.clear();
        chooser.Add({wxID_OK, "", {}, "/chosen"});
        wxString folder = c.folder;
        EXPECT_EQ(kyFileCommon::ChooseDirectory(nullptr, folder, "Pick the database folder"),
                  wxID_OK);
        EXPECT_EQ(folder, "/chosen");
        ASSERT_EQ(chooser.requests.size(), 1u);
        EXPECT_EQ(chooser.requests[0].startFolder, c.start);
        EXPECT_EQ(chooser.requests[0].title, "Pick the database folder");
        // The styles are compared as a whole, so an extra flag fails as well as a missing one.
        EXPECT_EQ(chooser.folderStyle, wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER);
    }

    // ScriptedChooser passes a folder on only with wxID_OK, so "/chosen" stops there and the
    // caller's folder must come through unchanged.
    chooser.Add({wxID_CANCEL, "", {}, "/chosen"});
    wxString folder = dir.Path();
    EXPECT_EQ(kyFileCommon::ChooseDirectory(nullptr, folder, "T"), wxID_CANCEL);
    EXPECT_EQ(folder, dir.Path());
}

// ---------------------------------------------------------------------------
// The toolkit's file dialog
// ---------------------------------------------------------------------------
TEST(FileDialogOkLabel, RelabelsTheAcceptButton)
{
    // The dialog is built but not shown, so this test needs neither the fixture nor a scripted
    // answer.
    wxFileDialog dialog(nullptr, "T", "", "", "*.*", wxFD_OPEN | wxFD_MULTIPLE);
    ASSERT_TRUE(SetFileDialogOkLabel(dialog, "Select Files"));

    using GetButtonFn = void* (*)(void*, int);
    using GetLabelFn = const char* (*)(void*);
    // Finds the GTK functions by name among the libraries already loaded into the process, so the
    // test needs no GTK headers.
    const auto getButton =
        reinterpret_cast<GetButtonFn>(dlsym(RTLD_DEFAULT, "gtk_dialog_get_widget_for_response"));
    const auto getLabel = reinterpret_cast<GetLabelFn>(dlsym(RTLD_DEFAULT, "gtk_button_get_label"));
    // dlsym returns null for a name it cannot find, and calling through that would crash the test
    // program instead of failing one test.
    ASSERT_TRUE(getButton && getLabel);
    // In GTK, -3 is GTK_RESPONSE_ACCEPT, the response of the button that confirms the choice.
    void* button = getButton(dialog.GetHandle(), -3);
    ASSERT_TRUE(button);
    EXPECT_STREQ(getLabel(button), "Select Files");
}

}  // namespace
