/*
 * Gives the benchmark process a temporary home folder and a console wx application, then runs the
 * registered benchmarks. main calls BenchHome before the benchmark library starts, so the
 * environment is set before a benchmark body runs; later calls only return the path kept in the
 * static.
 */
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/convauto.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

const std::string& BenchHome()
{
    static const std::string home = [] {
        char pattern[] = "/tmp/nimbrel-bench-XXXXXX";
        const char* dir = mkdtemp(pattern);
        std::string path = dir ? dir : "/tmp";
        // Only a folder that mkdtemp made is removed at exit; the /tmp fallback must not reach
        // remove_all.
        if (dir) {
            // Kept apart from this static, which is gone by the time the
            // exit handlers run.
            static char removeAtExit[sizeof pattern];
            std::memcpy(removeAtExit, pattern, sizeof pattern);
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(removeAtExit, ignored);
            });
        }
        setenv("HOME", path.c_str(), 1);
        // XDG variables that are set take precedence over HOME and would lead out of the temporary
        // folder.
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
            unsetenv(v);
        if (!wxTheApp) {
            auto* app = new wxAppConsole;
            wxApp::SetInstance(app);
            static int argc = 1;
            static wxChar arg0[] = wxT("nimbrel_bench");
            static wxChar* argv[] = {arg0, nullptr};
            wxEntryStart(argc, argv);
            app->SetAppName("Nimbrel");
            app->SetVendorName("Tarvelon Software");
        }
        wxConvAuto::SetFallbackEncoding(wxFONTENCODING_CP1252);
        // SetActiveTarget hands back the previous target, which the caller then owns.
        delete wxLog::SetActiveTarget(nullptr);
        wxLog::EnableLogging(false);
        return path;
    }();
    return home;
}

int main(int argc, char** argv)
{
    BenchHome();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
