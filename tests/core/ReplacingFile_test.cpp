// A file the user keeps, written whole: read-only files stay as they are,
// links stay links and lead to the new text, permissions are kept.
#include "ReplacingFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

mode_t ModeOf(const wxString& path)
{
    struct stat st;
    return ::stat(path.fn_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool IsLink(const wxString& path)
{
    struct stat st;
    return ::lstat(path.fn_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The names in a folder, the temporary files of a save included.
size_t FileCount(const wxString& folder)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    return files.size();
}

}  // namespace

TEST(ReplaceUserFile, WritesANewFileAndReplacesAnOldOneKeepingItsMode)
{
    test::TempDir dir;
    const wxString path = dir.File("settings.ini");
    ASSERT_TRUE(ReplacingFile::ReplaceUserFile(path, "first\r\n"));
    EXPECT_EQ(test::ReadBytes(path), "first\r\n");

    ASSERT_EQ(::chmod(path.fn_str(), 0640), 0);
    ASSERT_TRUE(ReplacingFile::ReplaceUserFile(path, "second\r\n"));
    EXPECT_EQ(test::ReadBytes(path), "second\r\n");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(FileCount(dir.Path()), 1u) << "no temporary file is left";
}

// Marked read-only (no write permission for anyone), the file is left as it
// is, by the administrator too.
TEST(ReplaceUserFile, LeavesAReadOnlyFileAsItIs)
{
    test::TempDir dir;
    const wxString path = dir.File("settings.ini");
    ASSERT_TRUE(test::WriteBytes(path, "kept\r\n"));
    ASSERT_EQ(::chmod(path.fn_str(), 0444), 0);
    EXPECT_FALSE(ReplacingFile::ReplaceUserFile(path, "new\r\n"));
    EXPECT_EQ(test::ReadBytes(path), "kept\r\n");
    EXPECT_EQ(ModeOf(path), 0444u);
    EXPECT_EQ(FileCount(dir.Path()), 1u);
}

// A settings file kept elsewhere (the user's dotfiles) and linked into place:
// the file it names gets the text, with its own mode, and the link stays.
TEST(ReplaceUserFile, WritesThroughASymbolicLinkWhichStaysALink)
{
    test::TempDir dir;
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("dotfiles"), 0700));
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("app"), 0700));
    const wxString real = dir.File("dotfiles/settings.ini");
    const wxString link = dir.File("app/settings.ini");
    ASSERT_TRUE(test::WriteBytes(real, "old\r\n"));
    ASSERT_EQ(::chmod(real.fn_str(), 0600), 0);
    ASSERT_EQ(::symlink("../dotfiles/settings.ini", link.fn_str()), 0);

    ASSERT_TRUE(ReplacingFile::ReplaceUserFile(link, "new\r\n"));
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(test::ReadBytes(real), "new\r\n");
    EXPECT_EQ(ModeOf(real), 0600u);
    EXPECT_EQ(FileCount(dir.File("app")), 1u);
    EXPECT_EQ(FileCount(dir.File("dotfiles")), 1u) << "no temporary file is left";

    // A link that leads nowhere yet makes the file it names.
    ASSERT_TRUE(wxRemoveFile(real));
    ASSERT_TRUE(ReplacingFile::ReplaceUserFile(link, "made\r\n"));
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(test::ReadBytes(real), "made\r\n");

    // A link to a read-only file leaves both alone.
    ASSERT_EQ(::chmod(real.fn_str(), 0444), 0);
    EXPECT_FALSE(ReplacingFile::ReplaceUserFile(link, "again\r\n"));
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(test::ReadBytes(real), "made\r\n");
}

// An ordinary user: a file of someone else's that he may read but not write
// is not replaced, even from a folder of his own where the rename would work.
TEST(ReplaceUserFile, AFileTheUserMayNotWriteIsNotReplaced)
{
    test::TempDir dir;
    const wxString own = dir.File("own");
    const wxString other = dir.File("other");
    ASSERT_TRUE(wxFileName::Mkdir(own, 0755));
    ASSERT_TRUE(wxFileName::Mkdir(other, 0755));
    const wxString foreign = other + "/settings.ini";
    ASSERT_TRUE(test::WriteBytes(foreign, "foreign\r\n"));
    ASSERT_EQ(::chmod(foreign.fn_str(), 0644), 0);
    ASSERT_EQ(::chmod(other.fn_str(), 0755), 0);
    const wxString link = own + "/settings.ini";
    ASSERT_EQ(::symlink(foreign.fn_str(), link.fn_str()), 0);
    const wxString mine = own + "/mine.ini";
    ASSERT_TRUE(test::WriteBytes(mine, "mine\r\n"));

    if (!test::RunningAsRoot()) {
        // The tests' own user owns both files here: nothing to prove.
        GTEST_SKIP() << "needs root to act as another user";
    }
    const std::string failures = test::RunInChild(
        [&]() -> std::string {
            std::string out;
            if (ReplacingFile::ReplaceUserFile(link, "new\r\n"))
                out += "the foreign file was replaced; ";
            if (!IsLink(link))
                out += "the link was replaced by a file; ";
            if (!ReplacingFile::ReplaceUserFile(mine, "changed\r\n"))
                out += "the user's own file was not written; ";
            return out;
        },
        true, own);
    EXPECT_EQ(failures, "");
    EXPECT_EQ(test::ReadBytes(foreign), "foreign\r\n");
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(test::ReadBytes(mine), "changed\r\n");
}
