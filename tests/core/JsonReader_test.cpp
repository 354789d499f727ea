// WeatherList::LoadJSONFile and LoadJSONElement on real Bureau files and small made-up ones.
#include "WeatherList.h"

#include "ComLog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <iterator>
#include <string>
#include <vector>

using ordered_json = nlohmann::ordered_json;

namespace {

// Turns a time into text so it can be compared with the expected strings of the table. An invalid
// time gives "invalid", because wxDateTime may only be formatted when it is valid, and a failed
// check then shows that word.
wxString Iso(const wxDateTime& t)
{
    return t.IsValid() ? t.FormatISOCombined(' ') : wxString("invalid");
}

// Walks from the first record, so the container needs no index operator. There is no range check:
// index must be below list.records.size().
const WeatherRecord& At(const WeatherList& list, size_t index)
{
    return *std::next(list.records.begin(), static_cast<long>(index));
}

// One data element of a made-up station; the hour counts down with the index.
ordered_json Element(int k)
{
    // Twelve bytes hold the longest int in decimal, 11 characters with its sign, and the closing
    // zero, so snprintf cannot cut the text short.
    char hour[12];
    // Element 0 gets "09", element 1 "08", element 2 "07": newest first, as in the real files. k
    // must stay within 0 to 9, since 10 would give "-1" and spoil the 14 digits of the time.
    snprintf(hour, sizeof hour, "%02d", 9 - k);
    // Element 0 reads 20240131093000 local and 20240130093000 UTC. The made-up offset is a whole
    // day, so a mix-up of the two members would show in the date. rain_trace and vis_km are texts
    // while air_temp is a number; the tests rely on both kinds being read.
    return ordered_json{{"sort_order", k},
                        {"wmo", 94926},
                        {"name", "Canberra"},
                        {"history_product", "IDN60903"},
                        {"local_date_time_full", std::string("20240131") + hour + "3000"},
                        {"aifstime_utc", std::string("20240130") + hour + "3000"},
                        {"lat", -35.3},
                        {"lon", 149.2},
                        {"air_temp", 24.3},
                        {"rain_trace", "0.0"},
                        {"rel_hum", 65},
                        {"wind_dir", "ENE"},
                        {"cloud", "Partly cloudy"},
                        {"vis_km", "10"}};
}

// Builds a valid document that the tests then damage in one place. The count must not exceed 10,
// because Element has only ten usable hours.
ordered_json Document(int elements = 3)
{
    // Starting from an explicit array keeps "data" an array even with zero elements; a
    // default-constructed value would be null.
    ordered_json data = ordered_json::array();
    for (int k = 0; k < elements; ++k)
        data.push_back(Element(k));
    ordered_json doc;
    // The outer braces list the array's elements, the next pair is the object and the innermost
    // pair is its one member. The result is an array holding one object, the layout of the real
    // files.
    doc["observations"]["notice"] = ordered_json::array({{{"copyright", "Copyright Test"}}});
    doc["observations"]["header"] = ordered_json::array({{{"ID", "IDN60901"}, {"name", "Canberra"}}});
    doc["observations"]["data"] = data;
    return doc;
}

// Each test gets a fresh folder and a fresh list. Within one test the same list takes several
// loads, so these tests also check that a load clears what the one before it left behind.
class JsonReader : public ::testing::Test {
protected:
    test::TempDir dir;
    WeatherList list;

    // The default name is the same each time, so a second Write in a test replaces the first file.
    // Pass another name if both must exist together.
    wxString Write(const std::string& bytes, const wxString& name = "test.json")
    {
        const wxString path = dir.File(name);
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(test::WriteBytes(path, bytes));
        return path;
    }
    wxString Write(const ordered_json& doc) { return Write(doc.dump(1, '\t')); }

    // Loads a document that must fail; returns the error texts.
    std::vector<wxString> Fail(const ordered_json& doc)
    {
        // The capture starts before the load, so the returned texts are those of this load alone
        // and a caller can check their exact number.
        test::LogCapture log;
        EXPECT_FALSE(list.LoadJSONFile(Write(doc)));
        // A failed load leaves no path and no modified mark, but it may leave records:
        // ElementFailures counts the ones that were read before the error. The path, not the
        // record count, tells whether the list holds a loaded file.
        EXPECT_TRUE(list.file_path.empty());
        EXPECT_FALSE(list.modified);
        return log.Errors();
    }
};

}  // namespace

