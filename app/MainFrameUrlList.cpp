// The URL list: its file in the database folder, the commands that edit it,
// the download-and-import run of its addresses, and the Bureau's web pages.
#include "MainFrame.h"

#include "ComLog.h"
#include "DesktopLauncher.h"
#include "EasyCurl.h"
#include "MainApp.h"
#include "ModDelSelectDlg.h"
#include "Platform.h"
#include "SingleEntryDialog.h"
#include "TextDecoding.h"
#include "kywxFileCommon.h"

#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <string>

const char* const MainFrame::BureauServer = "www.bom.gov.au";
const char* const MainFrame::BureauLatestPage =
    "/catalogue/observations/about-weather-observations.shtml";

namespace {

// The widest the address field of the edit dialog grows, in average characters.
constexpr int MaxUrlFieldChars = 100;

void StatusText(MainFrame* frame, const wxString& text)
{
    wxLogStatus(frame, "%s", text);
}

// Bureau pages are opened over https: the server sends every http request
// there anyway, and the first request then cannot be redirected elsewhere.
wxString BureauPage(const wxString& path)
{
    return wxString("https://") + MainFrame::BureauServer + path;
}

// The help section of the dialog shown while it lives.
class HelpTopicScope {
public:
    HelpTopicScope(int& topic, int value) : m_topic(topic) { m_topic = value; }
    ~HelpTopicScope() { m_topic = 0; }
    HelpTopicScope(const HelpTopicScope&) = delete;
    HelpTopicScope& operator=(const HelpTopicScope&) = delete;

private:
    int& m_topic;
};

// The entered address when it is usable ("https://" put in front of one
// without a scheme); otherwise the rejection is reported and false returned.
bool AcceptUrl(MainFrame* frame, wxString& url)
{
    if (!url.empty() && ValidateUrl(url))
        return true;
    StatusText(frame, "Invalid URL.");
    ComLog().LogError("Invalid URL: " + url);
    return false;
}

}  // namespace

wxFileName MainFrame::UrlListFile() const
{
    return wxFileName(DatabaseFolder, UrlListFileName);
}

