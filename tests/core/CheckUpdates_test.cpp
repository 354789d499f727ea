// The update check: the version-list parser, the version comparison and the
// whole request against a loopback server.
#include "CheckUpdatesCurl.h"

#include "EasyCurl.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>

#include <clocale>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {

// Checks the update check from the bottom up: finding a program's version in a list, comparing two
// versions as decimal numbers, and fetching the list over HTTP. The first two parts run from
// tables of cases and touch no network. The last part points the global
// CheckUpdates::VersionListUrl at a local server, calls GetVersion and reads the outcome from its
// result, the version and the captured error log. Those globals are shared by the whole process,
// so the fixture saves them before a test and puts them back after it.
struct ParseCase {
    const char* what;
    const char* list;
    bool found;
    const char* version;
};

// The name must equal the whole first field of a line once blanks and quotes are taken off, so
// "NimbrelPro,9.9" does not match. The version is trimmed in the same way, including a CR before
// the line end, and the first matching line wins: 1.7, even if a later line says 1.8.
const ParseCase ParseCases[] = {
    {"the program's line", "Nimbrel,1.7\n", true, "1.7"},
    {"CR LF line end", "Other,2.0\r\nNimbrel,1.7\r\nLast,3\r\n", true, "1.7"},
    {"blanks and CR before the end", "Nimbrel, 1.7  \r\n", true, "1.7"},
    {"tabs around the version", "Nimbrel,\t1.7\t\n", true, "1.7"},
    {"last line without a line end", "A,1\nNimbrel,1.8", true, "1.8"},
    {"quoted version", "Nimbrel,\"1.9\"\n", true, "1.9"},
    {"quoted name", "\"Nimbrel\",1.9\n", true, "1.9"},
    {"blanks around the name", "  Nimbrel ,1.9\n", true, "1.9"},
    // A longer name that contains this one, standing earlier, is another program.
    {"earlier program whose name contains ours", "NimbrelPro,9.9\nNimbrel,1.7\n", true, "1.7"},
    {"earlier program whose name ends with ours", "OldNimbrel,0.1\nNimbrel,1.7\n", true, "1.7"},
    {"name only as part of a version", "Other,Nimbrel\n", false, ""},
    {"name inside a longer name only", "NimbrelPro,9.9\n", false, ""},
    // The name's own line without a comma is not read across line ends.
    {"name line without comma", "Nimbrel 1.7\nOther,2.0\n", false, ""},
    {"name with an empty version", "Nimbrel,\nOther,2.0\n", false, ""},
    {"name with blanks and commas only", "Nimbrel, ,\t,\r\n", false, ""},
    {"names are case-sensitive", "nimbrel,1.7\n", false, ""},
    {"first of two lines for the program", "Nimbrel,1.7\nNimbrel,1.8\n", true, "1.7"},
    {"empty list", "", false, ""},
    {"error page", "<html><body>404 Not Found</body></html>", false, ""},
};

class FindVersionTable : public testing::TestWithParam<ParseCase> {};