// --- real Bureau files ----------------------------------------------------

struct RealFile {
    const char* file;
    const char* wmo;
    const char* name;
    const char* product;
    // Number of data elements in the file, each of which must become one record.
    size_t count;
    // "first" is element 0, the newest observation, and "last" is the oldest, so the first times
    // are later than the last times.
    const char* firstLocal;
    const char* firstUtc;
    const char* lastLocal;
    const char* lastUtc;
    double lat, lon;
    // air is in tenths of a degree, so 97 means 9.7. hum is a whole percentage and wind is the
    // compass index listed above the table. A missing value is -9999.
    int16_t air, hum, wind;  // of the first record
    // In tenths as well: 8 stands for a rain_trace of 0.8.
    int16_t rain;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// RealFile. Failed cases then name their file instead of dumping the bytes of the struct.
void PrintTo(const RealFile& f, std::ostream* os)
{
    *os << f.file;
}

class JsonRealFiles : public ::testing::TestWithParam<RealFile> {};

// Runs once for each row of the table below. To add a file, add a row with its expected values;
// the checks here stay the same.
TEST_P(JsonRealFiles, LoadsStationCountTimesAndValues)
{
    const RealFile& f = GetParam();
    const wxString path = test::DataPath(wxString("bureau/") + f.file);
    WeatherList list;
    test::LogCapture log;
    // ASSERT stops the case here, since the checks below would only repeat the failure on a list
    // that was not loaded.
    ASSERT_TRUE(list.LoadJSONFile(path));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(list.wmo, f.wmo);
    EXPECT_EQ(list.name, f.name);
    EXPECT_EQ(list.history_product, f.product);
    EXPECT_TRUE(list.copyright.StartsWith("Copyright Commonwealth of Australia"))
        << "the notice is an array of one object";
    EXPECT_EQ(list.records.size(), f.count);
    EXPECT_EQ(Iso(list.first_local), f.firstLocal);
    EXPECT_EQ(Iso(list.first_utc), f.firstUtc);
    EXPECT_EQ(Iso(list.last_local), f.lastLocal);
    EXPECT_EQ(Iso(list.last_utc), f.lastUtc);
    // Compares within a few units in the last place, so the literal -33.7 and the parsed -33.7
    // agree without an arbitrary tolerance.
    EXPECT_DOUBLE_EQ(list.lat, f.lat);
    EXPECT_DOUBLE_EQ(list.lon, f.lon);
    EXPECT_EQ(list.file_path, path);
    // Loading is not an edit. The mark is for later changes such as a merge.
    EXPECT_FALSE(list.modified);
    // front() and back() on an empty container are undefined, so this has to come before them.
    ASSERT_FALSE(list.records.empty());
    const WeatherRecord& r = list.records.front();
    EXPECT_TRUE(r.AXFfirstline);
    // Only the newest record carries the mark; the oldest must not. A file with a single record
    // would fail here as well, because its front and back are the same record, so rows for this
    // table need at least two records.
    EXPECT_FALSE(list.records.back().AXFfirstline || list.records.size() == 1);
    EXPECT_EQ(r.air_temp, f.air);
    EXPECT_EQ(r.rel_hum, f.hum);
    EXPECT_EQ(r.wind_dir, f.wind);
    EXPECT_EQ(r.rain_trace, f.rain);
    // rain_rate stays at the missing value for all of these files.
    EXPECT_EQ(r.rain_rate, -9999);
}

// Compass indexes: NNE 2, ENE 4, E 5, S 9, SSW 10, SW 11, WSW 12, W 13; "-" gives -9999.
INSTANTIATE_TEST_SUITE_P(
    Bureau, JsonRealFiles,
    ::testing::Values(
        RealFile{"IDN60901.94759.json", "94759", "Terrey Hills", "IDN60901", 144,
                 "2018-06-25 09:30:00", "2018-06-24 23:30:00", "2018-06-22 10:00:00",
                 "2018-06-22 00:00:00", -33.7, 151.2, 97, 86, 13, 0},
        RealFile{"IDN60901.94767.json", "94767", "Sydney Airport", "IDN60901", 149,
                 "2014-09-09 20:30:00", "2014-09-09 10:30:00", "2014-09-06 21:00:00",
                 "2014-09-06 11:00:00", -33.9, 151.2, 206, 57, 2, 0},
        RealFile{"IDN60901.94768-2013-03.json", "94768", "Sydney - Observatory Hill", "IDN60901",
                 144, "2013-03-18 10:30:00", "2013-03-17 23:30:00", "2013-03-15 11:00:00",
                 "2013-03-15 00:00:00", -33.9, 151.2, 204, 51, -9999, 0},
        RealFile{"IDN60901.94768-2017-09.json", "94768", "Sydney - Observatory Hill", "IDN60901",
                 145, "2017-09-17 15:00:00", "2017-09-17 05:00:00", "2017-09-14 15:30:00",
                 "2017-09-14 05:30:00", -33.9, 151.2, 164, 37, 5, 0},
        RealFile{"IDN60903.94751.json", "94751", "Jervis Bay Airfield", "IDN60903", 184,
                 "2024-01-31 17:00:00", "2024-01-31 06:00:00", "2024-01-28 17:30:00",
                 "2024-01-28 06:30:00", -35.1, 150.7, 195, 96, 9, 8},
        RealFile{"IDN60903.94926-2016-01.json", "94926", "Canberra", "IDN60903", 153,
                 "2016-01-21 20:00:00", "2016-01-21 09:00:00", "2016-01-18 20:30:00",
                 "2016-01-18 09:30:00", -35.3, 149.2, 221, 92, 5, 260},
        RealFile{"IDN60903.94926-2024-01-31T1351.json", "94926", "Canberra", "IDN60903", 156,
                 "2024-01-31 13:33:00", "2024-01-31 02:33:00", "2024-01-28 14:00:00",
                 "2024-01-28 03:00:00", -35.3, 149.2, 243, 65, 4, 0},
        RealFile{"IDN60903.94926-2024-01-31T1721.json", "94926", "Canberra", "IDN60903", 156,
                 "2024-01-31 17:00:00", "2024-01-31 06:00:00", "2024-01-28 17:30:00",
                 "2024-01-28 06:30:00", -35.3, 149.2, 236, 67, 4, 0},
        RealFile{"IDN60903.94941.json", "94941", "Batemans Bay", "IDN60903", 3,
                 "2024-01-31 09:00:00", "2024-01-30 22:00:00", "2024-01-29 09:00:00",
                 "2024-01-28 22:00:00", -35.7, 150.2, 211, 92, 11, 0},
        RealFile{"IDQ60901.94576-2013-02.json", "94576", "Brisbane", "IDQ60901", 144,
                 "2013-02-26 20:00:00", "2013-02-26 10:00:00", "2013-02-23 20:30:00",
                 "2013-02-23 10:30:00", -27.5, 153.0, 234, 85, 5, 146},
        RealFile{"IDQ60901.94576-2023-05.json", "94576", "Brisbane", "IDQ60901", 144,
                 "2023-05-06 09:30:00", "2023-05-05 23:30:00", "2023-05-03 10:00:00",
                 "2023-05-03 00:00:00", -27.5, 153.0, 206, 67, 11, 0},
        RealFile{"IDV60801.94864.json", "94864", "Coldstream", "IDV60801", 147,
                 "2015-03-24 12:30:00", "2015-03-24 01:30:00", "2015-03-21 13:00:00",
                 "2015-03-21 02:00:00", -37.7, 145.4, 153, 56, 10, 0},
        RealFile{"IDV60801.94933-2024-05-reindented.json", "94933", "Gabo Island", "IDV60801",
                 146, "2024-05-15 18:30:00", "2024-05-15 08:30:00", "2024-05-12 19:00:00",
                 "2024-05-12 09:00:00", -37.6, 149.9, 142, 80, 12, 0},
        RealFile{"IDV60901.94868-2013-03.json", "94868", "Melbourne", "IDV60901", 144,
                 "2013-03-18 10:30:00", "2013-03-17 23:30:00", "2013-03-15 11:00:00",
                 "2013-03-15 00:00:00", -37.8, 145.0, 150, 88, -9999, 14},
        RealFile{"IDV60901.95867.json", "95867", "Scoresby", "IDV60901", 144,
                 "2025-01-08 10:00:00", "2025-01-07 23:00:00", "2025-01-05 10:30:00",
                 "2025-01-04 23:30:00", -37.9, 145.3, 218, 57, 9, 0},
        RealFile{"IDV60901.95936-2015-03.json", "95936", "Melbourne (Olympic Park)", "IDV60901",
                 144, "2015-03-24 12:30:00", "2015-03-24 01:30:00", "2015-03-21 13:00:00",
                 "2015-03-21 02:00:00", -37.8, 145.0, 149, 59, 9, 0}));

TEST(JsonRealFile, NullsAndDashesAndSeaValues)
{
    WeatherList list;
    ASSERT_TRUE(list.LoadJSONFile(test::DataPath("bureau/IDV60801.94933-2024-05-reindented.json")));
    // Index 7 is the eighth record, counted from the newest.
    const WeatherRecord& r = At(list, 7);
    EXPECT_EQ(r.sea_state, "1");
    EXPECT_EQ(r.swell_dir, 7);  // SE
    EXPECT_EQ(r.swell_height, 10);
    EXPECT_EQ(r.swell_period, 10);

    // The same list is loaded again. front() below must come from the second file, so a load has
    // to replace the earlier records, not add to them.
    ASSERT_TRUE(list.LoadJSONFile(test::DataPath("bureau/IDN60903.94941.json")));
    const WeatherRecord& b = list.records.front();
    EXPECT_EQ(b.cloud_base_m, -9999);  // null
    EXPECT_EQ(b.cloud_oktas, 8);
    EXPECT_EQ(b.cloud_type_id, 30);
    EXPECT_EQ(b.cloud, "Cloudy");
    // A dash stays a dash in a text member, whereas in a number member it becomes -9999, as vis_km
    // shows in MemberConversions.
    EXPECT_EQ(b.cloud_type, "-");
    EXPECT_EQ(b.press, -9999);  // null
    EXPECT_EQ(b.press_qnh, -9999);
    // Temperatures are kept in tenths: 243 is 24.3, and the next two are 0.8 and 19.8. The wind
    // speeds below are whole units.
    EXPECT_EQ(b.apparent_t, 243);
    EXPECT_EQ(b.delta_t, 8);
    EXPECT_EQ(b.dewpt, 198);
    EXPECT_EQ(b.vis_km, 30);
    EXPECT_EQ(b.weather, "Dust");
    EXPECT_EQ(b.wind_spd_kmh, 2);
    EXPECT_EQ(b.wind_spd_kt, 1);
    // The file's 14 digits 20240131090000 are stored in this readable form. It sorts as text in
    // time order, which the merge tests make use of.
    EXPECT_EQ(b.local_date_time, "2024-01-31 09:00:00");
    EXPECT_EQ(b.utc_date_time, "2024-01-30 22:00:00");
}

TEST(JsonRealFile, BlockedHtmlPageIsNoJson)
{
    WeatherList list;
    test::LogCapture log;
    EXPECT_FALSE(list.LoadJSONFile(test::DataPath("bureau/IDV60901.95867-blocked-html.json")));
    const auto errors = log.Errors();
    // Three levels report in turn: the parser with its own text, the JSON reader, then
    // LoadJSONFile. Only the start of the parser's text is checked, so its wording may change.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_TRUE(errors[0].StartsWith("JSON: ")) << errors[0];
    EXPECT_EQ(errors[1], "Invalid JSON file.");
    EXPECT_EQ(errors[2], "Invalid file format.");
    EXPECT_TRUE(list.file_path.empty());
}

TEST(JsonRealFile, EmptyDataArrayHasNoEntries)
{
    WeatherList list;
    test::LogCapture log;
    const wxString path = test::DataPath("bureau/IDV60801.94824-empty-data-reindented.json");
    EXPECT_FALSE(list.LoadJSONFile(path));
    const auto errors = log.Errors();
    // Two errors, not three: the file parses as JSON, so there is no line that starts with "JSON:
    // ".
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "No data entries in file:\n" + path);
    EXPECT_EQ(errors[1], "Invalid file format.");
    // The header is read before the data, so the station name is set although the load fails. A
    // caller must not take a filled name as a sign of success.
    EXPECT_EQ(list.name, "Heywood");
    EXPECT_TRUE(list.file_path.empty());
}

