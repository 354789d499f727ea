// Download-and-import runs against a real HTTP server on 127.0.0.1 serving
// real Bureau files, into a temporary database folder.
#include "ComLog.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UserAsker.h"
#include "WeatherList.h"
#include "WorkerStatus.h"
#include "WorkerThread.h"
#include "kywxFileCommon.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/dir.h>
#include <wx/event.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Records the worker's reports, answers its cancel test and keeps its end event.
class FakeHost : public WorkerHost {
public:
    void SetWorkerStatus(wxString text, int percent) override
    {
        if (ThrowOnce.exchange(false))
            throw std::bad_alloc();
        bool cancel = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_statuses.emplace_back(text.Clone(), percent);
            cancel = CancelWhen && CancelWhen(text);
        }
        if (cancel)
            Status.RequestCancel();
        Status.SetWorkerStatus(text, percent);
    }
    bool IsCancelRequested() override { return Status.IsCancelRequested(); }
    void QueueWorkerEvent(wxThreadEvent* event) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_event.reset(event);
        m_ended.notify_all();
    }

    bool WaitForEnd(int seconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_ended.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_event != nullptr; });
    }
    std::vector<std::pair<wxString, int>> Statuses()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_statuses;
    }
    wxThreadEvent* Event() { return m_event.get(); }
    // Forgets the reports and the event of earlier runs.
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_statuses.clear();
        m_event.reset();
    }
    // The final report: the result text.
    wxString ResultText()
    {
        auto all = Statuses();
        return all.empty() ? wxString() : all.back().first;
    }

    WorkerStatus Status;
    // Asked with every progress text; true sets the cancel flag.
    std::function<bool(const wxString&)> CancelWhen;
    // The next report throws std::bad_alloc, as an allocation of the run might.
    std::atomic<bool> ThrowOnce{false};

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::vector<std::pair<wxString, int>> m_statuses;
    std::unique_ptr<wxThreadEvent> m_event;
};

std::vector<wxString> FilesIn(const wxString& folder)
{
    std::vector<wxString> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// The station database file name of a Bureau file, as the worker finds it.
wxString DatabaseNameOf(const wxString& bureauFile)
{
    WeatherList list;
    const bool json = bureauFile.EndsWith(".json");
    EXPECT_TRUE(json ? list.LoadJSONFile(test::DataPath("bureau/" + bureauFile))
                     : list.LoadAXFFile(test::DataPath("bureau/" + bureauFile)));
    return list.DatabaseFileName(wxString(), wxString()) + ".zip";
}

size_t RecordsIn(const wxString& zipPath)
{
    WeatherList list;
    if (!list.LoadFromZip(zipPath))
        return 0;
    return list.records.size();
}

wxString ProgramLog()
{
    return wxString::FromUTF8(test::ReadBytes(ComLog().File.GetFullPath()));
}

// How often the text holds the piece.
size_t Count(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// What the program log holds of a failed address's trace: from the heading
// of the copy that follows its "Network Error: " line up to the next line
// that is not a copied one (copied lines are those that start with '*').
std::string TraceCopyOf(const std::string& log, const wxString& address)
{
    const std::string error = ("Network Error: " + address + "\"").utf8_string();
    const size_t failure = log.find(error);
    if (failure == std::string::npos)
        return std::string();
    const size_t heading = log.find("Log From File : ", failure);
    if (heading == std::string::npos)
        return std::string();
    size_t start = log.find("\r\n", heading);
    if (start == std::string::npos)
        return std::string();
    start += 2;
    size_t end = start;
    while (end < log.size() && log[end] == '*') {
        const size_t lineEnd = log.find("\r\n", end);
        end = lineEnd == std::string::npos ? log.size() : lineEnd + 2;
    }
    return log.substr(start, end - start);
}

// The summary without its last line break: the text before the collected messages.
wxString Summary(const wxString& result)
{
    const int split = result.Find("\n\n");
    wxString summary = split == wxNOT_FOUND ? result : result.Left(split);
    if (summary.EndsWith("\n"))
        summary.RemoveLast();
    return summary;
}

bool MatchesSummary(const wxString& summary, int imported, int count)
{
    std::string pattern = "Imported " + std::to_string(imported) + " of " + std::to_string(count) +
                          " files\\.\n";
    if (imported < count)
        pattern += "Files with duplicate data ignored\\.\n";
    pattern += "Total elapsed time: ( [0-9]|[0-9]{2,})\\.[0-9] seconds\\.";
    return std::regex_match(summary.utf8_string(), std::regex(pattern));
}

class WorkerThreadTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wxFileName::Mkdir(served.Path() + "/fwo/IDN60903", wxS_DIR_DEFAULT,
                                      wxPATH_MKDIR_FULL));
        server = std::make_unique<test::TestHttpServer>(served.Path(), 240);
        ASSERT_TRUE(server->IsRunning());
    }

    // Puts a Bureau file on the server under the path and returns its address.
    wxString Serve(const wxString& bureauFile, const wxString& path)
    {
        const std::string bytes = test::ReadBytes(test::DataPath("bureau/" + bureauFile));
        EXPECT_FALSE(bytes.empty());
        EXPECT_TRUE(wxFileName::Mkdir(wxFileName(served.Path() + path).GetPath(), wxS_DIR_DEFAULT,
                                      wxPATH_MKDIR_FULL));
        EXPECT_TRUE(test::WriteBytes(served.Path() + path, bytes));
        return server->Url(path);
    }

    // A copy of a Bureau file in a folder of picked files.
    wxString Pick(const wxString& bureauFile, const wxString& name)
    {
        const wxString path = picked.File(name);
        EXPECT_TRUE(test::WriteBytes(path, test::ReadBytes(test::DataPath("bureau/" + bureauFile))));
        return path;
    }

    // Runs one worker to its end and returns the result text.
    wxString Run(const wxArrayString& urls, const wxArrayString& files)
    {
        auto* worker = new WorkerThread(&host, wxTHREAD_JOINABLE);
        worker->UrlList = urls;
        worker->FileList = files;
        worker->Folder = database.Path();
        EXPECT_EQ(worker->Run(), wxTHREAD_NO_ERROR);
        worker->Wait();
        delete worker;
        EXPECT_TRUE(host.Event() != nullptr);
        if (host.Event()) {
            EXPECT_EQ(host.Event()->GetEventType(), wxEVT_THREAD);
            EXPECT_EQ(host.Event()->GetId(), ID_WORKER_EVENT);
            EXPECT_EQ(host.Event()->GetInt(), -1);
        }
        const auto statuses = host.Statuses();
        EXPECT_FALSE(statuses.empty());
        if (!statuses.empty()) {
            EXPECT_EQ(statuses.back().second, 100);
        }
        return host.ResultText();
    }

    std::vector<std::pair<wxString, int>> ProgressOf(const wxString& label)
    {
        std::vector<std::pair<wxString, int>> steps;
        for (const auto& status : host.Statuses())
            if (status.first.StartsWith(label))
                steps.push_back(status);
        return steps;
    }

    test::TempDir served;
    test::TempDir database;
    test::TempDir picked;
    std::unique_ptr<test::TestHttpServer> server;
    FakeHost host;
};

