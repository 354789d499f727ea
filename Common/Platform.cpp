// The operating-system services of the Linux build (see Platform.h).
#include "Platform.h"

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <clocale>

namespace Platform {

namespace {
wxString AppName()
{
    return wxTheApp ? wxTheApp->GetAppName() : wxString("Nimbrel");
}

wxString VendorName()
{
    return wxTheApp ? wxTheApp->GetVendorName() : wxString();
}
}  // namespace

wxFontEncoding TextFallbackEncoding()
{
    return wxFONTENCODING_CP1252;
}

void InitStandardPaths()
{
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_Classic);
}

wxString UserDataFolder()
{
    return wxStandardPaths::Get().GetUserDataDir();
}

wxString DocumentsFolder()
{
    return wxStandardPaths::Get().GetDocumentsDir();
}

wxString AppDocumentsFolder()
{
    return wxStandardPaths::Get().GetAppDocumentsDir();
}

wxString ProgramFolder()
{
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

wxString PreferencesFileName()
{
    return AppName() + ".ini";
}

wxFileName PreferencesFile()
{
    return wxFileName(UserDataFolder(), PreferencesFileName());
}

wxFileConfig* NewPreferencesConfig()
{
    // The toolkit writes the file only into an existing folder.
    const wxFileName file = PreferencesFile();
    if (!file.DirExists()) {
        wxLogNull quiet;  // a failure shows when the preferences are saved
        wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, 0);
    }
    // The local file is named explicitly: left to itself the toolkit would
    // call it "Nimbrel.conf".
    return new wxFileConfig(AppName(), VendorName(), file.GetFullPath(),
                            wxEmptyString, wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_SUBDIR);
}

wxString HelpBookPath()
{
    return wxFileName(ProgramFolder(), AppName(), "htb").GetFullPath();
}

bool OpenFolderInFileManager(const wxString& folder)
{
    if (folder.empty() || !wxFileName::DirExists(folder))
        return false;
    const wxString program("xdg-open");
    const wchar_t* argv[] = {program.wc_str(), folder.wc_str(), nullptr};
    wxLogNull quiet;
    return wxExecute(argv, wxEXEC_ASYNC) > 0;
}

bool IsWindows62OrLater()
{
    return false;
}

void KeepNumbersInCLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace Platform
