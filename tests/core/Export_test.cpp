// Exports of a station's date range: the record selection, the CSV and JSON
// files byte for byte, read-back through the program's own readers, and
// failed exports that must leave the old file whole.
#include "DateHelpers.h"
#include "Platform.h"
#include "TestSupport.h"
#include "WeatherList.h"
#include "kywxJSON.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Sets the two times alone. The other fields keep their defaults, which the exports treat as
// missing values.
WeatherRecord Rec(const std::string& local, const std::string& utc)
{
    WeatherRecord r;
    r.local_date_time = local;
    r.utc_date_time = utc;
    return r;
}

// Fills in the station's own data and leaves the records untouched, so a list that has only been
// through here still counts as empty.
void Station(WeatherList& list)
{
    list.copyright = "Copyright Commonwealth of Australia 2024, Bureau of Meteorology (ABN 92 637 533 532)";
    list.history_product = "IDN60903";
    list.wmo = "94926";
    list.name = "Canberra";
    list.lat = -35.3;
    list.lon = 149.2;
}

// A small station: two full records and one with almost nothing.
void SmallStation(WeatherList& list)
{
    Station(list);
    WeatherRecord a = Rec("2024-01-31 13:30:00", "2024-01-31 02:30:00");
    // Temperatures, pressures, rain and swell height are held in tenths: 285 is exported as 28.5,
    // 10132 as 1013.2 and a rain_trace of 2 as 0.2. Speeds, humidity and cloud base are whole
    // numbers.
    a.air_temp = 285;
    a.apparent_t = -12;
    a.dewpt = 101;
    a.rel_hum = 31;
    a.delta_t = 113;
    // Directions are numbers too: counted clockwise over sixteen points with N as 1, E is 5 and SW
    // is 11.
    a.wind_dir = 11;  // SW
    a.wind_spd_kmh = 19;
    a.wind_spd_kt = 10;
    a.gust_kmh = 28;
    a.gust_kt = 15;
    a.press = 10132;
    a.press_msl = 10133;
    a.press_qnh = 10131;
    a.press_tend = "F";
    a.cloud = "Partly cloudy";
    a.cloud_base_m = 1500;
    a.cloud_oktas = 4;
    a.cloud_type = "Cumulus";
    a.cloud_type_id = 8;
    a.rain_trace = 2;
    // The inner quotes make both writers escape: the CSV doubles them, the JSON puts a backslash
    // before them.
    a.sea_state = "Calm \"flat\"";
    a.swell_dir = 5;  // E
    a.swell_height = 15;
    a.swell_period = 8;
    a.vis_km = 10;
    // A lone dash becomes an empty cell in the CSV but stays "-" in the JSON.
    a.weather = "-";
    a.AXFfirstline = true;
    WeatherRecord b = Rec("2024-01-31 14:00:00", "2024-01-31 03:00:00");
    // Zero is a real reading and must come out as 0.0, unlike a missing value, which gives an
    // empty cell.
    b.air_temp = 0;
    b.rain_trace = 0;
    WeatherRecord c = Rec("2024-01-31 14:30:00", "2024-01-31 03:30:00");
    c.weather = "Fog";
    list.records = {a, b, c};
}

wxDateTime Local(int y, int mon, int d, int h, int mi, int s = 0)
{
    // wxDateTime counts months from January as 0, so 1 is taken off here and callers can write 1
    // for January. The casts avoid narrowing from int.
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), wxDateTime::Month(mon - 1), y,
                      static_cast<wxDateTime::wxDateTime_t>(h),
                      static_cast<wxDateTime::wxDateTime_t>(mi),
                      static_cast<wxDateTime::wxDateTime_t>(s));
}

std::vector<std::string> Times(const WeatherList& list)
{
    std::vector<std::string> times;
    for (const WeatherRecord& r : list.records)
        times.push_back(r.local_date_time);
    return times;
}

