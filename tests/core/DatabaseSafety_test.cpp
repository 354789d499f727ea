// Saving a station database when things go wrong: a full disk, read-only
// files, saves killed part-way, the day's backup that cannot be made or was
// already made, and an entry too large to be a station database.
#include "ComLog.h"
#include "Platform.h"
#include "TestSupport.h"
#include "WeatherList.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both names are built from the number and name that MakeStation sets. Changing either there means
// changing these too.
const char* const kDatabase = "Nimbrel-94926-Canberra.zip";
const char* const kBackup = "Nimbrel-94926-Canberra.bak";

// A station of count half-hourly records with values that do not compress
// to nothing.
void MakeStation(WeatherList& list, size_t count, unsigned seed = 1)
{
    list.Clear();
    list.copyright = "Copyright BoM";
    list.history_product = "IDN60903";
    list.wmo = "94926";
    list.name = "Canberra";
    list.lat = -35.3;
    list.lon = 149.2;
    // This generator's sequence is fixed by the C++ standard, so a given seed yields the same
    // values on every platform.
    std::mt19937 random(seed);
    wxDateTime t(1, wxDateTime::Jan, 2000, 0, 0, 0);
    for (size_t i = 0; i < count; ++i) {
        WeatherRecord r;
        r.utc_date_time = t.Format("%Y-%m-%d %H:%M:%S").utf8_string();
        r.local_date_time = r.utc_date_time;
        r.air_temp = static_cast<int16_t>(random() % 400);
        r.dewpt = static_cast<int16_t>(random() % 200);
        r.rel_hum = static_cast<int16_t>(random() % 100);
        // Gives values from 9800 to 10399.
        r.press = static_cast<int16_t>(9800 + random() % 600);
        r.wind_dir = static_cast<int16_t>(1 + random() % 16);
        r.weather = random() % 3 ? "Fine" : "Showers";
        list.records.push_back(r);
        t += wxTimeSpan::Minutes(30);
    }
    // The records are pushed straight into the vector, so this comes after the last of them.
    list.UpdateDateRange();
}

