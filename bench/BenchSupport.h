// Set-up shared by the benchmarks.
#pragma once

#include <string>

// wx base set up as the program has it (application name, text fallback),
// with HOME in a temporary folder, removed at exit, so that the program log
// of the runs never lands in a real user's folder. Returns that folder.
const std::string& BenchHome();
