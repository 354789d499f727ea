// WeatherList::LoadAXFFile and LoadAXFTable on real Bureau files and small made-up ones.
#include "WeatherList.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// Checks the AXF reader's results and its exact log messages. Most tests change one part of an
// AxfParts, turn it into text, write that to the fixture's temporary folder and load it; others
// load real files. LogCapture is created before the load whose errors are checked. Many tests load
// into the same list several times, so they also rely on each load dropping what the one before
// left.
wxString Iso(const wxDateTime& t)
{
    return t.IsValid() ? t.FormatISOCombined(' ') : wxString("invalid");
}

const WeatherRecord& At(const WeatherList& list, size_t index)
{
    // The index must be below records.size(); nothing here checks it.
    return *std::next(list.records.begin(), static_cast<long>(index));
}

// Eight station and time columns that Row fills itself, then the six measured ones that its tail
// supplies. A change here needs the same change in Row and in the tails.
const char* const kColumns =
    "sort_order,wmo,name[80],history_product[80],local_date_time_full[80],aifstime_utc[80],"
    "lat,lon,air_temp,rain_trace[80],wind_dir[80],cloud[80],rel_hum,vis_km[80]";

// A data row of the made-up station; hour counts down from 09 with the row number.
std::string Row(int k, const std::string& tail = "3.9,\"0.2\",\"NNW\",\"Mostly clear\",91,\"10\"",
                const std::string& wmo = "94926")
{
    // k must stay within 0 to 9, as 10 would give the hour "-1". Row(2) has local time
    // 20150712073000 and UTC 20150711073000: the same hour, one day earlier.
    char hour[12];
    snprintf(hour, sizeof hour, "%02d", 9 - k);
    return std::to_string(k) + "," + wmo + ",\"Canberra\",\"IDN60903\",\"20150712" + hour +
           "3000\",\"20150711" + hour + "3000\",-35.3,149.2," + tail;
}

struct AxfParts {
    std::string copyright = "copyright[200]=\"Copyright Test, Bureau, 2015\"";
    // This ID differs from the rows' IDN60903 on purpose of the checks: it shows which of the two
    // ends up in history_product. The name, however, has to equal the rows' name.
    std::string header = "ID[80]=\"IDN60901\"\nname[80]=\"Canberra\"";
    std::string columns = kColumns;
    std::vector<std::string> rows = {Row(0), Row(1), Row(2)};
    std::string eol = "\n";

    std::string Text() const
    {
        std::string text = "[notice]\n" + copyright + "\n[$]\n\n[header]\n" + header +
                           "\n[$]\n\n[data]\n" + columns + "\n";
        for (const std::string& r : rows)
            text += r + "\n";
        text += "[$]\n\n";
        // Line ends are replaced last, over the whole text, so that the newline inside header is
        // converted too.
        std::string out;
        for (char c : text) {
            if (c == '\n')
                out += eol;
            else
                out += c;
        }
        return out;
    }
};

class AxfReader : public ::testing::Test {
protected:
    test::TempDir dir;
    WeatherList list;

    // The default name is the same each time, so a second call in a test replaces the first file.
    // The check is an EXPECT because ASSERT only works in functions returning void.
    wxString Write(const std::string& bytes, const wxString& name = "test.axf")
    {
        const wxString path = dir.File(name);
        EXPECT_TRUE(test::WriteBytes(path, bytes));
        return path;
    }
};

}  // namespace

// --- real Bureau files ----------------------------------------------------

