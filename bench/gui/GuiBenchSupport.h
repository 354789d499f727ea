// Set-up of the window benchmarks: the program's application object with a
// temporary HOME, and event pumping.
#pragma once

#include <string>

// The temporary HOME of the run (removed at exit).
const std::string& GuiBenchHome();
// Handles pending events until there are none for a moment.
void PumpEvents();
