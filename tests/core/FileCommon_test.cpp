// kyFileCommon's path parts, write check, start folder, numbered names and messages.
#include "TestSupport.h"
#include "kywxFileCommon.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs a test inside a folder and goes back to the old working folder after.
class WorkingFolder {
public:
    // m_old takes the current folder in the initialiser list, before the body changes it. The
    // tests declare this object after their TempDir, and locals are destroyed in reverse order, so
    // the old working folder is back before the temporary folder's destructor runs.
    explicit WorkingFolder(const wxString& folder) : m_old(wxGetCwd())
    {
        wxSetWorkingDirectory(folder);
    }
    ~WorkingFolder() { wxSetWorkingDirectory(m_old); }

private:
    wxString m_old;
};


// ---------------------------------------------------------------------------
// Path parts
// ---------------------------------------------------------------------------
struct PathCase {
    const char* path;
    const char* directory;  // "@" stands for the working folder, "~" for HOME
    const char* fileName;
    const char* extension;
};

// Turns an expected folder from the table into a real path: with cwd "/tmp/t", "@/sub" becomes
// "/tmp/t/sub". Replace changes every occurrence, so an expected folder can't hold a literal "@"
// or "~".
wxString Expand(const char* text, const wxString& cwd)
{
    wxString s = wxString::FromUTF8(text);
    s.Replace("@", cwd);
    s.Replace("~", wxGetHomeDir());
    return s;
}

TEST(FileCommonPathParts, SplitAtTheSeparatorAfterNormalising)
{
    test::TempDir dir;
    WorkingFolder here(dir.Path());
    // Read back from the system rather than taken from dir.Path(): getcwd resolves symbolic links,
    // so the two spellings can differ when the temporary folder lies behind a link.
    const wxString cwd = wxGetCwd();
    // For "/a/x/../../../b.txt" the first two ".." climb from /a/x to the root and the third stays
    // there, which leaves "/" and "b.txt". A leading dot belongs to the name, so ".profile" has no
    // extension, and of "b.tar.gz" just "gz" counts.
    const PathCase cases[] = {
        // No separator: no folder, the name comes back whole.
        {"report.csv", "", "report.csv", "csv"},
        {"fwo-IDN60801_axf", "", "fwo-IDN60801_axf", ""},
        {"B.CSV", "", "B.CSV", "CSV"},
        // Absolute paths.
        {"/a/b.txt", "/a", "b.txt", "txt"},
        {"/a/B.CSV", "/a", "B.CSV", "CSV"},
        {"/a/b", "/a", "b", ""},
        {"/a/b.tar.gz", "/a", "b.tar.gz", "gz"},
        {"/a.d/b", "/a.d", "b", ""},
        {"/a/.profile", "/a", ".profile", ""},
        {"/b.txt", "/", "b.txt", "txt"},
        {"/a/dir/", "/a/dir", "", ""},
        // Dots, relative paths, "~" and dollar signs.
        {"/a/./x/../b.txt", "/a", "b.txt", "txt"},
        {"/a/x/../../../b.txt", "/", "b.txt", "txt"},
        {"sub/b.txt", "@/sub", "b.txt", "txt"},
        {"./b.txt", "@", "b.txt", "txt"},
        {"~/x.json", "~", "x.json", "json"},
        // "$" is an ordinary character of a name: nothing is expanded.
        {"/a/a$HOME.txt", "/a", "a$HOME.txt", "txt"},
        {"/a/${HOME}/x$PATH", "/a/${HOME}", "x$PATH", ""},
        {"/a/$HOME.d/x.zip", "/a/$HOME.d", "x.zip", "zip"},
        // A path in a URL's form is a path like any other here.
        {"fwo/IDN60801/IDN60801.95740.axf", "@/fwo/IDN60801", "IDN60801.95740.axf", "axf"},
    };
    // The raw path goes in with its "~" and dots, and Expand is applied to the expected folder
    // alone, so resolving them is left to the functions under test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const wxString path = wxString::FromUTF8(c.path);
        EXPECT_EQ(kyFileCommon::GetDirectory(path), Expand(c.directory, cwd));
        EXPECT_EQ(kyFileCommon::GetFileName(path), wxString::FromUTF8(c.fileName));
        EXPECT_EQ(kyFileCommon::GetExtension(path), wxString::FromUTF8(c.extension));
    }
}

