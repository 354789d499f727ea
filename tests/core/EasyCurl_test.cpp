/*
 * Runs EasyCurl against a local HTTP server and checks result codes, status, header text, stored
 * bytes and the request lines the server received. The served folder and the server are shared by
 * the fixture's tests, while the client and the output folder are new for each test, so options
 * set in one test don't reach the next. A typical test sets limits or flags, calls DownloadFile or
 * GetString, then checks both the result and what is left on disk. The tables for DecodeText and
 * ValidateUrl need no server.
 */
#include "EasyCurl.h"

#include "TestHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

// The header lines of a request whose name matches (case-insensitive).
std::vector<std::string> HeaderLines(const std::string& block, const std::string& name)
{
    std::vector<std::string> found;
    std::istringstream in(block);
    std::string line;
    // The colon belongs to the prefix, so a search for Accept skips an Accept-Encoding line. Lower
    // case serves the comparison alone; the line is returned as the server saw it.
    const wxString prefix = wxString(name + ":").Lower();
    while (std::getline(in, line)) {
        // getline stops at the line feed, so a CRLF header line still ends in a carriage return,
        // which would spoil exact comparisons.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (wxString(line).Lower().StartsWith(prefix))
            found.push_back(line);
    }
    return found;
}

class EasyCurlTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder has to exist before the server is given its path. Tests add more files to it
        // later, and those stay until the suite ends.
        www = new test::TempDir;
        test::WriteBytes(www->File("a.txt"), "first file\r\n");
        test::WriteBytes(www->File("b.txt"), "second file\r\n");
        std::string big;
        // Each line is 56 bytes, so the file comes to 112,000 bytes of repeated text, which gzip
        // shrinks greatly.
        for (int i = 0; i < 2000; ++i)
            big += "IDN60801,95740,\"Sydney - Observatory Hill\",-33.9,151.2\r\n";
        test::WriteBytes(www->File("big.csv"), big);
        server = new test::TestHttpServer(www->Path());
    }
    static void TearDownTestSuite()
    {
        // The server goes first, because it works on the folder that www owns.
        delete server;
        delete www;
        server = nullptr;
        www = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // server or with a null handle.
        ASSERT_TRUE(server->IsRunning());
        curl.reset(new EasyCurl("Mozilla/5.0"));
        ASSERT_NE(curl->Handle, nullptr);
    }

    static test::TempDir* www;
    static test::TestHttpServer* server;
    // Declared before curl and therefore destroyed after it: the client is gone before the folder
    // that holds its output and trace files.
    test::TempDir out;
    std::unique_ptr<EasyCurl> curl;
};

// Static members need one definition outside the class; they stay null until SetUpTestSuite fills
// them.
test::TempDir* EasyCurlTest::www = nullptr;
test::TestHttpServer* EasyCurlTest::server = nullptr;

TEST_F(EasyCurlTest, PlainFileIsStoredWithItsHeaders)
{
    const wxString target = out.File("a");
    EXPECT_EQ(curl->DownloadFile(server->Url("/a.txt"), target, ""), 0);
    EXPECT_EQ(test::ReadBytes(target), "first file\r\n");
    EXPECT_EQ(curl->HttpStatus, 200);
    EXPECT_TRUE(curl->HeaderText.StartsWith("HTTP/1.1 200 OK\r\n"));
    // The body is 10 characters plus CR and LF, hence 12.
    EXPECT_TRUE(curl->HeaderText.Contains("Content-Length: 12\r\n"));
}

TEST_F(EasyCurlTest, GzipBodyIsStoredDecoded)
{
    const wxString target = out.File("big");
    EXPECT_EQ(curl->DownloadFile(server->Url("/gzip/big.csv"), target, ""), 0);
    EXPECT_TRUE(curl->HeaderText.Contains("Content-Encoding: gzip"));
    // The header names gzip, yet the stored bytes equal the plain file, so the decoding happened
    // on the client's side.
    EXPECT_EQ(test::ReadBytes(target), test::ReadBytes(www->File("big.csv")));
    const std::vector<std::string> enc = HeaderLines(server->LastHeaders(), "Accept-Encoding");
    ASSERT_EQ(enc.size(), 1u);
    EXPECT_NE(enc[0].find("gzip"), std::string::npos);
}

