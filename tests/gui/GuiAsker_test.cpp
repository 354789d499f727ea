// The program's asker: questions from a worker thread are shown on the GUI
// thread, parented to the run's window, and the worker gets the answer.
#include "GuiAsker.h"
#include "GuiLog.h"
#include "kywxFileCommon.h"
#include "GuiTestSupport.h"
#include "WorkerStatus.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

// What the GUI thread saw of a message box when the test answered it.
struct SeenBox {
    bool shown = false;
    bool onGuiThread = false;
    wxWindow* parent = nullptr;
    wxString caption;
    wxString message;
    long style = 0;
};

// Answers a "Please Confirm" box with the given button and records it. Runs
// an optional action while the asking thread waits.
class ExpectQuestion : public wxExpectModalBase<wxMessageDialog, ExpectQuestion> {
public:
    ExpectQuestion(int id, SeenBox* seen, std::function<void()> whileWaiting = {})
        : m_id(id), m_seen(seen), m_whileWaiting(std::move(whileWaiting))
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        m_seen->shown = true;
        m_seen->onGuiThread = wxThread::IsMain();
        m_seen->parent = dlg->GetParent();
        m_seen->caption = dlg->GetCaption();
        m_seen->message = dlg->GetMessage();
        m_seen->style = dlg->GetMessageDialogStyle();
        if (m_whileWaiting)
            m_whileWaiting();
        return m_id;
    }

private:
    int m_id;
    SeenBox* m_seen;
    std::function<void()> m_whileWaiting;
};

// Sends what is written to stderr (GTK and GLib warnings among it) into a
// temporary file while it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        char name[] = "/tmp/nimbrel-stderr-XXXXXX";
        m_fd = mkstemp(name);
        m_path = name;
        fflush(stderr);
        m_saved = dup(2);
        dup2(m_fd, 2);
    }
    ~StderrCapture()
    {
        Restore();
        close(m_fd);
        unlink(m_path.c_str());
    }
    std::string Text()
    {
        Restore();
        std::string text;
        char chunk[4096];
        lseek(m_fd, 0, SEEK_SET);
        for (ssize_t n; (n = read(m_fd, chunk, sizeof chunk)) > 0;)
            text.append(chunk, static_cast<size_t>(n));
        return text;
    }

private:
    void Restore()
    {
        if (m_saved < 0)
            return;
        fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    int m_fd = -1;
    int m_saved = -1;
    std::string m_path;
};

bool HasToolkitWarning(const std::string& text)
{
    for (const char* mark : {"Gtk-", "GLib-", "Gdk-", "GLib-GObject-", "CRITICAL", "WARNING"})
        if (text.find(mark) != std::string::npos)
            return true;
    return false;
}

// A shown window standing in for the run's progress dialog, and a shown top
// frame; both go when the fixture ends.
class GuiAskerTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Nimbrel");
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        progress = new wxDialog(frame, wxID_ANY, "Progress");
        progress->Show();
        test::PumpUntilIdle();
    }
    void TearDown() override
    {
        asker.SetParent(nullptr);
        progress->Destroy();
        frame->Destroy();
        test::PumpUntilIdle();
    }

    // Asks on a thread of its own, as the worker does, and pumps the GUI
    // thread's events until the answer is back.
    int AskFromWorker(const wxString& message, long style)
    {
        std::atomic<int> answer{-1};
        std::thread worker([&] { answer = asker.Ask(message, "Please Confirm", style); });
        const bool answered = test::PumpUntil([&] { return answer != -1; }, 10000);
        worker.join();
        EXPECT_TRUE(answered);
        return answer;
    }

    GuiAsker asker;
    wxFrame* frame = nullptr;
    wxDialog* progress = nullptr;
};