// --- made-up files ----------------------------------------------------------

TEST_F(JsonReader, HeadAsObjectArrayOrOtherType)
{
    ordered_json doc = Document();
    ASSERT_TRUE(list.LoadJSONFile(Write(doc)));
    EXPECT_EQ(list.copyright, "Copyright Test");
    // The made-up header has the ID IDN60901 while its elements say IDN60903, so this value shows
    // that the product comes from the elements.
    EXPECT_EQ(list.history_product, "IDN60903");
    EXPECT_EQ(list.records.size(), 3u);

    // The program's own export writes the head as plain objects.
    doc["observations"]["notice"] = {{"copyright", "Plain"}};
    // nlohmann::json turns a braced list into an object when each entry is a pair that starts with
    // a string. This gives an object with two members, without the array of the first document.
    doc["observations"]["header"] = {{"ID", "IDN60901"}, {"name", "Canberra"}};
    ASSERT_TRUE(list.LoadJSONFile(Write(doc)));
    EXPECT_EQ(list.copyright, "Plain");

    // Head members of other types give empty texts until element 0 sets them.
    doc["observations"]["notice"] = "text";
    doc["observations"]["header"] = 7;
    ASSERT_TRUE(list.LoadJSONFile(Write(doc)));
    EXPECT_EQ(list.copyright, "");
    EXPECT_EQ(list.name, "Canberra");
    // The notice may be missing altogether. "header" and "data" may not, as LayoutFailures shows.
    doc["observations"].erase("notice");
    ASSERT_TRUE(list.LoadJSONFile(Write(doc)));
}

