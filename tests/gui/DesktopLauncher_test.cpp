// The real launcher of the file manager, with PATH pointed at folders the
// test makes: a missing file manager is found out before anything starts,
// and a present one gets the folder as one argument.
#include "DesktopLauncher.h"
#include "Platform.h"
#include "CommandTestSupport.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <sys/stat.h>

namespace {

// Sets PATH while it lives.
class PathScope {
public:
    // wxGetEnv writes into m_saved while m_had is being initialised, which works only because
    // m_saved is declared first and is already constructed.
    explicit PathScope(const wxString& path) : m_had(wxGetEnv("PATH", &m_saved))
    {
        wxSetEnv("PATH", path);
    }
    ~PathScope()
    {
        if (m_had)
            wxSetEnv("PATH", m_saved);
        else
            wxUnsetEnv("PATH");
    }

private:
    wxString m_saved;
    bool m_had;
};

bool WriteScript(const wxString& path, const std::string& text, bool executable)
{
    if (!test::WriteBytes(path, text))
        return false;
    // chmod sets the exact mode whatever the umask is; 0644 has no execute bit for anyone.
    return chmod(path.fn_str(), executable ? 0755 : 0644) == 0;
}

TEST(DesktopLauncher, FindsOnlyAnExecutableFileOfThatNameInPath)
{
    test::TempDir dir;
    // Each of the three folders gets an entry called "tool": a plain file, an executable script
    // and a folder.
    const wxString plain = dir.File("plain"), script = dir.File("bin"), folder = dir.File("dir");
    for (const wxString& f : {plain, script, folder})
        ASSERT_TRUE(wxFileName::Mkdir(f));
    ASSERT_TRUE(WriteScript(plain + "/tool", "#!/bin/sh\n", false));
    ASSERT_TRUE(WriteScript(script + "/tool", "#!/bin/sh\n", true));
    ASSERT_TRUE(wxFileName::Mkdir(folder + "/tool"));

    struct Case {
        wxString path;
        wxString name;
        wxString found;
    };
    // In the second row the search passes the plain file and then the folder before it reaches the
    // script. In the last row dir/bin/tool does exist and is executable, so only the slash in the
    // name rules it out.
    const Case cases[] = {
        {script, "tool", script + "/tool"},
        {plain + ":" + folder + ":" + script, "tool", script + "/tool"},  // the first that runs
        {plain, "tool", ""},                                              // not executable
        {folder, "tool", ""},                                             // a folder
        {dir.Path(), "tool", ""},                                         // not searched below
        {"", "tool", ""},
        {script, "other", ""},
        {script, "", ""},
        {dir.Path(), "bin/tool", ""},  // names only, no paths
    };
    for (const Case& c : cases) {
        PathScope path(c.path);
        EXPECT_EQ(DesktopLauncher::FindProgram(c.name), c.found) << c.path << " " << c.name;
    }
}

TEST(DesktopLauncher, NoFileManagerInPathFailsBeforeStartingAnything)
{
    test::TempDir empty, data;
    test::StderrCapture err;
    {
        PathScope path(empty.Path());
        EXPECT_FALSE(DesktopLauncher::OpenFolder(data.Path()));
        // Leaves time for a wrongly started child to write its error while stderr is still
        // captured.
        test::PumpUntilIdle(500);
    }
    // wxWidgets' forked child reports a failed start on stderr with the word execvp, so its
    // absence shows that no start was tried.
    EXPECT_EQ(err.Text().find("execvp"), std::string::npos);
}

TEST(DesktopLauncher, TheFileManagerInPathGetsTheFolderAsOneArgument)
{
    test::TempDir bin, data;
    const wxString seen = bin.File("seen.txt");
    // The script prints the argument count and each argument, every one followed by "|". It writes
    // to a .part file and renames it, so the wait below cannot see half the text.
    const std::string script = "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" +
                               seen.utf8_string() + ".part'\nmv '" + seen.utf8_string() +
                               ".part' '" + seen.utf8_string() + "'\n";
    ASSERT_TRUE(WriteScript(bin.File(Platform::FileManagerProgram), script, true));
    // Passed through a shell unquoted, this name would be split at its spaces and the part after
    // the semicolon run as a command.
    const wxString folder = data.File("My \"weather\" data; $(echo x)");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    {
        // The fake file manager's folder comes first so that it wins; the system folders stay
        // because the script needs mv.
        PathScope path(bin.Path() + ":/usr/bin:/bin");
        EXPECT_TRUE(DesktopLauncher::OpenFolder(folder));
    }
    ASSERT_TRUE(test::PumpUntil([&] { return wxFileExists(seen); }, 10000));
    wxString text;
    wxFFile(seen).ReadAll(&text);
    EXPECT_EQ(text, "1|" + folder + "|");
}

}  // namespace