void MainFrame::ReadURLFile(wxFileName file, wxArrayString& list)
{
    const wxString path = file.GetFullPath();
    if (!file.FileExists())
        return;
    FILE* in = wxFopen(path, "rb");
    if (!in) {
        StatusText(this, "Failed to open URL List file for reading.");
        ComLog().LogOpenFailed(path);
        return;
    }
    // Up to the end of the file or a read error; what was read is used.
    std::string bytes;
    char chunk[8192];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, in)) > 0;)
        bytes.append(chunk, n);
    fclose(in);

    wxString text;
    if (!TextDecoding::DecodeMarkedText(bytes, text))
        text = wxString::FromUTF8(TextDecoding::DecodeToUtf8(std::move(bytes)));

    // Lines end in CR LF, LF or CR.
    size_t start = 0;
    const size_t length = text.length();
    while (start < length) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == wxString::npos)
            end = length;
        wxString line = text.Mid(start, end - start);
        TrimLeftChars(line, " \t");
        TrimRightChars(line, " \t");
        if (!line.empty())
            list.Add(line);
        if (end < length && text[end] == '\r' && end + 1 < length && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

void MainFrame::WriteURLFile(wxFileName file, wxArrayString list)
{
    ComLog log;
    log.LogMessage("Write URL File");
    const wxString path = file.GetFullPath();

    // The new list goes to a temporary file beside the old one, which it
    // replaces only when written whole.
    const wxString temp = Platform::CreateUniqueFile(file.GetPath(), "tmp");
    FILE* out = temp.empty() ? nullptr : wxFopen(temp, "wb");
    if (!out) {
        if (!temp.empty())
            wxRemoveFile(temp);
        StatusText(this, "Failed to open URL List file for writing.");
        log.LogOpenFailed(path);
        return;
    }
    Platform::KeepPermissions(path, out);

    bool ok = true;
    for (const wxString& address : list) {
        const wxScopedCharBuffer utf8 = address.utf8_str();
        if (fwrite(utf8.data(), 1, utf8.length(), out) != utf8.length() ||
            fputs(Platform::LineEnd, out) == EOF || ferror(out)) {
            ok = false;
            break;
        }
    }
    ok = Platform::SyncFile(out) && ok;
    ok = fclose(out) == 0 && ok;
    ok = ok && Platform::ReplaceFileAtomically(temp, path);
    if (!ok) {
        wxRemoveFile(temp);
        StatusText(this, "Error - could not write to URL list file.\n");
        log.LogWriteError(path);
        return;
    }
    Platform::SyncFolder(file.GetPath());
    const wxString count = wxString::Format("URL list count: %i", static_cast<int>(list.size()));
    StatusText(this, count);
    log.LogMessage(count);
}

int MainFrame::UrlFieldWidth()
{
    const wxString sample =
        wxString("XX") + "http://" + BureauServer + "/fwo/IDN60801/IDN60801.95740.axf" + "XX";
    return std::max(GetTextExtent(sample).GetWidth() + 10, 350);
}

void MainFrame::OnAddURL(wxCommandEvent& event)
{
    StatusText(this, wxEmptyString);
    HelpTopicScope topic(HelpTopic, 7);
    SingleEntryDialog dialog(this, _("Add New Data URL"),
                             _("Enter full URL string including http://"), UrlFieldWidth());
    if (dialog.ShowModal() != wxID_OK)
        return;

    ComLog log;
    log.LogMessage("Add new data URL");
    wxString url = dialog.Text;
    if (!AcceptUrl(this, url))
        return;
    const wxFileName file = UrlListFile();
    wxArrayString list;
    ReadURLFile(file, list);
    list.Add(url);
    log.LogMessage("URL: " + url);
    WriteURLFile(file, list);
}

void MainFrame::OnModifyURL(wxCommandEvent& event)
{
    StatusText(this, wxEmptyString);
    const wxFileName file = UrlListFile();
    wxArrayString list;
    ReadURLFile(file, list);
    if (list.empty()) {
        ComLog().LogError("URL List not found.");
        return;
    }

    int answer = wxID_CANCEL;
    int index = -1;
    wxString selected;
    {
        HelpTopicScope topic(HelpTopic, 8);
        ModDelSelectDlg dialog(this, list, _("Select URL to Modify or Delete:"), _("EDIT"));
        answer = dialog.ShowModal();
        index = dialog.Selection;
        selected = dialog.Selected;
    }
    if (answer == wxID_CANCEL)
        return;
    ComLog().LogMessage("Modify URL List");
    if (index < 0 || index >= static_cast<int>(list.size()) || selected.empty())
        return;

    if (answer == wxID_NO) {
        list.RemoveAt(static_cast<size_t>(index));
        WriteURLFile(file, list);
        return;
    }

    HelpTopicScope topic(HelpTopic, 7);
    // As wide as the address, but no wider than MaxUrlFieldChars characters:
    // a longer one scrolls in its field.
    const int addressWidth = GetTextExtent(ShortenText(selected)).GetWidth() + 20;
    const int width =
        std::max(UrlFieldWidth(), std::min(addressWidth, MaxUrlFieldChars * GetCharWidth()));
    SingleEntryDialog dialog(this, _("Edit Data URL"),
                             _("Enter full URL string including http://"), width);
    dialog.Text = selected;
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxString url = dialog.Text;
    if (!AcceptUrl(this, url))
        return;
    list[static_cast<size_t>(index)] = url;
    WriteURLFile(file, list);
}

void MainFrame::OnSyncURL(wxCommandEvent& event)
{
    StatusText(this, wxEmptyString);
    ComLog().LogMessage("Download and Import URL List");
    SyncUrlList.Clear();
    ReadURLFile(UrlListFile(), SyncUrlList);
    if (SyncUrlList.empty()) {
        ComLog().LogError("URL List not found.");
        return;
    }
    const wxCursor& busy = wxGetApp().BusyCursor;
    wxBeginBusyCursor(busy.IsOk() ? &busy : wxHOURGLASS_CURSOR);
    ImportFileList.Clear();
    StatusText(this, "Download and Import from URL...");
    StartWorker();
}

namespace {
void OpenBureauPage(const wxString& url)
{
    if (DesktopLauncher::OpenWebPage(url))
        ComLog().LogMessage("Open link in browser: " + url);
    else
        ComLog().LogError("Failed to open link in browser: " + url);
}
}  // namespace

void MainFrame::OnBOMSite(wxCommandEvent& event)
{
    StatusText(this, wxEmptyString);
    OpenBureauPage(BureauPage(wxEmptyString));
    event.Skip();
}

void MainFrame::OnBOMLatest(wxCommandEvent& event)
{
    StatusText(this, wxEmptyString);
    OpenBureauPage(BureauPage(BureauLatestPage));
    event.Skip();
}
