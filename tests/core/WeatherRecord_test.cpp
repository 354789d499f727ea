/*
 * Pins what the rest of the program relies on in a weather record: its defaults and copies, the
 * conversions into its 16-bit numbers, the compass lookup and the constant text tables. One
 * marker, -9999, ties these together: a fresh record's numbers hold it, and both conversions and
 * the compass lookup return it for input they cannot represent. The tests share no state and can
 * run in any order. Several walk a list of inputs and print the failing one.
 */
#include "WeatherRecord.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>

#include <cmath>
#include <limits>

namespace {

TEST(WeatherRecord, DefaultHasEmptyTextsAndMissingNumbers)
{
    const WeatherRecord r;
    for (const std::string* text : {&r.local_date_time, &r.utc_date_time, &r.cloud, &r.cloud_type,
                                    &r.press_tend, &r.sea_state, &r.weather})
        EXPECT_TRUE(text->empty());
    // List initialisation does not allow narrowing, so a field wider than 16 bits is diagnosed
    // here. A new numeric field has to be added by hand to be covered.
    const int16_t numbers[] = {r.apparent_t, r.cloud_base_m, r.cloud_oktas, r.cloud_type_id,
                               r.delta_t, r.gust_kmh, r.gust_kt, r.air_temp, r.dewpt, r.press,
                               r.press_msl, r.press_qnh, r.rain_trace, r.rain_rate, r.rel_hum,
                               r.swell_dir, r.swell_height, r.swell_period, r.vis_km, r.wind_dir,
                               r.wind_spd_kmh, r.wind_spd_kt};
    for (int16_t n : numbers)
        EXPECT_EQ(n, -9999);
    EXPECT_FALSE(r.AXFfirstline);
}

TEST(WeatherRecord, CopyKeepsEveryField)
{
    WeatherRecord a;
    a.local_date_time = "2024-01-31 23:59:00";
    a.weather = "Fine";
    a.press_qnh = 10132;
    a.AXFfirstline = true;
    // Assignment and copy construction are separate paths, so b takes one and c the other.
    WeatherRecord b;
    b = a;
    const WeatherRecord c(a);
    // The cast gives both list elements one type; &b alone would be a pointer to non-const and the
    // list's type could not be deduced.
    for (const WeatherRecord* r : {static_cast<const WeatherRecord*>(&b), &c}) {
        EXPECT_EQ(r->local_date_time, a.local_date_time);
        EXPECT_EQ(r->weather, "Fine");
        EXPECT_EQ(r->press_qnh, 10132);
        EXPECT_TRUE(r->AXFfirstline);
    }
}

struct TenthsCase {
    double value;
    int expected;
};

TEST(TenthsFromValue, RoundsHalvesUpAndMarksMissing)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Halves go towards plus infinity: 12.25 is 122.5 tenths and gives 123, while -1.25 is -12.5
    // and gives -12. The top is 3276.7, since 32768 tenths no longer fit. At the bottom -30000 is
    // kept, but -3000.5 counts as missing although -30005 would fit in 16 bits.
    const TenthsCase cases[] = {
        {12.25, 123},     {-1.25, -12},   {-3000.0, -30000}, {-3000.5, -9999},
        {0.0, 0},         {21.4, 214},    {-0.04, 0},        {-0.05, 0},
        {-0.06, -1},      {1013.2, 10132}, {2.3, 23},        {0.3, 3},
        {3276.7, 32767},  {3276.8, -9999}, {1e9, -9999},     {inf, -9999},
        {-inf, -9999},    {std::nan(""), -9999},
    };
    for (const TenthsCase& c : cases)
        EXPECT_EQ(TenthsFromValue(c.value), c.expected) << "value " << c.value;
}

TEST(WholeFromValue, KeepsSixteenBitValuesOnly)
{
    // The range check has to come before narrowing: 32768 would otherwise wrap to -32768, and the
    // smallest long, whose low sixteen bits are zero, would become 0. An input of -9999 passes
    // through and then reads as missing.
    const std::pair<long, int> cases[] = {
        {0, 0}, {45, 45}, {-9999, -9999}, {32767, 32767}, {-32768, -32768},
        {32768, -9999}, {-32769, -9999}, {100000, -9999}, {std::numeric_limits<long>::min(), -9999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeFromValue(c.first), c.second) << "value " << c.first;
}

TEST(CompassIndex, MatchesNamesExactly)
{
    // Indexes run clockwise from N at 1 in sixteen steps, so the quarter points lie four apart: 1,
    // 5, 9, 13. Case, spaces and quotes are not forgiven.
    const std::pair<const char*, int> cases[] = {
        {"N", 1},    {"NNE", 2},  {"E", 5},     {"S", 9},     {"W", 13},   {"NNW", 16},
        {"", -9999}, {"n", -9999}, {"CALM", -9999}, {" N", -9999}, {"N ", -9999},
        {"NNNE", -9999}, {"\"N\"", -9999},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompassIndex(std::string(c.first)), c.second) << c.first;
        EXPECT_EQ(CompassIndex(wxString(c.first)), c.second) << c.first;
    }
    // A valid letter followed by a degree sign must not match in either overload, so a non-ASCII
    // character may not be dropped on the way to the comparison.
    EXPECT_EQ(CompassIndex(wxString(L"N\u00B0")), -9999);
    EXPECT_EQ(CompassIndex(std::string("N\xC2\xB0")), -9999);
}

