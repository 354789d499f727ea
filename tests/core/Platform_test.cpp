// The platform layer: folders and the preferences file of the Linux build.
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <memory>

TEST(Platform, FoldersFollowTheClassicLayoutUnderHome)
{
    const wxString home = wxGetHomeDir();
    EXPECT_EQ(Platform::UserDataFolder(), home + "/.Nimbrel");
    EXPECT_EQ(Platform::DocumentsFolder(), home);  // no XDG user folders in the test HOME
    EXPECT_EQ(Platform::HelpBookPath(), Platform::ProgramFolder() + "/Nimbrel.htb");
}

TEST(Platform, AppDocumentsFolderIsTheApplicationsFolderOnlyWhenItExists)
{
    const wxString documents = Platform::DocumentsFolder();
    const wxString own = documents + "/Nimbrel";
    wxFileName::Rmdir(own, wxPATH_RMDIR_RECURSIVE);
    EXPECT_EQ(Platform::AppDocumentsFolder(), documents);
    ASSERT_TRUE(wxFileName::Mkdir(own));
    EXPECT_EQ(Platform::AppDocumentsFolder(), own);
    wxFileName::Rmdir(own, wxPATH_RMDIR_RECURSIVE);
}

TEST(Platform, PreferencesGoToNimbrelIniInTheUserDataFolder)
{
    const wxString folder = Platform::UserDataFolder();
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    {
        std::unique_ptr<wxFileConfig> config(Platform::NewPreferencesConfig());
        ASSERT_TRUE(config->Write("INIT/LAST_X", 1200L));
        ASSERT_TRUE(config->Flush());
    }
    EXPECT_TRUE(wxFileName::FileExists(folder + "/Nimbrel.ini"));
    EXPECT_FALSE(wxFileName::FileExists(folder + "/Nimbrel.conf"));
    EXPECT_NE(test::ReadBytes(folder + "/Nimbrel.ini").find("LAST_X=1200"), std::string::npos);

    std::unique_ptr<wxFileConfig> again(Platform::NewPreferencesConfig());
    EXPECT_EQ(again->ReadLong("INIT/LAST_X", -1), 1200);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

TEST(Platform, OpeningAMissingFolderFailsWithoutStartingAnything)
{
    EXPECT_FALSE(Platform::OpenFolderInFileManager(wxGetHomeDir() + "/no such folder"));
    EXPECT_FALSE(Platform::OpenFolderInFileManager(wxEmptyString));
}