TEST_F(GuiAskerTest, WorkerQuestionIsShownOnGuiThreadAndAnswerReturns)
{
    struct Case {
        long style;
        int button;
        int answer;
    };
    const Case cases[] = {
        {wxYES_NO, wxID_YES, wxYES},
        {wxYES_NO, wxID_NO, wxNO},
        {wxYES_NO | wxCANCEL, wxID_CANCEL, wxCANCEL},
        {wxYES_NO | wxCANCEL, wxID_YES, wxYES},
    };
    asker.SetParent(progress);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        SeenBox seen;
        int answer = -1;
        StderrCapture capture;
        wxTEST_DIALOG(answer = AskFromWorker("Import latitude does not match.", c.style),
                      ExpectQuestion(c.button, &seen));
        const std::string err = capture.Text();
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(seen.shown);
        EXPECT_TRUE(seen.onGuiThread);
        EXPECT_EQ(seen.parent, progress);
        EXPECT_EQ(seen.caption, "Please Confirm");
        EXPECT_EQ(seen.message, "Import latitude does not match.");
        EXPECT_EQ((seen.style & wxCANCEL) != 0, (c.style & wxCANCEL) != 0);
        EXPECT_FALSE(HasToolkitWarning(err)) << err;
    }
}

TEST_F(GuiAskerTest, WithoutParentTheTopWindowOwnsTheBox)
{
    SeenBox seen;
    int answer = -1;
    wxTEST_DIALOG(answer = AskFromWorker("question", wxYES_NO),
                  ExpectQuestion(wxID_NO, &seen));
    EXPECT_EQ(answer, wxNO);
    EXPECT_EQ(seen.parent, frame);
}

// A question quoting a huge text of a file shows it bounded, with places to wrap.
TEST_F(GuiAskerTest, AHugeQuestionIsShownShortened)
{
    asker.SetParent(progress);
    const wxString huge = "Import cloud text does not match:\n" + wxString('c', 100 * 1024) + "\nEND";
    SeenBox seen;
    int answer = -1;
    wxTEST_DIALOG(answer = AskFromWorker(huge, wxYES_NO | wxCANCEL),
                  ExpectQuestion(wxID_NO, &seen));
    EXPECT_EQ(answer, wxNO);
    const wxString shown = MyLogGui::CopyText(seen.message);
    EXPECT_LE(shown.length(), ShownTextLength);
    EXPECT_TRUE(shown.StartsWith("Import cloud text does not match:\nccc")) << shown;
    EXPECT_TRUE(shown.EndsWith("ccc\nEND")) << shown;
    EXPECT_EQ(MyLogGui::BoxText(shown), seen.message);
}

TEST_F(GuiAskerTest, OnGuiThreadTheBoxIsShownDirectly)
{
    asker.SetParent(progress);
    SeenBox seen;
    int answer = -1;
    wxTEST_DIALOG(answer = asker.Ask("question", "Please Confirm", wxYES_NO | wxCANCEL),
                  ExpectQuestion(wxID_YES, &seen));
    EXPECT_EQ(answer, wxYES);
    EXPECT_TRUE(seen.onGuiThread);
    EXPECT_EQ(seen.parent, progress);
}

// While the worker waits for an answer, the GUI thread can take every lock
// of the shared state (as its progress timer does): the waiting worker holds
// none, and the worker still goes on after the answer.
TEST_F(GuiAskerTest, WaitingWorkerHoldsNoLock)
{
    WorkerStatus status;
    asker.SetParent(progress);
    std::atomic<int> answer{-1};
    std::atomic<bool> reportedAfter{false};
    SeenBox seen;
    wxString seenText;
    int seenProgress = 0;
    auto duringQuestion = [&] {
        status.Read(seenText, seenProgress);
        status.RequestCancel();
    };
    wxTEST_DIALOG(
        {
            std::thread worker([&] {
                status.SetWorkerStatus("Importing file 2 of 3.", 33);
                answer = asker.Ask("question", "Please Confirm", wxYES_NO);
                status.SetWorkerStatus("Importing file 3 of 3.", 66);
                reportedAfter = status.IsCancelRequested();
            });
            test::PumpUntil([&] { return answer != -1; }, 10000);
            worker.join();
        },
        ExpectQuestion(wxID_YES, &seen, duringQuestion));
    EXPECT_EQ(answer, wxYES);
    EXPECT_EQ(seenText, "Importing file 2 of 3.");
    EXPECT_EQ(seenProgress, 33);
    EXPECT_TRUE(reportedAfter);
    EXPECT_EQ(status.GetMessage(), "Importing file 3 of 3.");
}