TEST(WorkerThreadNames, DownloadNameIsTheWholeAddressPathAsAFileName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://www.bom.gov.au/fwo/IDN60801/IDN60801.95740.axf", "fwo-IDN60801-IDN60801_95740_axf"},
        {"http://www.bom.gov.au/fwo/IDN60801/IDN60801.95740.json?x=1#top",
         "fwo-IDN60801-IDN60801_95740_json"},
        {"http://127.0.0.1:8080/", ""},
        {"http://127.0.0.1:8080", ""},
    };
    for (const auto& [address, name] : cases)
        EXPECT_EQ(WorkerThread::DownloadName(address), name) << address;
}

TEST(WorkerThreadNames, KindComesFromTheAddressPathsExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/fwo/IDN60801/IDN60801.95740.json", "json"},
        {"http://h/fwo/IDN60801/IDN60801.95740.JSON?product=x.axf", "json"},
        {"http://h/db/Nimbrel-94926-Canberra.zip", "zip"},
        {"http://h/fwo/IDN60801/IDN60801.95740.axf", "axf"},
        {"http://h/fwo/IDN60801.95740/latest", ""},
        {"http://h/", ""},
    };
    for (const auto& [address, kind] : cases)
        EXPECT_EQ(WorkerThread::AddressKind(address), kind) << address;
}

// The whole road of a URL run: every address downloaded, the trace written,
// each file imported into its station's database and the imported downloads
// deleted. The JSON addresses import as JSON although their files have no
// extension; the second copy of an address brings nothing new.
TEST_F(WorkerThreadTest, UrlRunDownloadsImportsAndDeletesImportedFiles)
{
    wxArrayString urls;
    urls.Add(Serve("IDN60903.94926-2024-01-31T1351.json", "/fwo/IDN60903/IDN60903.94926.json"));
    urls.Add(Serve("IDN60903.94941.json", "/fwo/IDN60903/IDN60903.94941.json"));
    urls.Add(Serve("IDN60903.94926-2015-07.axf", "/fwo/IDN60903/IDN60903.94926.axf"));
    urls.Add(urls[0]);

    const wxString result = Run(urls, wxArrayString());

    EXPECT_EQ(result.Find("\n\n"), wxNOT_FOUND) << result;
    EXPECT_TRUE(MatchesSummary(Summary(result), 3, 4)) << result;
    const wxString canberra = DatabaseNameOf("IDN60903.94926-2024-01-31T1351.json");
    const wxString batemans = DatabaseNameOf("IDN60903.94941.json");
    EXPECT_EQ(FilesIn(database.Path()),
              (std::vector<wxString>{canberra, batemans, "download_log.txt"}));
    EXPECT_EQ(RecordsIn(database.File(canberra)), 156u + 168u);
    EXPECT_EQ(RecordsIn(database.File(batemans)), 3u);
    EXPECT_FALSE(test::ReadBytes(database.File("download_log.txt")).empty());

    const std::vector<std::pair<wxString, int>> downloads = {{"Downloading file 1 of 4.", 1},
                                                             {"Downloading file 2 of 4.", 25},
                                                             {"Downloading file 3 of 4.", 50},
                                                             {"Downloading file 4 of 4.", 75}};
    EXPECT_EQ(ProgressOf("Downloading"), downloads);
    EXPECT_EQ(ProgressOf("Importing").size(), 4u);
    EXPECT_TRUE(ProgramLog().Contains("URL: " + urls[1]));
}

