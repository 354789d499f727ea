// The observation record's helpers and the constant tables of the data store.
#include "WeatherRecord.h"

#include <cmath>
#include <cstring>
#include <limits>

int16_t TenthsFromValue(double value)
{
    // NaN has to leave here, because every later comparison with it is false and it would reach
    // the cast.
    if (!std::isfinite(value) || value < -3000.0)
        return -9999;
    const double w = value * 10.0;
    double tenths = std::floor(w);
    if (w - tenths >= 0.5)
        tenths += 1.0;
    // Tested after rounding, since rounding can cross the limit: 3276.75 scales to 32767.5,
    // becomes 32768 and is refused. Casting a double outside the range would be undefined.
    if (tenths < std::numeric_limits<int16_t>::min() || tenths > std::numeric_limits<int16_t>::max())
        return -9999;
    return static_cast<int16_t>(tenths);
}

int16_t WholeFromValue(long value)
{
    // The test is made on the long, before narrowing; 40000 would otherwise typically wrap to
    // -25536 and pass for a reading.
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        return -9999;
    return static_cast<int16_t>(value);
}

int16_t CompassIndex(const std::string& name)
{
    if (name.empty() || name.size() > 3)
        return -9999;
    // Starts at 1 so that the empty entry 0 is never a match; "N" gives 1 and "NNW" gives 16.
    for (int i = 1; i < 17; ++i) {
        if (name == CompassPointText[i])
            return static_cast<int16_t>(i);
    }
    return -9999;
}

int16_t CompassIndex(const wxString& name)
{
    const size_t length = name.length();
    if (length == 0 || length > 3)
        return -9999;
    std::string narrow;
    for (size_t i = 0; i < length; ++i) {
        const wxUniChar c = name[i];
        // No compass name has a character beyond ASCII, and this test keeps the cast to char below
        // lossless.
        if (!c.IsAscii())
            return -9999;
        narrow.push_back(static_cast<char>(c.GetValue()));
    }
    return CompassIndex(narrow);
}

// --- tables -----------------------------------------------------------------

static const wxString kDegreesC(L"\u00B0C");

// Indexed by WeatherParameter, so entries must keep the enum's order: "mm" stands at 20 for
// rain_trace. A missing entry would compile and leave an empty text at the end. kDegreesC must
// stay defined above, as it is copied while this table is built.
const wxString ParameterUnits[WeatherParameterCount] = {
    "None", kDegreesC, kDegreesC, kDegreesC, kDegreesC, "%", "", "", "", "", "",
    "hPa", "hPa", "hPa", "", "", "", "", "", "", "mm", "mm/h", "", "", "m", "s", "km", ""};

const wxString ParameterNames[WeatherParameterCount] = {
    "",
    "Temperature, Air",
    "Temperature, Apparent",
    "Temperature, Dewpoint",
    "Temperature, Delta",
    "Humidity, Relative",
    "Wind, Direction",
    "Wind, Speed (km/h)",
    "Wind, Speed (kt)",
    "Wind, Gust (km/h)",
    "Wind, Gust (kt)",
    "Pressure",
    "Pressure MSL",
    "Pressure QNH",
    "Pressure trend",
    "Cloud",
    "Cloud base (m)",
    "Cloud (oktas)",
    "Cloud type",
    "Cloud type id",
    "Rain Trace",
    "Rain Rate",
    "Sea State",
    "Sea, Swell Direction",
    "Sea, Swell Height",
    "Sea, Swell Period",
    "Visibility",
    "Weather"};

const wxString CompassPoints[17] = {
    "", "N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
    "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};

// Entries 2 to 6 share one text, so a name does not lead back to a single index.
const wxString CloudOktaNames[10] = {
    "Clear", "Mostly clear", "Partly cloudy", "Partly cloudy", "Partly cloudy",
    "Partly cloudy", "Partly cloudy", "Mostly cloudy", "Cloudy", "Fog"};

const wxString StationCsvHeader("productID,wmo,name,lat,lon");

// The column order differs from both the record's fields and the enum (rel_hum comes before
// delta_t here), and the derived rain_rate has no column.
const wxString ObservationCsvHeader(
    "local_date_time,utc_date_time,air_temp,apparent_t,dewpt,rel_hum,delta_t,wind_dir,"
    "wind_spd_kmh,wind_spd_kt,gust_kmh,gust_kt,press,press_msl,press_qnh,press_tend,cloud,"
    "cloud_base_m,cloud_oktas,cloud_type,cloud_type_id,rain_trace,sea_state,swell_dir,"
    "swell_height,swell_period,vis_km,weather");

const wxString ImportFileFilter(
    "BOM AXF Files (*.axf)|*.axf|BOM JSON Format (*.json)|*.json|"
    "Nimbrel zip file (*.zip)|*.zip|All Files (*.*)|*.*");
const wxString DatabaseFileFilter("Nimbrel zip file (*.zip)|*.zip|All Files (*.*)|*.*");
const wxString InputFileTitle("Select Weather Data Input File...");
const wxString ExportFileFilter(
    "Comma Separated (*.csv)|*.csv|BOM JSON Format (*.json)|*.json|Nimbrel zip file (*.zip)|*.zip");
const wxString ExportDefaultExt("csv");
const wxString OutputFileTitle("Select Data Output File Name...");
