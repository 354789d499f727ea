// One libcurl easy handle for HTTP and HTTPS GET requests.
#include "EasyCurl.h"

#include "TextDecoding.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stream.h>

#include <cstdio>
#include <regex>

namespace {

// The regular-expression matcher recurses once per character: longer
// addresses would exhaust the stack, and no server takes them anyway.
const size_t MaxUrlLength = 2048;

// The trace file of one request, opened for appending; null when there is none.
FILE* OpenTrace(CURL* handle, const wxString& path)
{
    if (path.empty())
        return nullptr;
    FILE* trace = wxFopen(path, "ab");
    if (trace) {
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(handle, CURLOPT_STDERR, trace);
    }
    return trace;
}

// Starts a request on a handle cleared of the last one's options: opens the
// trace (returned; null when there is none) and sets the URL and the user
// agent (libcurl keeps copies of both).
FILE* StartRequest(const EasyCurl& curl, const wxString& url, CURLcode& rc)
{
    curl_easy_reset(curl.Handle);
    FILE* trace = OpenTrace(curl.Handle, curl.VerboseLogPath);
    rc = curl_easy_setopt(curl.Handle, CURLOPT_URL, static_cast<const char*>(url.utf8_str()));
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(curl.Handle, CURLOPT_USERAGENT,
                              static_cast<const char*>(curl.UserAgent.utf8_str()));
    return trace;
}

// Ends a request: takes the response status, then drops every option so that
// the handle keeps no pointer to this request's buffers, lists or trace file.
long FinishRequest(CURL* handle)
{
    long status = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
    curl_easy_reset(handle);
    return status;
}

// Where a body goes, and how much of it may come: the write callback stops
// the transfer once the limit would be passed.
struct BodySink {
    FILE* file = nullptr;
    std::string* text = nullptr;
    curl_off_t limit = 0;
    curl_off_t received = 0;
    bool tooLarge = false;
};

size_t WriteToSink(char* data, size_t size, size_t count, void* userData)
{
    BodySink* sink = static_cast<BodySink*>(userData);
    const size_t bytes = size * count;
    if (!sink)
        return 0;
    if (static_cast<curl_off_t>(bytes) > sink->limit - sink->received) {
        sink->tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    sink->received += static_cast<curl_off_t>(bytes);
    if (sink->text)
        return EasyCurl::WriteToString(data, size, count, sink->text);
    if (!sink->file)
        return 0;
    // A short write (a full disk) makes libcurl end the transfer with a write error.
    return fwrite(data, 1, bytes, sink->file);
}

// Flushes and closes a downloaded file, exactly once whatever happens; false
// when any write failed, the last flush included (a full disk often shows
// only there).
bool CloseDownload(FILE* file)
{
    const bool written = fflush(file) == 0 && !ferror(file);
    const bool closed = fclose(file) == 0;
    return written && closed;
}

// The result of a transfer whose body went to sink.
CURLcode SinkResult(CURLcode rc, const BodySink& sink)
{
    return sink.tooLarge ? CURLE_FILESIZE_EXCEEDED : rc;
}

// Options every request shares: protocols, time-outs, the body limit (a
// declared length over it fails at once) and the redirect policy.
CURLcode SetCommonOptions(const EasyCurl& curl, curl_off_t bodyLimit)
{
    CURL* h = curl.Handle;
    CURLcode rc = CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075500
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS,
                              static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // requests run on the worker thread too
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, curl.ConnectTimeout);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, curl.LowSpeedLimit);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, curl.LowSpeedTime);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_TIMEOUT, curl.TransferTimeout);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, bodyLimit);
    if (curl.FollowRedirects) {
        // "No limit" would let a redirect loop run for ever: libcurl's own cap applies.
        const long most = curl.MaxRedirects < 0 ? 30L : static_cast<long>(curl.MaxRedirects);
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(h, CURLOPT_MAXREDIRS, most);
    } else {
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(h, CURLOPT_MAXREDIRS, 0L);
    }
    return rc;
}

}  // namespace

EasyCurl::EasyCurl(const wxString& userAgent)
    : UserAgent(userAgent)
{
    curl_global_init(CURL_GLOBAL_ALL);
    Handle = curl_easy_init();
    if (!Handle)
        wxLogError("Failed to initialise CURL!");
}

EasyCurl::~EasyCurl()
{
    if (Handle)
        curl_easy_cleanup(Handle);
    curl_global_cleanup();
}

int EasyCurl::DownloadFile(wxString url, wxString path, wxString acceptType)
{
    if (!Handle)
        return -2;
    wxArrayString headers;
    if (!acceptType.empty())
        headers.Add("Accept: " + acceptType);
    return DownloadWithHeaders(url, path, headers);
}

