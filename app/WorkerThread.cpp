#include "WorkerThread.h"

#include "CLocale.h"
#include "ComLog.h"
#include "EasyCurl.h"
#include "WeatherList.h"
#include "kywxFileCommon.h"

#include <wx/event.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/uri.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// The most of one request's trace copied into the program log.
constexpr size_t kTraceCopyLimit = 64 * 1024;

// The size of the trace file so far; 0 while there is none.
wxFileOffset TraceSize(const wxString& path)
{
    if (!wxFileExists(path))
        return 0;
    wxLogNull quiet;
    const wxULongLong size = wxFileName::GetSize(path);
    return size == wxInvalidSize ? 0 : static_cast<wxFileOffset>(size.GetValue());
}

// The run's text log: every message given to the toolkit's log functions on
// the worker thread is appended, one line each. (wxLogBuffer would do the
// same but writes whatever it still holds to the debug output when destroyed.)
// The messages carry only their text: they reach the user as lines of the
// run's result text, where a time stamp or a level word would be noise.
class TextLogBuffer : public wxLog {
public:
    const wxString& Text() const { return m_text; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level == wxLOG_Debug || level == wxLOG_Trace)
            return;
        // Bounded as the program log bounds a message: the result text
        // travels to the window, which shows it line by line.
        m_text << ShortenText(msg, ComLog::MaxMessageLength) << "\n";
    }

private:
    wxString m_text;
};

// The buffer installed as the calling thread's log target while it lives.
class ThreadLogBuffer {
public:
    ThreadLogBuffer() { m_previous = wxLog::SetThreadActiveTarget(&m_buffer); }
    ~ThreadLogBuffer() { wxLog::SetThreadActiveTarget(m_previous); }
    ThreadLogBuffer(const ThreadLogBuffer&) = delete;
    ThreadLogBuffer& operator=(const ThreadLogBuffer&) = delete;

    const wxString& Text() const { return m_buffer.Text(); }

private:
    TextLogBuffer m_buffer;
    wxLog* m_previous = nullptr;
};

// libcurl's transfer-info callback: a non-zero result ends the transfer
// (CURLE_ABORTED_BY_CALLBACK), so Cancel does not wait for a slow download.
int TransferProgress(void* worker, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<WorkerThread*>(worker)->IsCancelled() ? 1 : 0;
}

// The path component of an address, without query and fragment; empty when
// the address does not parse.
wxString AddressPath(const wxString& address)
{
    wxURI uri;
    if (!uri.Create(address))
        return wxString();
    return uri.GetPath();
}

bool LoadFileOfKind(WeatherList& list, const wxString& path, const wxString& kind)
{
    if (kind == "zip")
        return list.LoadFromZip(path);
    if (kind == "json")
        return list.LoadJSONFile(path);
    return list.LoadAXFFile(path);
}

// True when the station list is the file's station and already holds an
// observation at every UTC time of the file. The station list is in
// ascending UTC order; a file's records are recent, so the walk runs from
// the end of the station list.
bool HoldsAllRecords(const WeatherList& station, const WeatherList& file)
{
    if (station.wmo != file.wmo || station.name != file.name)
        return false;
    std::vector<const std::string*> times;
    times.reserve(file.records.size());
    for (const WeatherRecord& record : file.records)
        times.push_back(&record.utc_date_time);
    std::sort(times.begin(), times.end(),
              [](const std::string* a, const std::string* b) { return *a < *b; });
    auto stored = station.records.rbegin();
    for (auto time = times.rbegin(); time != times.rend(); ++time) {
        while (stored != station.records.rend() && stored->utc_date_time > **time)
            ++stored;
        if (stored == station.records.rend() || stored->utc_date_time != **time)
            return false;
    }
    return true;
}

void ReportFatal(ComLog& log, const wxString& what, const wxString& name, const wxString& fatal,
                 const wxString& path)
{
    wxLogError("%s:\n%s", what, name);
    wxLogError("%s:\n%s", fatal, path);
    log.LogMessage(what + ": " + name);
    log.LogMessage(fatal + ": " + path);
}

}  // namespace

WorkerThread::WorkerThread(WorkerHost* frame, wxThreadKind kind) : wxThread(kind), Frame(frame) {}

WorkerThread::~WorkerThread() = default;

bool WorkerThread::IsCancelled()
{
    if (Frame && Frame->IsCancelRequested())
        return true;
    return TestDestroy();
}