TEST(FileCommonPathParts, EmptyPathHasNoParts)
{
    // An empty path is not treated as a relative one: it gives no folder, where "./b.txt" gives
    // the working folder.
    EXPECT_EQ(kyFileCommon::GetDirectory(""), "");
    EXPECT_EQ(kyFileCommon::GetFileName(""), "");
    EXPECT_EQ(kyFileCommon::GetExtension(""), "");
}

TEST(FileCommonRemoveExtension, Table)
{
    struct Case {
        const char* path;
        // When empty, the cut is at the last dot of the name. Otherwise everything from the suffix
        // on goes, the extension included: "_2024" turns "/d/report_2024.csv" into "/d/report".
        const char* suffix;
        const char* expected;
    };
    // Rows where the result equals the path pin the limits. In "/d.x/a.b" the first ".x" is in the
    // folder, so nothing is cut, not even ".b". In "x.csv" a cut at "x" would leave no name at
    // all. A suffix that doesn't occur leaves the extension in place too.
    const Case cases[] = {
        {"/data/report.final.csv", "", "/data/report.final"},
        {"report.csv", "", "report"},
        {"name.", "", "name"},
        {"/d/a..csv", "", "/d/a"},
        {".profile", "", ".profile"},
        {"/data.old/file", "", "/data.old/file"},
        {"/data/file", "", "/data/file"},
        {"", "", ""},
        // With a suffix: cut where it first occurs, when that is in the name.
        {"/d/report_2024.csv", "_2024", "/d/report"},
        {"/d/report.final.csv", ".final", "/d/report"},
        {"/d/report._x.csv", "_x", "/d/report"},
        {"/d.x/a.b", ".x", "/d.x/a.b"},
        {"x.csv", "x", "x.csv"},
        {"/d/a.b", "zz", "/d/a.b"},
        {".profile", "file", ".profile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString::Format("%s | %s", c.path, c.suffix).utf8_string());
        EXPECT_EQ(kyFileCommon::RemoveExtension(c.path, c.suffix), wxString(c.expected));
    }
}

TEST(FileCommonFindFilterIndex, Table)
{
    // Each filter is a pair of description and pattern divided by "|", and the index counts pairs
    // from 0: "*.zip" is in the third pair, so its index is 2.
    const wxString five =
        "AXF files|*.axf|JSON files|*.json|Zip files|*.zip|CSV files|*.csv|All files|*.*";
    const wxString images = "PNG images|*.png|JPEG images|*.jpg;*.jpeg|Bitmaps|*.bmp";
    struct Case {
        wxString wildcard;
        const char* extension;
        // The result and the index answer different questions. True with -1 means that the list
        // was usable but no pattern matched; false comes with index 0, as for the empty list and
        // the lists with a single pair.
        bool result;
        int index;
    };
    const Case cases[] = {
        {five, "zip", true, 2},
        {five, "axf", true, 0},
        {five, "csv", true, 3},
        {five, "png", true, -1},
        {five, "AXF", true, -1},  // case counts
        {five, "", true, 0},      // "." is in the first pattern
        {images, "jpeg", true, 1},
        {images, "p", true, 0},   // a substring test: "*.png" holds ".p"
        {"", "csv", false, 0},
        {"PNG images|*.png", "png", false, 0},
        {"PNG images|*.png|", "png", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.wildcard + " / " + c.extension).utf8_string());
        // 99 is no row's expected index, so a call that leaves the variable unset fails the check,
        // also in the rows that expect false.
        int index = 99;
        EXPECT_EQ(kyFileCommon::FindFilterIndex(c.wildcard, index, c.extension), c.result);
        EXPECT_EQ(index, c.index);
    }
}

