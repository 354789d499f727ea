// Process set-up shared by the two test mains.
#include "TestMainCommon.h"

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

#include <cstdlib>
#include <filesystem>

namespace test {

std::string MakeTestHome()
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/nimbrel-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    std::string home = dir ? dir : "/tmp";
    setenv("HOME", home.c_str(), 1);
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
        unsetenv(v);
    return home;
}

void RemoveTestHome(const std::string& home)
{
    std::error_code ec;
    // Only a folder with the prefix used by MakeTestHome is deleted. When mkdtemp failed, home is
    // plain "/tmp", which does not match and stays.
    if (home.rfind("/tmp/nimbrel-test-", 0) == 0)
        std::filesystem::remove_all(home, ec);
}

static void FailOnAssert(const wxString& file, int line, const wxString& func,
                         const wxString& cond, const wxString& msg)
{
    // This records a non-fatal failure at the place of the assertion, so the test keeps running.
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assertion failed in " << func.utf8_string() << ": " << cond.utf8_string()
        << " " << msg.utf8_string();
}

void InstallAssertHandler()
{
    wxSetAssertHandler(FailOnAssert);
}

}  // namespace test
