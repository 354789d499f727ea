// kyJSON: loading from streams, saving files, the typed getters.
#include "kywxJSON.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The stream reads straight from the string's buffer without copying it, so text has to outlive
// the stream, which it does within this call. Passing the size explicitly lets empty text and
// bytes of any value through unchanged.
bool LoadText(const std::string& text, ordered_json& value)
{
    wxMemoryInputStream stream(text.data(), text.size());
    return kyJSON::LoadJSONFromFile(stream, value);
}

}  // namespace

// --- loading --------------------------------------------------------------

TEST(kyJSONLoad, ParsesObjectKeepingMemberOrderAndSkipsByteOrderMark)
{
    ordered_json value;
    // The three bytes before the brace are the UTF-8 byte order mark. Putting "b" ahead of "a"
    // matters: a container that sorted its keys would make begin() return "a" and fail the next
    // check.
    ASSERT_TRUE(LoadText("\xEF\xBB\xBF{\"b\": 1, \"a\": [2, 3]}", value));
    ASSERT_TRUE(value.is_object());
    EXPECT_EQ(value.begin().key(), "b");
    EXPECT_EQ(value["a"][1], 3);
}

TEST(kyJSONLoad, BadTextFailsWithLibraryMessageWithoutItsIdentifier)
{
    // In turn: nothing at all, only white space, a trailing comma, markup instead of JSON, three
    // opening brackets against two closing ones, and a string holding byte 0xFF, which can't occur
    // in UTF-8.
    const std::string cases[] = {"", "   \n\t ", "{\"a\": 1,}", "<p>blocked</p>", "[[[1]]",
                                 std::string("{\"a\": \"\xff\"}")};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // A new capture for each text keeps the count of one below from including messages of
        // earlier rounds.
        test::LogCapture log;
        ordered_json value = {{"kept", true}};
        EXPECT_FALSE(LoadText(text, value));
        EXPECT_EQ(value, (ordered_json{{"kept", true}})) << "a failed load leaves the value";
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].StartsWith("JSON: ")) << errors[0];
        // The library's exception text begins with a bracketed identifier such as
        // [json.exception.parse_error.101]. That part must be cut off while the readable "parse
        // error" wording after it stays.
        EXPECT_FALSE(errors[0].Contains("[json.exception")) << errors[0];
        EXPECT_TRUE(errors[0].Contains("parse error")) << errors[0];
    }
}

TEST(kyJSONLoad, StreamThatIsNotGoodFails)
{
    // The pointer is declared outside the block so that wxLogNull can end before the load. It
    // silences the message wxWidgets logs when the open fails, leaving the loader's own message as
    // the one captured.
    wxFFileInputStream* stream;
    {
        wxLogNull quiet;
        stream = new wxFFileInputStream("/nonexistent/folder/file.json", "rb");
    }
    std::unique_ptr<wxFFileInputStream> owner(stream);
    test::LogCapture log;
    ordered_json value;
    EXPECT_FALSE(kyJSON::LoadJSONFromFile(*stream, value));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "JSON file input stream error!");
}

// The first text is unclosed and would fail at any depth, so it guards against the stack
// overflowing. The second is balanced, valid JSON that only a depth limit can reject. With 200
// levels accepted and 300 refused, the limit has to lie between them.
TEST(kyJSONLoad, VeryDeepNestingIsRejectedWithoutOverflowingTheStack)
{
    test::LogCapture log;
    ordered_json value;
    EXPECT_FALSE(LoadText(std::string(200000, '['), value));
    EXPECT_FALSE(LoadText(std::string(300, '[') + std::string(300, ']'), value));
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(log.Errors()[1].StartsWith("JSON: ")) << log.Errors()[1];

    // Nesting of ordinary depth still loads.
    EXPECT_TRUE(LoadText(std::string(200, '[') + std::string(200, ']'), value));
}

// --- saving ---------------------------------------------------------------

TEST(kyJSONSave, WritesByteOrderMarkIndentOfThreeCrLfAndMemberOrder)
{
    test::TempDir dir;
    ordered_json value;
    value["b"] = 1;
    // The literal is split before C because C is a hex digit, and "\xB0C" would be read as one
    // oversized escape.
    value["a"] = {{"x", "\xC2\xB0" "C"}};
    const wxString path = dir.File("out.json");
    ASSERT_TRUE(kyJSON::SaveJSONToFile(wxFileName(path), value));
    EXPECT_EQ(test::ReadBytes(path),
              "\xEF\xBB\xBF{\r\n   \"b\": 1,\r\n   \"a\": {\r\n      \"x\": \"\xC2\xB0" "C\"\r\n"
              "   }\r\n}");
}

