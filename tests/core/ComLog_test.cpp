// The program log: line format, pruning (byte-exact) and copying text files.
#include "ComLog.h"
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The UTF-8 byte-order mark as raw bytes. A rewritten log starts with it, while lines appended to
// a new log come without it, so the expected bytes must spell it out.
const std::string Bom = "\xEF\xBB\xBF";

wxString LogFolder()
{
    return Platform::UserDataFolder();
}

wxString LogPath()
{
    return wxFileName(LogFolder(), "Nimbrel", "log").GetFullPath();
}

// Cuts the bytes at each CR LF pair and returns the lines without it. A lone CR or LF stays inside
// its line, so a wrong line end shows up in the compared text. Empty input gives no lines and
// passes the end check.
std::vector<std::string> SplitCrLf(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The search result is stored in the loop condition, and the step skips both bytes of the
    // pair. For "a\r\nb" the loop ends with start at 3 while the size is 4, so the check below
    // fails.
    for (size_t pos; (pos = bytes.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(bytes.substr(start, pos - start));
    EXPECT_EQ(start, bytes.size()) << "the log must end with CR LF";
    return lines;
}

// The message part of a log line; fails the test when the stamp is malformed.
std::string MessageOf(const std::string& line)
{
    static const std::regex stamp("^\\d{4}-\\d{2}-\\d{2},\\d{2}:\\d{2}:\\d{2},");
    std::smatch m;
    // A failed expectation does not stop the test, so the code below still runs on a malformed
    // line.
    EXPECT_TRUE(std::regex_search(line, m, stamp)) << line;
    // The stamp is 20 characters: 10 for the date, 8 for the time and a comma after each. The
    // length test is needed because substr throws when the offset lies past the end.
    return line.size() >= 20 ? line.substr(20) : std::string();
}

// The error texts the user would see, as UTF-8.
std::vector<std::string> Errors(const test::LogCapture& capture)
{
    std::vector<std::string> texts;
    for (const wxString& e : capture.Errors())
        texts.push_back(e.utf8_string());
    return texts;
}

using Texts = std::vector<std::string>;

// Gives each test a start without a log folder. The tests work on the real user data folder path,
// so they share one log file and depend on this removal for their line counts and byte
// comparisons.
class ComLogTest : public testing::Test {
protected:
    // Removing the folder before the test as well as after it keeps what an aborted run left
    // behind out of the results.
    void SetUp() override { wxFileName::Rmdir(LogFolder(), wxPATH_RMDIR_RECURSIVE); }
    void TearDown() override { wxFileName::Rmdir(LogFolder(), wxPATH_RMDIR_RECURSIVE); }

    // Puts a log with exactly these bytes in place, making the folder first because SetUp removed
    // it. The assertion leaves only this helper when it fails; the calling test goes on.
    void WriteLog(const std::string& bytes)
    {
        wxFileName::Mkdir(LogFolder(), 0777, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(test::WriteBytes(LogPath(), bytes));
    }
};

}  // namespace

TEST_F(ComLogTest, LogsIntoTheUserDataFolderUnderTheApplicationName)
{
    ComLog log;
    EXPECT_EQ(log.Path, wxGetHomeDir() + "/.Nimbrel/Nimbrel.log");
    // File and Path are two forms of one location, and a fresh object must have them agree.
    EXPECT_EQ(log.File.GetFullPath(), log.Path);
    EXPECT_FALSE(wxFileName::DirExists(LogFolder())) << "building a ComLog creates nothing";
}

// One message and the exact field expected for it, enclosing quotes included. The name becomes the
// last part of the test's name, so it must be unique in the suite and made of letters and digits.
struct QuoteCase {
    const char* name;
    wxString message;
    std::string logged;  // the message field as bytes in the file
};

// GoogleTest finds this function by the parameter's type and prints the case name in failure
// reports instead of a dump of the object's bytes.
void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }

class ComLogQuoting : public ComLogTest, public testing::WithParamInterface<QuoteCase> {};

// Takes the time on both sides of the write, then checks the single line in two parts: the message
// field byte for byte, and the stamp against the two times.
TEST_P(ComLogQuoting, WritesOneStampedQuotedLine)
{
    const QuoteCase& c = GetParam();
    test::LogCapture capture;
    const wxDateTime before = wxDateTime::Now();
    ASSERT_TRUE(ComLog().LogMessage(c.message));
    const wxDateTime after = wxDateTime::Now();

    const std::string bytes = test::ReadBytes(LogPath());
    ASSERT_NE(bytes.substr(0, 3), Bom) << "appended lines carry no byte-order mark";
    const std::vector<std::string> lines = SplitCrLf(bytes);
    // Must be fatal, since lines[0] is read from here on.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), c.logged);

    // The stamp is the local time of the write.
    wxDateTime stamp;
    wxString::const_iterator end;
    // The first 19 characters are the stamp without its closing comma, which the format below does
    // not contain.
    const wxString text = wxString::FromUTF8(lines[0].substr(0, 19));
    ASSERT_TRUE(stamp.ParseFormat(text, "%Y-%m-%d,%H:%M:%S", &end));
    // The comparison is in whole seconds because the stamp has no fraction. A write at 12:00:00.7
    // is stamped 12:00:00, which would look earlier than a start taken at 12:00:00.5 if
    // milliseconds counted.
    EXPECT_LE(stamp.GetTicks(), after.GetTicks());
    EXPECT_GE(stamp.GetTicks(), before.GetTicks());
    EXPECT_TRUE(Errors(capture).empty());
}

// Line ends inside a message become the two characters \n, so one message stays on one line; a
// quote is doubled as in CSV. A lone CR is kept raw, which SplitCrLf tolerates because it cuts
// only at the pair. The UTF-8 literals are split before the "d" because that letter is a hex digit
// and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Messages, ComLogQuoting,
    testing::Values(QuoteCase{"Plain", "Nimbrel version 1.6- START PROGRAM",
                              "\"Nimbrel version 1.6- START PROGRAM\""},
                    QuoteCase{"CrLfBecomesEscapedLf", "one\r\ntwo", "\"one\\ntwo\""},
                    QuoteCase{"LfBecomesEscapedLf", "one\ntwo\n", "\"one\\ntwo\\n\""},
                    QuoteCase{"QuotesDoubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
                    QuoteCase{"LoneCrStays", "one\rtwo", "\"one\rtwo\""},
                    QuoteCase{"Utf8", wxString::FromUTF8("S\xC3\xBC" "d 25\xC2\xB0"),
                              "\"S\xC3\xBC" "d 25\xC2\xB0\""}),
    [](const testing::TestParamInfo<QuoteCase>& info) { return std::string(info.param.name); });

TEST_F(ComLogTest, AppendsLineAfterLine)
{
    ComLog log;
    ASSERT_TRUE(log.LogMessage("first"));
    // A second, separate object must append to the same file, not start it again.
    ASSERT_TRUE(ComLog().LogMessage("second"));
    const std::vector<std::string> lines = SplitCrLf(test::ReadBytes(LogPath()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(MessageOf(lines[0]), "\"first\"");
    EXPECT_EQ(MessageOf(lines[1]), "\"second\"");
}

TEST_F(ComLogTest, AHugeMessageIsKeptBoundedWithItsStartAndEnd)
{
    // A URL list line of 50 MB must not become a 50 MB log line.
    const wxString message = "Invalid URL: http://" + wxString('a', 50u << 20) + "/end.axf";
    ASSERT_TRUE(ComLog().LogMessage(message));
    const std::vector<std::string> lines = SplitCrLf(test::ReadBytes(LogPath()));
    ASSERT_EQ(lines.size(), 1u);
    // Decoding first makes the length count characters instead of bytes; the ellipsis looked for
    // below is one character but three bytes in UTF-8.
    const wxString logged = wxString::FromUTF8(MessageOf(lines[0]));
    // The quotes around the field, the message cut to the log's bound.
    EXPECT_EQ(logged.length(), ComLog::MaxMessageLength + 2);
    EXPECT_TRUE(logged.StartsWith("\"Invalid URL: http://aaa"));
    EXPECT_TRUE(logged.EndsWith("aaa/end.axf\""));
    // The ellipsis stands where the middle was cut out. It counts towards the bound, as the exact
    // length above shows.
    EXPECT_NE(logged.Find(wchar_t(0x2026)), wxNOT_FOUND);
    EXPECT_GE(ComLog::MaxMessageLength, 8192u) << "a whole address the worker accepts fits";
    EXPECT_LE(ComLog::MaxMessageLength, 64u * 1024);
}

// An empty message counts as success, yet it must return before the folder or the file is made.
TEST_F(ComLogTest, EmptyMessageWritesNothingAndCreatesNoFolder)
{
    EXPECT_TRUE(ComLog().LogMessage(wxEmptyString));
    EXPECT_FALSE(wxFileName::DirExists(LogFolder()));
}

TEST_F(ComLogTest, FolderWithMissingParentIsNotCreatedAndFailureIsReported)
{
    test::TempDir dir;
    ComLog log;
    // Two folder levels are missing here. The log's own folder is made on demand when its parent
    // exists, but a whole missing chain must not be.
    log.File = wxFileName(dir.Path() + "/missing/deeper", "Nimbrel.log");
    test::LogCapture capture;
    EXPECT_FALSE(log.LogMessage("lost"));
    const wxString path = dir.Path() + "/missing/deeper/Nimbrel.log";
    // Path was set for the default location when the object was built; after the call it must name
    // the file that File was pointed to.
    EXPECT_EQ(log.Path, path);
    // Comparing the whole list fixes both the number and the order of the messages: first the
    // cause, then its consequence for the log.
    EXPECT_EQ(Errors(capture), (Texts{"Error - Failed to open file:\n" + path.utf8_string(),
                                      "Error saving to log file:\n" + path.utf8_string()}));
    EXPECT_FALSE(wxFileName::DirExists(dir.Path() + "/missing"));
}

TEST_F(ComLogTest, WriteErrorSeenOnlyAtCloseIsAFailure)
{
    // /dev/full accepts the buffered write and fails when it is flushed.
    if (!wxFileName::Exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    ComLog log;
    // The device opens without trouble, so the first message expected below is the one for
    // writing, not the one for opening.
    log.File = wxFileName("/dev", "full");
    test::LogCapture capture;
    // The line is short enough to sit in the buffer, so a result taken from the write call alone
    // would wrongly be true. The outcome of closing has to count too.
    EXPECT_FALSE(log.LogMessage("short line"));
    EXPECT_EQ(Errors(capture),
              (Texts{"Error Writing to File:\n/dev/full", "Error saving to log file:\n/dev/full"}));
}

TEST_F(ComLogTest, ErrorLoggersTellTheUserAndLogTheText)
{
    struct Case {
        // Each entry calls one logger, and its text must appear unchanged both in the message to
        // the user and in the log line.
        std::function<void(ComLog&)> call;
        wxString text;
    };
    const std::vector<Case> cases = {
        {[](ComLog& l) { l.LogError("Plain error"); }, "Plain error"},
        {[](ComLog& l) { l.LogOpenFailed("a.zip"); }, "Error - Failed to open file: a.zip"},
        {[](ComLog& l) { l.LogFileNotFound("b.json"); }, "Error - File not found: b.json"},
        {[](ComLog& l) { l.LogWriteError("c.csv"); }, "Error Writing to File: c.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The fixture runs SetUp once per test, not per loop round. Calling it here empties the
        // log so that each case can expect exactly one line.
        SetUp();
        test::LogCapture capture;
        ComLog log;
        c.call(log);
        EXPECT_EQ(Errors(capture), Texts{c.text.utf8_string()});
        const std::vector<std::string> lines = SplitCrLf(test::ReadBytes(LogPath()));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(MessageOf(lines[0]), "\"" + c.text.utf8_string() + "\"");
    }
}

// Each call builds its own ComLog, so the threads share no object, only the file. Whatever keeps
// the lines whole must therefore work across objects.
TEST_F(ComLogTest, LinesOfTwoThreadsNeverInterleave)
{
    const int perThread = 200;
    auto writer = [perThread](const char* tag) {
        for (int i = 0; i < perThread; ++i)
            ComLog().LogMessage(wxString::Format("%s line %d with some padding text", tag, i));
    };
    std::thread a(writer, "A"), b(writer, "B");
    a.join();
    b.join();
    const std::vector<std::string> lines = SplitCrLf(test::ReadBytes(LogPath()));
    // Two threads with 200 lines each must give 400; a lost line fails here, a torn one at the
    // pattern below. The order between the threads is left open.
    ASSERT_EQ(lines.size(), 2u * perThread);
    static const std::regex whole("^\"[AB] line \\d+ with some padding text\"$");
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(MessageOf(line), whole)) << line;
}

// --- pruning ---------------------------------------------------------------

struct PruneCase {
    const char* name;
    std::string before;  // log bytes before pruning
    std::string after;   // log bytes after pruning
};

void PrintTo(const PruneCase& c, std::ostream* os) { *os << c.name; }

class ComLogPruning : public ComLogTest, public testing::WithParamInterface<PruneCase> {};

// Cut-off of every case: 2026-01-01 00:00:00 local time.
TEST_P(ComLogPruning, KeepsLinesFromTheFirstOneAtOrAfterTheCutoff)
{
    const PruneCase& c = GetParam();
    WriteLog(c.before);
    test::LogCapture capture;
    EXPECT_TRUE(ComLog().DeleteOlderThan(wxDateTime(1, wxDateTime::Jan, 2026, 0, 0, 0)));
    EXPECT_EQ(test::ReadBytes(LogPath()), c.after);
    EXPECT_TRUE(Errors(capture).empty());
    // The rewrite goes through temp.log beside the log, and that file must be gone afterwards.
    EXPECT_FALSE(wxFileName::FileExists(LogFolder() + "/temp.log"));
}

const std::string Old1 = "2025-12-30,10:00:00,\"old one\"\r\n";
// One second before the cut-off, the last moment that is still dropped; the next sample sits
// exactly on the cut-off and is kept.
const std::string Old2 = "2025-12-31,23:59:59,\"old two\"\r\n";
const std::string AtCut = "2026-01-01,00:00:00,\"at the cutoff\"\r\n";
const std::string New1 = "2026-01-05,08:30:00,\"new one\"\r\n";

// A line without a valid stamp takes the stamp of the line before it: month 13 after 2025-12-30
// counts as 2025-12-30 and is dropped. An unfinished last line stays even when old and gets a CR
// LF. The UTF-16 bytes need the explicit length 48, two for the mark and two for each of 23
// characters, because the embedded zeros would end a plain C string. Each "\0" is its own literal,
// since a digit following it would join the octal escape.
INSTANTIATE_TEST_SUITE_P(
    Logs, ComLogPruning,
    testing::Values(
        PruneCase{"EmptyLogUntouched", "", ""},
        PruneCase{"FirstLineRecentUntouched", AtCut + Old1 + "\n\n", AtCut + Old1 + "\n\n"},
        PruneCase{"FirstLineRecentWithBomUntouched", Bom + New1 + "\n", Bom + New1 + "\n"},
        PruneCase{"OldLinesDropped", Old1 + Old2 + AtCut + New1, Bom + AtCut + New1},
        PruneCase{"AllOldWithLineEndLeavesOnlyBom", Old1 + Old2, Bom},
        PruneCase{"AllOldLastLineWithoutLineEndStays", Old1 + "2025-12-31,01:00:00,\"x\"",
                  Bom + "2025-12-31,01:00:00,\"x\"\r\n"},
        PruneCase{"CopiedLinesGoWithTheirStampedLine",
                  Old1 + "*trace a\r\n*\r\n" + New1 + "*trace b\r\n",
                  Bom + New1 + "*trace b\r\n"},
        PruneCase{"UnstampedTopLinesCountAsYear2000", "junk\r\n*x\r\n" + New1, Bom + New1},
        PruneCase{"InvalidStampsKeepThePreviousStamp",
                  Old1 + "2026-13-01,00:00:00,\"month 13\"\r\n" +
                      "2026-02-1,00:00:00,\"one-digit day\"\r\n" + "2026-02-30,00:00:00,\"no such day\"\r\n" +
                      New1,
                  Bom + New1},
        PruneCase{"EmptyLinesDroppedAndLineEndsMadeCrLf",
                  Old1 + "2026-01-02,00:00:00,\"lf\"\n\n2026-01-03,00:00:00,\"cr\"\r\r\n*t",
                  Bom + "2026-01-02,00:00:00,\"lf\"\r\n2026-01-03,00:00:00,\"cr\"\r\n*t\r\n"},
        PruneCase{"BomOfOldLogRead", Bom + Old1 + New1, Bom + New1},
        PruneCase{"Windows1252ReencodedAsUtf8", Old1 + "2026-01-02,00:00:00,\"caf\xE9\"\r\n",
                  Bom + "2026-01-02,00:00:00,\"caf\xC3\xA9\"\r\n"},
        PruneCase{"Utf16LogReencodedAsUtf8",
                  std::string("\xFF\xFE" "2\0" "0\0" "2\0" "5\0" "-\0" "0\0" "1\0" "-\0" "0\0" "1\0"
                              ",\0" "0\0" "0\0" ":\0" "0\0" "0\0" ":\0" "0\0" "0\0" ",\0" "o\0" "\n\0"
                              "N\0",
                              48),
                  Bom + "N\r\n"}),
    [](const testing::TestParamInfo<PruneCase>& info) { return std::string(info.param.name); });

TEST_F(ComLogTest, PruningAMissingLogCreatesNothing)
{
    test::LogCapture capture;
    // No log means nothing to prune, which is a success and must not make the folder as a side
    // effect.
    EXPECT_TRUE(ComLog().DeleteOlderThan(wxDateTime::Now()));
    EXPECT_FALSE(wxFileName::DirExists(LogFolder()));
    EXPECT_TRUE(Errors(capture).empty());
}

TEST_F(ComLogTest, PruningReplacesAStaleTempFile)
{
    WriteLog(Old1 + New1);
    // The old content must be replaced, not appended to or partly overwritten: a leftover tail
    // would show in the exact comparison below.
    ASSERT_TRUE(test::WriteBytes(LogFolder() + "/temp.log", "stale and longer than the log itself"));
    EXPECT_TRUE(ComLog().DeleteOlderThan(wxDateTime(1, wxDateTime::Jan, 2026, 0, 0, 0)));
    EXPECT_EQ(test::ReadBytes(LogPath()), Bom + New1);
    EXPECT_FALSE(wxFileName::FileExists(LogFolder() + "/temp.log"));
}

TEST_F(ComLogTest, PruningThatCannotWriteTheTempFileLeavesTheLog)
{
    WriteLog(Old1 + New1);
    // A folder cannot be opened for writing as a file, so this fails for every user, where removed
    // permissions would not stop root.
    ASSERT_TRUE(wxFileName::Mkdir(LogFolder() + "/temp.log"));  // a folder in the way
    test::LogCapture capture;
    EXPECT_FALSE(ComLog().DeleteOlderThan(wxDateTime(1, wxDateTime::Jan, 2026, 0, 0, 0)));
    // Still the original bytes, without a byte-order mark: the log is not touched before the
    // temporary file has been written.
    EXPECT_EQ(test::ReadBytes(LogPath()), Old1 + New1);
    const wxString temp = LogFolder() + "/temp.log";
    // The first message names the temporary file that could not be opened, the second the log that
    // was to be pruned.
    EXPECT_EQ(Errors(capture), (Texts{"Error - Failed to open file:\n" + temp.utf8_string(),
                                      "Error pruning log file:\n" + LogPath().utf8_string()}));
}

// Follows the order of a program start: the start line is appended to an old log, then the log is
// pruned. The line just written is the only recent one and has to survive.
TEST_F(ComLogTest, PruneAfterStartLineKeepsTheStartLine)
{
    WriteLog(Old1 + Old2);
    ComLog log;
    ASSERT_TRUE(log.LogMessage("Nimbrel version 1.6- START PROGRAM"));
    // The cut-off moves with the clock while the two old samples have fixed dates, so the clock
    // must be more than 30 days past 2025-12-31 for them to be dropped.
    ASSERT_TRUE(log.DeleteOlderThan(wxDateTime::Now() - wxDateSpan::Days(30)));
    const std::string bytes = test::ReadBytes(LogPath());
    ASSERT_EQ(bytes.substr(0, 3), Bom);
    // Skips the three bytes of the mark, which would otherwise stand before the first stamp and
    // fail its pattern.
    const std::vector<std::string> lines = SplitCrLf(bytes.substr(3));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), "\"Nimbrel version 1.6- START PROGRAM\"");
}

// --- copying a text file -----------------------------------------------------

struct CopyCase {
    const char* name;
    std::string file;                 // bytes of the copied file
    std::vector<std::string> copied;  // the lines that follow the heading
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class ComLogCopy : public ComLogTest, public testing::WithParamInterface<CopyCase> {};

// The heading is an ordinary stamped and quoted message. The copied lines have neither stamp nor
// quotes, only a star in front, and that star is what tells them from log lines.
TEST_P(ComLogCopy, AppendsHeadingThenEveryLineStarred)
{
    const CopyCase& c = GetParam();
    test::TempDir dir;
    const wxString path = dir.File("download_log.txt");
    ASSERT_TRUE(test::WriteBytes(path, c.file));
    test::LogCapture capture;
    EXPECT_TRUE(ComLog().LogFromTextFile(path));
    const std::vector<std::string> lines = SplitCrLf(test::ReadBytes(LogPath()));
    // Must be fatal: the checks below read the first line and build a range from the second one
    // on.
    ASSERT_EQ(lines.size(), 1 + c.copied.size());
    EXPECT_EQ(MessageOf(lines[0]), "\"Log From File : " + path.utf8_string() + "\"");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.copied);
    EXPECT_TRUE(Errors(capture).empty());
}

// The text is cut at CR, LF or CR LF, and the piece after the last line end counts as a line even
// when empty. So "a\r\rb\n\n" gives five lines, a file ending in a line end closes with a bare
// star, and an empty file gives just that star. Bytes that are not valid UTF-8 are read as
// Windows-1252, which turns 0x93 and 0x94 into curly quotes.
INSTANTIATE_TEST_SUITE_P(
    Files, ComLogCopy,
    testing::Values(
        CopyCase{"TwoLinesWithLineEnd", "* Trying 127.0.0.1\r\n< HTTP/1.1 200 OK\r\n",
                 {"** Trying 127.0.0.1", "*< HTTP/1.1 200 OK", "*"}},
        CopyCase{"NoFinalLineEnd", "a\nb", {"*a", "*b"}},
        CopyCase{"EmptyLinesKeptAndCrEnds", "a\r\rb\n\n", {"*a", "*", "*b", "*", "*"}},
        CopyCase{"EmptyFile", "", {"*"}},
        CopyCase{"QuotesNotEscaped", "say \"x\",y\n", {"*say \"x\",y", "*"}},
        CopyCase{"Windows1252Decoded", "\x93quoted\x94 caf\xE9", {"*\xE2\x80\x9Cquoted\xE2\x80\x9D caf\xC3\xA9"}},
        CopyCase{"Utf8BomDropped", "\xEF\xBB\xBFline", {"*line"}}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST_F(ComLogTest, CopyOfALargeFileKeepsItsStartAndEndWithinTheLimit)
{
    test::TempDir dir;
    const wxString path = dir.File("trace.txt");
    std::string text;
    int last = 0;
    for (; text.size() < 1000000; ++last)
        text += "line " + std::to_string(last) + " of the trace\r\n";
    // The loop leaves the counter one past the number last written.
    --last;
    ASSERT_TRUE(test::WriteBytes(path, text));
    const size_t limit = 64 * 1024;

    EXPECT_TRUE(ComLog().LogFromTextFile(path, limit));
    const std::string log = test::ReadBytes(LogPath());
    // The limit holds for the file's bytes. The heading, the marker line and one star for each of
    // some 2,700 copied lines come on top, and 4096 leaves room for them.
    EXPECT_LT(log.size(), limit + 4096);
    const std::vector<std::string> lines = SplitCrLf(log);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[1], "*line 0 of the trace");
    // The file ends with a line end, so the very last log line is a bare star and the file's last
    // text stands one before it.
    EXPECT_EQ(lines[lines.size() - 2], "*line " + std::to_string(last) + " of the trace")
        << "the last line of the file";
    // One line says how much is missing between a whole line and a whole line.
    size_t marker = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("*[... ", 0) == 0)
            marker = i;
    // Zero would mean no marker was found, and one would mean no copied line stands between the
    // heading and the marker.
    ASSERT_GT(marker, 1u);
    EXPECT_NE(lines[marker].find(" bytes of the file left out ...]"), std::string::npos);
    // The prefix "*[... " is six characters long, and the conversion stops at the blank after the
    // digits.
    const size_t leftOut = std::stoul(lines[marker].substr(6));
    // Cutting back to whole lines leaves out a little more than the plain excess. For a text of
    // 1,000,000 bytes the excess is 934,464, so the count must lie between that and 934,664.
    EXPECT_GT(leftOut, text.size() - limit);
    EXPECT_LT(leftOut, text.size() - limit + 200);
    // Whole lines on both sides of the gap.
    EXPECT_EQ(lines[marker - 1].rfind("*line ", 0), 0u);
    // The searched text is 13 characters long, so finding it at size minus 13 means that the line
    // ends with it.
    EXPECT_EQ(lines[marker - 1].find(" of the trace"), lines[marker - 1].size() - 13);
    EXPECT_EQ(lines[marker + 1].rfind("*line ", 0), 0u);

    // A file within the limit is copied whole.
    ASSERT_TRUE(test::WriteBytes(path, "short\r\n"));
    // The log still holds the first copy with its marker, so only the bytes added after this point
    // are searched.
    const size_t before = test::ReadBytes(LogPath()).size();
    EXPECT_TRUE(ComLog().LogFromTextFile(path, limit));
    EXPECT_EQ(test::ReadBytes(LogPath()).substr(before).find("[..."), std::string::npos);
}

// A copy from an offset takes only the file's part from there on; an offset
// past the end (the file was started again since) takes the whole file.
TEST_F(ComLogTest, CopyFromAnOffsetTakesOnlyTheRestOfTheFile)
{
    test::TempDir dir;
    const wxString path = dir.File("download_log.txt");
    const std::string file = "first request\nits reply\nsecond request\n";
    ASSERT_TRUE(test::WriteBytes(path, file));
    // The first two lines take 14 and 10 bytes, so offset 24 is the start of the third. The file
    // has 39 bytes: offset 39 leaves an empty rest, logged as one bare star, while 1000 lies past
    // the end and brings the whole file.
    const struct {
        wxFileOffset from;
        std::vector<std::string> copied;
    } cases[] = {
        {0, {"*first request", "*its reply", "*second request", "*"}},
        {24, {"*second request", "*"}},
        {static_cast<wxFileOffset>(file.size()), {"*"}},
        {1000, {"*first request", "*its reply", "*second request", "*"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        // The log grows from round to round; its size before the copy marks where this round's
        // lines begin.
        const size_t before = test::ReadBytes(LogPath()).size();
        EXPECT_TRUE(ComLog().LogFromTextFile(path, 64 * 1024, c.from));
        const std::vector<std::string> lines = SplitCrLf(test::ReadBytes(LogPath()).substr(before));
        ASSERT_EQ(lines.size(), 1 + c.copied.size());
        EXPECT_EQ(MessageOf(lines[0]), "\"Log From File : " + path.utf8_string() + "\"");
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.copied);
    }
}

// A large part after the offset keeps its own start and end within the limit;
// nothing before the offset is copied and the left-out count is the part's.
TEST_F(ComLogTest, CopyOfALargePartAfterAnOffsetKeepsItsStartAndEnd)
{
    test::TempDir dir;
    const wxString path = dir.File("download_log.txt");
    std::string earlier;
    for (int i = 0; earlier.size() < 300000; ++i)
        earlier += "earlier request " + std::to_string(i) + "\r\n";
    std::string part;
    int last = 0;
    for (; part.size() < 300000; ++last)
        part += "this request " + std::to_string(last) + "\r\n";
    --last;
    ASSERT_TRUE(test::WriteBytes(path, earlier + part));
    const size_t limit = 64 * 1024;

    // The size of the earlier text is the offset of the first byte after it, so the copy starts
    // exactly on a line start.
    EXPECT_TRUE(ComLog().LogFromTextFile(path, limit, static_cast<wxFileOffset>(earlier.size())));
    const std::string log = test::ReadBytes(LogPath());
    EXPECT_LT(log.size(), limit + 4096);
    EXPECT_EQ(log.find("earlier request"), std::string::npos);
    const std::vector<std::string> lines = SplitCrLf(log);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[1], "*this request 0");
    EXPECT_EQ(lines[lines.size() - 2], "*this request " + std::to_string(last));
    size_t marker = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("*[... ", 0) == 0)
            marker = i;
    ASSERT_GT(marker, 1u);
    const size_t leftOut = std::stoul(lines[marker].substr(6));
    // The count refers to the part alone. With 300,000 bytes after the offset it is just above
    // 234,464; counting the earlier text too would more than double it.
    EXPECT_GT(leftOut, part.size() - limit);
    EXPECT_LT(leftOut, part.size() - limit + 200);
}

TEST_F(ComLogTest, CopyingAMissingFileLogsItWithoutTellingTheUser)
{
    test::TempDir dir;
    const wxString path = dir.File("absent.txt");
    test::LogCapture capture;
    // The result is false and the error text goes to the log, after the heading, but no message
    // reaches the user. That differs from LogFileNotFound as tested above, which does both.
    EXPECT_FALSE(ComLog().LogFromTextFile(path));
    const std::vector<std::string> lines = SplitCrLf(test::ReadBytes(LogPath()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(MessageOf(lines[0]), "\"Log From File : " + path.utf8_string() + "\"");
    EXPECT_EQ(MessageOf(lines[1]), "\"Error - File not found: " + path.utf8_string() + "\"");
    EXPECT_TRUE(Errors(capture).empty());
}

TEST_F(ComLogTest, CopyingNothingWhenThePathIsEmpty)
{
    // An empty path is a request to copy nothing: it succeeds without even a heading, so no folder
    // appears.
    EXPECT_TRUE(ComLog().LogFromTextFile(wxEmptyString));
    EXPECT_FALSE(wxFileName::DirExists(LogFolder()));
}