wxThread::ExitCode WorkerThread::Entry()
{
    wxString collected;
    {
        ThreadLogBuffer buffer;
        ComLog log;
        // Whatever fails (memory for a huge file, anything thrown), the run
        // ends with a result and its end event: the window waits for it.
        try {
            if (!UrlList.empty()) {
                Total = static_cast<int>(UrlList.size());
                log.LogMessage("Downloading files...");
                DownloadFiles();
            } else if (FileList.empty()) {
                Result = "Error - empty list?";
            }
            if (!FileList.empty()) {
                Total = static_cast<int>(FileList.size());
                log.LogMessage("Importing files...");
                ImportFiles();
            }
        } catch (const std::exception& e) {
            Result = "Error - the run stopped: " + wxString::FromUTF8(e.what());
        } catch (...) {
            Result = "Error - the run stopped.";
        }
        try {
            log.LogMessage("WorkerThread Ends: " + Result);
            collected = buffer.Text();
        } catch (...) {
        }
    }
    if (!collected.empty())
        Result = Result + "\n\n" + collected;

    if (Frame) {
        try {
            Frame->SetWorkerStatus(Result, 100);
        } catch (...) {
        }
        auto* event = new wxThreadEvent(wxEVT_THREAD, ID_WORKER_EVENT);
        event->SetInt(-1);
        Frame->QueueWorkerEvent(event);
    }
    return 0;
}

void WorkerThread::ReportProgress(int item)
{
    int percent = Total > 0 ? item * 100 / Total : 0;
    if (percent == 100)
        percent = 99;
    if (percent <= 0)
        percent = 1;
    const wxString text = wxString::Format("%s file %i of %i.", Label, item + 1, Total);
    if (Frame)
        Frame->SetWorkerStatus(text, percent);
}

wxString WorkerThread::DownloadName(const wxString& address)
{
    // The whole path, "/" included, goes through MakeValidFileName: on this
    // platform a path helper would split it at "/" and keep only the last part.
    return MakeValidFileName(AddressPath(address));
}

wxString WorkerThread::AddressKind(const wxString& address)
{
    const wxString path = AddressPath(address);
    const wxString last = path.AfterLast('/');
    const int dot = last.Find('.', true);
    if (dot == wxNOT_FOUND || dot == 0)
        return wxString();
    return last.Mid(dot + 1).Lower();
}

void WorkerThread::DownloadFiles()
{
    Label = "Downloading";
    FileList.Clear();
    FileKinds.Clear();
    if (UrlList.empty())
        return;

    ComLog log;
    EasyCurl curl("Mozilla/5.0");
    const wxString tracePath = wxFileName(Folder, "download_log.txt").GetFullPath();
    if (wxFileExists(tracePath))
        wxRemoveFile(tracePath);
    curl.SetVerboseLog(tracePath);

    wxFileName target(Folder, "download.txt");
    for (size_t j = 0; j < UrlList.size(); ++j) {
        if (IsCancelled())
            break;
        ReportProgress(static_cast<int>(j));
        const wxString& address = UrlList[j];
        if (address.empty() || !curl.Handle)
            continue;

        if (address.length() > MaxAddressLength) {
            // Not even parsed: a line of megabytes is no address. Only its
            // start and end are shown and logged.
            const wxString shown = ShortenText(address);
            wxLogError("Invalid URL: %s", shown);
            log.LogMessage("Invalid URL: " + shown);
            continue;
        }

        // The trace file holds the whole run; a failure copies into the
        // program log only what its own request added to it.
        const wxFileOffset traceStart = TraceSize(tracePath);
        const wxString name = DownloadName(address);
        // A download that fails before any request: reported as every failed
        // download is, its (empty) part of the trace copied as well.
        auto failWithoutRequest = [&](const wxString& reason) {
            {
                wxLogNull quiet;
                wxFile trace;
                trace.Open(tracePath, wxFile::write_append);
            }
            wxLogError("Network Error!\n\n%s", address);
            log.LogMessage("Network Error: " + address);
            log.LogMessage(reason);
            log.LogFromTextFile(tracePath, kTraceCopyLimit, traceStart);
        };
        if (name.empty()) {
            // Nothing to save the response under.
            failWithoutRequest("No file name in the address's path: " + address);
            continue;
        }
        target.SetFullName(name);
        if (!kyFileCommon::MakeNumberedVersion(target)) {
            // Every numbered name is taken: never write over an earlier download.
            failWithoutRequest("No free numbered file name for: " + target.GetFullPath());
            continue;
        }
        const wxString path = target.GetFullPath();

        curl.FollowRedirects = true;
        curl.MaxRedirects = 5;
        curl.ProgressFunction = TransferProgress;
        curl.ProgressData = this;
        log.LogMessage("URL: " + address);
        const int result = curl.DownloadFile(address, path, wxString());
        if (result == 0) {
            FileList.Add(path);
            FileKinds.Add(AddressKind(address));
            continue;
        }

        // A failed or partial transfer leaves nothing behind. The name was
        // free before the request, so the file can only be this one's.
        if (wxFileExists(path))
            wxRemoveFile(path);
        if (result == CURLE_ABORTED_BY_CALLBACK && IsCancelled()) {
            log.LogMessage("Download cancelled: " + address);
            break;
        }
        wxLogError("Network Error!\n\n%s", address);
        log.LogMessage("Network Error: " + address);
        if (curl.HttpStatus >= 400)
            log.LogMessage(wxString::Format("HTTP status: %ld", curl.HttpStatus));
        if (result > 0)
            log.LogError(wxString::FromUTF8(curl_easy_strerror(static_cast<CURLcode>(result))));
        log.LogFromTextFile(tracePath, kTraceCopyLimit, traceStart);
    }
}

