// The help book's sources: every contents and index entry leads to a page of
// the book, and to an anchor that the page has; every page is in the
// project's file list, so that it is zipped into Nimbrel.htb.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string HelpFolder()
{
    return std::string(NIMBREL_TEST_DATA) + "/../../resources/help/";
}

std::string ReadHelpFile(const std::string& name)
{
    std::ifstream in(HelpFolder() + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The "Local" values of a contents or index file: "page.html" or "page.html#anchor".
std::vector<std::string> Targets(const std::string& sitemap)
{
    std::vector<std::string> targets;
    const std::regex local(R"re(<param\s+name="Local"\s+value="([^"]*)")re",
                           std::regex::icase);
    for (auto it = std::sregex_iterator(sitemap.begin(), sitemap.end(), local);
         it != std::sregex_iterator(); ++it)
        targets.push_back((*it)[1]);
    return targets;
}

// The pages listed under [FILES] in the project file.
std::set<std::string> ProjectFiles()
{
    std::istringstream project(ReadHelpFile("Nimbrel.hhp"));
    std::set<std::string> files;
    bool inFiles = false;
    for (std::string line; std::getline(project, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[')
            inFiles = line == "[FILES]";
        else if (inFiles && !line.empty())
            files.insert(line);
    }
    return files;
}

}  // namespace

TEST(HelpBook, EveryContentsAndIndexEntryLeadsToAPageAndItsAnchor)
{
    const std::set<std::string> files = ProjectFiles();
    ASSERT_FALSE(files.empty());
    for (const char* sitemap : {"Nimbrel.hhc", "Nimbrel.hhk"}) {
        const std::vector<std::string> targets = Targets(ReadHelpFile(sitemap));
        EXPECT_GE(targets.size(), 8u) << sitemap;
        for (const std::string& target : targets) {
            const std::string page = target.substr(0, target.find('#'));
            EXPECT_TRUE(files.count(page)) << sitemap << ": " << target << " is not in the book";
            const std::string html = ReadHelpFile(page);
            ASSERT_FALSE(html.empty()) << sitemap << ": " << target;
            if (target.find('#') != std::string::npos) {
                const std::string anchor = target.substr(target.find('#') + 1);
                EXPECT_NE(html.find("name=\"" + anchor + "\""), std::string::npos)
                    << sitemap << ": " << page << " has no anchor " << anchor;
            }
        }
    }
}

TEST(HelpBook, LinksBetweenPagesLeadToPagesAndAnchorsOfTheBook)
{
    const std::set<std::string> files = ProjectFiles();
    const std::regex link(R"re(<a\s+href="([^"]+)")re", std::regex::icase);
    for (const std::string& page : files) {
        const std::string html = ReadHelpFile(page);
        for (auto it = std::sregex_iterator(html.begin(), html.end(), link);
             it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[1];
            const std::string linked = target.substr(0, target.find('#'));
            const std::string name = linked.empty() ? page : linked;
            ASSERT_TRUE(files.count(name)) << page << " links to " << target;
            if (target.find('#') != std::string::npos) {
                const std::string anchor = target.substr(target.find('#') + 1);
                EXPECT_NE(ReadHelpFile(name).find("name=\"" + anchor + "\""), std::string::npos)
                    << page << " links to " << target;
            }
        }
    }
}