// Every stored field of two records, named in the failure message.
void ExpectSameRecord(const WeatherRecord& a, const WeatherRecord& b, bool withFirstLine)
{
    SCOPED_TRACE(a.local_date_time);
    EXPECT_EQ(a.local_date_time, b.local_date_time);
    EXPECT_EQ(a.utc_date_time, b.utc_date_time);
// The macro also prints the field's name, since two differing numbers alone would not say which
// field is meant.
#define SAME(f) EXPECT_EQ(a.f, b.f) << #f
    // A field added to WeatherRecord has to be added here as well, or the read-back tests will not
    // notice its loss.
    SAME(apparent_t); SAME(cloud); SAME(cloud_base_m); SAME(cloud_oktas); SAME(cloud_type);
    SAME(cloud_type_id); SAME(delta_t); SAME(gust_kmh); SAME(gust_kt); SAME(air_temp);
    SAME(dewpt); SAME(press); SAME(press_msl); SAME(press_qnh); SAME(press_tend);
    SAME(rain_trace); SAME(rel_hum); SAME(sea_state); SAME(swell_dir); SAME(swell_height);
    SAME(swell_period); SAME(vis_km); SAME(weather); SAME(wind_dir); SAME(wind_spd_kmh);
    SAME(wind_spd_kt);
#undef SAME
    // The JSON layout has no place for this flag, so callers pass false for it; the zip keeps it.
    if (withFirstLine) {
        EXPECT_EQ(a.AXFfirstline, b.AXFfirstline);
    }
}

// The Canberra station as the program's import builds it from the Bureau's
// files (an AXF file of 2015, a JSON file of 2016 and two of 2024), saved as
// its station database and opened again, as the main window holds it.
void ImportCanberra(WeatherList& db);

// The ASSERT macros return from the function they stand in, not from its caller. That requires a
// void function, and a test goes on after a failure in here with whatever db holds by then.
void BuildCanberra(WeatherList& db)
{
    test::TempDir folder;
    {
        // The imported list ends with this block, so db is filled from the saved file and from
        // nothing else.
        WeatherList imported;
        ImportCanberra(imported);
        ASSERT_TRUE(imported.SaveDatabase(folder.Path()));
    }
    // SaveDatabase is given a folder and makes up the file name itself, from the station's number
    // and name.
    ASSERT_TRUE(db.LoadFromZip(folder.File("Nimbrel-94926-Canberra.zip")));
    ASSERT_EQ(db.records.size(), 484u);
}

void ImportCanberra(WeatherList& db)
{
    // The files are in order of time, oldest first.
    const char* files[] = {"IDN60903.94926-2015-07.axf", "IDN60903.94926-2016-01.json",
                           "IDN60903.94926-2024-01-31T1351.json",
                           "IDN60903.94926-2024-01-31T1721.json"};
    for (const char* name : files) {
        WeatherList file;
        const wxString path = test::DataPath(wxString("bureau/") + name);
        ASSERT_TRUE(path.EndsWith(".axf") ? file.LoadAXFFile(path) : file.LoadJSONFile(path)) << name;
        // The coordinates come from the first file, and they must be copied before ImportList
        // runs, because afterwards db is no longer empty.
        if (db.records.empty()) {
            db.lat = file.lat;
            db.lon = file.lon;
        }
        ASSERT_TRUE(db.ImportList(file)) << name;
    }
    // The count is checked here and again after the round trip, so a failure shows whether the
    // import or the saved database lost records.
    ASSERT_EQ(db.records.size(), 484u);
}

// Files in a folder, for "nothing left behind" checks.
std::vector<wxString> FilesIn(const wxString& folder)
{
    wxArrayString names;
    // Without wxDIR_DIRS the search stays out of subfolders. A file inside a folder that stands at
    // the export's target is therefore not counted.
    wxDir::GetAllFiles(folder, &names, wxEmptyString, wxDIR_FILES);
    return std::vector<wxString>(names.begin(), names.end());
}

