// The platform layer: folders and the preferences file of the Linux build.
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// Checks Platform against the file system itself: what its calls return is compared with wx path
// and file queries, the bytes on disk and the modes that stat reports. The Platform tests work in
// the real home folder, and two of them delete application folders there, so HOME must be one kept
// for tests. The PlatformFiles tests stay inside a test::TempDir of their own. Preconditions are
// ASSERTs, which end a test before later steps could run on a missing file or an empty path.
TEST(Platform, FoldersFollowTheClassicLayoutUnderHome)
{
    const wxString home = wxGetHomeDir();
    EXPECT_EQ(Platform::UserDataFolder(), home + "/.Nimbrel");
    EXPECT_EQ(Platform::DocumentsFolder(), home);  // no XDG user folders in the test HOME
    EXPECT_EQ(Platform::HelpBookPath(), Platform::ProgramFolder() + "/Nimbrel.htb");
}

TEST(Platform, FoldersAreTheSameWhenAskedFromSeveralThreadsAtOnce)
{
    // The log is written from the import worker and the window at once: each
    // write asks for the user data folder, which the toolkit reads from the
    // environment through one buffer of its own.
    const wxString data = Platform::UserDataFolder();
    const wxString documents = Platform::DocumentsFolder();
    // The threads only count mismatches against the answers taken beforehand on the main thread;
    // the counter is atomic because all four share it.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                if (Platform::UserDataFolder() != data || Platform::DocumentsFolder() != documents)
                    ++wrong;
        });
    // The lambdas hold references to locals of this test, so every thread must end before the
    // count is read and the locals go.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
}

TEST(Platform, AppDocumentsFolderIsTheApplicationsFolderOnlyWhenItExists)
{
    const wxString documents = Platform::DocumentsFolder();
    const wxString own = documents + "/Nimbrel";
    // A folder left by an earlier run would make the first expectation fail. The removal is
    // recursive and takes everything inside.
    wxFileName::Rmdir(own, wxPATH_RMDIR_RECURSIVE);
    EXPECT_EQ(Platform::AppDocumentsFolder(), documents);
    ASSERT_TRUE(wxFileName::Mkdir(own));
    EXPECT_EQ(Platform::AppDocumentsFolder(), own);
    wxFileName::Rmdir(own, wxPATH_RMDIR_RECURSIVE);
}