TEST_F(JsonReader, HeaderInArrayIsRead)
{
    ordered_json doc = Document();
    // If the object inside the array were ignored, the list would have no name, element 0 would
    // supply it and the load would succeed. The mismatch proves that the header was read.
    doc["observations"]["header"][0]["name"] = "Canberra Airport";
    const auto errors = Fail(doc);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Mismatched name on data element 0, Canberra != Canberra Airport");
    EXPECT_EQ(errors[1], "Invalid file format.");
}

TEST_F(JsonReader, LayoutFailures)
{
    // Each document has one thing wrong. The last one has a header of 1, which is accepted, so
    // that only its "data" member can be the cause.
    struct Case {
        const char* label;
        ordered_json doc;
        const char* reason;
    } cases[] = {
        {"document is an array", ordered_json::array({1}), "Invalid JSON file."},
        {"no observations", ordered_json{{"obs", 1}},
         "Invalid BOM JSON file: object missing \"observations\" member."},
        {"observations not object", ordered_json{{"observations", ordered_json::array()}},
         "Invalid JSON file."},
        {"no header", ordered_json{{"observations", {{"data", ordered_json::array()}}}},
         "Invalid BOM JSON file: object missing \"header\" member."},
        {"no data", ordered_json{{"observations", {{"header", ordered_json::object()}}}},
         "Invalid BOM JSON file: object missing \"data\" member."},
        {"data not array", ordered_json{{"observations", {{"header", 1}, {"data", {{"a", 1}}}}}},
         "Invalid BOM JSON file: \"data\" member is not array."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto errors = Fail(c.doc);
        // The reason comes first and the general line last. These documents parse, so no parser
        // error is expected.
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0], c.reason);
        EXPECT_EQ(errors[1], "Invalid file format.");
    }
}