// Keeps every file write of this process below a size while it lives, so
// that a write fails as on a full disk (root ignores file permissions).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Unhandled, this signal would end the test program at the first write past the limit. It
        // stays ignored after the object is gone; only the limit is put back.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit is lowered. With the hard limit left alone, the destructor may raise
        // it again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

enum class Form { Csv, Json, Zip };

// Lets one loop run the same check on all three exports, which share the rule that true means the
// file was written.
bool Write(const WeatherList& list, Form form, const wxString& path)
{
    switch (form) {
    case Form::Csv: return list.SaveToCSV(path);
    case Form::Json: return list.SaveToJSON(path);
    case Form::Zip: return list.ExportToZip(path);
    }
    // No enumerator leads here; it gives the function a value on every path.
    return false;
}

// Serves both as the label in failure messages and as the file extension.
const char* FormName(Form form)
{
    return form == Form::Csv ? "csv" : form == Form::Json ? "json" : "zip";
}

}  // namespace

// --- selection ----------------------------------------------------------------

TEST(ExportList, TakesRecordsFromStartToEndBothIncluded)
{
    WeatherList db, out;
    Station(db);
    // The range below ends at midnight on 1 February: the record at 00:00:00 belongs to it, the
    // one a second later does not. The UTC strings are mere letters, because the selection goes by
    // local time.
    db.records = {Rec("2024-01-30 23:30:00", "a"), Rec("2024-01-31 00:00:00", "b"),
                  Rec("2024-01-31 12:00:00", "c"), Rec("2024-02-01 00:00:00", "d"),
                  Rec("2024-02-01 00:00:01", "e"), Rec("2024-02-03 00:00:00", "f")};
    // The target already holds a record, to show that ExportList replaces the contents and does
    // not append.
    out.records = {Rec("1999-01-01 00:00:00", "old")};
    ASSERT_TRUE(db.ExportList(Local(2024, 1, 31, 0, 0), Local(2024, 2, 1, 0, 0), &out));
    EXPECT_EQ(Times(out), (std::vector<std::string>{"2024-01-31 00:00:00", "2024-01-31 12:00:00",
                                                     "2024-02-01 00:00:00"}));
    EXPECT_EQ(out.wmo, "94926");
    EXPECT_EQ(out.name, "Canberra");
    EXPECT_EQ(out.history_product, "IDN60903");
    EXPECT_EQ(out.copyright, db.copyright);
    EXPECT_DOUBLE_EQ(out.lat, -35.3);
    EXPECT_DOUBLE_EQ(out.lon, 149.2);
    // The extract is a list of its own: it carries no file path and does not count as changed.
    EXPECT_TRUE(out.file_path.empty());
    EXPECT_FALSE(out.modified);
}

TEST(ExportList, EndIsRoundedToTheNearestSecond)
{
    WeatherList db, out;
    Station(db);
    db.records = {Rec("2024-01-31 12:00:00", "a"), Rec("2024-01-31 12:00:01", "b")};
    wxDateTime end = Local(2024, 1, 31, 12, 0, 0);
    // 12:00:00.600 becomes 12:00:01, so the second record is taken as well. Cutting off the
    // milliseconds would leave only the first.
    end.SetMillisecond(600);
    ASSERT_TRUE(db.ExportList(Local(2024, 1, 31, 0, 0), end, &out));
    EXPECT_EQ(out.records.size(), 2u);
}

TEST(ExportList, RangeWithoutRecordsIsNoError)
{
    WeatherList db, out;
    Station(db);
    db.records = {Rec("2024-01-31 12:00:00", "a")};
    test::LogCapture log;
    // A range that matches nothing succeeds with an empty list; only a database without any
    // records is an error, as the next test shows.
    ASSERT_TRUE(db.ExportList(Local(2020, 1, 1, 0, 0), Local(2020, 1, 2, 0, 0), &out));
    EXPECT_TRUE(out.records.empty());
    EXPECT_TRUE(log.Errors().empty());
}

