#include "GuiAsker.h"

#include "GuiLog.h"
#include "kywxFileCommon.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/window.h>

#include <atomic>
#include <chrono>
#include <future>

// State read by the boxes on the GUI thread; shared with questions still
// queued, so that a question never reads a destroyed asker.
struct GuiAsker::Shared {
    wxWindow* parent = nullptr;
};

namespace {

// A question on its way to the GUI thread and its answer on the way back.
struct Question {
    std::promise<int> answer;
    std::atomic<bool> abandoned{false};
};

// The answer when no box can be shown: keep the stored data (No), or stop
// (Cancel) when the question offers it.
int SafeAnswer(long style)
{
    return (style & wxCANCEL) ? wxCANCEL : wxNO;
}

int ToAnswer(int id, long style)
{
    switch (id) {
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    case wxID_CANCEL:
        return wxCANCEL;
    case wxID_OK:
        return wxOK;
    default:
        return SafeAnswer(style);
    }
}

// GUI thread only.
int ShowBox(wxWindow* parent, const wxString& message, const wxString& caption, long style)
{
    if (parent && parent->IsBeingDeleted())
        parent = nullptr;
    if (!parent && wxTheApp)
        parent = wxTheApp->GetTopWindow();
    long boxStyle = style & (wxYES_NO | wxCANCEL | wxOK | wxNO_DEFAULT | wxCANCEL_DEFAULT |
                             wxICON_MASK | wxSTAY_ON_TOP | wxCENTRE);
    if (!(boxStyle & (wxYES_NO | wxOK)))
        boxStyle |= wxYES_NO;
    if (!(boxStyle & wxICON_MASK))
        boxStyle |= wxICON_QUESTION;
    // A question quotes texts of the files being merged: shown bounded, as
    // every box is.
    wxMessageDialog box(parent, MyLogGui::BoxText(message),
                        caption.empty() ? wxString("Please Confirm") : ShortenText(caption),
                        boxStyle);
    return ToAnswer(box.ShowModal(), style);
}

}  // namespace

GuiAsker::GuiAsker() : m_shared(std::make_shared<Shared>()) {}

GuiAsker::~GuiAsker() = default;

void GuiAsker::SetParent(wxWindow* parent)
{
    m_shared->parent = parent;
}

wxWindow* GuiAsker::GetParent() const
{
    return m_shared->parent;
}

int GuiAsker::Ask(const wxString& message, const wxString& caption, long style)
{
    if (wxThread::IsMain())
        return ShowBox(m_shared->parent, message, caption, style);
    if (!wxTheApp)
        return SafeAnswer(style);

    auto question = std::make_shared<Question>();
    std::future<int> answer = question->answer.get_future();
    // Deep copies: the texts cross to the GUI thread.
    const wxString text = message.Clone();
    const wxString title = caption.Clone();
    std::shared_ptr<Shared> shared = m_shared;
    wxTheApp->CallAfter([question, shared, text, title, style]() {
        if (question->abandoned)
            return;
        question->answer.set_value(ShowBox(shared->parent, text, title, style));
    });

    // Wait without holding any lock. A worker told to stop (the program is
    // closing and nobody will show the box) gives up with the safe answer.
    wxThread* self = wxThread::This();
    while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (self && self->TestDestroy()) {
            question->abandoned = true;
            return SafeAnswer(style);
        }
    }
    return answer.get();
}
