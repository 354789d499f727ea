// Helpers for tests that run real windows under Xvfb.
#pragma once

#include <functional>

namespace test {
// Processes pending events until the event loop has nothing left to do
// (or maxMs milliseconds have passed).
void PumpUntilIdle(int maxMs = 2000);
// Processes events until cond() is true or timeoutMs passed; returns cond().
bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 5000);
}  // namespace test
