// Process set-up shared by the two test mains.
#pragma once

#include <string>

namespace test {
// Points HOME at a fresh temporary folder and drops the XDG variables, so that
// no test reads or writes a real user's files. Returns the folder.
std::string MakeTestHome();
// Removes the folder made by MakeTestHome.
void RemoveTestHome(const std::string& home);
// Makes a wx assertion fail the running test instead of showing a box.
void InstallAssertHandler();
}  // namespace test