TEST_P(FindVersionTable, ReadsTheProgramsOwnLine)
{
    const ParseCase& c = GetParam();
    wxString version = "untouched";
    EXPECT_EQ(CheckUpdates::FindVersion(wxString::FromUTF8(c.list), "Nimbrel", version), c.found)
        << c.what;
    // The version is compared only for a found line. What a failed search leaves in it is checked
    // separately below, for a line whose version is empty.
    if (c.found) {
        EXPECT_EQ(version, wxString(c.version)) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, FindVersionTable, testing::ValuesIn(ParseCases));

TEST(FindVersion, EmptiesTheVersionOfALineWithoutOne)
{
    // The old text must go even though the search fails, or a caller could take 1.2 for the listed
    // version.
    wxString version = "1.2";
    EXPECT_FALSE(CheckUpdates::FindVersion("Nimbrel,  \n", "Nimbrel", version));
    EXPECT_EQ(version, "");
}

struct CompareCase {
    const char* running;
    const char* listed;
    CheckUpdates::Outcome outcome;
};

// Only digits with at most one decimal point count as a number, so signs of other notations such
// as "0x2", "1e3" and "inf" are refused, as is a second point. An older listed version gives
// UpToDate, the same as an equal one, and 1.60 equals 1.6 by value. A bad version on either side
// gives NotANumber.
const CompareCase CompareCases[] = {
    {"1.6", "1.6", CheckUpdates::Outcome::UpToDate},
    {"1.6", "1.7", CheckUpdates::Outcome::Newer},
    {"1.6", "2", CheckUpdates::Outcome::Newer},
    {"1.6", "1.60", CheckUpdates::Outcome::UpToDate},
    {"1.6", "1.5", CheckUpdates::Outcome::UpToDate},
    // Versions are decimal numbers: 1.10 is less than 1.6.
    {"1.6", "1.10", CheckUpdates::Outcome::UpToDate},
    {"1.6", "1.6a", CheckUpdates::Outcome::NotANumber},
    {"1.6", "1,7", CheckUpdates::Outcome::NotANumber},
    {"1.6", "1.7.1", CheckUpdates::Outcome::NotANumber},
    {"1.6", "0x2", CheckUpdates::Outcome::NotANumber},
    {"1.6", "inf", CheckUpdates::Outcome::NotANumber},
    {"1.6", "1e3", CheckUpdates::Outcome::NotANumber},
    {"1.6", "", CheckUpdates::Outcome::NotANumber},
    {"beta", "1.7", CheckUpdates::Outcome::NotANumber},
};

class CompareTable : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareTable, ComparesAsDecimalNumbers)
{
    const CompareCase& c = GetParam();
    EXPECT_EQ(CheckUpdates::Compare(c.running, c.listed), c.outcome)
        << c.running << " against " << c.listed;
}

INSTANTIATE_TEST_SUITE_P(Versions, CompareTable, testing::ValuesIn(CompareCases));

// With a decimal-comma locale active, "1.7" must still be read as 1.7: a
// parse in the user's locale made every check say "No updates found.".
TEST(CompareVersions, IgnoresADecimalCommaLocale)
{
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    }
    // A setlocale call that fails leaves the locale as it was, so skipping here needs no reset.
    if (!found)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // The results are gathered while the comma locale is active and checked after the return to
    // "C", so no failed check can leave the locale changed.
    const auto newer = CheckUpdates::Compare("1.6", "1.7");
    const auto older = CheckUpdates::Compare("1.6", "1.10");
    double value = 0;
    const bool parsed = CheckUpdates::ParseVersion("1.75", value);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(newer, CheckUpdates::Outcome::Newer);
    EXPECT_EQ(older, CheckUpdates::Outcome::UpToDate);
    EXPECT_TRUE(parsed);
    EXPECT_DOUBLE_EQ(value, 1.75);
}

// The most memory the process has held so far, in KiB.
long PeakKiB()
{
    // On Linux ru_maxrss is in KiB and is a high-water mark: it does not fall when memory is
    // freed, so a short peak during a call still shows afterwards.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A TCP port on 127.0.0.1 with nothing listening on it.
int ClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the system choose a free port, which getsockname then reads back. The socket
    // never listens and is closed before the return, so a connection to that port is refused at
    // once instead of waiting for a time-out.
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// The folder and the server are made once for all tests of this fixture and shared through static
// pointers. The server's request record is therefore shared too, so tests look for their own
// request in it rather than expect it to be the only one.
class GetVersionTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        www = new test::TempDir;
        wxFileName::Mkdir(www->File("soft"));
        test::WriteBytes(www->File("soft/versions.txt"),
                         "NimbrelPro,9.9\r\nNimbrel,1.7\r\nOther,0.3\r\n");
        server = new test::TestHttpServer(www->Path());
    }
    static void TearDownTestSuite()
    {
        // The server goes first because it serves files from the folder that is deleted next.
        delete server;
        delete www;
        server = nullptr;
        www = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(server->IsRunning());
        savedUrl = CheckUpdates::VersionListUrl;
        savedTimeout = CheckUpdates::Timeout;
    }
    void TearDown() override
    {
        CheckUpdates::VersionListUrl = savedUrl;
        CheckUpdates::Timeout = savedTimeout;
    }

    static test::TempDir* www;
    static test::TestHttpServer* server;
    wxString savedUrl;
    long savedTimeout = 0;
};