TEST_F(AxfReader, CanberraFileLoadsEveryRow)
{
    const wxString path = test::DataPath("bureau/IDN60903.94926-2015-07.axf");
    test::LogCapture log;
    // Stops the test on failure, because records.front() below needs at least one record.
    ASSERT_TRUE(list.LoadAXFFile(path));
    EXPECT_TRUE(log.Errors().empty());

    EXPECT_EQ(list.wmo, "94926");
    EXPECT_EQ(list.name, "Canberra");
    EXPECT_EQ(list.history_product, "IDN60903") << "the rows' product, not the header's ID";
    EXPECT_TRUE(list.copyright.StartsWith("Copyright Commonwealth of Australia 2015, Bureau of"));
    EXPECT_TRUE(list.copyright.EndsWith("disclaimer.shtml"));
    EXPECT_DOUBLE_EQ(list.lat, -35.3);
    EXPECT_DOUBLE_EQ(list.lon, 149.2);
    EXPECT_EQ(list.file_path, path);
    EXPECT_FALSE(list.modified);
    ASSERT_EQ(list.records.size(), 168u);
    // The file lists the newest row first, so "first" is later than "last". The span from 9 July
    // 00:00 to 11 July 23:30 UTC has only 144 half-hour times, so the 168 rows include others.
    EXPECT_EQ(Iso(list.first_local), "2015-07-12 09:30:00");
    EXPECT_EQ(Iso(list.first_utc), "2015-07-11 23:30:00");
    EXPECT_EQ(Iso(list.last_local), "2015-07-09 10:00:00");
    EXPECT_EQ(Iso(list.last_utc), "2015-07-09 00:00:00");

    const WeatherRecord& r = list.records.front();
    EXPECT_TRUE(r.AXFfirstline);
    EXPECT_EQ(r.local_date_time, "2015-07-12 09:30:00");
    EXPECT_EQ(r.utc_date_time, "2015-07-11 23:30:00");
    // Temperatures and pressures are held as whole tenths: 39 is 3.9, -13 is -1.3 and 10040 is
    // 1004.0.
    EXPECT_EQ(r.air_temp, 39);
    EXPECT_EQ(r.apparent_t, -13);
    EXPECT_EQ(r.cloud, "Mostly clear");
    EXPECT_EQ(r.cloud_base_m, 450);
    EXPECT_EQ(r.cloud_oktas, 2);
    EXPECT_EQ(r.cloud_type, "Stratus");
    EXPECT_EQ(r.cloud_type_id, 7);
    EXPECT_EQ(r.delta_t, 5);
    EXPECT_EQ(r.dewpt, 26);
    EXPECT_EQ(r.gust_kmh, 24);
    EXPECT_EQ(r.gust_kt, 13);
    EXPECT_EQ(r.press, 10040);
    // -9999 marks a missing value. It applies to the single row: the next one has a press_msl of
    // 10051.
    EXPECT_EQ(r.press_msl, -9999);
    EXPECT_EQ(r.press_qnh, 10040);
    EXPECT_EQ(r.press_tend, "-");
    EXPECT_EQ(r.rain_trace, 0);
    EXPECT_EQ(r.rain_rate, -9999);
    EXPECT_EQ(r.rel_hum, 91);
    EXPECT_EQ(r.swell_dir, -9999);
    EXPECT_EQ(r.swell_height, -9999);
    EXPECT_EQ(r.swell_period, -9999);
    EXPECT_EQ(r.vis_km, 10);
    EXPECT_EQ(r.weather, "-");
    // Directions are numbered clockwise over the 16 compass points from N = 1, which makes NNW the
    // last, 16.
    EXPECT_EQ(r.wind_dir, 16);  // NNW
    EXPECT_EQ(r.wind_spd_kmh, 19);
    EXPECT_EQ(r.wind_spd_kt, 10);

    EXPECT_FALSE(At(list, 1).AXFfirstline);
    EXPECT_EQ(At(list, 1).rain_trace, 102);
    EXPECT_EQ(At(list, 1).press_msl, 10051);
    EXPECT_EQ(At(list, 4).weather, "Drizzle");
    EXPECT_EQ(At(list, 167).air_temp, 85);
}

TEST_F(AxfReader, MultiStationSummaryFailsAtTheSecondStation)
{
    test::LogCapture log;
    const wxString path = test::DataPath("bureau/IDV60700.axf");
    EXPECT_FALSE(list.LoadAXFFile(path));
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "Mismatched wmo on data line 1, 95826 != 94828");
    // The errors go from the inside out: the failed check, the general format message, then the
    // line number and path.
    EXPECT_EQ(errors[1], "Invalid file format.");
    EXPECT_TRUE(errors[2].StartsWith("Error in weather AXF format at line ")) << errors[2];
    EXPECT_TRUE(errors[2].EndsWith(".\n" + path)) << errors[2];
    EXPECT_EQ(list.records.size(), 1u) << "the rows before the failed one stay";
    EXPECT_TRUE(list.file_path.empty());
    EXPECT_FALSE(list.modified);
}

// --- made-up files: layout ------------------------------------------------