void WorkerThread::ImportFiles()
{
    const auto start = std::chrono::steady_clock::now();
    Label = "Importing";
    Result.clear();

    // Sort the files by path, each keeping its reader's kind.
    struct Item {
        wxString path;
        wxString kind;
    };
    std::vector<Item> items;
    items.reserve(FileList.size());
    for (size_t k = 0; k < FileList.size(); ++k) {
        wxString kind = k < FileKinds.size() ? FileKinds[k] : wxString();
        if (k >= FileKinds.size())
            kind = kyFileCommon::GetExtension(FileList[k]).Lower();
        items.push_back({FileList[k], kind});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.path.compare(b.path) < 0; });
    FileList.Clear();
    FileKinds.Clear();
    for (const Item& item : items) {
        FileList.Add(item.path);
        FileKinds.Add(item.kind);
    }

    const int count = static_cast<int>(items.size());
    const bool downloadRun = !UrlList.empty();
    ComLog log;
    WeatherList station;
    bool exists = false;
    int imported = 0;
    wxString current;
    wxString databasePath;
    // Downloads whose records are merged into the station list but not yet
    // saved (Cancel came between merge and save, or the save failed). They
    // are deleted once a save of that station succeeds.
    std::vector<wxString> pending;
    wxString pendingDatabase;
    auto deletePending = [&]() {
        for (const wxString& path : pending)
            wxRemoveFile(path);
        pending.clear();
    };

    for (int k = 0; k < count; ++k) {
        if (IsCancelled())
            break;
        bool deleteFile = false;
        bool fatal = false;
        current = items[k].path;
        ReportProgress(k);

        auto file = std::make_unique<WeatherList>();
        const bool loaded = LoadFileOfKind(*file, current, items[k].kind);
        file->modified = false;
        if (!loaded) {
            if (!IsCancelled()) {
                wxLogError("Error loading file:\n%s", current);
                log.LogMessage("Error loading file: " + current);
            }
        } else if (!IsCancelled()) {
            const bool held =
                station.LoadDatabase(Folder, file->wmo, file->name, databasePath, exists);
            if (databasePath != pendingDatabase)
                pending.clear();  // another station: those files simply stay
            if (!held || IsCancelled()) {
                if (IsCancelled()) {
                    // stopped before anything was saved: the file stays
                } else if (exists) {
                    ReportFatal(log, "Error loading local database file for import", databasePath,
                                "Fatal Error while importing file", current);
                    fatal = true;
                } else if (file->SaveDatabase(Folder)) {
                    ++imported;
                    deleteFile = true;
                } else {
                    ReportFatal(log, "Error saving new local database file",
                                file->DatabaseFileName(wxString(), wxString()),
                                "Fatal Error while importing file", current);
                    fatal = true;
                }
            } else if (!station.ImportList(*file) || !station.modified) {
                // Nothing merged: the file may go only when its records are already stored.
                deleteFile = HoldsAllRecords(station, *file);
            } else if (IsCancelled()) {
                // Merged but not saved: the save after the loop saves it, and
                // the download goes only then.
                if (downloadRun) {
                    pending.push_back(current);
                    pendingDatabase = databasePath;
                }
            } else if (station.SaveDatabase(Folder)) {
                ++imported;
                deleteFile = true;
                deletePending();
            } else {
                ReportFatal(log, "Error saving local database file",
                            station.DatabaseFileName(wxString(), wxString()),
                            "Fatal Error while importing file", current);
                if (downloadRun) {
                    pending.push_back(current);
                    pendingDatabase = databasePath;
                }
            }
        }
        file->Clear();
        file.reset();
        if (fatal)
            break;
        if (downloadRun && deleteFile)
            wxRemoveFile(current);
    }

    if (station.modified) {
        if (station.SaveDatabase(Folder)) {
            deletePending();
        } else {
            ReportFatal(log, "Error saving local database file",
                        station.DatabaseFileName(wxString(), wxString()),
                        "Fatal Error while importing final file", current);
        }
    }
    station.Clear();

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Result = wxString::Format("Imported %i of %i files.", imported, count);
    if (imported < count)
        Result += "\nFiles with duplicate data ignored.";
    Result += CFormatW("\nTotal elapsed time: %4.1f seconds.\n", seconds);
}