test::TempDir* GetVersionTest::www = nullptr;
test::TestHttpServer* GetVersionTest::server = nullptr;

TEST_F(GetVersionTest, TheProgramsOwnAddressHasTheVersionListPath)
{
    // The saved copy holds the program's own address, because SetUp runs before a test changes it
    // and TearDown restores it after each one.
    EXPECT_TRUE(savedUrl.StartsWith("https://"));
    EXPECT_TRUE(savedUrl.EndsWith("/soft/versions.txt"));
}

TEST_F(GetVersionTest, ReadsTheVersionFromTheServedList)
{
    CheckUpdates::VersionListUrl = server->Url("/soft/versions.txt");
    test::LogCapture log;
    wxString version;
    EXPECT_TRUE(CheckUpdates::GetVersion("Nimbrel", version));
    EXPECT_EQ(version, "1.7");
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_NE(server->LastHeaders().find("User-Agent: Mozilla/5.0"), std::string::npos);
    EXPECT_NE(server->Requests().find("GET /soft/versions.txt"), std::string::npos);
}

TEST_F(GetVersionTest, AProgramMissingFromTheListReportsNothing)
{
    CheckUpdates::VersionListUrl = server->Url("/soft/versions.txt");
    test::LogCapture log;
    // The fetch succeeds here and only the name is missing. GetVersion returns false as it does
    // for a network failure, so the empty error log is what tells the two apart.
    wxString version = "x";
    EXPECT_FALSE(CheckUpdates::GetVersion("Weatherly", version));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(GetVersionTest, ARedirectIsNotFollowed)
{
    CheckUpdates::VersionListUrl = server->Url("/redirect/1/soft/versions.txt");
    test::LogCapture log;
    wxString version;
    EXPECT_FALSE(CheckUpdates::GetVersion("Nimbrel", version));
    const std::string requests = server->Requests();
    // Had the redirect been followed, a second GET for the target would stand last in the record.
    // The check on the ending works whatever earlier tests requested.
    EXPECT_TRUE(wxString(requests).EndsWith("GET /redirect/1/soft/versions.txt\n")) << requests;
}

TEST_F(GetVersionTest, AMissingListIsReportedAsANetworkError)
{
    CheckUpdates::VersionListUrl = server->Url("/soft/missing.txt");
    test::LogCapture log;
    wxString version;
    EXPECT_FALSE(CheckUpdates::GetVersion("Nimbrel", version));
    const auto errors = log.Errors();
    // A failed fetch logs two errors, curl's own message and then the one with the address. The
    // assertion stops the test before errors[1] is read from a shorter list.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "Network Error!\n\nURL:\n" + CheckUpdates::VersionListUrl);
}

TEST_F(GetVersionTest, ADeadServerIsReportedAtOnce)
{
    CheckUpdates::VersionListUrl = wxString::Format("http://127.0.0.1:%d/soft/versions.txt", ClosedPort());
    test::LogCapture log;
    wxString version;
    EXPECT_FALSE(CheckUpdates::GetVersion("Nimbrel", version));
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], curl_easy_strerror(CURLE_COULDNT_CONNECT));
    // Only the start is compared, because the port differs from run to run.
    EXPECT_TRUE(errors[1].StartsWith("Network Error!\n\nURL:\nhttp://127.0.0.1:"));
}

TEST_F(GetVersionTest, ASilentServerEndsAtTheTimeOut)
{
    CheckUpdates::VersionListUrl = server->Url("/stall?seconds=20");
    // Far shorter than the 20 seconds the server stalls, so the time-out must end the call. The
    // bound of 10000 ms below leaves room for a slow machine and still lies well under the stall.
    CheckUpdates::Timeout = 2;
    test::LogCapture log;
    wxString version;
    wxStopWatch watch;
    EXPECT_FALSE(CheckUpdates::GetVersion("Nimbrel", version));
    EXPECT_LT(watch.Time(), 10000);
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
}