// ---------------------------------------------------------------------------
// Numbered versions
// ---------------------------------------------------------------------------
TEST(FileCommonMakeNumberedVersion, FirstFreeNumberWins)
{
    struct Case {
        // Names created in the folder before the call; an empty list leaves the folder bare.
        std::vector<const char*> existing;
        const char* start;
        const char* expected;
    };
    // The wanted name itself is tried first, so "report(1).csv" alone doesn't stop "report.csv".
    // After that the lowest free number wins, even below a taken one. The number goes before the
    // last extension, as in "a.b(1).c", or at the end of a name that has none.
    const Case cases[] = {
        {{}, "report.csv", "report.csv"},
        {{"report(1).csv"}, "report.csv", "report.csv"},
        {{"report.csv"}, "report.csv", "report(1).csv"},
        {{"report.csv", "report(1).csv"}, "report.csv", "report(2).csv"},
        {{"report.csv", "report(2).csv"}, "report.csv", "report(1).csv"},
        {{"fwo-IDN60801"}, "fwo-IDN60801", "fwo-IDN60801(1)"},
        {{"a.b.c"}, "a.b.c", "a.b(1).c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // A new folder for each row keeps the files of one row from taking names in the next.
        test::TempDir dir;
        for (const char* name : c.existing)
            ASSERT_TRUE(test::WriteBytes(dir.File(name), "x"));
        // The object is both input and output: the call changes it in place, and comparing the
        // full path also shows that the folder part is kept.
        wxFileName file(dir.File(c.start));
        EXPECT_TRUE(kyFileCommon::MakeNumberedVersion(file));
        EXPECT_EQ(file.GetFullPath(), dir.File(c.expected));
    }
}

TEST(FileCommonMakeNumberedVersion, AFolderInTheWayIsSkippedToo)
{
    // The name is taken by a folder here, so a check that looks for regular files alone would
    // wrongly find "report.csv" free.
    test::TempDir dir;
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("report.csv")));
    wxFileName file(dir.File("report.csv"));
    EXPECT_TRUE(kyFileCommon::MakeNumberedVersion(file));
    EXPECT_EQ(file.GetFullName(), "report(1).csv");
}

TEST(FileCommonMakeNumberedVersion, AllNumbersTakenLeavesTheFile)
{
    test::TempDir dir;
    ASSERT_TRUE(test::WriteBytes(dir.File("r.csv"), ""));
    // With r.csv itself this takes 10,000 names. It also pins 9999 as the last number tried: a
    // search that went on to r(10000).csv would find it free and return true.
    for (int i = 1; i <= 9999; ++i)
        ASSERT_TRUE(test::WriteBytes(dir.File(wxString::Format("r(%d).csv", i)), ""));
    wxFileName file(dir.File("r.csv"));
    EXPECT_FALSE(kyFileCommon::MakeNumberedVersion(file));
    // On failure the caller's name has to come back unchanged, not with the last number tried.
    EXPECT_EQ(file.GetFullPath(), dir.File("r.csv"));
}

// ---------------------------------------------------------------------------
// Write check
// ---------------------------------------------------------------------------
struct WriteCase {
    const char* label;
    wxString path;
    bool expected;
    const char* error;  // start of the error text, "" for none
};