TEST_F(JsonReader, ElementFailures)
{
    // Each case changes one member of one element in a valid document. The checks are strict about
    // type as well as value: sort_order fails as "0" and as 0.0, lon fails as a text. The bad
    // local time has 13 digits instead of 14.
    struct Case {
        const char* label;
        int element;
        const char* key;
        ordered_json value;
        const char* reason;
        // Records left after the failure. It equals the index of the bad element, since reading
        // goes in order and stops there.
        size_t kept;
    } cases[] = {
        {"sort_order", 2, "sort_order", 3, "Mismatched sort_order on data element  2", 2},
        {"sort_order text", 0, "sort_order", "0", "Mismatched sort_order on data element  0", 0},
        {"sort_order float", 0, "sort_order", 0.0, "Mismatched sort_order on data element  0", 0},
        {"wmo", 1, "wmo", 94000, "Mismatched wmo on data element 1, 94000 != 94926", 1},
        {"name", 1, "name", "Other", "Mismatched name on data element 1, Other != Canberra", 1},
        {"product", 2, "history_product", "IDN60901",
         "Mismatched history_product on data element 2, IDN60901 != IDN60903", 2},
        {"local time", 1, "local_date_time_full", "2024013108300",
         "Invalid local_date_time_full on data element 1", 1},
        {"utc time", 0, "aifstime_utc", nullptr, "Invalid aifstime_utc on data element 0", 0},
        {"lat", 1, "lat", -35.4, "Mismatched lat on data element 1", 1},
        {"lon", 1, "lon", "149.2", "Mismatched lon on data element 1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Built anew for each case, so the change made for one case does not reach the next.
        ordered_json doc = Document();
        doc["observations"]["data"][c.element][c.key] = c.value;
        const auto errors = Fail(doc);
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0], c.reason);
        EXPECT_EQ(errors[1], "Invalid file format.");
        // The list is shared by the cases: the first leaves 2 records and the second expects 0, so
        // each load must also clear the list before it reads.
        EXPECT_EQ(list.records.size(), c.kept) << "the elements before the failed one stay";
    }
}