TEST(ExportList, Failures)
{
    WeatherList db, out;
    test::LogCapture log;
    // db is empty here too, but no message appears, so the null check comes before the check for
    // records.
    EXPECT_FALSE(db.ExportList(Local(2024, 1, 1, 0, 0), Local(2024, 1, 2, 0, 0), nullptr));
    EXPECT_TRUE(log.Texts().empty()) << "a null list is refused silently";

    EXPECT_FALSE(db.ExportList(Local(2024, 1, 1, 0, 0), Local(2024, 1, 2, 0, 0), &out));
    EXPECT_EQ(log.Errors(), std::vector<wxString>{"Current database is empty."});

    Station(db);
    db.records = {Rec("2024-01-31 12:00:00", "a")};
    log.Clear();
    // db now has a record, so the call gets past the empty check and fails on the dates.
    EXPECT_FALSE(db.ExportList(wxInvalidDateTime, Local(2024, 1, 2, 0, 0), &out));
    EXPECT_EQ(log.Errors(), std::vector<wxString>{"Error parsing specified dates."});

    // The bad time stands between two good ones. The copy stops there, so after a false result the
    // target may hold part of the range and should not be used.
    db.records = {Rec("2024-01-31 12:00:00", "a"), Rec("2024-01-31 1x:30:00", "b"),
                  Rec("2024-01-31 13:00:00", "c")};
    log.Clear();
    EXPECT_FALSE(db.ExportList(Local(2024, 1, 31, 0, 0), Local(2024, 2, 1, 0, 0), &out));
    EXPECT_EQ(log.Errors(), std::vector<wxString>{"Bad time string found 2024-01-31 1x:30:00"});
    EXPECT_EQ(out.records.size(), 1u) << "the records before the bad one stay copied";
}

// --- the files, byte for byte ----------------------------------------------------

TEST(ExportFiles, CsvIsByteExact)
{
    test::TempDir dir;
    WeatherList list;
    SmallStation(list);
    const wxString path = dir.File("out.csv");
    ASSERT_TRUE(list.SaveToCSV(path));
    // These five cells open every data line. The CSV gives coordinates with four decimals, where
    // the JSON writes -35.3.
    const std::string station = "\"IDN60903\",\"94926\",\"Canberra\",-35.3000,149.2000,";
    // The file starts with a UTF-8 byte order mark and ends its lines with CR LF. Texts are quoted
    // and numbers are not; a missing value leaves nothing between its commas, while the second
    // record's zeros appear as 0.0.
    const std::string expected =
        "\xEF\xBB\xBF"
        "productID,wmo,name,lat,lon,local_date_time,utc_date_time,air_temp,apparent_t,dewpt,"
        "rel_hum,delta_t,wind_dir,wind_spd_kmh,wind_spd_kt,gust_kmh,gust_kt,press,press_msl,"
        "press_qnh,press_tend,cloud,cloud_base_m,cloud_oktas,cloud_type,cloud_type_id,rain_trace,"
        "sea_state,swell_dir,swell_height,swell_period,vis_km,weather,AXFfirstline\r\n" +
        station +
        "\"2024-01-31 13:30:00\",\"2024-01-31 02:30:00\",28.5,-1.2,10.1,31,11.3,\"SW\",19,10,28,"
        "15,1013.2,1013.3,1013.1,\"F\",\"Partly cloudy\",1500,4,\"Cumulus\",8,0.2,"
        "\"Calm \"\"flat\"\"\",\"E\",1.5,8,10,,1\r\n" +
        station +
        "\"2024-01-31 14:00:00\",\"2024-01-31 03:00:00\",0.0,,,,,,,,,,,,,,,,,,,0.0,,,,,,,0\r\n" +
        station +
        "\"2024-01-31 14:30:00\",\"2024-01-31 03:30:00\",,,,,,,,,,,,,,,,,,,,,,,,,,\"Fog\",0\r\n";
    EXPECT_EQ(test::ReadBytes(path), expected);

    // 34 names in the header, 34 cells on every line.
    size_t commas = 0;
    // The header has no quoted cells, so each comma up to the first carriage return separates two
    // names.
    for (char c : expected.substr(0, expected.find('\r')))
        commas += c == ',';
    EXPECT_EQ(commas, 33u);
}