TEST(kyJSONSave, ReplacesAnExistingFileAndLeavesNoTemporaryFile)
{
    test::TempDir dir;
    const wxString path = dir.File("out.json");
    ASSERT_TRUE(test::WriteBytes(path, "old content"));
    // Mode 0640 differs from the 0644 a new file usually gets and from the 0600 typical of
    // temporary files, so a replacement that didn't copy the old mode would show up below.
    chmod(path.fn_str(), 0640);

    ASSERT_TRUE(kyJSON::SaveJSONToFile(wxFileName(path), ordered_json{{"n", 2}}));
    EXPECT_EQ(test::ReadBytes(path), "\xEF\xBB\xBF{\r\n   \"n\": 2\r\n}");
    struct stat st;
    ASSERT_EQ(stat(path.fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";

    // GetAllFiles includes hidden files and subfolders by default, so a leftover with a leading
    // dot would be counted too.
    wxArrayString files;
    wxDir::GetAllFiles(dir.Path(), &files);
    EXPECT_EQ(files.size(), 1u);
}

TEST(kyJSONSave, SerialisationErrorKeepsTheOldFile)
{
    test::TempDir dir;
    const wxString path = dir.File("out.json");
    ASSERT_TRUE(test::WriteBytes(path, "precious"));
    test::LogCapture log;
    // Byte 0xE9 opens a three-byte UTF-8 sequence, but the string ends there, so the library
    // throws while serialising. The old content can survive only if the target isn't truncated
    // before that point.
    ordered_json bad = {{"text", std::string("caf\xE9")}};  // not UTF-8
    EXPECT_FALSE(kyJSON::SaveJSONToFile(wxFileName(path), bad));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Errors()[0].StartsWith("JSON output error:\n")) << log.Errors()[0];
    EXPECT_EQ(test::ReadBytes(path), "precious");
    wxArrayString files;
    wxDir::GetAllFiles(dir.Path(), &files);
    EXPECT_EQ(files.size(), 1u);
}

TEST(kyJSONSave, UnopenableOrInvalidTargetsFail)
{
    test::TempDir dir;
    {
        const wxString path = dir.File("missing/out.json");
        test::LogCapture log;
        EXPECT_FALSE(kyJSON::SaveJSONToFile(wxFileName(path), ordered_json::object()));
        // Only the last message is compared, since the failed open may log one of its own first.
        ASSERT_FALSE(log.Errors().empty());
        EXPECT_EQ(log.Errors().back(), "Error saving to JSON file:\n" + path);
        EXPECT_FALSE(wxFileName::FileExists(path));
    }
    {
        test::LogCapture log;
        // An empty file name yields a single message, unlike the read-only case below, where a
        // failed open adds another.
        EXPECT_FALSE(kyJSON::SaveJSONToFile(wxFileName(), ordered_json::object()));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(log.Errors()[0].StartsWith("Error saving to JSON file:\n"));
    }
}

// The folder stays writable, so renaming a temporary file over the target would succeed despite
// mode 0444. The refusal therefore has to come from the target's own permissions.
TEST(kyJSONSave, ReadOnlyTargetIsRefusedAndLeftAsItWas)
{
    // Run as an ordinary user: root may write anything.
    test::TempDir dir;
    const wxString path = dir.File("ro.json");
    ASSERT_TRUE(test::WriteBytes(path, "read-only content"));
    chmod(path.fn_str(), 0444);
    // The lambda returns its findings as text instead of using the test macros, and the caller
    // asserts on that text. An empty string means both checks passed.
    const std::string failures = test::RunInChild(
        [&]() {
            test::LogCapture log;
            std::string out;
            if (kyJSON::SaveJSONToFile(wxFileName(path), ordered_json{{"n", 1}}))
                out += "the save succeeded\n";
            const auto errors = log.Errors();
            // The size is compared first, so the indexing after it is reached only when both
            // messages exist.
            if (errors.size() != 2 || errors[0] != "Error - Failed to open file:\n" + path ||
                errors[1] != "Error saving to JSON file:\n" + path)
                out += "wrong messages\n";
            return out;
        },
        true, dir.Path());
    EXPECT_EQ(failures, "");
    EXPECT_EQ(test::ReadBytes(path), "read-only content");
    struct stat st;
    ASSERT_EQ(stat(path.fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    wxArrayString files;
    wxDir::GetAllFiles(dir.Path(), &files);
    EXPECT_EQ(files.size(), 1u);
}

// Renaming a new file onto the link's path would replace the link itself and leave the real file
// with its old content. Both are checked: lstat looks at the link without following it, and the
// bytes are read from the real file.
TEST(kyJSONSave, SymbolicLinkIsWrittenThroughAndStaysALink)
{
    test::TempDir dir;
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("real")));
    const wxString real = dir.File("real/data.json");
    const wxString link = dir.File("link.json");
    ASSERT_TRUE(test::WriteBytes(real, "old"));
    ASSERT_EQ(symlink(real.fn_str(), link.fn_str()), 0);

    ASSERT_TRUE(kyJSON::SaveJSONToFile(wxFileName(link), ordered_json{{"n", 3}}));
    struct stat st;
    ASSERT_EQ(lstat(link.fn_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a plain file";
    EXPECT_EQ(test::ReadBytes(real), "\xEF\xBB\xBF{\r\n   \"n\": 3\r\n}");
    wxArrayString files;
    wxDir::GetAllFiles(dir.File("real"), &files);
    EXPECT_EQ(files.size(), 1u) << "a temporary file was left beside the target";

    // A link to a file that does not exist yet makes that file.
    const wxString dangling = dir.File("new-link.json");
    // symlink() doesn't need its target to exist, so this link dangles until the save creates the
    // file.
    ASSERT_EQ(symlink(dir.File("real/new.json").fn_str(), dangling.fn_str()), 0);
    ASSERT_TRUE(kyJSON::SaveJSONToFile(wxFileName(dangling), ordered_json{{"n", 5}}));
    ASSERT_EQ(lstat(dangling.fn_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(test::ReadBytes(dir.File("real/new.json")), "\xEF\xBB\xBF{\r\n   \"n\": 5\r\n}");
}

TEST(kyJSONSave, WritableFileInAFolderWithoutRoomForATemporaryIsWrittenInPlace)
{
    test::TempDir dir;
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("locked")));
    const wxString path = dir.File("locked/out.json");
    ASSERT_TRUE(test::WriteBytes(path, "old"));
    chmod(path.fn_str(), 0644);
    // Mode 0555 forbids creating or renaming entries in the folder, while the file at 0644 can
    // still be written by its owner. Writing into the existing file is the way left.
    chmod(dir.File("locked").fn_str(), 0555);
    const std::string failures = test::RunInChild(
        [&]() -> std::string {
            test::LogCapture log;
            if (!kyJSON::SaveJSONToFile(wxFileName(path), ordered_json{{"n", 4}}))
                return "the save failed";
            // Falling back to writing in place has to be silent, so any logged error counts as a
            // failure even though the save worked.
            return log.Errors().empty() ? "" : "messages were shown";
        },
        true, dir.Path());
    EXPECT_EQ(failures, "");
    // Entries can't be removed from a folder without write permission, so it is given back before
    // the test ends. The check above is an EXPECT, which lets this line run even when it fails.
    chmod(dir.File("locked").fn_str(), 0755);
    EXPECT_EQ(test::ReadBytes(path), "\xEF\xBB\xBF{\r\n   \"n\": 4\r\n}");
}

// --- getters --------------------------------------------------------------

TEST(kyJSONGet, StringsOfEachMemberType)
{
    const ordered_json obj = ordered_json::parse(
        R"({"s": "Fine", "u": "25\u00b0C", "d": 12.5, "i": 94926, "n": null, "b": true,
            "o": {"a": [1, 2]}})");
    // A null and an absent member both give empty text, numbers and booleans give their JSON form,
    // and an object is written compactly without spaces.
    struct Case {
        const char* key;
        wxString text;
    } cases[] = {
        {"s", "Fine"},         {"u", wxString::FromUTF8("25\xC2\xB0" "C")},
        {"d", "12.5"},         {"i", "94926"},
        {"n", ""},             {"b", "true"},
        {"o", "{\"a\":[1,2]}"}, {"absent", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(kyJSON::GetString(obj, c.key), c.text);
        EXPECT_EQ(kyJSON::GetStdString(obj, c.key), c.text.utf8_string());
    }
    // A value that isn't an object has no members to look up, so an array or a bare string gives
    // empty text, even when the string equals the key.
    EXPECT_EQ(kyJSON::GetString(ordered_json::array({1}), "s"), "");
    EXPECT_EQ(kyJSON::GetStdString(ordered_json("s"), "s"), "");
}

TEST(kyJSONGet, NumbersTakeOnlyTheirTypeAndKeepThePresetOtherwise)
{
    const ordered_json obj = ordered_json::parse(
        R"({"whole": 80, "neg": -5, "float": 80.0, "text": "80", "null": null,
            "huge": 4294967296, "three": 3})");
    // An expected -1 means the getter left the preset alone. GetInt refuses 80.0 although it is
    // whole, while GetDouble accepts integers. The huge value is 2 to the power 32, which a plain
    // cast to a 32-bit int would turn into 0.
    struct Case {
        const char* key;
        int expectInt;
        double expectDouble;
    } cases[] = {
        {"whole", 80, 80.0},     {"neg", -5, -5.0},       {"float", -1, 80.0},
        {"text", -1, -1.0},      {"null", -1, -1.0},      {"huge", -1, 4294967296.0},
        {"three", 3, 3.0},       {"absent", -1, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        int i = -1;
        double d = -1.0;
        kyJSON::GetInt(obj, c.key, &i);
        kyJSON::GetDouble(obj, c.key, &d);
        EXPECT_EQ(i, c.expectInt);
        EXPECT_EQ(d, c.expectDouble);
    }
    // A preset other than -1 shows that the old value is kept, not replaced by a fixed default,
    // when the JSON value is no object.
    int i = 7;
    kyJSON::GetInt(ordered_json(5), "x", &i);
    EXPECT_EQ(i, 7);
}

TEST(kyJSONGet, ToUTF8EncodesWideText)
{
    EXPECT_EQ(kyJSON::ToUTF8(wxString(L"25\u00B0C")), "25\xC2\xB0" "C");
    EXPECT_EQ(kyJSON::ToUTF8(""), "");
}