// A void function, as ASSERT_EQ needs, because it returns on failure. That return leaves this
// helper alone, so the remaining rows of the table still run.
void CheckWrite(const WriteCase& c)
{
    SCOPED_TRACE(c.label);
    // Has to exist before CanWriteFile is called, since the messages are read from it afterwards.
    test::LogCapture log;
    wxFileName file;
    // An empty path leaves the wxFileName as constructed. Its full path is then empty, and the
    // expected message is the error text followed by just the closing newline.
    if (!c.path.empty())
        file.Assign(c.path);
    EXPECT_EQ(kyFileCommon::CanWriteFile(file), c.expected);
    const auto errors = log.Errors();
    if (*c.error == '\0') {
        EXPECT_TRUE(errors.empty());
    } else {
        // Stops here when the count is wrong, so that errors[0] below can't read past the end.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], wxString(c.error) + file.GetFullPath() + "\n");
    }
}

TEST(FileCommonCanWriteFile, Table)
{
    test::TempDir dir;
    ASSERT_TRUE(test::WriteBytes(dir.File("old.csv"), "keep me"));
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("folder.csv")));
    // Gives "bare.csv", which has no folder part, a known and writable place to resolve to.
    WorkingFolder here(dir.Path());

    const WriteCase cases[] = {
        {"empty name", "", false, "Error - invalid filename:\n"},
        {"missing folder", dir.File("missing/x.csv"), false, "Error - folder does not exist:\n"},
        {"new file", dir.File("new.csv"), true, ""},
        {"existing file", dir.File("old.csv"), true, ""},
        {"bare name in the working folder", "bare.csv", true, ""},
        {"a folder where the file goes", dir.File("folder.csv"), false,
         "Error - File is in use, or you do not have write permission:\n"},
    };
    for (const auto& c : cases)
        CheckWrite(c);

    // Asking creates nothing and leaves an existing file as it was.
    EXPECT_FALSE(wxFileName::Exists(dir.File("new.csv")));
    // The bare name was resolved against the working folder, so a file left behind would be here.
    EXPECT_FALSE(wxFileName::Exists(dir.File("bare.csv")));
    EXPECT_EQ(test::ReadBytes(dir.File("old.csv")), "keep me");
}

TEST(FileCommonCanWriteFile, ReadOnlyFolderAndFile)
{
    // Root passes every permission check: the checks run in a child process
    // that is an ordinary user.
    test::TempDir dir;
    // Two separate obstacles: a folder without write permission, where no new file can be made,
    // and a read-only file inside a folder that is itself writable. Each has its own message.
    const wxString locked = dir.File("locked");
    ASSERT_TRUE(wxFileName::Mkdir(locked));
    ASSERT_TRUE(test::WriteBytes(dir.File("ro.csv"), "data"));
    chmod(locked.fn_str(), 0555);
    chmod(dir.File("ro.csv").fn_str(), 0444);

    // rw.csv isn't created beforehand, so its row asks about a new file in the outer folder.
    const WriteCase cases[] = {
        {"read-only folder", locked + "/x.csv", false,
         "Error - no write permission on this folder:\n"},
        {"read-only file", dir.File("ro.csv"), false,
         "Error - File is in use, or you do not have write permission:\n"},
        {"writable file", dir.File("rw.csv"), true, ""},
    };
    // A failed expectation inside a child process doesn't count in the parent's results. The
    // lambda therefore collects its failures as text and returns them, and an empty string means
    // that all rows held.
    const std::string failures = test::RunInChild(
        [&]() {
            std::string out;
            for (const auto& c : cases) {
                test::LogCapture log;
                const wxFileName file(c.path);
                if (kyFileCommon::CanWriteFile(file) != c.expected)
                    out += std::string(c.label) + ": wrong result\n";
                const auto errors = log.Errors();
                // No message is represented by an empty string on both sides, so one comparison
                // catches a missing, a wrong and an unexpected message. The size check adds the
                // case of more than one.
                const wxString wanted =
                    *c.error ? wxString(c.error) + file.GetFullPath() + "\n" : wxString();
                if ((errors.empty() ? wxString() : errors[0]) != wanted || errors.size() > 1)
                    out += std::string(c.label) + ": wrong message\n";
            }
            return out;
        },
        true, dir.Path());
    // EXPECT instead of ASSERT, so that the permissions below are put back even when a row failed.
    EXPECT_EQ(failures, "");

    chmod(locked.fn_str(), 0755);
    chmod(dir.File("ro.csv").fn_str(), 0644);
    EXPECT_EQ(test::ReadBytes(dir.File("ro.csv")), "data");
}