TEST_F(AxfReader, LineEndsAndByteOrderMarkReadAlike)
{
    struct Case {
        const char* label;
        std::string eol;
        std::string prefix;
    } cases[] = {{"LF", "\n", ""}, {"CR LF", "\r\n", ""}, {"CR", "\r", ""},
                 {"BOM", "\r\n", "\xEF\xBB\xBF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AxfParts parts;
        parts.eol = c.eol;
        test::LogCapture log;
        // The list is reused, so a count of 3 in each case also shows that rows do not add up over
        // the loads.
        ASSERT_TRUE(list.LoadAXFFile(Write(c.prefix + parts.Text())));
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_EQ(list.records.size(), 3u);
        EXPECT_EQ(list.copyright, "Copyright Test, Bureau, 2015");
        EXPECT_EQ(list.name, "Canberra");
        // The last row is Row(2), whose hour is 9 - 2 = 07.
        EXPECT_EQ(list.records.back().local_date_time, "2015-07-12 07:30:00");
    }
}

TEST_F(AxfReader, TextIsUtf8WhenValidAndWindows1252Otherwise)
{
    struct Case {
        const char* label;
        std::string cloud;
    } cases[] = {{"UTF-8", "Caf\xC3\xA9 \xE2\x82\xAC"}, {"Windows-1252", "Caf\xE9 \x80"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AxfParts parts;
        // Both spellings mean the same text. In the second, E9 followed by a space is not valid
        // UTF-8, so the bytes are read as Windows-1252, where E9 is é and 80 is the euro sign.
        parts.rows = {Row(0, "3.9,\"0.2\",\"NNW\",\"" + c.cloud + "\",91,\"10\"")};
        ASSERT_TRUE(list.LoadAXFFile(Write(parts.Text())));
        EXPECT_EQ(list.records.front().cloud, "Caf\xC3\xA9 \xE2\x82\xAC") << "stored as UTF-8";
    }

    // A byte that Windows-1252 leaves undefined does not make the file unreadable.
    AxfParts parts;
    parts.rows = {Row(0, "3.9,\"0.2\",\"NNW\",\"Caf\xE9 \x81\",91,\"10\"")};
    ASSERT_TRUE(list.LoadAXFFile(Write(parts.Text())));
    // Five bytes are "Caf" and the two-byte é. What becomes of the undefined byte after them is
    // left open.
    EXPECT_EQ(list.records.front().cloud.substr(0, 5), "Caf\xC3\xA9");
    EXPECT_EQ(list.name, "Canberra");
}

TEST_F(AxfReader, HeaderKeysIgnoreLetterCaseAndHeaderNameMustMatchTheRows)
{
    AxfParts parts;
    parts.header = "Id[80]=\"IDX99999\"\nNAME[80]=\"Canberra\"";
    ASSERT_TRUE(list.LoadAXFFile(Write(parts.Text())));
    EXPECT_EQ(list.history_product, "IDN60903") << "row 0 replaces the header's ID";

    parts.header = "ID[80]=\"IDN60901\"\nname[80]=\"Canberra Airport\"";
    test::LogCapture log;
    EXPECT_FALSE(list.LoadAXFFile(Write(parts.Text())));
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 3u);
    // The very first row fails against the header's name, so no record is kept, unlike a failure
    // at a later row.
    EXPECT_EQ(errors[0], "Mismatched name on data line 0, Canberra != Canberra Airport");
    EXPECT_EQ(errors[1], "Invalid file format.");
    EXPECT_TRUE(list.records.empty());
}

TEST_F(AxfReader, RowsOutOfPlaceAreSkipped)
{
    AxfParts parts;
    parts.rows = {Row(0), Row(1), Row(1)};  // the third line claims position 1
    ASSERT_TRUE(list.LoadAXFFile(Write(parts.Text())));
    EXPECT_EQ(list.records.size(), 2u);

    parts.rows = {Row(0), Row(1), "", Row(2), Row(3)};  // numbers no longer match after a blank
    ASSERT_TRUE(list.LoadAXFFile(Write(parts.Text())));
    // Rows 2 and 3 after the blank are both lost, yet the load still succeeds.
    EXPECT_EQ(list.records.size(), 2u);
    EXPECT_TRUE(list.records.front().AXFfirstline);
    EXPECT_FALSE(list.records.back().AXFfirstline);
}

TEST_F(AxfReader, CellConversions)
{
    struct Case {
        const char* tail;  // air_temp,rain_trace,wind_dir,cloud,rel_hum,vis_km
        // Decimals become tenths, with halves going up: -1.25 gives -12 and 10.25 gives 103.
        // Unreadable or empty cells differ by column: air_temp and rel_hum become 0, while
        // rain_trace and vis_km become -9999. Wind names are case-sensitive, so "n" is missing
        // where "N" is 1.
        int16_t air, rain, wind, hum, vis;
    } cases[] = {
        {"3.9,\"0.2\",\"NNW\",\"-\",91,\"10\"", 39, 2, 16, 91, 10},
        {"-9999.0,\"-\",\"CALM\",\"-\",-9999,\"-\"", -9999, -9999, -9999, -9999, -9999},
        {"-1.25,\"10.25\",\"n\",\"-\",0,\"\"", -12, 103, -9999, 0, -9999},
        {",\"\",\"\",\"-\",,\"7\"", 0, -9999, -9999, 0, 7},
        {"abc,\"x\",\"N\",\"-\",xyz,\"40\"", 0, -9999, 1, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        AxfParts parts;
        parts.rows = {Row(0, c.tail)};
        ASSERT_TRUE(list.LoadAXFFile(Write(parts.Text())));
        const WeatherRecord& r = list.records.front();
        EXPECT_EQ(r.air_temp, c.air);
        EXPECT_EQ(r.rain_trace, c.rain);
        EXPECT_EQ(r.wind_dir, c.wind);
        EXPECT_EQ(r.rel_hum, c.hum);
        EXPECT_EQ(r.vis_km, c.vis);
        EXPECT_EQ(r.dewpt, -9999) << "a column the file lacks keeps the default";
    }
}

TEST_F(AxfReader, StationCheckFailures)
{
    struct Case {
        const char* label;
        // Several rows stop after lon and lack the six measured cells. The expected reason is
        // still the station check, so the short row is not what fails. The bad local time has 13
        // digits where 14 are needed.
        std::vector<std::string> rows;
        const char* reason;
    } cases[] = {
        {"wmo", {Row(0), Row(1, "1,\"0\",\"N\",\"-\",1,\"1\"", "94000")},
         "Mismatched wmo on data line 1, 94000 != 94926"},
        {"sort_order", {Row(0), Row(5), Row(2)}, "Mismatched sort_order on data line 1"},
        {"time", {"0,94926,\"Canberra\",\"IDN60903\",\"2015071209300\",\"20150711233000\",-35.3,149.2"},
         "Invalid local_date_time_full on data line 0"},
        {"utc", {"0,94926,\"Canberra\",\"IDN60903\",\"20150712093000\",\"2015\",-35.3,149.2"},
         "Invalid aifstime_utc on data line 0"},
        {"lat", {Row(0), "1,94926,\"Canberra\",\"IDN60903\",\"20150712083000\",\"20150711223000\",-35.4,149.2"},
         "Mismatched lat on data line 1"},
        {"lon", {Row(0), "1,94926,\"Canberra\",\"IDN60903\",\"20150712083000\",\"20150711223000\",-35.3,149"},
         "Mismatched lon on data line 1"},
        {"product", {Row(0), "1,94926,\"Canberra\",\"IDN60901\",\"20150712083000\",\"20150711223000\",-35.3,149.2"},
         "Mismatched history_product on data line 1, IDN60901 != IDN60903"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AxfParts parts;
        parts.rows = c.rows;
        test::LogCapture log;
        EXPECT_FALSE(list.LoadAXFFile(Write(parts.Text())));
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 3u);
        // The reason comes first and carries the data line, while the final message gives a line
        // of the file.
        EXPECT_EQ(errors[0], c.reason);
        EXPECT_EQ(errors[errors.size() - 2], "Invalid file format.");
        EXPECT_TRUE(errors.back().StartsWith("Error in weather AXF format at line "));
        EXPECT_TRUE(list.file_path.empty());
    }
}

TEST_F(AxfReader, MissingCheckColumnFailsWithoutRowMessage)
{
    AxfParts parts;
    // The lat column is left out here and its value in the row below, so the remaining cells still
    // line up with their names.
    parts.columns = "sort_order,wmo,name[80],history_product[80],local_date_time_full[80],"
                    "aifstime_utc[80],lon,air_temp";
    parts.rows = {"0,94926,\"Canberra\",\"IDN60903\",\"20150712093000\",\"20150711233000\",149.2,3.9"};
    test::LogCapture log;
    EXPECT_FALSE(list.LoadAXFFile(Write(parts.Text())));
    const auto errors = log.Errors();
    // Two errors instead of three: with no column to compare, there is no mismatch message naming
    // a data line.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Invalid file format.");
    EXPECT_TRUE(errors[1].StartsWith("Error in weather AXF format at line "));
    EXPECT_TRUE(list.records.empty());
}

// --- made-up files: no usable data ----------------------------------------

TEST_F(AxfReader, NoDataRowsReportsNoWeatherData)
{
    // No rows at all, and a blank line followed by Row(1). The second set holds a well-formed row,
    // but it is not taken after the blank.
    for (const std::vector<std::string>& rows :
         {std::vector<std::string>{}, std::vector<std::string>{"", Row(1)}}) {
        AxfParts parts;
        parts.rows = rows;
        const wxString path = Write(parts.Text());
        test::LogCapture log;
        EXPECT_FALSE(list.LoadAXFFile(path));
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0], "No weather data found in file:\n" + path);
        EXPECT_TRUE(errors[1].StartsWith("Error in weather AXF format at line "));
    }
}

