/*
 * Drives the wx event loop by hand from test code. Both waiting functions repeat the same pump
 * pass with a 5 ms sleep after it, until their condition holds or their time limit has passed.
 */
#include "GuiTestSupport.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace test {

namespace {
// Runs one pass of pending events, with a temporary loop when none is running.
void PumpOnce()
{
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active) {
        while (active->Pending())
            active->Dispatch();
        wxTheApp->ProcessPendingEvents();
        active->ProcessIdle();
        return;
    }
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);
    while (loop.Pending())
        loop.Dispatch();
    wxTheApp->ProcessPendingEvents();
    loop.ProcessIdle();
}
}  // namespace

void PumpUntilIdle(int maxMs)
{
    wxStopWatch sw;
    // Three quiet passes in a row are needed: counts of 1, 2 and then a pending event set quiet
    // back to 0 and the run starts over.
    for (int quiet = 0; quiet < 3 && sw.Time() < maxMs;) {
        wxEventLoopBase* active = wxEventLoopBase::GetActive();
        const bool busy = (active && active->Pending()) || wxTheApp->HasPendingEvents();
        PumpOnce();
        quiet = busy ? 0 : quiet + 1;
        wxMilliSleep(5);
    }
}

bool PumpUntil(const std::function<bool()>& cond, int timeoutMs)
{
    wxStopWatch sw;
    while (!cond()) {
        if (sw.Time() > timeoutMs)
            return cond();
        PumpOnce();
        wxMilliSleep(5);
    }
    return true;
}

}  // namespace test