TEST(ExportFiles, JsonIsByteExactInTheBureauLayout)
{
    test::TempDir dir;
    WeatherList list;
    SmallStation(list);
    const wxString path = dir.File("out.json");
    test::LogCapture log;
    ASSERT_TRUE(list.SaveToJSON(path));
    // Times lose their punctuation, so 13:30:00 on 31 January becomes 20240131133000. rain_trace
    // and vis_km are written as strings, while the other readings are plain numbers.
    const std::string element0 =
        "         {\n"
        "            \"sort_order\": 0,\n"
        "            \"wmo\": \"94926\",\n"
        "            \"name\": \"Canberra\",\n"
        "            \"history_product\": \"IDN60903\",\n"
        "            \"local_date_time_full\": \"20240131133000\",\n"
        "            \"aifstime_utc\": \"20240131023000\",\n"
        "            \"lat\": -35.3,\n"
        "            \"lon\": 149.2,\n"
        "            \"apparent_t\": -1.2,\n"
        "            \"cloud\": \"Partly cloudy\",\n"
        "            \"cloud_base_m\": 1500,\n"
        "            \"cloud_oktas\": 4,\n"
        "            \"cloud_type\": \"Cumulus\",\n"
        "            \"cloud_type_id\": 8,\n"
        "            \"delta_t\": 11.3,\n"
        "            \"gust_kmh\": 28,\n"
        "            \"gust_kt\": 15,\n"
        "            \"air_temp\": 28.5,\n"
        "            \"dewpt\": 10.1,\n"
        "            \"press\": 1013.2,\n"
        "            \"press_msl\": 1013.3,\n"
        "            \"press_qnh\": 1013.1,\n"
        "            \"press_tend\": \"F\",\n"
        "            \"rain_trace\": \"0.2\",\n"
        "            \"rel_hum\": 31,\n"
        "            \"sea_state\": \"Calm \\\"flat\\\"\",\n"
        "            \"swell_dir_worded\": \"E\",\n"
        "            \"swell_height\": 1.5,\n"
        "            \"swell_period\": 8,\n"
        "            \"vis_km\": \"10\",\n"
        "            \"weather\": \"-\",\n"
        "            \"wind_dir\": \"SW\",\n"
        "            \"wind_spd_kmh\": 19,\n"
        "            \"wind_spd_kt\": 10\n"
        "         },\n";
    // Builds a record with few values. Missing fields are left out, except the three pressures,
    // which appear as -999.9. The caller's text also supplies the closing brace, because a comma
    // follows it on every element but the last.
    const auto sparse = [](int order, const std::string& local, const std::string& utc,
                           const std::string& middle) {
        return "         {\n"
               "            \"sort_order\": " + std::to_string(order) + ",\n"
               "            \"wmo\": \"94926\",\n"
               "            \"name\": \"Canberra\",\n"
               "            \"history_product\": \"IDN60903\",\n"
               "            \"local_date_time_full\": \"" + local + "\",\n"
               "            \"aifstime_utc\": \"" + utc + "\",\n"
               "            \"lat\": -35.3,\n"
               "            \"lon\": 149.2,\n" + middle;
    };
    // The document ends at the closing brace, without a final line break.
    std::string expected =
        "{\n"
        "   \"observations\": {\n"
        "      \"notice\": {\n"
        "         \"copyright\": \"Copyright Commonwealth of Australia 2024, Bureau of Meteorology "
        "(ABN 92 637 533 532)\"\n"
        "      },\n"
        "      \"header\": {\n"
        "         \"refresh_message\": \"File created by Nimbrel version 1.6\",\n"
        "         \"ID\": \"IDN60903\",\n"
        "         \"name\": \"Canberra\"\n"
        "      },\n"
        "      \"data\": [\n" +
        element0 +
        sparse(1, "20240131140000", "20240131030000",
               "            \"air_temp\": 0.0,\n"
               "            \"press\": -999.9,\n"
               "            \"press_msl\": -999.9,\n"
               "            \"press_qnh\": -999.9,\n"
               "            \"rain_trace\": \"0.0\"\n"
               "         },\n") +
        sparse(2, "20240131143000", "20240131033000",
               "            \"press\": -999.9,\n"
               "            \"press_msl\": -999.9,\n"
               "            \"press_qnh\": -999.9,\n"
               "            \"weather\": \"Fog\"\n"
               "         }\n") +
        "      ]\n"
        "   }\n"
        "}";
    // The expected text is written with bare line feeds for easy reading. This turns each one into
    // CR LF and puts the byte order mark in front, as in the file.
    std::string crlf = "\xEF\xBB\xBF";
    for (char c : expected) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    EXPECT_EQ(test::ReadBytes(path), crlf);
    EXPECT_TRUE(log.Errors().empty());
}

