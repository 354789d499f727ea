// Entry point of the window benchmarks: the program's application object set
// up as at start-up but without its windows, HOME in a temporary folder.
#include "GuiBenchSupport.h"
#include "MainApp.h"

#include <benchmark/benchmark.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// Prepares a throwaway HOME, starts wxWidgets with a MainApp and runs the registered benchmarks.
// HOME is set before wx starts, so that paths derived from it fall in the temporary folder, and
// the XDG variables are cleared because they would take precedence. If the folder cannot be made,
// /tmp serves as HOME and is not removed.
const std::string& GuiBenchHome()
{
    static const std::string home = [] {
        char pattern[] = "/tmp/nimbrel-gui-bench-XXXXXX";
        const char* dir = mkdtemp(pattern);
        std::string path = dir ? dir : "/tmp";
        if (dir) {
            // The exit handler cannot capture, and pattern is gone by then, so the path is kept in
            // a static copy.
            static char removeAtExit[sizeof pattern];
            std::memcpy(removeAtExit, pattern, sizeof pattern);
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(removeAtExit, ignored);
            });
        }
        setenv("HOME", path.c_str(), 1);
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
            unsetenv(v);
        return path;
    }();
    return home;
}

void PumpEvents()
{
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);
    // Ends after three idle rounds in a row, 5 ms apart; a busy round starts the count again.
    for (int quiet = 0; quiet < 3;) {
        const bool busy = loop.Pending() || wxTheApp->HasPendingEvents();
        while (loop.Pending())
            loop.Dispatch();
        wxTheApp->ProcessPendingEvents();
        loop.ProcessIdle();
        quiet = busy ? 0 : quiet + 1;
        wxMilliSleep(5);
    }
}

int main(int argc, char** argv)
{
    GuiBenchHome();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MainApp* app = new MainApp;
    // Must come before wxEntryStart, which otherwise creates an application object itself.
    wxApp::SetInstance(app);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "wx initialisation failed (is DISPLAY set?)\n");
        return 2;
    }
    app->InitProcess();
    wxLog::EnableLogging(false);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