TEST_F(WorkerThreadTest, ProgressOfThreeItemsReads1_33_66)
{
    wxArrayString files;
    files.Add(Pick("IDN60903.94941.json", "a.json"));
    files.Add(Pick("IDN60903.94941.json", "b.json"));
    files.Add(Pick("IDN60903.94941.json", "c.json"));

    const wxString result = Run(wxArrayString(), files);

    const std::vector<std::pair<wxString, int>> expected = {{"Importing file 1 of 3.", 1},
                                                            {"Importing file 2 of 3.", 33},
                                                            {"Importing file 3 of 3.", 66}};
    EXPECT_EQ(ProgressOf("Importing"), expected);
    EXPECT_TRUE(MatchesSummary(Summary(result), 1, 3)) << result;
}

// Picked files are imported but never deleted; a copy of a file already
// imported counts as duplicate data.
TEST_F(WorkerThreadTest, PickedFilesSummaryCountsDuplicates)
{
    wxArrayString files;
    files.Add(Pick("IDN60903.94926-2024-01-31T1351.json", "first.json"));
    files.Add(Pick("IDN60903.94926-2024-01-31T1351.json", "second.json"));

    const wxString result = Run(wxArrayString(), files);

    EXPECT_TRUE(std::regex_match(
        result.utf8_string(),
        std::regex("Imported 1 of 2 files\\.\nFiles with duplicate data ignored\\.\n"
                   "Total elapsed time: ( [0-9]|[0-9]{2,})\\.[0-9] seconds\\.\n")))
        << result;
    EXPECT_TRUE(wxFileExists(files[0]));
    EXPECT_TRUE(wxFileExists(files[1]));
}

TEST_F(WorkerThreadTest, BothListsEmpty)
{
    EXPECT_EQ(Run(wxArrayString(), wxArrayString()), "Error - empty list?");
}

// 404 is a failed download: reported, the status in the program log, no file.
TEST_F(WorkerThreadTest, AllDownloadsFailing)
{
    wxArrayString urls;
    urls.Add(server->Url("/fwo/IDN60903/IDN60903.99999.json"));
    urls.Add(server->Url("/status/500"));

    const wxString result = Run(urls, wxArrayString());

    EXPECT_TRUE(result.StartsWith("\n\nNetwork Error!\n\n" + urls[0] + "\n")) << result;
    EXPECT_TRUE(result.Contains("Network Error!\n\n" + urls[1] + "\n")) << result;
    EXPECT_EQ(ProgressOf("Importing").size(), 0u);
    EXPECT_EQ(FilesIn(database.Path()), std::vector<wxString>{"download_log.txt"});
    const wxString log = ProgramLog();
    EXPECT_TRUE(log.Contains("Network Error: " + urls[0]));
    EXPECT_TRUE(log.Contains("HTTP status: 404"));
    EXPECT_TRUE(log.Contains("HTTP status: 500"));
}

// An address whose path gives no file name fails without a request; the
// other addresses still download.
TEST_F(WorkerThreadTest, AddressWithoutFileNameFailsWithoutRequest)
{
    wxArrayString urls;
    urls.Add(server->Url("/"));
    urls.Add(Serve("IDN60903.94941.json", "/fwo/IDN60903/IDN60903.94941.json"));

    const wxString result = Run(urls, wxArrayString());

    EXPECT_TRUE(MatchesSummary(Summary(result), 1, 1)) << result;
    EXPECT_TRUE(result.Contains("\n\nNetwork Error!\n\n" + urls[0])) << result;
    EXPECT_EQ(server->Requests(), "GET /fwo/IDN60903/IDN60903.94941.json\n");
    // Its (empty) trace is copied into the program log like any failure's.
    const wxString log = ProgramLog();
    const int reason = log.Find("No file name in the address's path: " + urls[0]);
    ASSERT_NE(reason, wxNOT_FOUND) << log;
    EXPECT_TRUE(log.Mid(reason).Contains(
        "\"Log From File : " + database.File("download_log.txt") + "\"\r\n"))
        << log.Mid(reason);
}