// Lists plain files, hidden ones included, but no subfolders. The names are sorted because a
// folder is read in no particular order.
std::vector<wxString> FilesIn(const wxString& folder)
{
    std::vector<wxString> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// Every name is followed by a blank, the last one too, so expected texts must end with a blank as
// well.
std::string Joined(const std::vector<wxString>& names)
{
    std::string text;
    for (const wxString& name : names)
        text += name.utf8_string() + " ";
    return text;
}

// Loads into a fresh list, so nothing is left over from the list that was saved. A file that
// cannot be loaded counts as 0, which differs from each count the tests expect.
size_t RecordsIn(const wxString& path)
{
    WeatherList list;
    // Catches the messages of a failed load, so they do not end up in the capture of the calling
    // test.
    test::LogCapture quiet;
    return list.LoadFromZip(path) ? list.records.size() : 0;
}

unsigned ModeOf(const wxString& path)
{
    struct stat st;
    // The mask keeps the permission bits and drops the file type. A file that cannot be examined
    // gives 0, which no test expects as a mode.
    return stat(path.fn_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets back only the modification time. A save makes the day's backup when the database was last
// written on an earlier day, and this lets a test bring that about without waiting.
void MakeYesterdays(const wxString& path)
{
    wxDateTime yesterday = wxDateTime::Now() - wxDateSpan::Day();
    ASSERT_TRUE(wxFileName(path).SetTimes(nullptr, &yesterday, nullptr));
}

// The identifier of a process that has ended.
unsigned long EndedProcess()
{
    const pid_t pid = fork();
    // Leaves at once, without exit handlers and without flushing buffers copied from the parent,
    // which would print their content twice.
    if (pid == 0)
        _exit(0);
    // Until it is waited for, an ended child remains as a zombie and its number still counts as an
    // existing process.
    waitpid(pid, nullptr, 0);
    return static_cast<unsigned long>(pid);
}

// Returns the whole program log. It carries over from one test to the next, so callers note its
// size first and look only at what follows.
std::string ProgramLog()
{
    return test::ReadBytes(ComLog().File.GetFullPath());
}

}  // namespace

// A write that fails at any point, as on a full disk, ends in the save's
// message with the file and the reason; the database stays as it was and no
// temporary file is left. The limit on the file size makes every write past
// it fail, as a full disk does.
TEST(SaveDatabaseSafety, FailedWritesAtManyOffsetsLeaveTheDatabaseUntouched)
{
    test::TempDir dir;
    WeatherList list;
    MakeStation(list, 3000);
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    const wxString database = dir.File(kDatabase);
    const std::string before = test::ReadBytes(database);
    // Makes sure that the smaller limits below cut the save off inside the file.
    ASSERT_GT(before.size(), 40000u);
    // The list now differs from the saved file in count and values. Its zip must be larger than
    // every limit below, or that save would succeed and fail the test.
    MakeStation(list, 6000, 2);

    const rlim_t offsets[] = {0,     1,     29,    30,    100,    1000,
                              4095,  4096,  20000, 65536, 100000, static_cast<rlim_t>(before.size())};
    for (const rlim_t offset : offsets) {
        SCOPED_TRACE(offset);
        // The limit applies to a whole process and an ordinary user cannot raise it again, so
        // every offset gets a child of its own. An empty text means that all checks passed.
        const std::string failure = test::RunInChild([&]() -> std::string {
            // By default this signal ends the process. When it is ignored, the write past the
            // limit fails with the error "File too large" that is looked for below.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{offset, offset};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return "no file-size limit";
            test::LogCapture log;
            list.modified = true;
            if (list.SaveDatabase(dir.Path()))
                return "the save succeeded";
            // The data is not on disk, so the list has to remain marked for saving.
            if (!list.modified)
                return "the list no longer counts as modified";
            if (!log.Contains("Error saving Database zip " + database + ": File too large"))
                return "no message naming the file and the reason: " +
                       (log.Errors().empty() ? std::string() : log.Errors().back().utf8_string());
            return std::string();
        });
        EXPECT_EQ(failure, "");
        // Compared as a condition, so that a mismatch does not print two large binary files.
        EXPECT_TRUE(test::ReadBytes(database) == before);
        EXPECT_EQ(Joined(FilesIn(dir.Path())), std::string(kDatabase) + " ");
    }
    // Without the limit the same save succeeds.
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    EXPECT_EQ(RecordsIn(database), 6000u);
}

TEST(SaveDatabaseSafety, ReadOnlyDatabaseIsNotReplacedEvenByTheAdministrator)
{
    test::TempDir dir;
    WeatherList list;
    MakeStation(list, 10);
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    const wxString database = dir.File(kDatabase);
    // Replacing a file by renaming needs write permission on the folder only, and root passes
    // permission checks anyway. The save therefore has to look at the file's own mode to respect
    // it.
    ASSERT_EQ(chmod(database.fn_str(), 0444), 0);
    const std::string before = test::ReadBytes(database);
    MakeStation(list, 20);
    list.modified = true;

    // In this process (root in CI) ...
    {
        // The block ends this capture before the child opens its own.
        test::LogCapture log;
        EXPECT_FALSE(list.SaveDatabase(dir.Path()));
        EXPECT_TRUE(list.modified);
        EXPECT_TRUE(log.Contains("Error saving Database zip " + database)) << Joined(log.Errors());
    }
    // ... and as an ordinary user.
    const std::string failure = test::RunInChild(
        [&]() -> std::string {
            test::LogCapture log;
            if (list.SaveDatabase(dir.Path()))
                return "the save succeeded";
            return log.Contains("Error saving Database zip " + database) ? "" : "no message";
        },
        true, dir.Path());
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(test::ReadBytes(database) == before);
    EXPECT_EQ(ModeOf(database), 0444u);
    EXPECT_EQ(Joined(FilesIn(dir.Path())), std::string(kDatabase) + " ");
}

TEST(SaveDatabaseSafety, ReplacedDatabaseKeepsItsMode)
{
    test::TempDir dir;
    WeatherList list;
    MakeStation(list, 10);
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    const wxString database = dir.File(kDatabase);
    for (const unsigned mode : {0600u, 0640u, 0664u}) {
        ASSERT_EQ(chmod(database.fn_str(), mode), 0);
        // The counts come to 16, 13 and 12, so each round really replaces the file with different
        // content.
        MakeStation(list, 10 + mode % 7);
        ASSERT_TRUE(list.SaveDatabase(dir.Path()));
        // A replacement is a new file with default permissions unless the old mode is carried
        // over.
        EXPECT_EQ(ModeOf(database), mode);
    }
}

TEST(SaveDatabaseSafety, DatabaseInAFolderTheUserCannotWriteFailsWithItsMessage)
{
    test::TempDir dir;
    WeatherList list;
    MakeStation(list, 10);
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    const wxString database = dir.File(kDatabase);
    const std::string before = test::ReadBytes(database);
    // Without write permission on the folder no temporary file can be created, so the save fails
    // before it reaches the database.
    chmod(dir.Path().fn_str(), 0555);
    MakeStation(list, 12);
    const std::string failure = test::RunInChild(
        [&]() -> std::string {
            test::LogCapture log;
            if (list.SaveDatabase(dir.Path()))
                return "the save succeeded";
            // The colon and blank after the name make sure that the line goes on to give a reason.
            return log.Contains("Error saving Database zip " + database + ": ") ? "" : "no message";
        },
        true, dir.Path());
    // Restored before the checks, since files cannot be deleted from a folder without write
    // permission.
    chmod(dir.Path().fn_str(), 0755);
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(test::ReadBytes(database) == before);
}

TEST(SaveDatabaseSafety, TemporaryFilesOfEndedSavesAreRemovedOthersStay)
{
    test::TempDir dir;
    const unsigned long ended = EndedProcess();
    // Removed are names with a number of an ended process, a second number and the ending zip or
    // bak. Another station's leftovers go too, although the save is for Canberra.
    const wxString stale[] = {
        wxString::Format("Nimbrel-94926-Canberra.temp-%lu-0.zip", ended),
        wxString::Format("Nimbrel-94941-Batemans_Bay.temp-%lu-7.bak", ended),
        wxString::Format("temp-%lu-3.zip", ended),  // the earlier name
        wxString::Format("temp-%lu-4.bak", ended),
    };
    // Each name misses one condition: the process still runs, the second part is no number, the
    // ending is different, or there is no temporary part at all.
    const wxString kept[] = {
        "Nimbrel-94926-Canberra.temp-1-0.zip",  // process 1 always runs
        wxString::Format("notes.temp-%lu-x.zip", ended),
        wxString::Format("temp-%lu-3.txt", ended),
        "Nimbrel-94941-Batemans_Bay.zip",
    };
    for (const wxString& name : stale)
        ASSERT_TRUE(test::WriteBytes(dir.File(name), "left behind"));
    for (const wxString& name : kept)
        ASSERT_TRUE(test::WriteBytes(dir.File(name), "keep"));

    WeatherList list;
    MakeStation(list, 10);
    // The save itself does the clearing; nothing else is called for it.
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    std::vector<wxString> expected(std::begin(kept), std::end(kept));
    expected.push_back(kDatabase);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Joined(FilesIn(dir.Path())), Joined(expected));
}

TEST(SaveDatabaseSafety, TemporaryFileNamesTheStationAndTheSaveIsLogged)
{
    test::TempDir dir;
    WeatherList list;
    MakeStation(list, 10);
    const size_t start = ProgramLog().size();
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    const std::string log = ProgramLog().substr(start);
    // The name is checked up to the process number and the dash; the number after that is left
    // open because it depends on earlier saves.
    const std::string temp = (dir.File("Nimbrel-94926-Canberra.temp-") +
                              wxString::Format("%lu-", Platform::CurrentProcessId()))
                                 .utf8_string();
    const size_t saveLine = log.find("\"Save Database.\"");
    const size_t zipLine = log.find("\"Save to wxZip: " + temp);
    const size_t savedLine = log.find("\"Saved Database: " + dir.File(kDatabase).utf8_string() + "\"");
    EXPECT_NE(saveLine, std::string::npos) << log;
    EXPECT_NE(zipLine, std::string::npos) << log;
    EXPECT_NE(savedLine, std::string::npos) << log;
    // The positions show the order: the start is logged first, then the temporary file, and the
    // database only at the end.
    EXPECT_LT(saveLine, zipLine);
    EXPECT_LT(zipLine, savedLine);
}

TEST(SaveDatabaseSafety, FailedBackupIsReportedAndTheSaveGoesOn)
{
    test::TempDir dir;
    WeatherList list;
    MakeStation(list, 10);
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    const wxString database = dir.File(kDatabase);
    // Makes the backup due; without this the save would not attempt one and the test would show
    // nothing.
    MakeYesterdays(database);
    // Something that is no file stands at the backup's name.
    ASSERT_TRUE(wxFileName::Mkdir(dir.File(kBackup)));
    // A folder with something in it can be neither replaced by a rename nor removed as an empty
    // one, so the backup has to fail.
    ASSERT_TRUE(test::WriteBytes(dir.File(wxString(kBackup) + "/inside"), "x"));

    MakeStation(list, 15);
    list.modified = true;
    test::LogCapture log;
    // A missing backup is reported but does not hold back the new data: the save succeeds and
    // clears the modified mark.
    EXPECT_TRUE(list.SaveDatabase(dir.Path()));
    EXPECT_FALSE(list.modified);
    EXPECT_EQ(RecordsIn(database), 15u);
    EXPECT_TRUE(log.Contains("Error - Failed to back up file: " + database)) << Joined(log.Errors());
    EXPECT_FALSE(log.Contains("Error saving Database zip"));
    // The folder at the backup's name is not listed, because only files are.
    EXPECT_EQ(Joined(FilesIn(dir.Path())), std::string(kDatabase) + " ");
}

TEST(SaveDatabaseSafety, BackupAlreadyMadeByASaveCutShortLeavesNoLitter)
{
    // A save killed after its backup and before its rename leaves the
    // backup as a second name of the database itself.
    test::TempDir dir;
    WeatherList list;
    MakeStation(list, 10);
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    const wxString database = dir.File(kDatabase);
    MakeYesterdays(database);
    // A hard link, so both names lead to the same file. POSIX rename does nothing when source and
    // target are the same file, and a temporary backup name would then be left over.
    ASSERT_EQ(link(database.fn_str(), dir.File(kBackup).fn_str()), 0);
    const std::string old = test::ReadBytes(database);

    MakeStation(list, 11);
    const size_t start = ProgramLog().size();
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    EXPECT_EQ(Joined(FilesIn(dir.Path())), std::string(kBackup) + " " + kDatabase + " ");
    // The backup keeps the old bytes only if the save puts a new file in place. Writing into the
    // existing one would change both names at once.
    EXPECT_TRUE(test::ReadBytes(dir.File(kBackup)) == old);
    EXPECT_EQ(RecordsIn(database), 11u);
    EXPECT_NE(ProgramLog().find("Backup already made: " + dir.File(kBackup).utf8_string(), start),
              std::string::npos);

    // The next day's first save makes a fresh backup and says so.
    MakeYesterdays(database);
    // The content of the save just made, which the fresh backup must hold instead of the older
    // one.
    const std::string current = test::ReadBytes(database);
    MakeStation(list, 12);
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    EXPECT_TRUE(test::ReadBytes(dir.File(kBackup)) == current);
    EXPECT_NE(ProgramLog().find("Backed up Database: " + dir.File(kBackup).utf8_string(), start),
              std::string::npos);
    EXPECT_EQ(Joined(FilesIn(dir.Path())), std::string(kBackup) + " " + kDatabase + " ");
}

// A child saves a large station again and again, alternating two record
// counts, and is killed at random moments. After every kill the database
// opens with one of the two counts, and the next save leaves no temporary
// file.
TEST(SaveDatabaseSafety, KillsDuringSavesLoseNothingAndLeaveNoLitter)
{
    test::TempDir dir;
    const wxString database = dir.File(kDatabase);
    WeatherList small, large;
    // The two counts identify which list a file came from; any other count, 0 included, means a
    // damaged or mixed database.
    MakeStation(small, 40000, 1);
    MakeStation(large, 40100, 2);
    ASSERT_TRUE(small.SaveDatabase(dir.Path()));

    // The fixed seed repeats the sequence of delays, but where in a save the kill lands still
    // depends on the machine's speed.
    std::mt19937 random(20240131);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    int kills = 0;
    // Stops after 30 kills or when the time is up. The check after the loop asks for at least 10,
    // so a slow machine cannot pass with hardly any.
    for (; kills < 30 && std::chrono::steady_clock::now() < deadline; ++kills) {
        if (kills % 3 == 0)
            MakeYesterdays(database);  // the day's backup is part of the save too
        // Empties the output buffers before the fork, so the child does not hold a copy of pending
        // text that could be printed a second time.
        fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            wxLog::EnableLogging(false);
            // The child never leaves this loop, so it cannot run on into the rest of the test. It
            // starts with the large list and then alternates.
            for (unsigned n = 0;; ++n) {
                WeatherList& list = n % 2 ? small : large;
                list.modified = true;
                list.SaveDatabase(dir.Path());
            }
        }
        // Waits 20 to 419 milliseconds, so that the kills are spread over different stages of a
        // save.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 400));
        kill(child, SIGKILL);
        // Besides avoiding zombies, this makes the child's number that of an ended process, which
        // the next save needs in order to clear its temporary files.
        waitpid(child, nullptr, 0);

        const size_t count = RecordsIn(database);
        EXPECT_TRUE(count == 40000u || count == 40100u) << "kill " << kills << ": " << count;
        // There may be no backup yet if no save got that far before its kill; when one exists, it
        // must be complete as well.
        if (wxFileExists(dir.File(kBackup))) {
            const size_t backup = RecordsIn(dir.File(kBackup));
            EXPECT_TRUE(backup == 40000u || backup == 40100u) << "kill " << kills;
        }
    }
    EXPECT_GE(kills, 10);
    small.modified = true;
    ASSERT_TRUE(small.SaveDatabase(dir.Path()));
    const std::string files = Joined(FilesIn(dir.Path()));
    // Whether a backup exists depends on where the kills fell, so both lists are right; a
    // temporary file in either is not.
    EXPECT_TRUE(files == std::string(kDatabase) + " " ||
                files == std::string(kBackup) + " " + kDatabase + " ")
        << files;
}

