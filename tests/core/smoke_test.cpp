/*
 * Checks that the test harness gives a temporary home folder, a named wxApp and a TempDir whose
 * files round-trip.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>

TEST(Harness, HomeIsATemporaryFolderAndAppIsNamed)
{
    EXPECT_TRUE(wxGetHomeDir().StartsWith("/tmp/nimbrel-test-"));
    EXPECT_EQ(wxTheApp->GetAppName(), "Nimbrel");
    test::TempDir dir;
    EXPECT_TRUE(test::WriteBytes(dir.File("a"), "xy"));
    EXPECT_EQ(test::ReadBytes(dir.File("a")), "xy");
}