TEST_F(JsonReader, MemberConversions)
{
    ordered_json doc = Document(1);
    // A reference into doc, so the edits below change what Write(doc) stores. Adding elements to
    // "data" while it is in use could move the element and leave e dangling.
    ordered_json& e = doc["observations"]["data"][0];
    e["rel_hum"] = 80.5;
    // A whole number is accepted for a tenths member: 21 becomes 210.
    e["air_temp"] = 21;
    e["dewpt"] = "12.0";
    // That is -12.5 tenths, and it is stored as -12, not -13.
    e["apparent_t"] = -1.25;
    // The value begins with a quote character inside the text. It is skipped, and 0.2 becomes 2
    // tenths.
    e["rain_trace"] = "\"0.2";
    e["vis_km"] = "-";
    e["cloud"] = nullptr;
    e["weather"] = 5;
    // Compass names are matched in upper case, so this one counts as missing. The record's
    // swell_dir is filled from this worded member.
    e["swell_dir_worded"] = "se";
    e["wind_dir"] = "NNW";
    // An int16_t ends at 32767. The value is dropped as missing, not wrapped to some believable
    // wind speed.
    e["gust_kmh"] = 100000;
    e.erase("cloud_type");
    ASSERT_TRUE(list.LoadJSONFile(Write(doc)));
    const WeatherRecord& r = list.records.front();
    EXPECT_EQ(r.rel_hum, -9999) << "a whole-unit member must be an integer";
    EXPECT_EQ(r.air_temp, 210);
    EXPECT_EQ(r.dewpt, -9999) << "a tenths member must be a number";
    EXPECT_EQ(r.apparent_t, -12);
    EXPECT_EQ(r.rain_trace, 2);
    EXPECT_EQ(r.vis_km, -9999);
    EXPECT_EQ(r.cloud, "") << "null is no text";
    EXPECT_EQ(r.weather, "5");
    EXPECT_EQ(r.cloud_type, "");
    EXPECT_EQ(r.swell_dir, -9999);
    EXPECT_EQ(r.wind_dir, 16);
    EXPECT_EQ(r.gust_kmh, -9999) << "beyond the 16-bit field";
    EXPECT_EQ(r.press, -9999);
    EXPECT_EQ(r.local_date_time, "2024-01-31 09:30:00");

    // A dash and an absent member must both give -9999, not 0, because 0 is a real reading that
    // means no rain.
    e["rain_trace"] = "-";
    ASSERT_TRUE(list.LoadJSONFile(Write(doc)));
    EXPECT_EQ(list.records.front().rain_trace, -9999);
    e.erase("rain_trace");
    ASSERT_TRUE(list.LoadJSONFile(Write(doc)));
    EXPECT_EQ(list.records.front().rain_trace, -9999);
}

