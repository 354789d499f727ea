// The help book's sources: every contents and index entry leads to a page of
// the book, and to an anchor that the page has; every page is in the
// project's file list, so that it is zipped into Nimbrel.htb; and no page
// holds a word too long for the help window to show whole.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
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

// The text that the help window shows of a page, with a blank wherever wxHTML
// may start a new line: at white space, and at a tag that begins or ends a
// block (paragraph, list item, heading, line break, ...). Inline tags (<b>,
// <tt>, <a>, ...) join the text around them, as wxHTML does; an entity is
// the one character it stands for, and &nbsp; joins its neighbours too.
std::string ShownText(const std::string& html)
{
    static const std::set<std::string> blocks = {
        "p",  "br", "hr", "div", "blockquote", "pre", "center", "h1", "h2", "h3",
        "h4", "h5", "h6", "ul", "ol", "li",  "dl",  "dt",    "dd", "table", "tr",
        "td", "th", "body"};
    std::string text;
    size_t pos = html.find("<body");
    if (pos == std::string::npos)
        pos = 0;
    while (pos < html.size()) {
        const char c = html[pos];
        if (c == '<') {
            const size_t end = html.find('>', pos);
            if (end == std::string::npos)
                break;
            std::string name;
            for (size_t i = pos + 1; i < end; ++i) {
                const char n = html[i];
                if (n == '/' && name.empty())
                    continue;
                if (!std::isalnum(static_cast<unsigned char>(n)))
                    break;
                name += static_cast<char>(std::tolower(static_cast<unsigned char>(n)));
            }
            if (blocks.count(name))
                text += ' ';
            pos = end + 1;
        } else if (c == '&') {
            const size_t end = html.find(';', pos);
            const bool entity = end != std::string::npos && end - pos <= 8;
            text += entity && html.compare(pos, end - pos, "&nbsp") == 0 ? '_' : 'x';
            pos = entity ? end + 1 : pos + 1;
        } else {
            text += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
            ++pos;
        }
    }
    return text;
}

// The longest run of characters (UTF-8 code points) without a blank.
std::string LongestUnbrokenRun(const std::string& text)
{
    std::string longest, run;
    size_t longestLength = 0, runLength = 0;
    for (const char c : text) {
        if (c == ' ') {
            run.clear();
            runLength = 0;
            continue;
        }
        run += c;
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++runLength;
        if (runLength > longestLength) {
            longestLength = runLength;
            longest = run;
        }
    }
    return longest;
}

size_t CodePoints(const std::string& text)
{
    size_t n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

TEST(HelpBook, ShownTextBreaksOnlyWhereTheHelpWindowCan)
{
    EXPECT_EQ(LongestUnbrokenRun(ShownText("<body><p>a <tt>bb</tt>c-d/e</p></body>")), "bbc-d/e");
    EXPECT_EQ(LongestUnbrokenRun(ShownText("<body><dt>Exit</dt><dd>Closes</dd></body>")),
              "Closes");
    EXPECT_EQ(LongestUnbrokenRun(ShownText("<body>ab&nbsp;cd<br>xyzwv</body>")), "ab_cd");
    EXPECT_EQ(LongestUnbrokenRun(ShownText("<body>a&gt;b\n&apos;c</body>")), "axb");
    EXPECT_EQ(CodePoints(LongestUnbrokenRun(ShownText("<body>caf\xc3\xa9s</body>"))), 5u);
}

// wxHTML breaks a line only at white space or a block, never inside a word,
// and a word wider than the page runs past its right edge. The help window
// opens 700 pixels wide with the contents beside the page; the page keeps
// about 410 pixels for its text, which hold 46 characters of the typewriter
// font that addresses and file names are set in (Sans 10, the toolkit's
// default). 40 characters leave room for a somewhat larger desktop font.
TEST(HelpBook, NoPageHoldsAWordWiderThanTheHelpWindow)
{
    constexpr size_t MaxUnbrokenCharacters = 40;
    const std::set<std::string> files = ProjectFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& page : files) {
        const std::string html = ReadHelpFile(page);
        ASSERT_FALSE(html.empty()) << page;
        const std::string run = LongestUnbrokenRun(ShownText(html));
        EXPECT_LE(CodePoints(run), MaxUnbrokenCharacters) << page << ": " << run;
    }
}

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
