/*
 * Checks how weather records are collected, ordered, turned into display values and CSV cells, and
 * given a rain rate worked out from their neighbours. Small builders supply the rows, either with
 * just times and rain or with every value filled in as stored. Many stored numbers are tenths, and
 * -9999 stands for a missing value throughout, so scaling and missing-value rules meet in most
 * expectations. The cell readers at the end use the same -9999 for cells they cannot read. The
 * locale tests change a setting of the whole process and must put it back before they compare.
 */
#include "WeatherList.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Sets only the times and the rain total, in tenths; other fields keep the defaults of a new
// record. Without a local time the UTC text serves for both, which is enough wherever only UTC
// matters.
WeatherRecord Record(const char* utc, int rainTrace, const char* local = "")
{
    WeatherRecord r;
    r.utc_date_time = utc;
    r.local_date_time = *local ? local : utc;
    r.rain_trace = static_cast<int16_t>(rainTrace);
    return r;
}

// --- lifecycle ---------------------------------------------------------------

TEST(WeatherListLifecycle, NewListIsEmptyWithCompassCopy)
{
    const WeatherList list;
    EXPECT_TRUE(list.records.empty());
    EXPECT_TRUE(list.wmo.empty() && list.name.empty() && list.copyright.empty());
    EXPECT_FALSE(list.first_local.IsValid());
    EXPECT_FALSE(list.last_utc.IsValid());
    EXPECT_EQ(list.lat, 0.0);
    EXPECT_EQ(list.lon, 0.0);
    EXPECT_FALSE(list.modified);
    // Index 1 is N and index 16 is NNW, so the table needs 17 entries, with index 0 outside the
    // sixteen directions.
    ASSERT_EQ(list.compass_points.size(), 17u);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(list.compass_points[i], CompassPoints[i]);
}

// The later time is added first and stays first: adding does not sort, so callers who need time
// order must sort the records themselves.
TEST(WeatherListLifecycle, AddRecordAppendsWithoutOrderingAndSetsModified)
{
    WeatherList list;
    list.AddRecord(Record("2024-01-02 00:00:00", 1));
    list.AddRecord(Record("2024-01-01 00:00:00", 2));
    EXPECT_TRUE(list.modified);
    ASSERT_EQ(list.records.size(), 2u);
    EXPECT_EQ(list.records.front().rain_trace, 1);
    EXPECT_EQ(list.records.back().rain_trace, 2);
}

TEST(WeatherListLifecycle, ClearEmptiesAllButCompassPoints)
{
    WeatherList list;
    list.AddRecord(Record("2024-01-01 00:00:00", 1));
    // The dates must be valid before Clear, or the checks below would pass without Clear doing
    // anything.
    list.UpdateDateRange();
    list.copyright = "c";
    list.wmo = "94768";
    list.name = "Sydney";
    list.history_product = "IDN60901";
    list.file_path = "/x";
    list.database_folder = "/db";
    list.lat = -33.9;
    list.lon = 151.2;
    list.Clear();
    EXPECT_TRUE(list.records.empty());
    for (const wxString* s : {&list.copyright, &list.wmo, &list.name, &list.history_product,
                              &list.file_path, &list.database_folder})
        EXPECT_TRUE(s->empty());
    for (const wxDateTime* d : {&list.first_local, &list.last_local, &list.first_utc, &list.last_utc})
        EXPECT_FALSE(d->IsValid());
    EXPECT_EQ(list.lat, 0.0);
    EXPECT_EQ(list.lon, 0.0);
    EXPECT_FALSE(list.modified);
    EXPECT_EQ(list.compass_points.size(), 17u);
    EXPECT_EQ(list.compass_points[16], "NNW");
}

