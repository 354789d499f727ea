#include "GuiLog.h"

#include "kywxFileCommon.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/msgdlg.h>
#include <wx/stockitem.h>

namespace {
// Zero width space: GTK's labels may break a line there, and it shows nothing.
const wchar_t BreakOpportunity = 0x200B;
}  // namespace

wxString MyLogGui::BoxText(const wxString& message)
{
    return BreakLongRuns(ShortenText(message), BoxRunLength, BreakOpportunity,
                         wxString(" \t\n\r") + BreakOpportunity);
}

wxString MyLogGui::CopyText(const wxString& boxText)
{
    wxString text = boxText;
    text.Replace(wxString(BreakOpportunity), wxEmptyString);
    return text;
}

void MyLogGui::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info)
{
    // A status field shows one line and cuts it itself; it needs no breaks.
    wxLogGui::DoLogRecord(level, level == wxLOG_Status ? ShortenText(msg) : BoxText(msg), info);
}

void MyLogGui::DoShowSingleLogMessage(const wxString& message, const wxString& title, int style)
{
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (style & wxICON_ERROR) {
        // Buttons "Copy" (the OK slot) and "OK" (the Cancel slot, default):
        // Enter closes the box without copying.
        wxMessageDialog box(parent, message, title, style | wxOK | wxCANCEL | wxCANCEL_DEFAULT);
        box.SetOKCancelLabels(wxMessageDialog::ButtonLabel(wxID_COPY),
                              wxMessageDialog::ButtonLabel(wxID_OK));
        if (box.ShowModal() == wxID_OK && wxTheClipboard->Open()) {
            wxTheClipboard->SetData(new wxTextDataObject(CopyText(message)));
            wxTheClipboard->Close();
        }
        return;
    }
    wxMessageDialog box(parent, message, title, style | wxOK);
    box.ShowModal();
}

wxLog* MyAppTraits::CreateLogTarget()
{
    return new MyLogGui;
}
