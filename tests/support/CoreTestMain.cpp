// Test main of the non-GUI tests: wx base initialised, HOME in a temporary folder.
#include "TestMainCommon.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/convauto.h>
#include <wx/init.h>

#include <cstdio>


int main(int argc, char** argv)
{
    const std::string home = test::MakeTestHome();
    // GoogleTest takes its own --gtest flags out of argv here, so wx does not get to parse them.
    testing::InitGoogleTest(&argc, argv);

    // Set before wxEntryStart, which otherwise makes an app object of its own; wxEntryCleanup
    // deletes this one, so it lives on the heap.
    wxAppConsole* app = new wxAppConsole;
    wxApp::SetInstance(app);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "wx initialisation failed\n");
        return 2;
    }
    app->SetAppName("Nimbrel");
    app->SetAppDisplayName("Nimbrel");
    app->SetVendorName("Tarvelon Software");
    app->SetVendorDisplayName("Tarvelon Software");
    wxConvAuto::SetFallbackEncoding(wxFONTENCODING_CP1252);
    test::InstallAssertHandler();

    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    test::RemoveTestHome(home);
    return result;
}