// The range is not kept up to date by AddRecord; it is parsed from the records' texts when
// UpdateDateRange is called. An empty list leaves all dates invalid.
TEST(WeatherListLifecycle, UpdateDateRangeReadsFirstAndLastRecord)
{
    WeatherList list;
    list.UpdateDateRange();
    EXPECT_FALSE(list.first_local.IsValid());

    list.AddRecord(Record("2024-01-01 00:00:00", 0, "2024-01-01 11:00:00"));
    list.AddRecord(Record("2024-01-01 00:30:00", 0, "2024-01-01 11:30:00"));
    // Here local and UTC fall on different days, 3 and 2 January, so mixing up the two texts would
    // show.
    list.AddRecord(Record("2024-01-02 13:00:00", 0, "2024-01-03 00:00:00"));
    list.UpdateDateRange();
    ASSERT_TRUE(list.first_local.IsValid());
    ASSERT_TRUE(list.last_utc.IsValid());
    EXPECT_EQ(list.first_local.Format("%Y-%m-%d %H:%M:%S"), "2024-01-01 11:00:00");
    EXPECT_EQ(list.first_utc.Format("%Y-%m-%d %H:%M:%S"), "2024-01-01 00:00:00");
    EXPECT_EQ(list.last_local.Format("%Y-%m-%d %H:%M:%S"), "2024-01-03 00:00:00");
    EXPECT_EQ(list.last_utc.Format("%Y-%m-%d %H:%M:%S"), "2024-01-02 13:00:00");

    // Each of the four dates stands alone: an unreadable UTC text clears only its own date, and
    // the old valid value does not survive.
    list.records.back().utc_date_time = "garbage";
    list.UpdateDateRange();
    EXPECT_FALSE(list.last_utc.IsValid());
    EXPECT_TRUE(list.last_local.IsValid());

    // Calling it on an emptied list must also remove the dates of the earlier call.
    list.records.clear();
    list.UpdateDateRange();
    EXPECT_FALSE(list.first_utc.IsValid());
}

// --- Bureau times and ordering --------------------------------------------------

TEST(FormatBureauTime, InsertsSeparatorsIntoFourteenCharacters)
{
    // Only the length of 14 decides. The characters are not checked, so letters get separators
    // too, while 13 or 15 characters come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"20240131235900", "2024-01-31 23:59:00"},
        {"2024-01-31 23:59:00", "2024-01-31 23:59:00"},
        {"2024013123590", "2024013123590"},
        {"202401312359000", "202401312359000"},
        {"", ""},
        {"abcdefghijklmn", "abcd-ef-gh ij:kl:mn"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatBureauTime(std::string(c.first)), c.second) << c.first;
        EXPECT_EQ(FormatBureauTime(wxString(c.first)), wxString(c.second)) << c.first;
    }
    // The wide form counts characters, not bytes.
    EXPECT_EQ(FormatBureauTime(wxString(L"\u00B0\u00B0\u00B0\u00B0MMDDhhmmss")),
              wxString(L"\u00B0\u00B0\u00B0\u00B0-MM-DD hh:mm:ss"));
}

// Comparing texts byte by byte gives time order because the format has a fixed width and runs from
// year to second. A record must not come before itself: std::sort requires a strict order, and its
// behaviour is undefined without one.
TEST(CompareUtc, IsAStrictByteOrder)
{
    const WeatherRecord a = Record("2024-01-01 00:00:00", 0);
    const WeatherRecord b = Record("2024-01-01 00:30:00", 0);
    EXPECT_TRUE(CompareUtc(a, b));
    EXPECT_FALSE(CompareUtc(b, a));
    EXPECT_FALSE(CompareUtc(a, a));

    std::vector<WeatherRecord> rows;
    // Every third row has the earlier time, 67 of 200, which leaves long runs of equal keys to try
    // the strictness.
    for (int i = 0; i < 200; ++i)
        rows.push_back(Record(i % 3 ? "2024-01-01 00:00:00" : "2023-12-31 23:30:00", i));
    std::sort(rows.begin(), rows.end(), CompareUtc);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), CompareUtc));
    EXPECT_EQ(rows.front().utc_date_time, "2023-12-31 23:30:00");
}

// --- parameter values ---------------------------------------------------------

WeatherRecord FullRecord()
{
    // The values are as stored: temperatures, pressures, rain and swell height in tenths, so 215
    // means 21.5 and 10132 means 1013.2. Humidity, wind speeds, swell period, visibility and cloud
    // base are whole units, and directions are compass indexes.
    WeatherRecord r;
    r.air_temp = 215;
    r.apparent_t = -32;
    r.dewpt = 101;
    r.delta_t = 57;
    r.rel_hum = 64;
    r.wind_dir = 2;
    r.wind_spd_kmh = 19;
    r.wind_spd_kt = 10;
    r.gust_kmh = 30;
    r.gust_kt = 16;
    r.press = 10132;
    r.press_msl = 10140;
    r.press_qnh = 10141;
    r.press_tend = "F";
    // The text keeps its HTML reference in the record; it is decoded only when the text is asked
    // for.
    r.cloud = "Fine &amp; sunny";
    r.cloud_base_m = 1200;
    r.cloud_oktas = 3;
    r.cloud_type = "-";
    r.cloud_type_id = 8;
    r.rain_trace = 26;
    r.rain_rate = 6;
    r.sea_state = "\"-\"";
    r.swell_dir = 16;
    r.swell_height = 15;
    r.swell_period = 9;
    r.vis_km = 10;
    r.weather = "";
    return r;
}