TEST_F(EasyCurlTest, AcceptLineOnlyWithAnAcceptedType)
{
    struct Case {
        const char* type;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"application/json", {"Accept: application/json"}},
        {"text/plain", {"Accept: text/plain"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(curl->DownloadFile(server->Url("/a.txt"), out.File("a"), c.type), 0);
        // Comparing the whole list catches a doubled line too, for instance one left over from the
        // previous case on the same handle.
        EXPECT_EQ(HeaderLines(server->LastHeaders(), "Accept"), c.lines);
    }
}

TEST_F(EasyCurlTest, UserAgentIsSentByBothKindsOfRequest)
{
    const std::vector<std::string> agent = {"User-Agent: Mozilla/5.0"};
    EXPECT_EQ(curl->DownloadFile(server->Url("/a.txt"), out.File("a"), ""), 0);
    EXPECT_EQ(HeaderLines(server->LastHeaders(), "User-Agent"), agent);

    wxString text;
    // This request follows a file download on the same handle, so an Accept-Encoding setting left
    // over from that download would show up in the check below.
    EXPECT_EQ(curl->GetString(server->Url("/b.txt"), text), 0);
    EXPECT_EQ(text, "second file\r\n");
    const std::string headers = server->LastHeaders();
    EXPECT_EQ(HeaderLines(headers, "User-Agent"), agent);
    // The text download asks for no content encoding.
    EXPECT_TRUE(HeaderLines(headers, "Accept-Encoding").empty());
}

TEST_F(EasyCurlTest, FollowsFiveRedirectsAndRefusesTheSixth)
{
    curl->FollowRedirects = true;
    // The limit is inclusive: five hops still reach the file, and the sixth ends in an error
    // instead of returning the last 302.
    curl->MaxRedirects = 5;
    EXPECT_EQ(curl->DownloadFile(server->Url("/redirect/5/a.txt"), out.File("five"), ""), 0);
    EXPECT_EQ(test::ReadBytes(out.File("five")), "first file\r\n");
    EXPECT_EQ(curl->HttpStatus, 200);

    EXPECT_EQ(curl->DownloadFile(server->Url("/redirect/6/a.txt"), out.File("six"), ""),
              CURLE_TOO_MANY_REDIRECTS);
    EXPECT_FALSE(wxFileExists(out.File("six")));
}

TEST_F(EasyCurlTest, RedirectBodyIsStoredWhenNotFollowing)
{
    const wxString target = out.File("moved");
    // FollowRedirects is left at its default here. The 302 is then the final answer, counts as
    // success, and its small HTML body is what lands in the file.
    EXPECT_EQ(curl->DownloadFile(server->Url("/redirect/1/a.txt"), target, ""), 0);
    EXPECT_EQ(curl->HttpStatus, 302);
    EXPECT_NE(test::ReadBytes(target).find("<a href=\"/a.txt\">moved</a>"), std::string::npos);
    EXPECT_TRUE(curl->HeaderText.Contains("Location: /a.txt"));
}

TEST_F(EasyCurlTest, ErrorStatusFailsAndLeavesNoFile)
{
    struct Case {
        const char* path;
        long status;
    };
    const Case cases[] = {{"/missing.txt", 404}, {"/status/403", 403}, {"/status/500", 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const wxString target = out.File("page");
        // Content from an earlier download is put in place first. The check below thus shows that
        // a failed download also removes a file that was already at the target, so callers who
        // want to keep an old copy must download to another name.
        ASSERT_TRUE(test::WriteBytes(target, "older content"));
        EXPECT_EQ(curl->DownloadFile(server->Url(c.path), target, ""), CURLE_HTTP_RETURNED_ERROR);
        // The status is available even though the call failed, which lets a caller tell a 404 from
        // a 500.
        EXPECT_EQ(curl->HttpStatus, c.status);
        EXPECT_FALSE(wxFileExists(target));
    }
}

TEST_F(EasyCurlTest, TextOfAnErrorPageIsReturnedWithSuccess)
{
    // The update check reads whatever the server answers; only file
    // downloads fail on an error status.
    for (const char* path : {"/status/404", "/status/500"}) {
        SCOPED_TRACE(path);
        wxString text = "old";
        EXPECT_EQ(curl->GetString(server->Url(path), text), 0);
        // "/status/" has 8 characters, so substr(8) turns "/status/404" into "404".
        EXPECT_EQ(curl->HttpStatus, std::stol(std::string(path).substr(8)));
        // The text starts with the page itself, so the earlier "old" was replaced and not appended
        // to.
        EXPECT_TRUE(text.StartsWith("<!DOCTYPE html>")) << text;
        EXPECT_TRUE(text.Contains("The test server answered")) << text;
    }
}

TEST_F(EasyCurlTest, TextOfAnErrorPageFailsWhenAskedTo)
{
    curl->TextFailsOnErrorStatus = true;
    for (const char* path : {"/status/404", "/status/500"}) {
        SCOPED_TRACE(path);
        wxString text = "old";
        // The result is an error, but HttpStatus is still filled in. The text comes back empty, so
        // neither the old value nor the error page can be mistaken for an answer.
        EXPECT_EQ(curl->GetString(server->Url(path), text), CURLE_HTTP_RETURNED_ERROR);
        EXPECT_EQ(curl->HttpStatus, std::stol(std::string(path).substr(8)));
        EXPECT_TRUE(text.empty()) << text;
    }
    // A redirect is no error: its body is the text.
    wxString text;
    EXPECT_EQ(curl->GetString(server->Url("/redirect/1/b.txt"), text), 0);
    EXPECT_EQ(curl->HttpStatus, 302);
    EXPECT_TRUE(text.Contains("<a href=\"/b.txt\">moved</a>")) << text;
    // The flag is still set and the same handle has just failed twice; a good request must work
    // normally after that.
    EXPECT_EQ(curl->GetString(server->Url("/b.txt"), text), 0);
    EXPECT_EQ(text, "second file\r\n");
}

TEST_F(EasyCurlTest, EndlessBodyStopsAtTheDownloadLimitAndLeavesNoFile)
{
    // 64 << 20 is 67,108,864 bytes. A new client starts with this limit, and a caller may lower it
    // through MaxDownloadSize.
    EXPECT_EQ(EasyCurl::DownloadSizeLimit, curl_off_t(64) << 20);
    EXPECT_EQ(curl->MaxDownloadSize, EasyCurl::DownloadSizeLimit);
    const wxString target = out.File("endless");
    // The result code shows which guard ended the transfer: the size limit, not a timeout.
    EXPECT_EQ(curl->DownloadFile(server->Url("/endless?seconds=60"), target, ""),
              CURLE_FILESIZE_EXCEEDED);
    EXPECT_FALSE(wxFileExists(target));
}

TEST_F(EasyCurlTest, GzipBombStopsAtTheLimitCountedAfterDecoding)
{
    // About 80 KB on the wire, 80 MiB decoded.
    const wxString target = out.File("bomb");
    // If the limit counted bytes on the wire, 80 KB would pass easily. Only a count of the decoded
    // bytes, 80 MiB against 64 MiB, can stop this one.
    EXPECT_EQ(curl->DownloadFile(server->Url("/gzipbomb?mib=80"), target, ""),
              CURLE_FILESIZE_EXCEEDED);
    EXPECT_FALSE(wxFileExists(target));

    // Below the limit the same kind of body is stored whole.
    curl->MaxDownloadSize = curl_off_t(3) << 20;
    // With room for 3,145,728 bytes, the 2 MiB body fits and the 4 MiB body does not. All three
    // calls use the same target, so the last one also has to remove the good file stored here.
    EXPECT_EQ(curl->DownloadFile(server->Url("/gzipbomb?mib=2"), target, ""), 0);
    EXPECT_EQ(wxFileName::GetSize(target), wxULongLong(2u << 20));
    EXPECT_EQ(curl->DownloadFile(server->Url("/gzipbomb?mib=4"), target, ""),
              CURLE_FILESIZE_EXCEEDED);
    EXPECT_FALSE(wxFileExists(target));
}

TEST_F(EasyCurlTest, EndlessTextStopsAtTheTextLimit)
{
    // Text has its own limit of 1,048,576 bytes, far below that for files, since it is collected
    // in memory.
    EXPECT_EQ(EasyCurl::TextSizeLimit, curl_off_t(1) << 20);
    wxString text = "old";
    EXPECT_EQ(curl->GetString(server->Url("/endless?seconds=60"), text), CURLE_FILESIZE_EXCEEDED);
    EXPECT_TRUE(text.empty());
}

TEST_F(EasyCurlTest, TrickleAboveTheLowSpeedLimitEndsAtTheTransferTimeLimit)
{
    // Two bytes a second pass the low-speed check for ever.
    curl->TransferTimeout = 2;
    // A steady clock is not moved by changes to the system time, so the measured span can be
    // trusted.
    const auto start = std::chrono::steady_clock::now();
    const wxString target = out.File("trickle");
    // 240 bytes at one every half second would take 120 seconds if nothing cut the transfer short.
    EXPECT_EQ(curl->DownloadFile(server->Url("/trickle?bytes=240&interval=0.5"), target, ""),
              CURLE_OPERATION_TIMEDOUT);
    wxString text;
    EXPECT_EQ(curl->GetString(server->Url("/trickle?bytes=240&interval=0.5"), text),
              CURLE_OPERATION_TIMEDOUT);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - start).count();
    // Two requests of about 2 seconds each make 4; the margin up to 10 allows for a slow machine.
    EXPECT_LT(seconds, 10);
    EXPECT_FALSE(wxFileExists(target));
    // The default leaves an ordinary slow download more than a minute; only this test shortens it.
    EXPECT_GT(EasyCurl("x").TransferTimeout, 60);
}

TEST_F(EasyCurlTest, StalledTransferIsAbortedAndLeavesNoFile)
{
    // libcurl averages the speed over a few seconds: a limit well above the
    // 10 bytes sent lets the stall be seen after LowSpeedTime.
    curl->LowSpeedLimit = 1000;
    // The transfer is given up once its speed has stayed below LowSpeedLimit for this many
    // seconds.
    curl->LowSpeedTime = 1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(curl->DownloadFile(server->Url("/stall?seconds=20"), out.File("stall"), ""),
              CURLE_OPERATION_TIMEDOUT);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - start).count();
    // Well under the 20 seconds of the stall, so it was the client that gave up and not the server
    // that finished.
    EXPECT_LT(seconds, 5);
    EXPECT_FALSE(wxFileExists(out.File("stall")));
}

