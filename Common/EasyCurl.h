// One libcurl easy handle for HTTP and HTTPS GET requests.
#pragma once

#include <curl/curl.h>
#include <wx/arrstr.h>
#include <wx/string.h>

class EasyCurl {
public:
    explicit EasyCurl(const wxString& userAgent);
    ~EasyCurl();
    EasyCurl(const EasyCurl&) = delete;
    EasyCurl& operator=(const EasyCurl&) = delete;

    int DownloadFile(wxString url, wxString path, wxString acceptType);
    int DownloadWithHeaders(const wxString& url, const wxString& path, const wxArrayString& headers);
    int GetString(wxString url, wxString& text);
    void SetVerboseLog(const wxString& path);

    static size_t WriteToStream(char* data, size_t size, size_t count, void* stream);
    static size_t WriteToString(char* data, size_t size, size_t count, void* text);

    wxString UserAgent;
    CURL* Handle = nullptr;
    wxString HeaderText;
    wxString VerboseLogPath;
    bool FollowRedirects = false;
    int MaxRedirects = -1;
    void* ProgressData = nullptr;
    curl_xferinfo_callback ProgressFunction = nullptr;
};

bool ValidateUrl(wxString& url);