// A URL list line of 50 MB is refused as an invalid address without a
// request; the list's other address is still fetched, and neither the result
// text nor the program log holds the long line whole.
TEST_F(WorkerThreadTest, OverlongAddressIsInvalidAndTheOthersAreFetched)
{
    const wxString head = server->Url("/fwo/");
    const wxString tail = "/IDN60903.94941.axf";
    wxArrayString urls;
    urls.Add(head + wxString('a', 50u << 20) + tail);
    urls.Add(Serve("IDN60903.94941.json", "/fwo/IDN60903/IDN60903.94941.json"));

    const wxString result = Run(urls, wxArrayString());

    EXPECT_EQ(server->Requests(), "GET /fwo/IDN60903/IDN60903.94941.json\n");
    EXPECT_TRUE(MatchesSummary(Summary(result), 1, 1)) << result.Left(2000);
    EXPECT_LT(result.length(), 4096u);
    const int invalid = result.Find("\n\nInvalid URL: " + head + "aaa");
    ASSERT_NE(invalid, wxNOT_FOUND) << result.Left(2000);
    const wxString message = result.Mid(invalid + 2).BeforeFirst('\n');
    EXPECT_TRUE(message.EndsWith("aaa" + tail)) << message;
    EXPECT_LE(message.length(), wxString("Invalid URL: ").length() + ShownTextLength);
    EXPECT_EQ(result.Find("Network Error!"), wxNOT_FOUND) << result.Left(2000);

    const wxString log = ProgramLog();
    EXPECT_TRUE(log.Contains("Invalid URL: " + head + "aaa")) << log.Left(2000);
    EXPECT_LT(log.length(), 256u * 1024);
}

// An address of exactly the longest accepted length is requested.
TEST_F(WorkerThreadTest, AddressOfTheLongestAcceptedLengthIsRequested)
{
    const wxString head = server->Url("/fwo/");
    const wxString tail = "/IDN60903.94941.json";
    const size_t fill = WorkerThread::MaxAddressLength - head.length() - tail.length();
    wxArrayString urls;
    urls.Add(head + wxString('b', fill) + tail);
    ASSERT_EQ(urls[0].length(), WorkerThread::MaxAddressLength);
    EXPECT_EQ(WorkerThread::MaxAddressLength, 8192u);

    const wxString result = Run(urls, wxArrayString());

    const std::string requests = server->Requests();
    EXPECT_EQ(requests.rfind("GET /fwo/bbb", 0), 0u) << requests.substr(0, 200);
    EXPECT_TRUE(result.Contains("Network Error!")) << result.Left(2000);
    EXPECT_EQ(result.Find("Invalid URL"), wxNOT_FOUND) << result.Left(2000);
}

// Every failure copies its own transfer's trace, once, however many failed
// before it, while the trace file keeps the whole run's transfers in order.
TEST_F(WorkerThreadTest, EachFailureCopiesOnlyItsOwnTrace)
{
    wxArrayString urls;
    for (int i = 0; i < 20; ++i)
        urls.Add(server->Url(wxString::Format("/redirect/3/missing-%02d.axf", i)));
    const size_t before = test::ReadBytes(ComLog().File.GetFullPath()).size();

    const wxString result = Run(urls, wxArrayString());

    EXPECT_TRUE(result.Contains("Network Error!\n\n" + urls[19])) << result;
    const std::string log = test::ReadBytes(ComLog().File.GetFullPath()).substr(before);
    for (int i = 0; i < 20; ++i) {
        const std::string request = wxString::Format("GET /missing-%02d.axf ", i).utf8_string();
        size_t count = 0;
        for (size_t at = log.find(request); at != std::string::npos; at = log.find(request, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << request;
        // ... and it sits in this failure's own copy.
        const std::string copy = TraceCopyOf(log, urls[i]);
        EXPECT_NE(copy.find(request), std::string::npos) << copy;
        EXPECT_EQ(Count(copy, "GET "), 4u) << copy;  // three redirects and the missing file
    }
    EXPECT_LT(log.size(), 1000000u);
    EXPECT_EQ(FilesIn(database.Path()), std::vector<wxString>{"download_log.txt"});

    // The trace file holds every request of the run, in order.
    const std::string trace = test::ReadBytes(database.File("download_log.txt"));
    size_t at = 0;
    for (int i = 0; i < 20; ++i) {
        const size_t next =
            trace.find(wxString::Format("GET /missing-%02d.axf ", i).utf8_string(), at);
        ASSERT_NE(next, std::string::npos) << i;
        at = next;
    }
    EXPECT_EQ(Count(trace, "GET "), 80u);
}

// In a run mixing downloads that succeed and fail, the trace file holds every
// request in list order, and each failure's copy in the program log holds its
// own request and no other; a failure without a request copies nothing of
// the trace.
TEST_F(WorkerThreadTest, TraceFileHoldsTheWholeRunAndFailuresCopyTheirOwnPart)
{
    wxArrayString urls;
    urls.Add(Serve("IDN60903.94941.json", "/fwo/IDN60903/IDN60903.94941.json"));
    urls.Add(server->Url("/fwo/IDN60903/IDN60903.99998.json"));
    urls.Add(server->Url("/"));
    urls.Add(Serve("IDN60903.94926-2024-01-31T1351.json", "/fwo/IDN60903/IDN60903.94926.json"));
    urls.Add(server->Url("/status/500"));
    const std::vector<std::string> requests = {
        "GET /fwo/IDN60903/IDN60903.94941.json ", "GET /fwo/IDN60903/IDN60903.99998.json ",
        "GET /fwo/IDN60903/IDN60903.94926.json ", "GET /status/500 "};
    const size_t before = test::ReadBytes(ComLog().File.GetFullPath()).size();

    const wxString result = Run(urls, wxArrayString());

    EXPECT_TRUE(MatchesSummary(Summary(result), 2, 2)) << result;
    const std::string trace = test::ReadBytes(database.File("download_log.txt"));
    size_t at = 0;
    for (const std::string& request : requests) {
        const size_t next = trace.find(request, at);
        ASSERT_NE(next, std::string::npos) << request << "\n" << trace;
        at = next;
    }
    EXPECT_EQ(Count(trace, "GET "), requests.size()) << trace;

    const std::string log = test::ReadBytes(ComLog().File.GetFullPath()).substr(before);
    const struct {
        wxString address;
        const char* request;  // null: no request was sent
    } failures[] = {{urls[1], requests[1].c_str()}, {urls[2], nullptr}, {urls[4], requests[3].c_str()}};
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.address.utf8_string());
        const std::string copy = TraceCopyOf(log, failure.address);
        ASSERT_FALSE(copy.empty()) << log;
        EXPECT_EQ(Count(copy, "GET "), failure.request ? 1u : 0u) << copy;
        if (failure.request) {
            EXPECT_NE(copy.find(failure.request), std::string::npos) << copy;
        }
    }
}