int EasyCurl::DownloadWithHeaders(const wxString& url, const wxString& path,
                                  const wxArrayString& headers)
{
    HeaderText.clear();
    HttpStatus = 0;
    if (!Handle) {
        ProgressData = nullptr;
        ProgressFunction = nullptr;
        return -2;
    }
    CURLcode rc;
    FILE* trace = StartRequest(*this, url, rc);

    std::string headerBytes;
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(Handle, CURLOPT_ACCEPT_ENCODING, "");
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(Handle, CURLOPT_HEADERFUNCTION, &EasyCurl::WriteToString);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(Handle, CURLOPT_HEADERDATA, &headerBytes);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, &WriteToSink);
    if (rc == CURLE_OK && ProgressFunction) {
        if (ProgressData)
            rc = curl_easy_setopt(Handle, CURLOPT_XFERINFODATA, ProgressData);
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(Handle, CURLOPT_XFERINFOFUNCTION, ProgressFunction);
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(Handle, CURLOPT_NOPROGRESS, 0L);
    }
    // A status of 400 or more is no file worth keeping.
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(Handle, CURLOPT_FAILONERROR, 1L);
    if (rc == CURLE_OK)
        rc = SetCommonOptions(*this, MaxDownloadSize);

    int result = static_cast<int>(rc);
    // Plain stdio, so that every write and the one close are checked here and
    // nothing is reported or closed behind this function's back.
    FILE* out = nullptr;
    if (rc == CURLE_OK) {
        out = wxFopen(path, "wb");
        if (!out)
            result = -1;
    }

    if (out) {
        curl_slist* list = nullptr;
        bool sendsAccept = false;
        for (const wxString& line : headers) {
            if (line.Lower().StartsWith("accept:"))
                sendsAccept = true;
            list = curl_slist_append(list, line.utf8_str().data());
        }
        // libcurl adds "Accept: */*" of its own; the request carries only the caller's.
        if (!sendsAccept)
            list = curl_slist_append(list, "Accept:");

        BodySink sink;
        sink.file = out;
        sink.limit = MaxDownloadSize;
        rc = curl_easy_setopt(Handle, CURLOPT_WRITEDATA, &sink);
        if (rc == CURLE_OK)
            rc = list ? curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, list) : CURLE_OUT_OF_MEMORY;
        if (rc == CURLE_OK)
            rc = SinkResult(curl_easy_perform(Handle), sink);
        result = static_cast<int>(rc);
        HttpStatus = FinishRequest(Handle);
        curl_slist_free_all(list);

        const bool closed = CloseDownload(out);
        out = nullptr;
        if (result == 0 && !closed)
            result = static_cast<int>(CURLE_WRITE_ERROR);
        if (result != 0) {
            wxLogNull quiet;
            if (wxFileExists(path))
                wxRemoveFile(path);
        }
    } else {
        FinishRequest(Handle);
    }
    HeaderText = DecodeText(headerBytes);

    if (trace)
        fclose(trace);
    ProgressData = nullptr;
    ProgressFunction = nullptr;
    return result;
}

int EasyCurl::GetString(wxString url, wxString& text)
{
    HeaderText.clear();
    HttpStatus = 0;
    if (!Handle)
        return -1;
    CURLcode rc;
    FILE* trace = StartRequest(*this, url, rc);

    std::string body;
    BodySink sink;
    sink.text = &body;
    sink.limit = MaxTextSize;
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, &WriteToSink);
    text.clear();
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(Handle, CURLOPT_WRITEDATA, &sink);
    if (rc == CURLE_OK && TextFailsOnErrorStatus)
        rc = curl_easy_setopt(Handle, CURLOPT_FAILONERROR, 1L);
    if (rc == CURLE_OK)
        rc = SetCommonOptions(*this, MaxTextSize);
    if (rc == CURLE_OK)
        rc = SinkResult(curl_easy_perform(Handle), sink);
    HttpStatus = FinishRequest(Handle);
    if (trace)
        fclose(trace);

    // A failed transfer gives no text: a partial body is never taken for the whole.
    if (rc == CURLE_OK)
        text = DecodeText(body);
    return static_cast<int>(rc);
}

void EasyCurl::SetVerboseLog(const wxString& path)
{
    VerboseLogPath.clear();
    if (path.empty())
        return;
    const wxFileName name(path);
    if (!name.IsOk() || !name.HasName() || wxDirExists(path))
        return;
    const wxString folder = name.GetPath().empty() ? wxGetCwd() : name.GetPath();
    if (!wxDirExists(folder) || !wxFileName::IsDirWritable(folder))
        return;
    VerboseLogPath = path;
    if (wxFileExists(path)) {
        wxLogNull quiet;
        wxRemoveFile(path);
    }
}

size_t EasyCurl::WriteToStream(char* data, size_t size, size_t count, void* stream)
{
    wxOutputStream* out = static_cast<wxOutputStream*>(stream);
    if (!out || !out->IsOk())
        return 0;
    out->Write(data, size * count);
    return out->LastWrite();
}

size_t EasyCurl::WriteToString(char* data, size_t size, size_t count, void* text)
{
    std::string* bytes = static_cast<std::string*>(text);
    if (!bytes)
        return 0;
    bytes->append(data, size * count);
    return size * count;
}

wxString EasyCurl::DecodeText(const std::string& bytes)
{
    return TextDecoding::DecodeUtf8OrCp1252(bytes);
}

bool ValidateUrl(wxString& url)
{
    if (url.empty())
        return false;
    if (!url.Contains("://"))
        url = "https://" + url;

    std::string narrow;
    if (!TextDecoding::StringToCp1252(url, narrow) || narrow.empty() || narrow.size() > MaxUrlLength)
        return false;
    try {
        const std::regex pattern(
            "((http|https)://)?(www\\.)?[a-zA-Z0-9@:%.\\-_\\+~#?&//=]{2,256}\\.[a-z]{2,6}\\b"
            "([-a-zA-Z0-9@:%._\\+~#?&//=]*)",
            std::regex::ECMAScript);
        return std::regex_match(narrow, pattern);
    } catch (const std::regex_error&) {
        return false;  // too complex to decide: not accepted
    }
}