// ---------------------------------------------------------------------------
// Start folder
// ---------------------------------------------------------------------------
TEST(FileCommonGetStartFolder, WalksUpToAnExistingFolder)
{
    test::TempDir dir;
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("sub")));
    struct Case {
        wxString folder;
        wxString expected;
    };
    // "missing/deeper/still" has to climb over three absent levels before it reaches the temporary
    // folder. The expected results carry no trailing separator, even where the input ends in one.
    const Case cases[] = {
        {dir.Path(), dir.Path()},
        {dir.File("sub"), dir.File("sub")},
        {dir.File("missing"), dir.Path()},
        {dir.File("missing/deeper/still"), dir.Path()},
        {dir.File("sub/missing/"), dir.File("sub")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.utf8_string());
        EXPECT_EQ(kyFileCommon::GetStartFolder(c.folder), c.expected);
    }
}

TEST(FileCommonGetStartFolder, UnsuitableFoldersGiveTheDocumentsFolder)
{
    test::TempDir dir;
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("rel")));
    // Makes "rel" a folder that really exists from here, so its row shows that a relative path is
    // refused for being relative, not for being absent.
    WorkingFolder here(dir.Path());

    const wxString documents = wxStandardPaths::Get().GetDocumentsDir();
    const wxString appDocuments = documents + "/Nimbrel";
    // The last entry climbs past its missing levels to "/", which is unsuitable itself, so it ends
    // at the fallback as well.
    const char* folders[] = {"", "/", "/home", "/home/", "rel", "missing-relative",
                             "/no-such-folder-nimbrel/deeper"};

    // Without the application's own subfolder: the Documents folder.
    ASSERT_FALSE(wxFileName::DirExists(appDocuments));
    // This round relies on the subfolder being absent, which the assertion before it makes sure
    // of. That also means the folder removed at the end is one that this test made.
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(kyFileCommon::GetStartFolder(folder), documents);
    }

    // With it: the subfolder.
    ASSERT_TRUE(wxFileName::Mkdir(appDocuments, 0777, wxPATH_MKDIR_FULL));
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(kyFileCommon::GetStartFolder(folder), appDocuments);
    }
    // Without this the next run would stop at the assertion that the subfolder doesn't exist.
    // Rmdir without flags removes an empty folder only.
    wxFileName::Rmdir(appDocuments);
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------
TEST(FileCommonMessages, ShowTheErrorWithTheFullPath)
{
    struct Case {
        // The three functions share one signature, so a plain function pointer lets the table
        // drive them.
        void (*show)(const wxString&);
        const char* text;
    };
    const Case cases[] = {
        {kyFileCommon::OpenFailedMessage, "Error - Failed to open file:\n"},
        {kyFileCommon::FileNotFoundMessage, "Error - File not found:\n"},
        {kyFileCommon::FileWriteErrorMessage, "Error Writing to File:\n"},
    };
    // The "% s" in this name would be read as a conversion if the path became part of a format
    // string, so the row checks that the path is logged as plain text.
    const wxString path = "/home/user/Documents/Nimbrel/100% sure.csv";
    for (const auto& c : cases) {
        test::LogCapture log;
        c.show(path);
        // Counts entries of every level, so an extra warning or notice fails too, and it guards
        // the [0] below.
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, wxLOG_Error);
        const wxString& text = log.Entries()[0].text;
        // The text ends with the path, without the closing newline that the CanWriteFile messages
        // have.
        EXPECT_EQ(text, wxString(c.text) + path);
    }
}

}  // namespace
