// Test main of the GUI tests: the program's application object set up as at
// start-up but without its windows, HOME in a temporary folder.
#include "MainApp.h"
#include "TestMainCommon.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <cstdio>

int main(int argc, char** argv)
{
    const std::string home = test::MakeTestHome();
    testing::InitGoogleTest(&argc, argv);

    MainApp* app = new MainApp;
    wxApp::SetInstance(app);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "wx initialisation failed (is DISPLAY set?)\n");
        return 2;
    }
    app->InitProcess();
    test::InstallAssertHandler();

    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    test::RemoveTestHome(home);
    return result;
}
