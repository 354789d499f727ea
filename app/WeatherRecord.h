// One observation of one station, and the constant tables of the data store.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>

// One weather observation. Field names are the Bureau's keys; numbers are
// signed 16-bit, in whole units or tenths, with -9999 as the one missing value.
struct WeatherRecord {
    std::string local_date_time;   // "YYYY-MM-DD hh:mm:ss", local time
    std::string utc_date_time;     // same form, UTC; the list's order and merge key
    int16_t apparent_t = -9999;    // tenths of a degree C
    std::string cloud;
    int16_t cloud_base_m = -9999;
    int16_t cloud_oktas = -9999;
    std::string cloud_type;
    int16_t cloud_type_id = -9999;
    int16_t delta_t = -9999;       // tenths
    int16_t gust_kmh = -9999;
    int16_t gust_kt = -9999;
    int16_t air_temp = -9999;      // tenths
    int16_t dewpt = -9999;         // tenths
    int16_t press = -9999;         // tenths of a hPa
    int16_t press_msl = -9999;     // tenths of a hPa
    int16_t press_qnh = -9999;     // tenths of a hPa
    std::string press_tend;
    int16_t rain_trace = -9999;    // tenths of a mm
    int16_t rain_rate = -9999;     // tenths of a mm per hour, derived after loading
    int16_t rel_hum = -9999;
    std::string sea_state;
    int16_t swell_dir = -9999;     // compass index 1..16
    int16_t swell_height = -9999;  // tenths of a metre
    int16_t swell_period = -9999;
    int16_t vis_km = -9999;
    std::string weather;
    int16_t wind_dir = -9999;      // compass index 1..16
    int16_t wind_spd_kmh = -9999;
    int16_t wind_spd_kt = -9999;
    bool AXFfirstline = false;     // came from the first data row of its Bureau file
};

// The tenths rule: a decimal value as a tenths field. Values below -3000, values
// that are not finite and tenths outside the signed 16-bit range give -9999.
int16_t TenthsFromValue(double value);
// A whole-unit number as a 16-bit field (-9999 when outside the 16-bit range).
int16_t WholeFromValue(long value);

// Index of a chartable quantity; the enumerators carry the parameter keys.
namespace wp {
enum WeatherParameter : int {
    none = 0, air_temp, apparent_t, dewpt, delta_t, rel_hum, wind_dir, wind_spd_kmh,
    wind_spd_kt, gust_kmh, gust_kt, press, press_msl, press_qnh, press_tend, cloud,
    cloud_base_m, cloud_oktas, cloud_type, cloud_type_id, rain_trace, rain_rate,
    sea_state, swell_dir, swell_height, swell_period, vis_km, weather,
    WeatherParameterCount
};
}  // namespace wp
using WeatherParameter = wp::WeatherParameter;
constexpr int WeatherParameterCount = wp::WeatherParameterCount;

extern const wxString ParameterUnits[WeatherParameterCount];
extern const wxString ParameterNames[WeatherParameterCount];
extern const wxString CompassPoints[17];
extern const wxString CloudOktaNames[10];
extern const wxString StationCsvHeader;
extern const wxString ObservationCsvHeader;

extern const wxString ImportFileFilter;
extern const wxString DatabaseFileFilter;
extern const wxString InputFileTitle;
extern const wxString ExportFileFilter;
extern const wxString ExportDefaultExt;
extern const wxString OutputFileTitle;

// The compass names as plain literals (index 0 is "no direction"), for code
// that must not depend on the order in which globals are built.
inline constexpr const char* CompassPointText[17] = {
    "", "N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
    "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};

// Compass index 1..16 of a direction name (exact, case-sensitive), -9999 for
// the empty text or a name that is no compass point.
int16_t CompassIndex(const wxString& name);
int16_t CompassIndex(const std::string& name);