// Matches libcurl's transfer-info callback. The data pointer is whatever was put into
// ProgressData, here the address of an int counter, and returning 0 lets the transfer go on.
int CountingProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    ++*static_cast<int*>(data);
    return 0;
}

int CancellingProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    ++*static_cast<int*>(data);
    return 1;  // as when Cancel has been pressed
}

TEST_F(EasyCurlTest, ProgressCallbackSeesTheTransferAndCanAbortIt)
{
    int calls = 0;
    curl->ProgressFunction = CountingProgress;
    curl->ProgressData = &calls;
    EXPECT_EQ(curl->DownloadFile(server->Url("/big.csv"), out.File("big"), ""), 0);
    EXPECT_GT(calls, 0);
    // Both members are cleared once the transfer ends. The callback has to be set again before
    // each request, and no pointer to a local counter outlives its use.
    EXPECT_EQ(curl->ProgressFunction, nullptr);
    EXPECT_EQ(curl->ProgressData, nullptr);

    calls = 0;
    curl->ProgressFunction = CancellingProgress;
    curl->ProgressData = &calls;
    EXPECT_EQ(curl->DownloadFile(server->Url("/stall?seconds=20"), out.File("cancel"), ""),
              CURLE_ABORTED_BY_CALLBACK);
    // The first non-zero return ends the transfer, so the callback is not asked again, and the
    // 20-second stall is not waited out.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(wxFileExists(out.File("cancel")));
    EXPECT_EQ(curl->ProgressFunction, nullptr);
    EXPECT_EQ(curl->ProgressData, nullptr);
}

