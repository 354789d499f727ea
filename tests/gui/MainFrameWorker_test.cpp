// The main window as the host of an import worker: status, cancel flag and
// end event, reached from another thread.
#include "GuiTestSupport.h"
#include "MainFrame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Checks what a worker thread and the GUI thread pass to each other through the main window. The
// worker side uses the WorkerHost interface, the GUI side the frame's Worker member or a bound
// event handler. Each test joins its thread before it checks the outcome, so plain locals can be
// shared without a lock.
class MainFrameWorkerTest : public testing::Test {
protected:
    void SetUp() override { m_frame = new MainFrame(nullptr, wxID_ANY); }
    void TearDown() override
    {
        m_frame->Destroy();
        test::PumpUntilIdle();
    }
    MainFrame* m_frame = nullptr;
};

TEST_F(MainFrameWorkerTest, StatusSetOnAWorkerThreadIsReadOnTheGuiThread)
{
    WorkerHost* host = m_frame;
    std::thread worker([host] { host->SetWorkerStatus("Importing file 3 of 12.", 16); });
    // The join puts the worker's write before the read below, so the text and the 16 are compared
    // only once both are set.
    worker.join();

    wxString message;
    int progress = 0;
    m_frame->Worker.Read(message, progress);
    EXPECT_EQ(message, "Importing file 3 of 12.");
    EXPECT_EQ(progress, 16);
}

TEST_F(MainFrameWorkerTest, CancelRequestReachesTheWorker)
{
    WorkerHost* host = m_frame;
    bool seenBefore = true;
    std::thread before([&] { seenBefore = host->IsCancelRequested(); });
    before.join();
    EXPECT_FALSE(seenBefore);

    m_frame->Worker.RequestCancel();
    bool seenAfter = false;
    // The flag is read from a fresh thread again, so the request made on the GUI thread has to
    // cross over to it.
    std::thread after([&] { seenAfter = host->IsCancelRequested(); });
    after.join();
    EXPECT_TRUE(seenAfter);
}

TEST_F(MainFrameWorkerTest, EndEventQueuedFromAWorkerThreadArrivesOnTheGuiThread)
{
    int received = 0;
    int value = 0;
    bool onGuiThread = false;
    m_frame->Bind(wxEVT_THREAD, [&](wxThreadEvent& event) {
        ++received;
        value = event.GetInt();
        onGuiThread = wxThread::IsMain();
    }, MainFrame::ID_WORKER);

    WorkerHost* host = m_frame;
    std::thread worker([host] {
        auto* event = new wxThreadEvent(wxEVT_THREAD, MainFrame::ID_WORKER);
        event->SetInt(-1);
        host->QueueWorkerEvent(event);
    });
    worker.join();

    // Queuing only posts the event: the handler runs when the GUI thread pumps its loop here,
    // after the worker has ended.
    ASSERT_TRUE(test::PumpUntil([&] { return received > 0; }));
    EXPECT_EQ(received, 1);
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(onGuiThread);
    EXPECT_EQ(MainFrame::ID_WORKER, 133);
}

}  // namespace
