// Rules the sources keep: the shared foundation (Common/) stands on its own,
// none of its sources including a header of the program (app/), so another
// program can take it as it is; and no window is cast with the toolkit's
// checked-cast macros, which cast before they check.
#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/textfile.h>

#include <string>

namespace {

// Every .cpp and .h file in the folder and the folders below it.
wxArrayString SourcesIn(const wxString& folder)
{
    wxArrayString sources;
    wxDir::GetAllFiles(folder, &sources, "*.cpp");
    wxDir::GetAllFiles(folder, &sources, "*.h");
    return sources;
}

wxString SourceFolder(const wxString& name)
{
    // NIMBREL_TEST_DATA is <source>/tests/data.
    wxFileName folder = wxFileName::DirName(NIMBREL_TEST_DATA);
    folder.RemoveLastDir();
    folder.RemoveLastDir();
    folder.AppendDir(name);
    return folder.GetPath();
}

TEST(SourceRules, TheSharedFoundationIncludesNoHeaderOfTheProgram)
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

// The toolkit's checked cast of p to T static_casts p to T* before it asks its
// class information, so handing it a window of another class is undefined
// behaviour (the sanitizer stops on it): dynamic_cast asks first.
TEST(SourceRules, NoWindowIsCastWithTheToolkitsCastMacros)
{
    const std::string macros[] = {std::string("wx") + "DynamicCast(",
                                  std::string("wx") + "StaticCast(",
                                  std::string("wx") + "DynamicCastThis("};
    size_t files = 0;
    for (const char* name : {"app", "Common", "tests", "bench", "fuzz"}) {
        const wxString folder = SourceFolder(name);
        if (!wxDirExists(folder))
            continue;
        for (const wxString& source : SourcesIn(folder)) {
            ++files;
            wxTextFile file(source);
            ASSERT_TRUE(file.Open()) << source;
            size_t number = 0;
            for (wxString line = file.GetFirstLine(); !file.Eof(); line = file.GetNextLine()) {
                ++number;
                for (const std::string& macro : macros)
                    EXPECT_EQ(line.utf8_string().find(macro), std::string::npos)
                        << source << ":" << number << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 100u);
}

}  // namespace