TEST_F(EasyCurlTest, FileAddressesAreRefused)
{
    test::TempDir local;
    const wxString secret = local.File("secret.txt");
    // The file really exists, so the refusals below cannot come from a missing file.
    ASSERT_TRUE(test::WriteBytes(secret, "local secret\n"));
    const wxString fileUrl = "file://" + secret;

    EXPECT_EQ(curl->DownloadFile(fileUrl, out.File("direct"), ""), CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_FALSE(wxFileExists(out.File("direct")));

    wxString text;
    EXPECT_EQ(curl->GetString(fileUrl, text), CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_TRUE(text.empty());

    // Without following, the redirect would simply be stored as a 302 body. With it on, the
    // protocol rule must hold for the redirect's target as well as for the first address.
    curl->FollowRedirects = true;
    curl->MaxRedirects = 5;
    const wxString viaRedirect = server->Url("/_redirect_to?location=" + fileUrl);
    EXPECT_EQ(curl->DownloadFile(viaRedirect, out.File("redirected"), ""),
              CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_FALSE(wxFileExists(out.File("redirected")));
}

TEST_F(EasyCurlTest, RefusedConnectionFailsAndLeavesNoFile)
{
    wxString url;
    {
        // The inner server lives only long enough to supply an address. At the closing brace it is
        // destroyed, and the address then points at a port where nothing listens.
        test::TestHttpServer gone(www->Path());
        ASSERT_TRUE(gone.IsRunning());
        url = gone.Url("/a.txt");
    }
    EXPECT_EQ(curl->DownloadFile(url, out.File("a"), ""), CURLE_COULDNT_CONNECT);
    // No answer arrived, so there is no status, and 0 says so.
    EXPECT_EQ(curl->HttpStatus, 0);
    EXPECT_FALSE(wxFileExists(out.File("a")));
}

// A write that fails at any point, as on a full disk, ends the download in a
// write error and leaves no file; the program goes on. A file-size limit
// makes every write past it fail, as a full disk does. Limits inside the last
// block of the file make only the final flush fail, when the file is closed.
TEST_F(EasyCurlTest, FailedWritesAtManySizesEndInAWriteErrorAndLeaveNoFile)
{
    const std::string axf = test::ReadBytes(test::DataPath("bureau/IDN60903.94926-2015-07.axf"));
    // The limits below are chosen around this exact size, so a changed data file must fail here
    // first.
    ASSERT_EQ(axf.size(), 38062u);
    ASSERT_TRUE(test::WriteBytes(www->File("station.axf"), axf));
    // The values sit on and beside multiples of 4096 and around the file size. 36864 is 9 * 4096,
    // where the last block starts; 38061 is one byte short, 38062 just enough.
    const rlim_t limits[] = {0,     1,     100,   4095,  4096,  4097,  8192,  16384, 16385,
                             32768, 36863, 36864, 36865, 37000, 38000, 38061, 38062, 38063,
                             38912, 40960, 65536};
    // The gzip variant needs the same room as the plain one, because the limit applies to the
    // decoded bytes written to disk.
    for (const char* path : {"/station.axf", "/gzip/station.axf"}) {
        for (const rlim_t limit : limits) {
            SCOPED_TRACE(std::string(path) + " with room for " + std::to_string(limit) + " bytes");
            const wxString target = out.File("station");
            const wxString url = server->Url(path);
            // The limit counts for a whole process, and a lowered hard limit cannot be raised
            // again by an ordinary user. A child process takes it along when it ends.
            const std::string failure = test::RunInChild([&]() -> std::string {
                // By default this signal kills the process at the first write past the limit.
                // Ignored, it lets the write fail with an error that the download can handle.
                signal(SIGXFSZ, SIG_IGN);
                rlimit most{limit, limit};
                if (setrlimit(RLIMIT_FSIZE, &most) != 0)
                    return "no file-size limit";
                test::LogCapture log;
                EasyCurl child("Mozilla/5.0");
                const int rc = child.DownloadFile(url, target, "");
                // The caller reports a failure; the download itself says nothing.
                if (!log.Texts().empty())
                    return "the download logged: " + log.Texts().front().utf8_string();
                // From 38062 upward the file fits and must arrive whole; anything lower must end
                // in a write error.
                if (limit >= axf.size()) {
                    if (rc != 0)
                        return "the download failed with " + std::to_string(rc);
                    if (test::ReadBytes(target) != axf)
                        return "the file differs from the served one";
                    return std::string();
                }
                if (rc != CURLE_WRITE_ERROR)
                    return "the result is " + std::to_string(rc) + ", not a write error";
                if (wxFileExists(target))
                    return "a file is left behind";
                return std::string();
            });
            EXPECT_EQ(failure, "");
            // The next round uses the same name, and a file left from a round that succeeded would
            // confuse its checks.
            if (wxFileExists(target))
                wxRemoveFile(target);
        }
    }
}

TEST_F(EasyCurlTest, UnopenableOutputFileSendsNothing)
{
    const std::string before = server->Requests();
    // -1 is no libcurl code: the output file is opened before anything is sent, which the
    // unchanged request log confirms.
    EXPECT_EQ(curl->DownloadFile(server->Url("/a.txt"), out.File("no/such/folder/a"), ""), -1);
    EXPECT_EQ(server->Requests(), before);
}

TEST_F(EasyCurlTest, TraceFileHoldsEveryRequestInOrder)
{
    const wxString trace = out.File("download_log.txt");
    ASSERT_TRUE(test::WriteBytes(trace, "trace of an earlier run\n"));
    curl->SetVerboseLog(trace);
    EXPECT_EQ(curl->VerboseLogPath, trace);
    // Setting the path removes the trace of an earlier run at once; a new file appears with the
    // first request.
    EXPECT_FALSE(wxFileExists(trace));

    EXPECT_EQ(curl->DownloadFile(server->Url("/a.txt"), out.File("a"), ""), 0);
    wxString text;
    EXPECT_EQ(curl->GetString(server->Url("/b.txt"), text), 0);
    curl.reset();  // the handle's clean-up must not write to a closed trace file

    // Read after the client is gone, so anything its clean-up might add would be included.
    const std::string log = test::ReadBytes(trace);
    const size_t first = log.find("GET /a.txt HTTP/1.1");
    const size_t second = log.find("GET /b.txt HTTP/1.1");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_LT(first, second);
    EXPECT_EQ(log.find("earlier run"), std::string::npos);
}

// The trace file's size before a request marks where that request's trace
// starts: each request appends its whole trace before it returns, and nothing
// of it is written later (not by the next request, not by the handle's clean-up).
TEST_F(EasyCurlTest, EachRequestAppendsItsWholeTraceBeforeItReturns)
{
    const wxString trace = out.File("download_log.txt");
    curl->SetVerboseLog(trace);
    const std::vector<std::string> paths = {"/a.txt", "/missing.txt", "/b.txt", "/a.txt"};
    // ends[i] is the trace size before request i and ends[i + 1] the size after it, so the list
    // begins with 0 and grows to one more entry than paths.
    std::vector<size_t> ends = {0};
    for (size_t i = 0; i < paths.size(); ++i) {
        const int rc = curl->DownloadFile(server->Url(paths[i]), out.File("f" + std::to_string(i)), "");
        EXPECT_EQ(rc, paths[i] == "/missing.txt" ? CURLE_HTTP_RETURNED_ERROR : CURLE_OK) << paths[i];
        // The size is taken between requests: a trace still held in a buffer would make it too
        // small, and the text would turn up in the next part.
        ends.push_back(test::ReadBytes(trace).size());
    }
    curl.reset();

    const std::string log = test::ReadBytes(trace);
    EXPECT_EQ(log.size(), ends.back());
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(i);
        // With sizes 0, 900 and 2000, request 1 would own the 1100 bytes that start at 900.
        const std::string part = log.substr(ends[i], ends[i + 1] - ends[i]);
        size_t requests = 0;
        // libcurl marks the headers it sends with "> ", so this counts requests and not mentions
        // of GET elsewhere in the trace.
        for (size_t at = part.find("> GET "); at != std::string::npos; at = part.find("> GET ", at + 1))
            ++requests;
        EXPECT_EQ(requests, 1u) << part;
        EXPECT_NE(part.find("> GET " + paths[i] + " HTTP/1.1"), std::string::npos) << part;
    }
}

TEST_F(EasyCurlTest, TraceIsOffForAFolderThatDoesNotExist)
{
    // A path that cannot be written leaves VerboseLogPath empty, which a caller can read as "no
    // trace". An empty argument has the same effect.
    curl->SetVerboseLog(out.File("missing/download_log.txt"));
    EXPECT_TRUE(curl->VerboseLogPath.empty());
    curl->SetVerboseLog("");
    EXPECT_TRUE(curl->VerboseLogPath.empty());
}

TEST_F(EasyCurlTest, TextWithCharactersSplitBetweenPiecesIsDecodedWhole)
{
    // 3-byte and 2-byte characters over several hundred kilobytes: libcurl's
    // pieces are cut without regard to character boundaries.
    wxString expected = "x";
    // The leading byte shifts the five-byte groups by one. A piece ending at byte 32768 then holds
    // 32767 bytes after the x, which is 6553 groups and 2 bytes, and so cuts a euro sign after its
    // second byte.
    std::string bytes = "x";
    for (int i = 0; i < 60000; ++i) {
        expected += wxString::FromUTF8("\xE2\x82\xAC\xC3\xA9");  // euro sign, e acute
        bytes += "\xE2\x82\xAC\xC3\xA9";
    }
    ASSERT_TRUE(test::WriteBytes(www->File("utf8.txt"), bytes));
    wxString text;
    EXPECT_EQ(curl->GetString(server->Url("/utf8.txt"), text), 0);
    // 1 + 2 * 60000 characters from 300,001 bytes. The comparison below uses EXPECT_TRUE, so a
    // failure does not print both texts.
    EXPECT_EQ(text.length(), expected.length());
    EXPECT_TRUE(text == expected);
}

TEST_F(EasyCurlTest, TextThatIsNotUtf8IsReadAsWindows1252)
{
    // 0xE9 would open a three-byte UTF-8 sequence, but a space follows, so the bytes are not
    // UTF-8. In Windows-1252 they are an e acute and, for 0x80, the euro sign.
    ASSERT_TRUE(test::WriteBytes(www->File("cp1252.txt"), "caf\xE9 \x80 5\r\n"));
    wxString text;
    EXPECT_EQ(curl->GetString(server->Url("/cp1252.txt"), text), 0);
    EXPECT_TRUE(text == wxString(L"caf\u00E9 \u20AC 5\r\n"));
}

TEST(EasyCurlDecode, Table)
{
    struct Case {
        std::string bytes;
        const wchar_t* text;
    };
    // UTF-8 wins where the bytes are valid, and a leading byte order mark is dropped; otherwise
    // the text is read as Windows-1252. 0x81 has no character there and comes out as U+0081. The
    // literal with the mark is split because a hex escape would swallow the digit after it.
    const Case cases[] = {
        {"", L""},
        {"1.6\r\n", L"1.6\r\n"},
        {"\xEF\xBB\xBF" "1.6", L"1.6"},
        {"\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9"},
        {"\xE9t\xE9", L"\u00E9t\u00E9"},
        {"\x93quoted\x94 \x81", L"\u201Cquoted\u201D \u0081"},
        {"\xC3", L"\u00C3"},  // a cut-off UTF-8 sequence is not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_TRUE(EasyCurl::DecodeText(c.bytes) == wxString(c.text));
    }
}

TEST(ValidateUrl, TableOfAddresses)
{
    struct Case {
        const char* address;
        bool valid;
        // The address expected after the call; nullptr means that it must be unchanged.
        const char* after;
    };
    const Case cases[] = {
        {"", false, ""},
        {"http://www.bom.gov.au/fwo/IDN60801/IDN60801.95740.axf", true,
         "http://www.bom.gov.au/fwo/IDN60801/IDN60801.95740.axf"},
        {"www.bom.gov.au/fwo/IDN60801/IDN60801.95740.json", true,
         "https://www.bom.gov.au/fwo/IDN60801/IDN60801.95740.json"},
        {"bom gov.au", false, "https://bom gov.au"},
        {"http://www.bom.gov.au/fwo/IDN 60801.axf", false, nullptr},
        {"http://www.bom.gov.au/fwo/a,b.axf", false, nullptr},
        {"http://bom.AU", false, nullptr},
        {"http://example.abcdefg", false, nullptr},
        {"http://localhost/fwo", false, nullptr},
        {"http://www.bom.gov.au:8080/fwo/IDN60801.axf", true, nullptr},
        {"https://www.bom.gov.au/products/IDN60801.shtml?a=1&b=two", true, nullptr},
        {"ftp://ftp.bom.gov.au/anon/gen/fwo/IDN60801.axf", true, nullptr},
        {"http://www.bom.gov.au/\xE4\xB8\xAD", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // ValidateUrl takes the string by reference and may change it, so each case needs its own
        // variable.
        wxString url = wxString::FromUTF8(c.address);
        EXPECT_EQ(ValidateUrl(url), c.valid);
        EXPECT_EQ(url, wxString::FromUTF8(c.after ? c.after : c.address));
    }
}

TEST(ValidateUrl, VeryLongAddressIsRefusedWithoutCrashing)
{
    const wxString start = "https://www.bom.gov.au/";
    // The start has 23 characters and the ending 4, so 2021 letters fill the address up to exactly
    // 2048, which is still accepted.
    wxString longest = start + wxString('a', 2048 - start.length() - 4) + ".axf";
    EXPECT_TRUE(ValidateUrl(longest));
    wxString huge = start + wxString('a', 200000) + ".axf";
    EXPECT_FALSE(ValidateUrl(huge));
}

}  // namespace