TEST(ExportFiles, EmptyListWritesNothingAndSaysNothing)
{
    test::TempDir dir;
    WeatherList list;
    Station(list);
    test::LogCapture log;
    // The exports return false without logging anything, so a caller who wants the user to know
    // has to say it.
    for (Form form : {Form::Csv, Form::Json, Form::Zip}) {
        EXPECT_FALSE(Write(list, form, dir.File(wxString("out.") + FormName(form))));
    }
    EXPECT_FALSE(list.SaveToJSON(wxString()));
    EXPECT_TRUE(log.Errors().empty());
    // Not even an empty file may appear, so the check for records has to come before any file is
    // created.
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

// --- read back through the program's own readers -----------------------------

TEST(ExportReadBack, JsonAndZipOfCanberraGiveTheSameRecords)
{
    WeatherList db;
    BuildCanberra(db);
    test::TempDir dir;

    struct Range {
        wxDateTime start, end;
    };
    const Range ranges[] = {
        {Local(2016, 1, 19, 0, 0), Local(2016, 1, 21, 0, 0)},   // inside one download
        {Local(2015, 1, 1, 0, 0), Local(2025, 1, 1, 0, 0)},     // the whole station
        {Local(2024, 1, 28, 15, 0), Local(2024, 1, 31, 17, 0)}, // the merged downloads
    };
    for (const Range& range : ranges) {
        SCOPED_TRACE(range.start.FormatISODate());
        WeatherList part;
        ASSERT_TRUE(db.ExportList(range.start, range.end, &part));
        // Guards against a range that selects next to nothing and would let the comparisons below
        // pass without testing much.
        ASSERT_GT(part.records.size(), 50u);

        // The same two names are used for each range, so later rounds also export over an existing
        // file.
        const wxString json = dir.File("part.json");
        ASSERT_TRUE(part.SaveToJSON(json));
        WeatherList fromJson;
        ASSERT_TRUE(fromJson.LoadJSONFile(json));
        EXPECT_EQ(fromJson.wmo, "94926");
        EXPECT_EQ(fromJson.name, "Canberra");
        EXPECT_EQ(fromJson.history_product, part.history_product);
        EXPECT_EQ(fromJson.copyright, part.copyright);
        EXPECT_DOUBLE_EQ(fromJson.lat, part.lat);
        EXPECT_DOUBLE_EQ(fromJson.lon, part.lon);
        // Must stay an ASSERT: the loop below moves two iterators but tests just one, and a
        // shorter original list would be read past its end.
        ASSERT_EQ(fromJson.records.size(), part.records.size());
        auto a = part.records.begin();
        for (auto b = fromJson.records.begin(); b != fromJson.records.end(); ++a, ++b)
            ExpectSameRecord(*a, *b, false);

        const wxString zip = dir.File("part.zip");
        ASSERT_TRUE(part.ExportToZip(zip));
        WeatherList fromZip;
        ASSERT_TRUE(fromZip.LoadFromZip(zip));
        EXPECT_EQ(fromZip.wmo, "94926");
        EXPECT_EQ(fromZip.name, "Canberra");
        EXPECT_EQ(fromZip.copyright, part.copyright);
        ASSERT_EQ(fromZip.records.size(), part.records.size());
        // The original's iterator stands at the end after the JSON loop and has to be set back.
        a = part.records.begin();
        for (auto b = fromZip.records.begin(); b != fromZip.records.end(); ++a, ++b)
            ExpectSameRecord(*a, *b, true);
    }
    // Three rounds, two names: part.json and part.zip are all that may remain.
    EXPECT_EQ(FilesIn(dir.Path()).size(), 2u) << "no temporary file is left behind";
}

// --- failed exports -----------------------------------------------------------

TEST(ExportFailures, MissingFolderIsReportedOnceAsAnOpenFailure)
{
    WeatherList list;
    SmallStation(list);
    test::TempDir dir;
    // A name only; the folder is not created, so opening a file in it has to fail.
    const wxString folder = dir.File("gone");
    for (Form form : {Form::Csv, Form::Json, Form::Zip}) {
        SCOPED_TRACE(FormName(form));
        const wxString path = folder + "/out." + FormName(form);
        test::LogCapture log;
        EXPECT_FALSE(Write(list, form, path));
        const std::vector<wxString> errors = log.Errors();
        // Stops here when nothing was logged, since the next check reads the first element.
        // Further messages may follow that first one.
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0], "Error - Failed to open file:\n" + path);
        EXPECT_FALSE(wxFileExists(path));
    }
}

