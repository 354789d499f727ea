// One libcurl easy handle for HTTP and HTTPS GET requests.
//
// Every request is set up from scratch: only http and https are allowed (for
// the request and for any redirect it follows), a connection attempt gives up
// after ConnectTimeout seconds, a transfer slower than LowSpeedLimit bytes/s
// for LowSpeedTime seconds or longer than TransferTimeout seconds in all is
// aborted (CURLE_OPERATION_TIMEDOUT), and a body larger than its limit
// (MaxDownloadSize after decoding for a file, MaxTextSize for a text) is
// stopped (CURLE_FILESIZE_EXCEEDED).
// A file download fails on an HTTP status of 400 or more
// (CURLE_HTTP_RETURNED_ERROR); a text download takes the body of any status
// unless TextFailsOnErrorStatus is set.
// A file download that does not succeed, a failed write to the file (a full
// disk) included, leaves no output file behind.
#pragma once

#include <curl/curl.h>
#include <wx/arrstr.h>
#include <wx/string.h>

#include <string>

class EasyCurl {
public:
    explicit EasyCurl(const wxString& userAgent);
    ~EasyCurl();
    EasyCurl(const EasyCurl&) = delete;
    EasyCurl& operator=(const EasyCurl&) = delete;

    // 0 on success, a libcurl result code on failure, -2 without a handle,
    // -1 when the output file cannot be opened. An empty acceptType sends no
    // Accept line at all.
    int DownloadFile(wxString url, wxString path, wxString acceptType);
    int DownloadWithHeaders(const wxString& url, const wxString& path, const wxArrayString& headers);
    // 0 on success (whatever the HTTP status: an error page is a body like
    // any other), a libcurl result code on failure, -1 without a handle.
    // The body is decoded as UTF-8, or as Windows-1252 when it is not valid UTF-8.
    int GetString(wxString url, wxString& text);
    void SetVerboseLog(const wxString& path);

    // libcurl write callbacks. WriteToStream takes a wxOutputStream* (file
    // downloads write through stdio of their own, which checks every write
    // and the one close); WriteToString takes a std::string* and appends the
    // raw bytes, which the request decodes once the transfer has ended.
    static size_t WriteToStream(char* data, size_t size, size_t count, void* stream);
    static size_t WriteToString(char* data, size_t size, size_t count, void* text);

    // Decodes a whole body: UTF-8 (a leading byte-order mark dropped), else Windows-1252.
    static wxString DecodeText(const std::string& bytes);

    wxString UserAgent;
    CURL* Handle = nullptr;
    wxString HeaderText;
    wxString VerboseLogPath;
    bool FollowRedirects = false;
    int MaxRedirects = -1;
    void* ProgressData = nullptr;
    curl_xferinfo_callback ProgressFunction = nullptr;

    // The most bytes a file download may write (counted after decoding) and
    // the most bytes a text download may hold.
    static constexpr curl_off_t DownloadSizeLimit = curl_off_t(64) << 20;
    static constexpr curl_off_t TextSizeLimit = curl_off_t(1) << 20;

    // HTTP status of the last response of the last request (0: none received).
    long HttpStatus = 0;
    // Seconds allowed for a connection to be made.
    long ConnectTimeout = 30;
    // A transfer below LowSpeedLimit bytes per second for LowSpeedTime seconds is aborted.
    long LowSpeedLimit = 1;
    long LowSpeedTime = 60;
    // Seconds one whole transfer may take, however steadily data arrives.
    long TransferTimeout = 600;
    // Body limits of the next requests (see DownloadSizeLimit, TextSizeLimit).
    curl_off_t MaxDownloadSize = DownloadSizeLimit;
    curl_off_t MaxTextSize = TextSizeLimit;
    // When set, a text download fails on an HTTP status of 400 or more, as a
    // file download always does.
    bool TextFailsOnErrorStatus = false;
};

bool ValidateUrl(wxString& url);