TEST(LoadFromZipLimits, EntryThatInflatesPastTheLimitIsRefused)
{
    // About 260 MiB of blank lines: a few hundred kilobytes in the zip.
    test::TempDir dir;
    const wxString path = dir.File("bomb.zip");
    {
        // The inner block closes the zip and its file before the size is taken and the file is
        // read back.
        wxFFileOutputStream file(path, "wb");
        wxZipOutputStream zip(file, 1);
        ASSERT_TRUE(zip.PutNextEntry("bomb.csv"));
        // Starts the entry like a station database, so that the refusal comes from its size and
        // not from an unreadable heading.
        const std::string head =
            "productID,wmo,name,lat,lon\r\n\"IDN60903\",\"94926\",\"Canberra\",0,0\r\nheader\r\n";
        zip.Write(head.data(), head.size());
        // One block is 1 MiB of line feeds, and writing it 260 times gives the 260 MiB without
        // holding them all in memory.
        const std::string blanks(1 << 20, '\n');
        for (int i = 0; i < 260; ++i)
            zip.Write(blanks.data(), blanks.size());
        ASSERT_TRUE(zip.Close());
    }
    // Shows that the size of the zip gives no hint: under 2 MiB on disk, so the limit has to act
    // on the inflated bytes.
    ASSERT_LT(wxFileName::GetSize(path), wxULongLong(2 << 20));
    test::LogCapture log;
    WeatherList list;
    EXPECT_FALSE(list.LoadFromZip(path));
    // Nothing read before the limit was reached may stay in the list.
    EXPECT_TRUE(list.records.empty());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "Error - File too large: " + path + "#zip:bomb.csv");
}

