// The shared foundation (Common/) stands on its own: none of its sources
// includes a header of the program (app/), so another program can take it
// as it is.
#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/textfile.h>

#include <string>

namespace {

wxString SourceFolder(const wxString& name)
{
    // NIMBREL_TEST_DATA is <source>/tests/data.
    wxFileName folder = wxFileName::DirName(NIMBREL_TEST_DATA);
    folder.RemoveLastDir();
    folder.RemoveLastDir();
    folder.AppendDir(name);
    return folder.GetPath();
}

TEST(Layering, TheSharedFoundationIncludesNoHeaderOfTheProgram)
{
    const wxString common = SourceFolder("Common");
    const wxString app = SourceFolder("app");
    ASSERT_TRUE(wxDirExists(common)) << common;
    ASSERT_TRUE(wxDirExists(app)) << app;

    wxArrayString sources;
    wxDir::GetAllFiles(common, &sources, "*.cpp", wxDIR_FILES);
    wxDir::GetAllFiles(common, &sources, "*.h", wxDIR_FILES);
    ASSERT_GE(sources.size(), 20u);

    wxRegEx include("^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"");
    ASSERT_TRUE(include.IsValid());
    size_t includes = 0;
    for (const wxString& source : sources) {
        wxTextFile file(source);
        ASSERT_TRUE(file.Open()) << source;
        for (wxString line = file.GetFirstLine(); !file.Eof(); line = file.GetNextLine()) {
            if (!include.Matches(line))
                continue;
            ++includes;
            const wxString header = include.GetMatch(line, 1);
            // Found beside the source (the foundation's own) or, failing
            // that, among the program's headers.
            const bool own = wxFileExists(wxFileName(common, header).GetFullPath());
            const bool program = wxFileExists(wxFileName(app, header).GetFullPath());
            EXPECT_FALSE(program && !own)
                << wxFileName(source).GetFullName() << " includes the program's " << header;
        }
    }
    EXPECT_GT(includes, 20u);
}

}  // namespace