// A server that never stops sending must not hold the window for long nor
// fill the memory: the list is cut off at the text limit and the check fails.
TEST_F(GetVersionTest, AnEndlessListFailsPromptlyAtTheTextLimit)
{
    CheckUpdates::VersionListUrl = server->Url("/endless?seconds=10");
    CheckUpdates::Timeout = 10;
    test::LogCapture log;
    wxString version;
    // Taken just before the call, so that the difference counts only what the fetch adds to the
    // peak. The 64 MiB allowed is far above the 1 MiB text limit but bounds what an unlimited
    // download could pile up.
    const long before = PeakKiB();
    wxStopWatch watch;
    EXPECT_FALSE(CheckUpdates::GetVersion("Nimbrel", version));
    const long elapsed = watch.Time();
    EXPECT_LT(PeakKiB() - before, 64L * 1024) << "KiB more memory held";
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 2u);
    // Cut off by its size, not by the time-out.
    EXPECT_EQ(errors[0], curl_easy_strerror(CURLE_FILESIZE_EXCEEDED));
    EXPECT_EQ(errors[1], "Network Error!\n\nURL:\n" + CheckUpdates::VersionListUrl);
    EXPECT_LT(elapsed, 10000);
}

// A list of the limit's length is read; one byte more is a failed check, even
// when the program's line comes first, and so is a "version" longer than the limit.
TEST_F(GetVersionTest, AListOverTheTextLimitFailsTheCheck)
{
    const size_t limit = static_cast<size_t>(EasyCurl::TextSizeLimit);
    // Fixes the limit at 1048576 bytes, so a change of the constant shows here and not as a
    // puzzling failure in the cases below.
    ASSERT_EQ(limit, 1u << 20);
    struct Case {
        const char* name;
        std::string body;
        bool found;
    };
    const std::string line = "Nimbrel,1.7\r\n";
    // The line is 13 bytes long, so 1048563 padding characters reach the limit exactly and 1048564
    // pass it by one. The padding follows the line end and has no comma, so it cannot alter the
    // version. In the last case the version alone is twice the limit.
    const Case cases[] = {
        {"at-limit.txt", line + std::string(limit - line.size(), '#'), true},
        {"over-limit.txt", line + std::string(limit + 1 - line.size(), '#'), false},
        {"long-version.txt", "Nimbrel," + std::string(2 * limit, '1') + "\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::WriteBytes(www->File(wxString("soft/") + c.name), c.body));
        CheckUpdates::VersionListUrl = server->Url(std::string("/soft/") + c.name);
        test::LogCapture log;
        wxString version;
        EXPECT_EQ(CheckUpdates::GetVersion("Nimbrel", version), c.found);
        const auto errors = log.Errors();
        if (c.found) {
            EXPECT_EQ(version, "1.7");
            EXPECT_TRUE(errors.empty());
        } else {
            // A list that is cut off must not yield a version, although in over-limit.txt the
            // program's complete line arrives first.
            EXPECT_TRUE(version.empty());
            ASSERT_EQ(errors.size(), 2u);
            EXPECT_EQ(errors[0], curl_easy_strerror(CURLE_FILESIZE_EXCEEDED));
        }
    }
}

// Only http and https addresses are fetched.
TEST_F(GetVersionTest, AFileAddressIsRefused)
{
    test::TempDir local;
    // The file holds a valid list, so the refusal has to come from the kind of address and not
    // from the contents.
    ASSERT_TRUE(test::WriteBytes(local.File("versions.txt"), "Nimbrel,1.7\r\n"));
    CheckUpdates::VersionListUrl = "file://" + local.File("versions.txt");
    test::LogCapture log;
    wxString version;
    EXPECT_FALSE(CheckUpdates::GetVersion("Nimbrel", version));
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL));
}

}  // namespace