TEST(Platform, PreferencesGoToNimbrelIniInTheUserDataFolder)
{
    const wxString folder = Platform::UserDataFolder();
    // With the folder gone, Write and Flush below succeed only if it is made again on the way.
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    {
        // The inner scope destroys this object before the file is read, so the second config can
        // get the value only from disk.
        std::unique_ptr<wxFileConfig> config(Platform::NewPreferencesConfig());
        ASSERT_TRUE(config->Write("INIT/LAST_X", 1200L));
        ASSERT_TRUE(config->Flush());
    }
    EXPECT_TRUE(wxFileName::FileExists(folder + "/Nimbrel.ini"));
    EXPECT_FALSE(wxFileName::FileExists(folder + "/Nimbrel.conf"));
    EXPECT_NE(test::ReadBytes(folder + "/Nimbrel.ini").find("LAST_X=1200"), std::string::npos);

    // The default of -1 differs from the stored 1200, so a lost entry cannot pass for a found one.
    std::unique_ptr<wxFileConfig> again(Platform::NewPreferencesConfig());
    EXPECT_EQ(again->ReadLong("INIT/LAST_X", -1), 1200);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

TEST(Platform, OpeningAMissingFolderFailsWithoutStartingAnything)
{
    EXPECT_FALSE(Platform::OpenFolderInFileManager(wxGetHomeDir() + "/no such folder"));
    EXPECT_FALSE(Platform::OpenFolderInFileManager(wxEmptyString));
}

namespace {
// Permission bits without the file type, following links. A failed stat gives 0, which matches
// none of the modes expected here.
unsigned ModeOf(const wxString& path)
{
    struct stat st;
    return ::stat(path.fn_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}
}  // namespace

TEST(PlatformFiles, UniqueFilesAreNewEmptyAndDistinct)
{
    test::TempDir dir;
    const wxString first = Platform::CreateUniqueFile(dir.Path(), "zip");
    const wxString second = Platform::CreateUniqueFile(dir.Path(), "zip");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(wxFileName(first).GetPath(), dir.Path());
    EXPECT_EQ(wxFileName(first).GetExt(), "zip");
    EXPECT_TRUE(wxFileName::FileExists(first));
    EXPECT_EQ(wxFileName(first).GetSize(), 0u);
    // Failure is reported as an empty path, so callers must test for that before using the name.
    EXPECT_TRUE(Platform::CreateUniqueFile(dir.File("missing folder"), "zip").empty());
}

TEST(PlatformFiles, ReplaceLinkAndKeepPermissions)
{
    test::TempDir dir;
    const wxString target = dir.File("target.json"), temp = dir.File("target.json.0.tmp");
    ASSERT_TRUE(test::WriteBytes(target, "old"));
    ASSERT_TRUE(test::WriteBytes(temp, "new"));
    // Read and write for the user and read for the group make 0640, the mode expected on the
    // temporary file below.
    ASSERT_TRUE(wxFileName(target).SetPermissions(wxPOSIX_USER_READ | wxPOSIX_USER_WRITE |
                                                   wxPOSIX_GROUP_READ));

    // Append mode keeps the "new" already in the file; "wb" would empty it.
    FILE* out = wxFopen(temp, "ab");
    ASSERT_NE(out, nullptr);
    // The mode has to be on the temporary file before the swap, because a rename brings the file's
    // own mode along with it.
    Platform::KeepPermissions(target, out);
    EXPECT_TRUE(Platform::SyncFile(out));
    std::fclose(out);
    EXPECT_EQ(ModeOf(temp), 0640u);

    const wxString second = dir.File("second.json");
    EXPECT_TRUE(Platform::LinkOrCopy(target, second));
    EXPECT_EQ(test::ReadBytes(second), "old");

    EXPECT_TRUE(Platform::ReplaceFileAtomically(temp, target));
    Platform::SyncFolder(dir.Path());
    EXPECT_EQ(test::ReadBytes(target), "new");
    EXPECT_FALSE(wxFileName::FileExists(temp));
    EXPECT_EQ(test::ReadBytes(second), "old");  // the second name keeps the old file
    // The first replacement used up the temporary file, so there is nothing left to move and the
    // call reports failure.
    EXPECT_FALSE(Platform::ReplaceFileAtomically(temp, target));
}

TEST(PlatformFiles, WriteChecksAskTheSystem)
{
    test::TempDir dir;
    EXPECT_TRUE(Platform::CanCreateFilesIn(dir.Path()));
    EXPECT_FALSE(Platform::CanCreateFilesIn(dir.File("missing")));
    ASSERT_TRUE(test::WriteBytes(dir.File("a.txt"), "a"));
    EXPECT_TRUE(Platform::CanWriteFile(dir.File("a.txt")));
    // A missing file counts as not writable, even in a folder where it could be created.
    EXPECT_FALSE(Platform::CanWriteFile(dir.File("missing.txt")));
}

TEST(PlatformFiles, AFileMarkedReadOnlyIsNotWritableEvenForTheAdministrator)
{
    test::TempDir dir;
    const wxString path = dir.File("ro.zip");
    ASSERT_TRUE(test::WriteBytes(path, "a"));
    ASSERT_EQ(chmod(path.fn_str(), 0444), 0);
    // Root passes the system's ordinary access check whatever the mode, so the answer must also
    // depend on the write bits being absent.
    EXPECT_FALSE(Platform::CanWriteFile(path));
    ASSERT_EQ(chmod(path.fn_str(), 0644), 0);
    EXPECT_TRUE(Platform::CanWriteFile(path));
}

TEST(PlatformFiles, TemporaryFilesNameTheirFileAndProcess)
{
    test::TempDir dir;
    const wxString path = Platform::CreateUniqueFile(dir.Path(), "Nimbrel-94926-Canberra", "zip");
    ASSERT_FALSE(path.empty());
    // The name is built as stem, ".temp-", process id, "-", a further part and the extension. The
    // id is what ties a file to the process that made it.
    const wxString prefix = dir.File(wxString::Format("Nimbrel-94926-Canberra.temp-%lu-",
                                                      Platform::CurrentProcessId()));
    EXPECT_TRUE(path.StartsWith(prefix)) << path;
    EXPECT_TRUE(path.EndsWith(".zip"));
    // This process runs: its files are not taken for left-overs.
    EXPECT_TRUE(Platform::ProcessIsRunning(Platform::CurrentProcessId()));
    EXPECT_EQ(Platform::RemoveStaleTemporaryFiles(dir.Path()), 0);
    EXPECT_TRUE(wxFileExists(path));
}

TEST(PlatformFiles, LinksAreFollowedToTheirFile)
{
    test::TempDir dir;
    const wxString file = dir.File("file.json");
    ASSERT_TRUE(test::WriteBytes(file, "x"));
    ASSERT_EQ(symlink(file.fn_str(), dir.File("one").fn_str()), 0);
    // A chain of two links, two to one to file.json, so following a single step would not be
    // enough.
    ASSERT_EQ(symlink(dir.File("one").fn_str(), dir.File("two").fn_str()), 0);
    ASSERT_EQ(symlink(dir.File("nowhere").fn_str(), dir.File("dangling").fn_str()), 0);
    EXPECT_EQ(Platform::LinkTarget(dir.File("two")), file);
    EXPECT_EQ(Platform::LinkTarget(file), file);
    // A link that leads nowhere comes back as its own path, not as the missing name it holds.
    EXPECT_EQ(Platform::LinkTarget(dir.File("dangling")), dir.File("dangling"));
    EXPECT_TRUE(Platform::IsSameFile(dir.File("two"), file));
    ASSERT_TRUE(test::WriteBytes(dir.File("copy.json"), "x"));
    // Equal bytes do not make two paths the same file; identity counts, not content.
    EXPECT_FALSE(Platform::IsSameFile(dir.File("copy.json"), file));
}