// A body past the download limit is stopped and reported; nothing of it stays.
TEST_F(WorkerThreadTest, EndlessDownloadIsStoppedAtTheLimit)
{
    wxArrayString urls;
    urls.Add(server->Url("/endless?seconds=60"));
    urls.Add(Serve("IDN60903.94941.json", "/fwo/IDN60903/IDN60903.94941.json"));

    const wxString result = Run(urls, wxArrayString());

    EXPECT_TRUE(MatchesSummary(Summary(result), 1, 1)) << result;
    EXPECT_TRUE(result.Contains("Network Error!\n\n" + urls[0])) << result;
    EXPECT_TRUE(result.Contains("Maximum file size exceeded")) << result;
    const std::vector<wxString> files = FilesIn(database.Path());
    EXPECT_EQ(std::count(files.begin(), files.end(), wxString("endless")), 0);
}

// A disk that fills during a run (here: a limit on the size of every file the
// process writes) fails the download or the save with its message; nothing
// crashes and nothing half-written stays.
TEST_F(WorkerThreadTest, FullDiskFailsDownloadsAndSavesCleanly)
{
    const wxString canberra = DatabaseNameOf("IDN60903.94926-2024-01-31T1351.json");
    struct Case {
        const char* what;
        bool download;
        rlim_t limit;
        const char* message;
    } cases[] = {
        {"download", true, 50000, "Network Error!\n\n"},
        {"new database", false, 2000, "Error saving new local database file:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxArrayString urls, files;
        if (c.download)
            urls.Add(Serve("IDN60903.94926-2024-01-31T1351.json", "/fwo/IDN60903/IDN60903.94926.json"));
        else
            files.Add(Pick("IDN60903.94926-2024-01-31T1351.json", "a.json"));
        const std::string failure = test::RunInChild([&]() -> std::string {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{c.limit, c.limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return "no file-size limit";
            FakeHost own;
            auto* worker = new WorkerThread(&own, wxTHREAD_JOINABLE);
            worker->UrlList = urls;
            worker->FileList = files;
            worker->Folder = database.Path();
            if (worker->Run() != wxTHREAD_NO_ERROR)
                return "the worker did not start";
            worker->Wait();
            delete worker;
            if (!own.Event())
                return "no end event";
            const wxString result = own.ResultText();
            return result.Contains(c.message) ? "" : "unexpected result: " + result.utf8_string();
        });
        EXPECT_EQ(failure, "");
        const std::vector<wxString> left = FilesIn(database.Path());
        EXPECT_EQ(left, c.download ? std::vector<wxString>{"download_log.txt"}
                                   : std::vector<wxString>{});
        EXPECT_FALSE(wxFileExists(database.File(canberra)));
        for (const wxString& name : left)
            wxRemoveFile(database.File(name));
    }
}

// Whatever the run throws, it ends with a result and the end event.
TEST_F(WorkerThreadTest, AFailureInsideTheRunStillEndsIt)
{
    wxArrayString files;
    files.Add(Pick("IDN60903.94941.json", "a.json"));
    host.ThrowOnce = true;
    const wxString result = Run(wxArrayString(), files);
    EXPECT_TRUE(result.StartsWith("Error - the run stopped: std::bad_alloc")) << result;
    EXPECT_TRUE(ProgramLog().Contains("WorkerThread Ends: Error - the run stopped: std::bad_alloc"));
}

// A new station database that cannot be saved ends the file loop; the files
// after it stay.
TEST_F(WorkerThreadTest, NewDatabaseThatCannotBeSavedEndsTheLoop)
{
    const wxString canberra = DatabaseNameOf("IDN60903.94926-2024-01-31T1351.json");
    ASSERT_TRUE(wxFileName::Mkdir(database.File(canberra)));  // no file can go there
    wxArrayString files;
    files.Add(Pick("IDN60903.94926-2024-01-31T1351.json", "a.json"));
    files.Add(Pick("IDN60903.94941.json", "b.json"));

    const wxString result = Run(wxArrayString(), files);

    EXPECT_TRUE(MatchesSummary(Summary(result), 0, 2)) << result;
    EXPECT_TRUE(result.Contains("Error saving new local database file:\n" +
                                canberra.BeforeLast('.') + "\n"))
        << result;
    EXPECT_TRUE(result.Contains("Fatal Error while importing file:\n" + files[0])) << result;
    EXPECT_EQ(ProgressOf("Importing").size(), 1u);
    EXPECT_EQ(FilesIn(database.Path()), std::vector<wxString>{});
    const wxString log = ProgramLog();
    EXPECT_TRUE(log.Contains("Error saving new local database file: " + canberra.BeforeLast('.')));
    EXPECT_TRUE(log.Contains("Fatal Error while importing file: " + files[0]));
}

// A merged database whose save fails is reported, the loop goes on, and it
// is saved once more after the last file; a failed final save is reported
// as such.
TEST_F(WorkerThreadTest, MergedDatabaseThatFailsToSaveIsSavedAgainAfterTheLoop)
{
    const wxString canberra = DatabaseNameOf("IDN60903.94926-2024-01-31T1351.json");
    const wxString base = canberra.BeforeLast('.');
    for (const bool writableAtTheEnd : {true, false}) {
        SCOPED_TRACE(writableAtTheEnd);
        host.Reset();
        wxArrayString files;
        files.Add(Pick("IDN60903.94926-2024-01-31T1351.json", "base.json"));
        ASSERT_TRUE(MatchesSummary(Summary(Run(wxArrayString(), files)), 1, 1));
        const size_t stored = RecordsIn(database.File(canberra));
        ASSERT_GT(stored, 0u);

        // The newer file first (new records), then the same file again.
        files.Clear();
        files.Add(Pick("IDN60903.94926-2024-01-31T1721.json", "a.json"));
        files.Add(Pick("IDN60903.94926-2024-01-31T1351.json", "b.json"));
        ASSERT_EQ(chmod(database.File(canberra).fn_str(), 0444), 0);
        host.CancelWhen = [&](const wxString& text) {
            if (writableAtTheEnd && text.StartsWith("Importing file 2 of 2."))
                chmod(database.File(canberra).fn_str(), 0644);
            return false;
        };
        const wxString result = Run(wxArrayString(), files);
        host.CancelWhen = nullptr;

        EXPECT_TRUE(MatchesSummary(Summary(result), 0, 2)) << result;
        EXPECT_TRUE(result.Contains("Error saving local database file:\n" + base + "\n" +
                                    "Fatal Error while importing file:\n" + files[0]))
            << result;
        const bool finalFailed = result.Contains("Fatal Error while importing final file:\n" + files[1]);
        EXPECT_EQ(finalFailed, !writableAtTheEnd) << result;
        const wxString log = ProgramLog();
        EXPECT_TRUE(log.Contains("Fatal Error while importing file: " + files[0]));
        EXPECT_EQ(log.Contains("Fatal Error while importing final file: " + files[1]),
                  !writableAtTheEnd);
        if (writableAtTheEnd)
            EXPECT_GT(RecordsIn(database.File(canberra)), stored);
        else
            EXPECT_EQ(RecordsIn(database.File(canberra)), stored);
        chmod(database.File(canberra).fn_str(), 0644);
        wxRemoveFile(database.File(canberra));
        host.Reset();
    }
}

// Downloads that cannot be imported stay in the folder under their names,
// the second copy of an address numbered "(1)".
TEST_F(WorkerThreadTest, UnreadableDownloadsStayUnderNumberedNames)
{
    const wxString url =
        Serve("IDV60901.95867-blocked-html.json", "/fwo/IDV60901/IDV60901.95867.json");
    wxArrayString urls;
    urls.Add(url);
    urls.Add(url);

    const wxString result = Run(urls, wxArrayString());

    const wxString name = "fwo-IDV60901-IDV60901_95867_json";
    EXPECT_EQ(FilesIn(database.Path()),
              (std::vector<wxString>{"download_log.txt", name, name + "(1)"}));
    const std::string page = test::ReadBytes(test::DataPath("bureau/IDV60901.95867-blocked-html.json"));
    EXPECT_EQ(test::ReadBytes(database.File(name)), page);
    EXPECT_EQ(test::ReadBytes(database.File(name + "(1)")), page);
    EXPECT_TRUE(MatchesSummary(Summary(result), 0, 2)) << result;
    EXPECT_TRUE(result.Contains("Error loading file:\n" + database.File(name) + "\n")) << result;
}

// A station database that exists but does not load ends the file loop: that
// file and every later one stay in the folder, neither imported nor deleted.
TEST_F(WorkerThreadTest, UnloadableStationDatabaseEndsTheLoop)
{
    const wxString canberra = DatabaseNameOf("IDN60903.94926-2024-01-31T1351.json");
    ASSERT_TRUE(test::WriteBytes(database.File(canberra), "not a zip file"));
    wxArrayString urls;
    urls.Add(Serve("IDN60903.94926-2024-01-31T1351.json", "/fwo/IDN60903/IDN60903.94926.json"));
    urls.Add(Serve("IDN60903.94941.json", "/fwo/IDN60903/IDN60903.94941.json"));

    const wxString result = Run(urls, wxArrayString());

    const wxString first = database.File("fwo-IDN60903-IDN60903_94926_json");
    EXPECT_TRUE(MatchesSummary(Summary(result), 0, 2)) << result;
    EXPECT_TRUE(result.Contains("Error loading local database file for import:\n" +
                                database.File(canberra)))
        << result;
    EXPECT_TRUE(result.Contains("Fatal Error while importing file:\n" + first)) << result;
    EXPECT_EQ(FilesIn(database.Path()),
              (std::vector<wxString>{canberra, "download_log.txt",
                                     "fwo-IDN60903-IDN60903_94926_json",
                                     "fwo-IDN60903-IDN60903_94941_json"}));
    EXPECT_EQ(ProgressOf("Importing").size(), 1u);
}

// A download refused for a station mismatch keeps its data: it stays.
TEST_F(WorkerThreadTest, DownloadRefusedForStationMismatchStays)
{
    wxArrayString files;
    files.Add(Pick("IDN60903.94926-2024-01-31T1351.json", "canberra.json"));
    Run(wxArrayString(), files);
    const wxString canberra = DatabaseNameOf("IDN60903.94926-2024-01-31T1351.json");
    ASSERT_TRUE(wxFileExists(database.File(canberra)));

    // The same station's newer file under a name that maps to the same database.
    wxString text = wxString::FromUTF8(
        test::ReadBytes(test::DataPath("bureau/IDN60903.94926-2024-01-31T1721.json")));
    ASSERT_GT(text.Replace("\"name\": \"Canberra\"", "\"name\": \"Canberra.\""), 0u);
    test::WriteBytes(served.Path() + "/fwo/IDN60903/IDN60903.94926.json", text.utf8_string());
    wxArrayString urls;
    urls.Add(server->Url("/fwo/IDN60903/IDN60903.94926.json"));
    FakeHost second;
    auto* worker = new WorkerThread(&second, wxTHREAD_JOINABLE);
    worker->UrlList = urls;
    worker->Folder = database.Path();
    ASSERT_EQ(worker->Run(), wxTHREAD_NO_ERROR);
    worker->Wait();
    delete worker;

    EXPECT_TRUE(MatchesSummary(Summary(second.ResultText()), 0, 1))
        << second.ResultText();
    EXPECT_TRUE(wxFileExists(database.File("fwo-IDN60903-IDN60903_94926_json")));
    EXPECT_EQ(RecordsIn(database.File(canberra)), 156u);
}

// Answers every merge question with a fixed answer, optionally pressing
// Cancel of the run while the question is up.
class ScriptedAsker : public UserAsker {
public:
    ScriptedAsker(int answer, WorkerStatus* cancelRun) : m_answer(answer), m_cancelRun(cancelRun) {}
    int Ask(const wxString& message, const wxString& caption, long style) override
    {
        ++Asked;
        if (m_cancelRun)
            m_cancelRun->RequestCancel();
        return m_answer;
    }
    std::atomic<int> Asked{0};

private:
    int m_answer;
    WorkerStatus* m_cancelRun;
};

// A download whose merge was stopped (Cancel at the latitude question) keeps
// its records: it stays. One merged before the run's Cancel is saved by the
// save after the loop and only then deleted.
TEST_F(WorkerThreadTest, DownloadIsDeletedOnlyOnceItsRecordsAreSaved)
{
    struct Case {
        int answer;
        bool cancelRun;
        bool stays;
        size_t records;
    };
    const Case cases[] = {{wxCANCEL, false, true, 156u}, {wxNO, true, false, 163u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        test::TempDir folder;
        wxArrayString files;
        files.Add(Pick("IDN60903.94926-2024-01-31T1351.json", "canberra.json"));
        FakeHost first;
        auto* worker = new WorkerThread(&first, wxTHREAD_JOINABLE);
        worker->FileList = files;
        worker->Folder = folder.Path();
        ASSERT_EQ(worker->Run(), wxTHREAD_NO_ERROR);
        worker->Wait();
        delete worker;
        const wxString canberra = DatabaseNameOf("IDN60903.94926-2024-01-31T1351.json");
        ASSERT_EQ(RecordsIn(folder.File(canberra)), 156u);

        // The newer file of the station, at another latitude.
        wxString text = wxString::FromUTF8(
            test::ReadBytes(test::DataPath("bureau/IDN60903.94926-2024-01-31T1721.json")));
        ASSERT_GT(text.Replace("\"lat\": -35.3", "\"lat\": -35.4"), 0u);
        test::WriteBytes(served.Path() + "/fwo/IDN60903/IDN60903.94926.json", text.utf8_string());
        wxArrayString urls;
        urls.Add(server->Url("/fwo/IDN60903/IDN60903.94926.json"));
        FakeHost second;
        ScriptedAsker asker(c.answer, c.cancelRun ? &second.Status : nullptr);
        UserAsker* previous = UserAsker::Set(&asker);
        worker = new WorkerThread(&second, wxTHREAD_JOINABLE);
        worker->UrlList = urls;
        worker->Folder = folder.Path();
        ASSERT_EQ(worker->Run(), wxTHREAD_NO_ERROR);
        worker->Wait();
        delete worker;
        UserAsker::Set(previous);

        EXPECT_EQ(asker.Asked, 1);
        EXPECT_TRUE(MatchesSummary(Summary(second.ResultText()), 0, 1)) << second.ResultText();
        EXPECT_EQ(wxFileExists(folder.File("fwo-IDN60903-IDN60903_94926_json")), c.stays);
        EXPECT_EQ(RecordsIn(folder.File(canberra)), c.records);
    }
}

// Cancel before the first file: nothing is read, nothing is written.
TEST_F(WorkerThreadTest, CancelBeforeFiles)
{
    host.Status.RequestCancel();
    wxArrayString files;
    files.Add(Pick("IDN60903.94941.json", "a.json"));
    files.Add(Pick("IDN60903.94941.json", "b.json"));

    const wxString result = Run(wxArrayString(), files);

    EXPECT_TRUE(MatchesSummary(Summary(result), 0, 2)) << result;
    EXPECT_EQ(FilesIn(database.Path()).size(), 0u);
    EXPECT_EQ(ProgressOf("Importing").size(), 0u);
}

// Cancel while the second of three transfers is under way: the transfer ends
// without waiting for the server and leaves no partial file, the first
// download stays in the folder and is not imported, the third address is not
// requested.
TEST_F(WorkerThreadTest, CancelDuringDownloadsKeepsWhatWasDownloaded)
{
    wxArrayString urls;
    urls.Add(Serve("IDN60903.94941.json", "/fwo/IDN60903/IDN60903.94941.json"));
    urls.Add(server->Url("/stall?seconds=30"));
    urls.Add(Serve("IDN60903.94926-2015-07.axf", "/fwo/IDN60903/IDN60903.94926.axf"));
    // Cancel once the server has begun the stalled answer.
    std::thread canceller([&] {
        for (int i = 0; i < 200 && server->Requests().find("/stall") == std::string::npos; ++i)
            wxMilliSleep(50);
        wxMilliSleep(200);
        host.Status.RequestCancel();
    });

    const auto start = std::chrono::steady_clock::now();
    const wxString result = Run(urls, wxArrayString());
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    canceller.join();

    EXPECT_LT(seconds.count(), 20);
    EXPECT_TRUE(MatchesSummary(Summary(result), 0, 1)) << result;
    EXPECT_FALSE(result.Contains("Network Error!")) << result;
    EXPECT_EQ(FilesIn(database.Path()),
              (std::vector<wxString>{"download_log.txt", "fwo-IDN60903-IDN60903_94941_json"}));
    EXPECT_EQ(server->Requests().find("IDN60903.94926.axf"), std::string::npos);
    EXPECT_TRUE(ProgramLog().Contains("Download cancelled: " + urls[1]));
}

// Cancel between the files of an import: the files before are imported.
TEST_F(WorkerThreadTest, CancelBetweenFilesKeepsEarlierImports)
{
    wxArrayString files;
    files.Add(Pick("IDN60903.94941.json", "a.json"));
    files.Add(Pick("IDN60903.94926-2024-01-31T1351.json", "b.json"));
    host.CancelWhen = [](const wxString& text) { return text == "Importing file 2 of 2."; };

    const wxString result = Run(wxArrayString(), files);

    EXPECT_TRUE(MatchesSummary(Summary(result), 1, 2)) << result;
    EXPECT_EQ(FilesIn(database.Path()),
              std::vector<wxString>{DatabaseNameOf("IDN60903.94941.json")});
}

// As the program runs it: a detached thread that deletes itself, its end
// event delivered through a handler's thread-safe queue.
TEST_F(WorkerThreadTest, DetachedRunQueuesTheEndEvent)
{
    class QueueingHost : public FakeHost {
    public:
        QueueingHost() { Handler.Bind(wxEVT_THREAD, &QueueingHost::OnEnd, this, ID_WORKER_EVENT); }
        void QueueWorkerEvent(wxThreadEvent* event) override { Handler.QueueEvent(event); }
        void OnEnd(wxThreadEvent& event) { Ended = event.GetInt(); }
        wxEvtHandler Handler;
        std::atomic<int> Ended{0};
    };
    static QueueingHost queueing;  // outlives the detached thread
    wxArrayString files;
    files.Add(Pick("IDN60903.94941.json", "a.json"));

    auto* worker = new WorkerThread(&queueing);
    worker->FileList = files;
    worker->Folder = database.Path();
    ASSERT_EQ(worker->Run(), wxTHREAD_NO_ERROR);
    for (int i = 0; i < 3000 && queueing.Ended == 0; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(10);
    }

    EXPECT_EQ(queueing.Ended, -1);
    EXPECT_TRUE(MatchesSummary(Summary(queueing.ResultText()), 1, 1)) << queueing.ResultText();
}

}  // namespace
