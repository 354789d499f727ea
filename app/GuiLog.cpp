#include "GuiLog.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/msgdlg.h>
#include <wx/stockitem.h>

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
            wxTheClipboard->SetData(new wxTextDataObject(message));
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