TEST(ExportFailures, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    WeatherList db;
    // The whole station is used because half of its export has to be larger than anything else
    // written while the limit holds.
    BuildCanberra(db);
    test::TempDir dir;
    for (Form form : {Form::Csv, Form::Json, Form::Zip}) {
        SCOPED_TRACE(FormName(form));
        const wxString path = dir.File(wxString("out.") + FormName(form));
        ASSERT_TRUE(Write(db, form, path));
        // A normal export comes first to learn this form's full size, from which the limit is
        // worked out.
        const std::string full = test::ReadBytes(path);
        const std::string old = "the file that was there before\r\n";
        // Puts a short, known text in place of the good export, so a replaced or partly written
        // target is easy to tell from an untouched one.
        ASSERT_TRUE(test::WriteBytes(path, old));
        // Program-log lines stay small; the export cannot reach half its size.
        if (wxFileExists(Platform::UserDataFolder() + "/Nimbrel.log"))
            wxRemoveFile(Platform::UserDataFolder() + "/Nimbrel.log");

        test::LogCapture log;
        // Declared outside the block so that the result can be checked after the limit is lifted;
        // the test's own output should not run under it.
        bool written;
        {
            // An export of 100,000 bytes, for example, would fail after 50,000, when part of it is
            // already on disk.
            FileSizeLimit limit(full.size() / 2);
            written = Write(db, form, path);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(test::ReadBytes(path), old);
        EXPECT_EQ(FilesIn(dir.Path()).size(), 1u) << "the temporary file is removed";
        bool reported = false;
        // Other messages may have been logged as well, so the expected one is searched for and not
        // taken by position.
        for (const wxString& e : log.Errors())
            reported = reported || e == "Error Writing to File:\n" + path;
        EXPECT_TRUE(reported);
        // Otherwise the next form would find two files in the folder and fail its count of one.
        wxRemoveFile(path);
    }
}

TEST(ExportFailures, TargetThatIsAFolderStaysAFolder)
{
    WeatherList list;
    SmallStation(list);
    test::TempDir dir;
    for (Form form : {Form::Csv, Form::Json, Form::Zip}) {
        SCOPED_TRACE(FormName(form));
        const wxString path = dir.File(wxString("taken.") + FormName(form));
        ASSERT_TRUE(wxFileName::Mkdir(path));
        // A file inside makes sure that the folder is neither emptied nor replaced: its contents
        // must survive too.
        ASSERT_TRUE(test::WriteBytes(path + "/inside.txt", "x"));
        test::LogCapture log;
        EXPECT_FALSE(Write(list, form, path));
        EXPECT_FALSE(log.Errors().empty());
        EXPECT_TRUE(wxDirExists(path));
        EXPECT_EQ(test::ReadBytes(path + "/inside.txt"), "x");
    }
    // Looks at the top level alone, so the three inside.txt files don't count, but a temporary
    // file beside the targets would.
    std::vector<wxString> files = FilesIn(dir.Path());
    EXPECT_TRUE(files.empty()) << "left behind: " << (files.empty() ? "" : files[0]);
}

TEST(ExportFailures, ReadOnlyFolderKeepsTheOldFile)
{
    WeatherList list;
    SmallStation(list);
    test::TempDir dir;
    const wxString folder = dir.File("locked");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    for (Form form : {Form::Csv, Form::Json, Form::Zip}) {
        SCOPED_TRACE(FormName(form));
        const wxString path = folder + "/out." + FormName(form);
        ASSERT_TRUE(test::WriteBytes(path, "old"));
        chmod(path.fn_str(), 0644);
        // With 0555 no file can be created, renamed or removed in the folder. The old file itself
        // can still be read.
        chmod(folder.fn_str(), 0555);
        // As an ordinary user even when the suite runs as root: root writes
        // into read-only folders.
        const std::string failures = test::RunInChild(
            [&]() -> std::string {
                test::LogCapture log;
                // Problems are collected as text and returned, because a failed EXPECT in a child
                // process would not count in the parent's results.
                std::string out;
                if (Write(list, form, path))
                    out += "the export succeeded\n";
                if (log.Errors().empty())
                    out += "no message\n";
                return out;
            },
            true, dir.Path());
        // Write permission has to come back before the next round puts its old file here, and
        // before the temporary folder is cleared away.
        chmod(folder.fn_str(), 0755);
        EXPECT_EQ(failures, "");
        EXPECT_EQ(test::ReadBytes(path), "old");
    }
}

// The export is written element by element; it must be the very document that
// the JSON file helper writes for the whole tree.
TEST(ExportFiles, JsonOfCanberraIsTheWholeTreeAsTheFileHelperWritesIt)
{
    WeatherList db;
    BuildCanberra(db);
    test::TempDir dir;
    ASSERT_TRUE(db.SaveToJSON(dir.File("streamed.json")));

    // ordered_json keeps keys in the order of insertion. The plain json type would sort them, and
    // the bytes could not match.
    ordered_json data = ordered_json::array();
    int order = 0;
    for (const WeatherRecord& r : db.records)
        data.push_back(db.RecordToJSON(r, order++));
    // The keys are added in the order in which the export writes them: notice, header, data, and
    // within the header the message, ID and name. Changing the order breaks the comparison.
    ordered_json observations = ordered_json::object();
    observations["notice"] = {{"copyright", db.copyright.utf8_string()}};
    observations["header"] = ordered_json::object();
    observations["header"]["refresh_message"] = "File created by Nimbrel version 1.6";
    observations["header"]["ID"] = db.history_product.utf8_string();
    observations["header"]["name"] = db.name.utf8_string();
    // Moved, not copied, since the array holds a full object for each of the 484 records.
    observations["data"] = std::move(data);
    ordered_json root;
    root["observations"] = std::move(observations);
    ASSERT_TRUE(kyJSON::SaveJSONToFile(wxFileName(dir.File("tree.json")), root));

    const std::string streamed = test::ReadBytes(dir.File("streamed.json"));
    // Makes sure that two nearly empty files cannot pass as equal. The comparison then uses
    // EXPECT_TRUE, which keeps both documents out of a failure message.
    ASSERT_GT(streamed.size(), 100000u);
    EXPECT_TRUE(streamed == test::ReadBytes(dir.File("tree.json")));
}