TEST(LoadDatabaseLog, EachStepOfALoadIsInTheProgramLog)
{
    test::TempDir dir;
    WeatherList list;
    MakeStation(list, 5);
    ASSERT_TRUE(list.SaveDatabase(dir.Path()));
    const std::string database = dir.File(kDatabase).utf8_string();

    const size_t start = ProgramLog().size();
    WeatherList loaded;
    wxString path;
    bool exists = false;
    ASSERT_TRUE(loaded.LoadDatabase(dir.Path(), "94926", "Canberra", path, exists));
    const std::string log = ProgramLog().substr(start);
    // The comma before the quote ends the stamp and the CR LF ends the line, so the message must
    // match as a whole. Without them a longer text that merely contains it would pass.
    const size_t a = log.find(",\"Load Database: " + database + "\"\r\n");
    const size_t b = log.find(",\"Load from wxZip: " + database + "\"\r\n");
    const size_t c = log.find(",\"Zipped CSV: " + database + "#zip:Nimbrel-94926-Canberra.csv\"\r\n");
    ASSERT_NE(a, std::string::npos) << log;
    ASSERT_NE(b, std::string::npos) << log;
    ASSERT_NE(c, std::string::npos) << log;
    // The steps must be logged in the order in which they happen: the database, the zip, then the
    // entry inside it.
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
}