TEST(ParameterTables, CompassTableMatchesItsIndexes)
{
    EXPECT_EQ(CompassPoints[0], "");
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(CompassPoints[i], wxString(CompassPointText[i]));
        // Slot 0 is no direction, so the round trip from text back to index starts at 1.
        if (i > 0) {
            EXPECT_EQ(CompassIndex(CompassPoints[i]), i);
        }
    }
}

TEST(ParameterTables, UnitsAndNames)
{
    // The literal is split because a hex escape takes every hex digit after it, and C is one.
    const wxString degreesC = wxString::FromUTF8("\xC2\xB0" "C");
    EXPECT_EQ(ParameterUnits[wp::none], "None");
    EXPECT_EQ(ParameterNames[wp::none], "");
    for (int p : {wp::air_temp, wp::apparent_t, wp::dewpt, wp::delta_t})
        EXPECT_EQ(ParameterUnits[p], degreesC);
    // Two characters show that the bytes were decoded as UTF-8; taken one by one they would give
    // three.
    EXPECT_EQ(ParameterUnits[wp::air_temp].length(), 2u);
    EXPECT_EQ(ParameterUnits[wp::air_temp][0], wxUniChar(0xB0));
    EXPECT_EQ(ParameterUnits[wp::rel_hum], "%");
    EXPECT_EQ(ParameterUnits[wp::wind_spd_kmh], "");
    EXPECT_EQ(ParameterNames[wp::wind_spd_kmh], "Wind, Speed (km/h)");
    EXPECT_EQ(ParameterUnits[wp::press_qnh], "hPa");
    EXPECT_EQ(ParameterNames[wp::press_qnh], "Pressure QNH");
    EXPECT_EQ(ParameterUnits[wp::rain_rate], "mm/h");
    EXPECT_EQ(ParameterNames[wp::rain_rate], "Rain Rate");
    EXPECT_EQ(ParameterUnits[wp::swell_period], "s");
    EXPECT_EQ(ParameterUnits[wp::vis_km], "km");
    EXPECT_EQ(ParameterNames[wp::weather], "Weather");
    for (int p = 1; p < WeatherParameterCount; ++p)
        EXPECT_FALSE(ParameterNames[p].empty()) << p;
}

TEST(ParameterTables, CloudWords)
{
    EXPECT_EQ(CloudOktaNames[0], "Clear");
    EXPECT_EQ(CloudOktaNames[1], "Mostly clear");
    // The index is the okta count from 0 to 8, with 9 added for fog; 2 to 6 share one wording.
    for (int i = 2; i <= 6; ++i)
        EXPECT_EQ(CloudOktaNames[i], "Partly cloudy");
    EXPECT_EQ(CloudOktaNames[7], "Mostly cloudy");
    EXPECT_EQ(CloudOktaNames[8], "Cloudy");
    EXPECT_EQ(CloudOktaNames[9], "Fog");
}

TEST(ParameterTables, ObservationHeaderHoldsEveryStoredParameterButRainRate)
{
    // The null escape character turns off wxSplit's backslash handling, so only commas divide the
    // header.
    const wxArrayString columns = wxSplit(ObservationCsvHeader, ',', '\0');
    // The 7 texts and 22 numbers of a record make 29, less rain_rate 28. The assertion stops the
    // test here because the lines below index up to 27.
    ASSERT_EQ(columns.size(), 28u);
    EXPECT_EQ(columns[0], "local_date_time");
    EXPECT_EQ(columns[1], "utc_date_time");
    EXPECT_EQ(columns[5], "rel_hum");
    EXPECT_EQ(columns[6], "delta_t");
    EXPECT_EQ(columns[27], "weather");
    EXPECT_EQ(columns.Index("rain_rate"), wxNOT_FOUND);
    EXPECT_EQ(StationCsvHeader, "productID,wmo,name,lat,lon");
}

TEST(ParameterTables, FileDialogTexts)
{
    // Each description and its pattern form a pair, and wxFileDialog reports the chosen filter by
    // its position, so reordering pairs changes what an index means.
    EXPECT_EQ(ImportFileFilter,
              "BOM AXF Files (*.axf)|*.axf|BOM JSON Format (*.json)|*.json|Nimbrel zip file "
              "(*.zip)|*.zip|All Files (*.*)|*.*");
    EXPECT_EQ(DatabaseFileFilter, "Nimbrel zip file (*.zip)|*.zip|All Files (*.*)|*.*");
    EXPECT_EQ(ExportFileFilter,
              "Comma Separated (*.csv)|*.csv|BOM JSON Format (*.json)|*.json|Nimbrel zip file "
              "(*.zip)|*.zip");
    EXPECT_EQ(ExportDefaultExt, "csv");
    EXPECT_EQ(InputFileTitle, "Select Weather Data Input File...");
    EXPECT_EQ(OutputFileTitle, "Select Data Output File Name...");
}

}  // namespace
