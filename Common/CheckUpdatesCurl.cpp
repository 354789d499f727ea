// The update check: version list download, parser and version comparison.
#include "CheckUpdatesCurl.h"

#include "CLocale.h"
#include "EasyCurl.h"
#include "kywxFileCommon.h"

#include <wx/log.h>

#include <cmath>
#include <string>

wxString CheckUpdates::VersionListUrl = "https://www.tarvelon.example/soft/versions.txt";
long CheckUpdates::ConnectTimeout = 10;
long CheckUpdates::Timeout = 30;

namespace {

// One GET of url into text on the handle of curl: no redirect followed, an
// HTTP error status fails, and the whole request is bounded in time, so the
// window that waits for it never hangs on a silent server.
CURLcode FetchText(EasyCurl& curl, const wxString& url, wxString& text)
{
    CURL* h = curl.Handle;
    std::string body;
    curl_easy_reset(h);
    CURLcode rc = curl_easy_setopt(h, CURLOPT_URL, static_cast<const char*>(url.utf8_str()));
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_USERAGENT,
                              static_cast<const char*>(curl.UserAgent.utf8_str()));
#if LIBCURL_VERSION_NUM >= 0x075500
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, CheckUpdates::ConnectTimeout);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_TIMEOUT, CheckUpdates::Timeout);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &EasyCurl::WriteToString);
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    if (rc == CURLE_OK)
        rc = curl_easy_perform(h);
    curl_easy_reset(h);
    text = rc == CURLE_OK ? EasyCurl::DecodeText(body) : wxString();
    return rc;
}

}  // namespace

bool CheckUpdates::GetVersion(wxString name, wxString& version)
{
    wxString response;
    const wxString url = VersionListUrl;
    EasyCurl curl("Mozilla/5.0");
    if (!curl.Handle)
        return false;
    const CURLcode rc = FetchText(curl, url, response);
    if (rc != CURLE_OK) {
        wxLogError("%s", curl_easy_strerror(rc));
        wxLogError("%s", "Network Error!\n\nURL:\n" + url);
        return false;
    }
    return FindVersion(response, name, version);
}

bool CheckUpdates::FindVersion(const wxString& list, const wxString& name, wxString& version)
{
    size_t start = 0;
    while (start < list.length()) {
        size_t end = list.find('\n', start);
        if (end == wxString::npos)
            end = list.length();
        wxString line = list.substr(start, end - start);
        start = end + 1;
        if (line.find(',') == wxString::npos)
            continue;
        wxString field = PopToken(line, ',', false);
        TrimLeftChars(field, " \t");
        TrimRightChars(field, " \t\r");
        if (field != name)
            continue;
        version = PopToken(line, '\n', false);
        TrimLeftChars(version, " ,\t\r\n");
        TrimRightChars(version, " ,\t\r\n");
        return !version.empty();
    }
    return false;
}

bool CheckUpdates::ParseVersion(const wxString& text, double& value)
{
    // Digits, one decimal point, nothing else: no blanks, signs, exponents,
    // hexadecimal or words that strtod would also take.
    if (text.empty() || !wxIsdigit(text[0]))
        return false;
    for (wxUniChar c : text)
        if (!wxIsdigit(c) && c != '.')
            return false;
    const wxScopedCharBuffer bytes = text.utf8_str();
    char* end = nullptr;
    const double parsed = CStrToD(bytes.data(), &end);
    if (!end || *end != '\0' || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

CheckUpdates::Outcome CheckUpdates::Compare(const wxString& running, const wxString& listed)
{
    if (listed == running)
        return Outcome::UpToDate;
    double now = 0;
    double latest = 0;
    if (!ParseVersion(running, now) || !ParseVersion(listed, latest))
        return Outcome::NotANumber;
    return latest > now ? Outcome::Newer : Outcome::UpToDate;
}