TEST_F(JsonReader, ByteOrderMarkIsAccepted)
{
    // The three bytes are the UTF-8 byte order mark, which some editors put at the start of a
    // file. The JSON after it must load as usual.
    ASSERT_TRUE(list.LoadJSONFile(Write("\xEF\xBB\xBF" + Document().dump(3))));
    EXPECT_EQ(list.records.size(), 3u);
}

TEST_F(JsonReader, WrongKindsOfFileFailCleanly)
{
    std::string binary;
    // 131 is odd, so each run of 256 steps produces all 256 byte values once; 4096 bytes make 16
    // such runs. The first three bytes are 7, 138 and 13, the same on each run of the test.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 131 + 7) % 256);
    const std::string real = test::ReadBytes(test::DataPath("bureau/IDN60903.94941.json"));
    // Nothing, blanks only, raw bytes, a real file cut in half, a file in the other format, and
    // 100000 opening brackets. The last checks that deep nesting ends in a parser error and does
    // not use up the stack.
    const std::string cases[] = {
        "", "   \n", binary, real.substr(0, real.size() / 2),
        test::ReadBytes(test::DataPath("bureau/IDN60903.94926-2015-07.axf")),
        std::string(100000, '['),
    };
    for (const std::string& bytes : cases) {
        // The first 20 bytes are enough to tell the cases apart in a failure message; the last
        // text is 100000 characters long.
        SCOPED_TRACE(bytes.substr(0, 20));
        test::LogCapture log;
        EXPECT_FALSE(list.LoadJSONFile(Write(bytes)));
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 3u);
        EXPECT_TRUE(errors[0].StartsWith("JSON: ")) << errors[0];
        EXPECT_EQ(errors[1], "Invalid JSON file.");
        EXPECT_EQ(errors[2], "Invalid file format.");
        EXPECT_TRUE(list.records.empty());
        EXPECT_TRUE(list.file_path.empty());
    }
}

TEST_F(JsonReader, FileOverTheSizeLimitIsRefusedUnread)
{
    // A valid document padded with blanks: at the limit it loads, one byte
    // more and it is refused with the reader's error.
    const std::string document = Document().dump();
    // 64 << 20 is 67108864 bytes. It must equal the limit in the reader, so change both together.
    const size_t limit = size_t(64) << 20;
    // Blanks after the closing brace are legal JSON, so the padding changes the size and not the
    // content.
    std::string bytes = document + std::string(limit - document.size(), ' ');
    ASSERT_TRUE(list.LoadJSONFile(Write(bytes)));
    EXPECT_EQ(list.records.size(), 3u);

    bytes += ' ';
    test::LogCapture log;
    EXPECT_FALSE(list.LoadJSONFile(Write(bytes)));
    const auto errors = log.Errors();
    // There is no "JSON: " error among them, so the file was refused before the parser saw it.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Invalid JSON file.");
    EXPECT_EQ(errors[1], "Invalid file format.");
    // The three records of the load before are gone, so a refused file does not leave old data
    // that looks current.
    EXPECT_TRUE(list.records.empty());
    EXPECT_TRUE(list.file_path.empty());
}

TEST_F(JsonReader, MissingFileIsReported)
{
    const wxString path = dir.File("absent.json");
    // An empty path takes the same way as a missing file; its message just ends after the colon.
    for (const wxString& p : {path, wxString()}) {
        test::LogCapture log;
        EXPECT_FALSE(list.LoadJSONFile(p));
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0], "Error - File not found: " + p);
        EXPECT_EQ(errors[1], "Invalid file format.");
    }
}

TEST_F(JsonReader, LoadStartIsWrittenToTheProgramLog)
{
    const wxString path = Write(Document());
    ASSERT_TRUE(list.LoadJSONFile(path));
    // The log is read back from disk straight after the load, so the line must have been written
    // out by then and not be waiting in a buffer.
    const std::string logText = test::ReadBytes(ComLog().Path);
    // The file holds bytes, so the expected line is converted to UTF-8 before the search. It may
    // stand anywhere, since other tests write to the same log.
    EXPECT_NE(logText.find(("Load JSON File: " + path).utf8_string()), std::string::npos);
}
