// Set-up shared by the fuzzers.
#include "FuzzSupport.h"

#include "WeatherList.h"

#include <wx/app.h>
#include <wx/convauto.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Gives the fuzz targets a started wx and a scratch file to load from. FuzzInit has to run before
// FuzzWriteTempFile, since it sets this folder; FuzzLoadFile makes both calls in that order. The
// folder lasts for the whole process and is removed at exit.
std::string g_home;

void RemoveHome()
{
    std::error_code ec;
    // If mkdtemp failed, g_home is "/tmp" itself; the prefix test keeps that from being deleted.
    if (g_home.rfind("/tmp/nimbrel-fuzz-", 0) == 0)
        std::filesystem::remove_all(g_home, ec);
}

// A wx assertion is a bug the fuzzer should report, not a dialog or a note.
void AbortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& msg)
{
    fprintf(stderr, "wx assertion failed: %s:%d in %s: %s %s\n", file.utf8_string().c_str(),
            line, func.utf8_string().c_str(), cond.utf8_string().c_str(),
            msg.utf8_string().c_str());
    // Aborting raises a signal, which makes the fuzzer keep the input that led here.
    abort();
}

}  // namespace

void FuzzInit()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    char pattern[] = "/tmp/nimbrel-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    g_home = dir ? dir : "/tmp";
    atexit(RemoveHome);
    setenv("HOME", g_home.c_str(), 1);
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
        unsetenv(v);

    wxAppConsole* app = new wxAppConsole;
    wxApp::SetInstance(app);
    // Static, because wxEntryStart takes argc by reference and the application may use the
    // arguments after this function returns.
    static int argc = 1;
    static wxChar arg0[] = wxT("nimbrel_fuzz");
    static wxChar* argv[] = {arg0, nullptr};
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "wx initialisation failed\n");
        abort();
    }
    app->SetAppName("Nimbrel");
    app->SetAppDisplayName("Nimbrel");
    app->SetVendorName("Tarvelon Software");
    wxConvAuto::SetFallbackEncoding(wxFONTENCODING_CP1252);
    wxSetAssertHandler(AbortOnAssert);

    // Every reader reports its failures through the log: keep the output quiet.
    wxLog::DontCreateOnDemand();
    // SetActiveTarget hands back the old target, which the caller then owns. Creation on demand is
    // turned off first, or wx would make a new one.
    delete wxLog::SetActiveTarget(nullptr);
    wxLog::EnableLogging(false);
}

wxString FuzzWriteTempFile(const uint8_t* data, size_t size, const char* ext)
{
    const std::string path = g_home + "/fuzz-input." + ext;
    FILE* f = fopen(path.c_str(), "wb");
    if (f) {
        // An empty input still leaves an empty file, since "wb" has already truncated it.
        if (size > 0)
            fwrite(data, 1, size, f);
        fclose(f);
    }
    return wxString::FromUTF8(path);
}

void FuzzLoadFile(const uint8_t* data, size_t size, const char* ext,
                  bool (WeatherList::*load)(wxString))
{
    FuzzInit();
    const wxString path = FuzzWriteTempFile(data, size, ext);
    WeatherList list;
    (list.*load)(path);
}
