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

bool CheckUpdates::GetVersion(wxString name, wxString& version)
{
    wxString response;
    const wxString url = VersionListUrl;
    EasyCurl curl("Mozilla/5.0");
    if (!curl.Handle)
        return false;
    // No redirect is followed (EasyCurl's default), an HTTP error status
    // fails, the whole request is bounded in time so that the window waiting
    // for it never hangs on a silent server, and a list longer than
    // EasyCurl::TextSizeLimit fails as well.
    curl.ConnectTimeout = ConnectTimeout;
    curl.TransferTimeout = Timeout;
    curl.TextFailsOnErrorStatus = true;
    const int rc = curl.GetString(url, response);
    if (rc != 0) {
        if (rc > 0)
            wxLogError("%s", curl_easy_strerror(static_cast<CURLcode>(rc)));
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