TEST_F(AxfReader, MissingSectionsGiveTheFormatErrorAtTheLastLine)
{
    AxfParts parts;
    parts.copyright = "no_copyright_here[200]=\"x\"";
    const wxString path = Write(parts.Text());  // 16 lines, the last one empty
    test::LogCapture log;
    EXPECT_FALSE(list.LoadAXFFile(path));
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Error in weather AXF format at line 16.\n" + path);

    // The same file cut short inside each section.
    const std::string full = AxfParts().Text();
    // With the default parts [data] starts at offset 112. The cuts at 5 and 40 fall in the notice,
    // 120 keeps one character of the column line, and the last one 13. None reaches a data row.
    for (size_t cut : {size_t(5), size_t(40), size_t(120), full.find("[data]") + 3,
                       full.find("[data]") + 20}) {
        SCOPED_TRACE(cut);
        test::LogCapture cutLog;
        EXPECT_FALSE(list.LoadAXFFile(Write(full.substr(0, cut))));
        ASSERT_FALSE(cutLog.Errors().empty());
        EXPECT_TRUE(cutLog.Errors().back().StartsWith("Error in weather AXF format at line "));
    }
}

TEST_F(AxfReader, WrongKindsOfFileFailCleanly)
{
    std::string binary;
    // 131 is odd, so every 256 steps produce each byte value once. The 4096 bytes are the same in
    // each run and include zeros and line ends.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 131 + 7) % 256);
    const std::string real = test::ReadBytes(test::DataPath("bureau/IDN60903.94926-2015-07.axf"));
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"binary", binary},
        {"json", test::ReadBytes(test::DataPath("bureau/IDN60903.94941.json"))},
        {"utf-16 bom only", "\xFF\xFE"},
        {"truncated mid-row", real.substr(0, real.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::LogCapture log;
        // The list is shared by the cases, so the checks for empty records below also cover
        // leftovers from the case before.
        const bool ok = list.LoadAXFFile(Write(c.bytes));
        if (std::string(c.label) == "truncated mid-row") {
            // The rows before the cut are whole; the last one is cut short and
            // fails its checks or loads with fewer columns.
            if (!ok) {
                EXPECT_TRUE(log.Errors().back().StartsWith("Error in weather AXF format"));
            }
            // Whole rows read before the cut may remain, so the checks for an empty list do not
            // apply to this case.
            continue;
        }
        EXPECT_FALSE(ok);
        ASSERT_FALSE(log.Errors().empty());
        EXPECT_TRUE(log.Errors().back().StartsWith("Error in weather AXF format at line "))
            << log.Errors().back();
        EXPECT_TRUE(list.records.empty());
        EXPECT_TRUE(list.file_path.empty());
    }
}

TEST_F(AxfReader, MissingFileIsReported)
{
    const wxString path = dir.File("absent.axf");
    // The empty path takes the same route as an absent file, and its message ends after the colon.
    // There is one error only, without the AXF format line that follows other failures.
    for (const wxString& p : {path, wxString()}) {
        test::LogCapture log;
        EXPECT_FALSE(list.LoadAXFFile(p));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(log.Errors()[0], "Error - File not found: " + p);
    }
}

TEST_F(AxfReader, FailedLoadClearsWhatAnEarlierLoadLeft)
{
    ASSERT_TRUE(list.LoadAXFFile(Write(AxfParts().Text())));
    test::LogCapture log;
    // This overwrites the same test.axf with no bytes. The file exists, so the load gets past the
    // missing-file check and fails on content, and the station's identity and times must be gone
    // as well as the rows.
    EXPECT_FALSE(list.LoadAXFFile(Write("")));
    EXPECT_TRUE(list.records.empty());
    EXPECT_TRUE(list.wmo.empty());
    EXPECT_TRUE(list.file_path.empty());
    EXPECT_FALSE(list.first_local.IsValid());
}