// GTK, reached at run time (the program is linked with it through the
// toolkit; the tests get no GTK headers): enough to find an open message box,
// read its transient parent and press one of its buttons.
struct Gtk {
    struct List {
        void* data;
        List* next;
        List* prev;
    };
    template <class F>
    static F Get(const char* name)
    {
        return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
    List* (*listToplevels)() = Get<List* (*)()>("gtk_window_list_toplevels");
    void (*listFree)(List*) = Get<void (*)(List*)>("g_list_free");
    unsigned long (*messageDialogType)() = Get<unsigned long (*)()>("gtk_message_dialog_get_type");
    int (*isA)(void*, unsigned long) = Get<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    int (*visible)(void*) = Get<int (*)(void*)>("gtk_widget_get_visible");
    void* (*transientFor)(void*) = Get<void* (*)(void*)>("gtk_window_get_transient_for");
    void (*respond)(void*, int) = Get<void (*)(void*, int)>("gtk_dialog_response");

    bool Usable() const
    {
        return listToplevels && listFree && messageDialogType && isA && visible && transientFor &&
               respond;
    }
    // The visible message box, or null.
    void* OpenMessageBox() const
    {
        void* found = nullptr;
        List* all = listToplevels();
        for (List* item = all; item; item = item->next)
            if (isA(item->data, messageDialogType()) && visible(item->data))
                found = item->data;
        listFree(all);
        return found;
    }
};

// The box really shown by GTK: modal over the progress window, answered with
// its Yes button, no GTK warning on the way.
TEST_F(GuiAskerTest, RealBoxIsShownOverTheProgressWindow)
{
    Gtk gtk;
    if (!gtk.Usable())
        GTEST_SKIP() << "GTK functions not reachable";
    constexpr int GtkResponseYes = -8;
    asker.SetParent(progress);
    void* transientParent = nullptr;
    bool pressed = false;
    wxTimer presser;
    presser.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (pressed)
            return;
        if (void* box = gtk.OpenMessageBox()) {
            pressed = true;
            transientParent = gtk.transientFor(box);
            gtk.respond(box, GtkResponseYes);
        }
    });
    presser.Start(50);

    StderrCapture capture;
    const int answer = AskFromWorker("Import longitude does not match.", wxYES_NO | wxCANCEL);
    const std::string err = capture.Text();
    presser.Stop();

    EXPECT_TRUE(pressed);
    EXPECT_EQ(answer, wxYES);
    EXPECT_EQ(transientParent, static_cast<void*>(progress->GetHandle()));
    EXPECT_FALSE(HasToolkitWarning(err)) << err;
}

// A worker told to stop while its question is still queued gets the safe
// answer and the box is never shown afterwards.
TEST_F(GuiAskerTest, StoppedWorkerGivesUpWithSafeAnswer)
{
    class Asking : public wxThread {
    public:
        Asking(GuiAsker& asker) : wxThread(wxTHREAD_JOINABLE), m_asker(asker) {}
        ExitCode Entry() override
        {
            answer = m_asker.Ask("question", "Please Confirm", wxYES_NO | wxCANCEL);
            return nullptr;
        }
        std::atomic<int> answer{-1};

    private:
        GuiAsker& m_asker;
    };
    Asking thread(asker);
    ASSERT_EQ(thread.Run(), wxTHREAD_NO_ERROR);
    wxMilliSleep(200);           // the question is queued; the GUI thread is not pumping
    thread.Delete(nullptr, wxTHREAD_WAIT_BLOCK);
    EXPECT_EQ(thread.answer, wxCANCEL);
    SeenBox seen;
    // No box may appear when the queued call finally runs.
    wxTEST_DIALOG(test::PumpUntilIdle(), ExpectQuestion(wxID_YES, &seen).Optional());
    EXPECT_FALSE(seen.shown);
}

}  // namespace