// Text parameters have no number and give -9999, as do parameter numbers outside the known range,
// here 28 and -1.
TEST(GetParamValue, GivesEachParameterInItsDisplayUnit)
{
    const WeatherRecord r = FullRecord();
    const std::pair<int, double> cases[] = {
        {wp::none, -9999.0},       {wp::air_temp, 21.5},      {wp::apparent_t, -3.2},
        {wp::dewpt, 10.1},         {wp::delta_t, 5.7},        {wp::rel_hum, 64},
        {wp::wind_dir, 2},         {wp::wind_spd_kmh, 19},    {wp::wind_spd_kt, 10},
        {wp::gust_kmh, 30},        {wp::gust_kt, 16},         {wp::press, 1013.2},
        {wp::press_msl, 1014.0},   {wp::press_qnh, 1014.1},   {wp::press_tend, -9999.0},
        {wp::cloud, -9999.0},      {wp::cloud_base_m, 1200},  {wp::cloud_oktas, 3},
        {wp::cloud_type, -9999.0}, {wp::cloud_type_id, 8},    {wp::rain_trace, 2.6},
        {wp::rain_rate, 0.6},      {wp::sea_state, -9999.0},  {wp::swell_dir, 16},
        {wp::swell_height, 1.5},   {wp::swell_period, 9},     {wp::vis_km, 10},
        {wp::weather, -9999.0},    {28, -9999.0},             {-1, -9999.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(WeatherList::GetParamValue(r, c.first), c.second) << c.first;

    // A missing value is scaled like any other: -9999 in tenths comes out as -999.9, while whole
    // units keep -9999. A caller who tests for -9999 alone would miss the first kind.
    const WeatherRecord missing;
    EXPECT_DOUBLE_EQ(WeatherList::GetParamValue(missing, wp::press), -999.9);
    EXPECT_DOUBLE_EQ(WeatherList::GetParamValue(missing, wp::wind_dir), -9999.0);
    EXPECT_DOUBLE_EQ(WeatherList::GetParamValue(missing, wp::rel_hum), -9999.0);
}

// A lone dash means no text, with or without quotes around it, and a numeric or unknown parameter
// gives an empty text too.
TEST(GetParamText, DecodesTextParametersOnly)
{
    WeatherRecord r = FullRecord();
    EXPECT_EQ(WeatherList::GetParamText(r, wp::cloud), "Fine & sunny");
    EXPECT_EQ(WeatherList::GetParamText(r, wp::press_tend), "F");
    EXPECT_EQ(WeatherList::GetParamText(r, wp::cloud_type), "");   // "-"
    EXPECT_EQ(WeatherList::GetParamText(r, wp::sea_state), "");    // "\"-\""
    EXPECT_EQ(WeatherList::GetParamText(r, wp::weather), "");
    EXPECT_EQ(WeatherList::GetParamText(r, wp::air_temp), "");
    EXPECT_EQ(WeatherList::GetParamText(r, 99), "");

    r.weather = "Showers \xC2\xB0 light";
    EXPECT_EQ(WeatherList::GetParamText(r, wp::weather), wxString(L"Showers \u00B0 light"));
    // One byte that is not valid UTF-8 empties the whole text; the readable part is not returned.
    r.weather = "bad \xB0 bytes";
    EXPECT_EQ(WeatherList::GetParamText(r, wp::weather), "");
}

// Directions are written in degrees, (index - 1) * 22.5, so index 2 gives 22.5 and 16 gives 337.5.
// Texts are put in quotes, and an empty text still gives a pair of them, while a missing number or
// unknown parameter gives nothing at all. Trailing zeros go: 1014.0 becomes 1014.
TEST(FormatParamValue, FormatsCsvCells)
{
    WeatherRecord r = FullRecord();
    struct Case {
        int parameter;
        const char* expected;
    };
    const Case cases[] = {
        {wp::air_temp, "21.5"},   {wp::apparent_t, "-3.2"},     {wp::press, "1013.2"},
        {wp::press_msl, "1014"},  {wp::rel_hum, "64"},          {wp::wind_dir, "22.5"},
        {wp::swell_dir, "337.5"}, {wp::cloud, "\"Fine & sunny\""}, {wp::cloud_type, "\"\""},
        {wp::weather, "\"\""},    {wp::none, ""},               {40, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeatherList::FormatParamValue(r, c.parameter), wxString(c.expected))
            << c.parameter;

    r.wind_dir = 1;   // N
    EXPECT_EQ(WeatherList::FormatParamValue(r, wp::wind_dir), "0");
    r.wind_dir = 3;   // NE
    EXPECT_EQ(WeatherList::FormatParamValue(r, wp::wind_dir), "45");
    // The missing mark must be caught before the conversion to degrees, or it would come out as a
    // large negative angle.
    r.wind_dir = -9999;
    EXPECT_EQ(WeatherList::FormatParamValue(r, wp::wind_dir), "");
    r.air_temp = -9999;
    EXPECT_EQ(WeatherList::FormatParamValue(r, wp::air_temp), "");
    // The limit of -900 is inclusive and takes in both forms of a missing value, -9999 and the
    // scaled -999.9. The next tenth above it, -899.9, is printed as a real value.
    r.air_temp = -9000;  // -900.0: treated as missing
    EXPECT_EQ(WeatherList::FormatParamValue(r, wp::air_temp), "");
    r.air_temp = -8999;
    EXPECT_EQ(WeatherList::FormatParamValue(r, wp::air_temp), "-899.9");
}

// Some parameters have a fixed range, others grow with the data in steps of ten, and unknown or
// text parameters get 0 to 10 whatever the data.
TEST(GetDefaultRange, WidensOnlyWhereTheParameterAllows)
{
    struct Case {
        int parameter;
        double dataMin, dataMax, min, max;
    };
    // Growing goes outwards to the next ten and leaves exact tens alone: -3.2 lowers the minimum
    // to -10, and 50 stays 50 but 51 gives 60. The usual temperature range of 0 to 40 never
    // shrinks to narrower data. A minimum of -900 or -9999 counts as missing and does not widen
    // it. Pressure stays at 930 to 1030 even for 900 to 1050.
    const Case cases[] = {
        {wp::air_temp, 5, 35, 0, 40},        {wp::air_temp, -3.2, 30, -10, 40},
        {wp::dewpt, -15, 40.5, -20, 50},     {wp::delta_t, 0, 50, 0, 60},
        {wp::apparent_t, -9999, -9999, 0, 40}, {wp::air_temp, -900, 10, 0, 40},
        {wp::rel_hum, -5, 120, 0, 100},      {wp::wind_dir, 0, 16, 0, 17},
        {wp::swell_dir, 0, 16, 0, 17},       {wp::wind_spd_kmh, 0, 50, 0, 50},
        {wp::gust_kt, 0, 51, 0, 60},         {wp::rain_trace, 0, 50.5, 0, 60},
        {wp::press, 900, 1050, 930, 1030},   {wp::press_qnh, 0, 0, 930, 1030},
        {wp::cloud_base_m, 0, 9000, 0, 5000}, {wp::cloud_oktas, 0, 9, 0, 10},
        {wp::swell_height, 0, 12, 0, 10},    {wp::cloud_type_id, 0, 40, 0, 40},
        {wp::cloud_type_id, 0, 41, 0, 50},   {wp::rain_rate, 0, 20, 0, 20},
        {wp::rain_rate, 0, 35, 0, 40},       {wp::vis_km, 0, 20.1, 0, 30},
        {wp::none, -50, 500, 0, 10},         {wp::weather, -50, 500, 0, 10},
        {wp::swell_period, 0, 25, 0, 10},    {99, -50, 500, 0, 10},
    };
    for (const Case& c : cases) {
        // The odd starting values would show through if either output were left unset for some
        // parameter.
        double min = 123, max = 456;
        WeatherList::GetDefaultRange(c.parameter, min, max, c.dataMin, c.dataMax);
        EXPECT_DOUBLE_EQ(min, c.min) << c.parameter << " " << c.dataMin << ".." << c.dataMax;
        EXPECT_DOUBLE_EQ(max, c.max) << c.parameter << " " << c.dataMin << ".." << c.dataMax;
    }
}

// --- rain rate -------------------------------------------------------------------

std::vector<int> RainRates(WeatherList& list)
{
    // The rates are written into the list's own records, and this collects them in record order
    // for one comparison.
    list.CalcRainRate();
    std::vector<int> rates;
    for (const WeatherRecord& r : list.records)
        rates.push_back(r.rain_rate);
    return rates;
}

// A rate is 3600 / seconds * rise, in tenths per hour, taken from the record just before. The
// first record has no predecessor and so has no rate.
TEST(CalcRainRate, DerivesTenthsPerHourFromRainRises)
{
    struct Case {
        const char* name;
        std::vector<WeatherRecord> records;
        std::vector<int> expected;
    };
    // A rise from 2 to 5 in 1800 seconds gives 3600 / 1800 * 3 = 6; one second more is over the
    // limit and gives -9999. Falling rain counts as a rate of 0, not as a negative one. A gap of
    // zero or less gives -9999 before any division, even with equal rain. A result that does not
    // fit the field, such as 3,600,000, is also -9999 and not cut down to 16 bits.
    const Case cases[] = {
        {"30 minutes apart",
         {Record("2024-01-01 00:00:00", 2), Record("2024-01-01 00:30:00", 5)}, {-9999, 6}},
        {"30 minutes and a second apart",
         {Record("2024-01-01 00:00:00", 2), Record("2024-01-01 00:30:01", 5)}, {-9999, -9999}},
        {"equal and falling rain",
         {Record("2024-01-01 00:00:00", 5), Record("2024-01-01 00:10:00", 5),
          Record("2024-01-01 00:20:00", 0)},
         {-9999, 0, 0}},
        {"same time, rising rain",
         {Record("2024-01-01 00:00:00", 2), Record("2024-01-01 00:00:00", 5)}, {-9999, -9999}},
        {"same time, equal rain",
         {Record("2024-01-01 00:00:00", 2), Record("2024-01-01 00:00:00", 2)}, {-9999, -9999}},
        {"time going backwards",
         {Record("2024-01-01 00:30:00", 2), Record("2024-01-01 00:00:00", 5)}, {-9999, -9999}},
        {"missing rain on either side",
         {Record("2024-01-01 00:00:00", -9999), Record("2024-01-01 00:10:00", 5),
          Record("2024-01-01 00:20:00", -9999)},
         {-9999, -9999, -9999}},
        {"half goes up",  // 3600 / 2400 * 1 = 1.5
         {Record("2024-01-01 00:00:00", 0), Record("2024-01-01 00:40:00", 1)}, {-9999, -9999}},
        {"half goes up within 30 minutes",  // 3600 / 1200 * 1 = 3; 3600 / 1440 * 1 = 2.5
         {Record("2024-01-01 00:00:00", 0), Record("2024-01-01 00:24:00", 1)}, {-9999, 3}},
        {"beyond 16 bits",  // 3600 / 1 * 1000
         {Record("2024-01-01 00:00:00", 0), Record("2024-01-01 00:00:01", 1000)},
         {-9999, -9999}},
        {"T as separator",
         {Record("2024-01-01T00:00:00", 2), Record("2024-01-01T00:15:00", 5)}, {-9999, 12}},
    };
    for (const Case& c : cases) {
        WeatherList list;
        for (const WeatherRecord& r : c.records)
            list.AddRecord(r);
        EXPECT_EQ(RainRates(list), c.expected) << c.name;
    }
}

TEST(CalcRainRate, UsesUtcTimesAcrossDaylightSavingChanges)
{
    WeatherList list;
    // Sydney, end of daylight saving: local clocks go back from 03:00 to 02:00.
    list.AddRecord(Record("2024-04-06 15:30:00", 2, "2024-04-07 02:30:00"));
    // By local clocks this record is half an hour before the last one, which would give no rate.
    // In UTC it is 1800 seconds later: 3600 / 1800 * 3 = 6.
    list.AddRecord(Record("2024-04-06 16:00:00", 5, "2024-04-07 02:00:00"));
    // Start of daylight saving: local clocks jump from 02:00 to 03:00.
    list.AddRecord(Record("2024-10-05 15:45:00", 5, "2024-10-06 01:45:00"));
    // Local clocks show 75 minutes, over the limit, but only 900 seconds passed: 3600 / 900 * 3 =
    // 12. The record before it has no rate because months lie between it and its predecessor.
    list.AddRecord(Record("2024-10-05 16:00:00", 8, "2024-10-06 03:00:00"));
    EXPECT_EQ(RainRates(list), (std::vector<int>{-9999, 6, -9999, 12}));
}

// A bad time costs two rates, its own and that of the next record, which has no usable
// predecessor. The last record then has one again: a rise of 1 in 600 seconds gives 6.
TEST(CalcRainRate, LogsBadTimesAndRestartsAfterThem)
{
    test::LogCapture log;
    WeatherList list;
    list.AddRecord(Record("2024-01-01 00:00:00", 1));
    list.AddRecord(Record("2024-13-01 00:10:00", 2));
    list.AddRecord(Record("2024-01-01 00:20:00", 3));
    list.AddRecord(Record("2024-01-01 00:30:00", 4));
    EXPECT_EQ(RainRates(list), (std::vector<int>{-9999, -9999, -9999, 6}));
    EXPECT_TRUE(log.Contains("Bad time string found 2024-13-01 00:10:00"));
    // The bad time is reported once, although it lies on both sides of a comparison.
    EXPECT_EQ(log.Errors().size(), 1u);
}

// Checks all captured messages and not just errors, so no log line of any level may appear on good
// data.
TEST(CalcRainRate, QuietOnGoodData)
{
    test::LogCapture log;
    WeatherList list;
    list.AddRecord(Record("2024-01-01 00:00:00", 1));
    list.AddRecord(Record("2024-01-01 00:30:00", 4));
    list.CalcRainRate();
    EXPECT_TRUE(log.Texts().empty());
}

// --- CSV cells ---------------------------------------------------------------------

struct CellCase {
    const char* text;
    // A double holds every int exactly, so the integer test can share this type and cast INT_MAX
    // and INT_MIN back without loss.
    double expected;
    const char* rest;
};

TEST(PopCsvReal, ReadsTheLeadingCell)
{
    // A lone dash at the end of the text gives -9999 and is not consumed, while "-,5" is consumed
    // up to the comma, so a loop must not wait for the text to become empty. Anything after a
    // readable number is dropped up to the comma. Hexadecimal is read, so 0x10 is 16, but nan,
    // infinities and overflow count as missing.
    const CellCase cases[] = {
        {"12.5,7", 12.5, "7"},        {",7", -9999.0, "7"},       {"-", -9999.0, "-"},
        {"\"-\"", -9999.0, "\"-\""},  {"", -9999.0, ""},          {"abc,7", -9999.0, "7"},
        {"-,5", -9999.0, "5"},        {"12.5", 12.5, ""},         {" -2.5,1", -2.5, "1"},
        {"1e3,x", 1000.0, "x"},       {"-33.86,151.2", -33.86, "151.2"},
        {"12.5 ,7", 12.5, "7"},       {"12.5x,7", 12.5, "7"},     {"nan,7", -9999.0, "7"},
        {"1e999,7", -9999.0, "7"},    {"0,", 0.0, ""},            {"0x10,1", 16.0, "1"},
        {"+5,1", 5.0, "1"},           {"1e,2", 1.0, "2"},         {"-.5,1", -0.5, "1"},
        {"-inf,1", -9999.0, "1"},     {"1234567890123456789012,1", 1.234567890123456789012e21, "1"},
    };
    for (const CellCase& c : cases) {
        // The prefix shows that reading starts at the given position and that the text before it
        // does not matter.
        const std::string text = std::string("ab,") + c.text;
        size_t pos = 3;
        EXPECT_DOUBLE_EQ(PopCsvReal(std::string_view(text), pos), c.expected) << c.text;
        EXPECT_EQ(text.substr(pos), c.rest) << c.text;

        wxString wide(c.text);
        EXPECT_DOUBLE_EQ(PopCsvReal(wide), c.expected) << c.text;
        EXPECT_EQ(wide, wxString(c.rest)) << c.text;
    }
}

// The dash is consumed here because a comma follows it. The last cell takes the carriage return
// with it, and a further call at the end gives -9999 without moving, so a line with too few cells
// reads as missing values.
TEST(PopCsvReal, WalksALineCellByCell)
{
    const std::string line = "-33.86,,151.21,-,x\r";
    size_t pos = 0;
    EXPECT_DOUBLE_EQ(PopCsvReal(line, pos), -33.86);
    EXPECT_DOUBLE_EQ(PopCsvReal(line, pos), -9999.0);
    EXPECT_DOUBLE_EQ(PopCsvReal(line, pos), 151.21);
    EXPECT_DOUBLE_EQ(PopCsvReal(line, pos), -9999.0);
    EXPECT_DOUBLE_EQ(PopCsvReal(line, pos), -9999.0);
    EXPECT_EQ(pos, line.size());
    EXPECT_DOUBLE_EQ(PopCsvReal(line, pos), -9999.0);
    EXPECT_EQ(pos, line.size());
}

// The number ends at the first character that is not a digit, so 12.5 gives 12 and 0x10 gives 0,
// unlike in PopCsvReal. The rest of the cell then goes up to the comma, where PopInt would drop
// just one character. Values out of range are clamped and not treated as missing.
TEST(PopCsvInt, ReadsTheLeadingCellAndClamps)
{
    const CellCase cases[] = {
        {"42,7", 42, "7"},           {",7", -9999, "7"},         {"-", -9999, "-"},
        {"\"-\"", -9999, "\"-\""},   {"", -9999, ""},            {"abc,7", -9999, "7"},
        {"-17", -17, ""},            {"12.5,7", 12, "7"},        {"0x10,1", 0, "1"},
        {"99999999999,1", INT_MAX, "1"}, {"-99999999999,1", INT_MIN, "1"},
        {"999999999999999999999999,1", INT_MAX, "1"}, {"+8,1", 8, "1"}, {" 9,1", 9, "1"},
        {"-0,1", 0, "1"},
    };
    for (const CellCase& c : cases) {
        const std::string text = std::string("ab,") + c.text;
        size_t pos = 3;
        EXPECT_EQ(PopCsvInt(std::string_view(text), pos), static_cast<int>(c.expected)) << c.text;
        EXPECT_EQ(text.substr(pos), c.rest) << c.text;

        wxString wide(c.text);
        EXPECT_EQ(PopCsvInt(wide), static_cast<int>(c.expected)) << c.text;
        EXPECT_EQ(wide, wxString(c.rest)) << c.text;
    }
}

TEST(FormatParamValue, CellsIgnoreTheUserLocale)
{
    // The name is copied because a later setlocale call may overwrite the string it points to.
    const std::string saved = setlocale(LC_ALL, nullptr);
    // Systems spell the name in two ways. A failed setlocale changes nothing, so leaving the test
    // here needs no restoring.
    ASSERT_TRUE(setlocale(LC_ALL, "de_DE.UTF-8") || setlocale(LC_ALL, "de_DE.utf8"))
        << "the German locale is missing (scripts/deps.sh installs it)";
    WeatherRecord r;
    r.air_temp = 125;
    r.wind_dir = 2;  // NNE
    // Both cells are made while the decimal comma is active but compared after the old locale is
    // back, so a failed check leaves no foreign locale for the tests that follow.
    const wxString temperature = WeatherList::FormatParamValue(r, wp::air_temp);
    const wxString direction = WeatherList::FormatParamValue(r, wp::wind_dir);
    setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(temperature, "12.5");
    EXPECT_EQ(direction, "22.5");
}

// Under a decimal comma the C function strtod would stop at the dot and read 12.5 as 12, so the
// reader must not depend on the locale.
TEST(PopCsvReal, IgnoresTheUserLocale)
{
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // Any locale with a decimal comma will do, and without one the test is skipped and not failed,
    // since the dot would then prove nothing.
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    std::string text = "12.5,7";
    size_t pos = 0;
    const double value = PopCsvReal(text, pos);
    wxString wide("12.5,7");
    const double wideValue = PopCsvReal(wide);
    setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_DOUBLE_EQ(value, 12.5);
    EXPECT_DOUBLE_EQ(wideValue, 12.5);
    EXPECT_EQ(wide, "7");
}

}  // namespace
