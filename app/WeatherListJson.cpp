// Reading the Bureau's JSON observation files into a WeatherList.
#include "WeatherList.h"

#include "ComLog.h"
#include "kywxFileCommon.h"
#include "kywxJSON.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/wxcrt.h>

#include <cstdio>

namespace {

// The Bureau serves "notice" and "header" as an array holding one object;
// older files and the program's own export hold the object itself.
const ordered_json& FirstObject(const ordered_json& member)
{
    if (member.is_array() && !member.empty() && member.front().is_object())
        return member.front();
    return member;
}

int16_t CompassOf(const wxArrayString& points, const wxString& text)
{
    const int index = points.Index(text, true);
    return index > 0 ? static_cast<int16_t>(index) : static_cast<int16_t>(-9999);
}

}  // namespace

bool WeatherList::LoadJSONFile(wxString path)
{
    ComLog().LogMessage("Load JSON File: " + path);
    Clear();

    const auto fail = [&](const wxString& reason) {
        if (!reason.empty())
            ComLog().LogError(reason);
        ComLog().LogError("Invalid file format.");
        file_path.clear();
        modified = false;
        return false;
    };

    if (path.empty() || !wxFileName::FileExists(path)) {
        ComLog().LogFileNotFound(path);
        return fail(wxString());
    }

    ordered_json document;
    {
        // Opened here rather than by the stream, which would add a system error
        // message of its own to ours.
        FILE* file = wxFopen(path, "rb");
        if (!file) {
            ComLog().LogOpenFailed(path);
            return fail(wxString());
        }
        wxFFileInputStream stream(file);  // closes the file
        if (!kyJSON::LoadJSONFromFile(stream, document) || !document.is_object())
            return fail("Invalid JSON file.");
    }

    const auto observations = document.find("observations");
    if (observations == document.end())
        return fail("Invalid BOM JSON file: object missing \"observations\" member.");
    if (!observations->is_object())
        return fail("Invalid JSON file.");

    const auto notice = observations->find("notice");
    if (notice != observations->end())
        copyright = kyJSON::GetString(FirstObject(*notice), "copyright");

    const auto header = observations->find("header");
    if (header == observations->end())
        return fail("Invalid BOM JSON file: object missing \"header\" member.");
    history_product = kyJSON::GetString(FirstObject(*header), "ID");
    name = kyJSON::GetString(FirstObject(*header), "name");

    const auto data = observations->find("data");
    if (data == observations->end())
        return fail("Invalid BOM JSON file: object missing \"data\" member.");
    if (!data->is_array())
        return fail("Invalid BOM JSON file: \"data\" member is not array.");

    int index = 0;
    for (const ordered_json& element : *data) {
        if (!LoadJSONElement(element, index++))
            return fail(wxString());
    }

    modified = false;
    if (records.empty()) {
        file_path.clear();
        wxLogError("No data entries in file:\n%s", path);
        ComLog().LogMessage("No data entries in file: " + path);
        return fail(wxString());
    }
    file_path = path;
    UpdateDateRange();
    return true;
}

bool WeatherList::LoadJSONElement(const ordered_json& element, int index)
{
    ComLog log;
    const auto reject = [&](const wxString& reason) {
        log.LogError(reason);
        return false;
    };

    int sortOrder = -1;
    kyJSON::GetInt(element, "sort_order", &sortOrder);
    if (sortOrder != index)
        return reject(wxString::Format("Mismatched sort_order on data element % i", index));

    const wxString elementWmo = kyJSON::GetString(element, "wmo");
    if (wmo.empty())
        wmo = elementWmo;
    if (elementWmo != wmo)
        return reject(wxString::Format("Mismatched wmo on data element %i, %s != %s", index,
                                       elementWmo, wmo));

    const wxString elementName = kyJSON::GetString(element, "name");
    if (name.empty())
        name = elementName;
    if (elementName != name)
        return reject(wxString::Format("Mismatched name on data element %i, %s != %s", index,
                                       elementName, name));

    const wxString product = kyJSON::GetString(element, "history_product");
    if (history_product.empty() || index == 0)
        history_product = product;
    if (product != history_product)
        return reject(wxString::Format("Mismatched history_product on data element %i, %s != %s",
                                       index, product, history_product));

    WeatherRecord record;
    record.AXFfirstline = (index == 0);
    if (kyJSON::GetString(element, "local_date_time_full").length() != 14)
        return reject(wxString::Format("Invalid local_date_time_full on data element %i", index));
    record.local_date_time = FormatBureauTime(kyJSON::GetStdString(element, "local_date_time_full"));
    if (kyJSON::GetString(element, "aifstime_utc").length() != 14)
        return reject(wxString::Format("Invalid aifstime_utc on data element %i", index));
    record.utc_date_time = FormatBureauTime(kyJSON::GetStdString(element, "aifstime_utc"));

    double value = 0.0;
    kyJSON::GetDouble(element, "lat", &value);
    if (lat == 0.0)
        lat = value;
    if (value != lat)
        return reject(wxString::Format("Mismatched lat on data element %i", index));
    value = 0.0;
    kyJSON::GetDouble(element, "lon", &value);
    if (lon == 0.0)
        lon = value;
    if (value != lon)
        return reject(wxString::Format("Mismatched lon on data element %i", index));

    const auto tenths = [&](const char* key, int16_t& field) {
        double v = -9999.0;
        kyJSON::GetDouble(element, key, &v);
        field = TenthsFromValue(v);
    };
    const auto whole = [&](const char* key, int16_t& field) {
        int v = -9999;
        kyJSON::GetInt(element, key, &v);
        field = WholeFromValue(v);
    };
    const auto text = [&](const char* key, std::string& field) {
        field = kyJSON::GetStdString(element, key);
    };

    tenths("apparent_t", record.apparent_t);
    text("cloud", record.cloud);
    whole("cloud_base_m", record.cloud_base_m);
    whole("cloud_oktas", record.cloud_oktas);
    text("cloud_type", record.cloud_type);
    whole("cloud_type_id", record.cloud_type_id);
    tenths("delta_t", record.delta_t);
    whole("gust_kmh", record.gust_kmh);
    whole("gust_kt", record.gust_kt);
    tenths("air_temp", record.air_temp);
    tenths("dewpt", record.dewpt);
    tenths("press", record.press);
    tenths("press_msl", record.press_msl);
    tenths("press_qnh", record.press_qnh);
    text("press_tend", record.press_tend);
    wxString rain = kyJSON::GetString(element, "rain_trace");
    TrimLeftChars(rain, "\"");
    record.rain_trace = TenthsFromValue(PopCsvReal(rain));
    whole("rel_hum", record.rel_hum);
    text("sea_state", record.sea_state);
    record.swell_dir = CompassOf(compass_points, kyJSON::GetString(element, "swell_dir_worded"));
    tenths("swell_height", record.swell_height);
    whole("swell_period", record.swell_period);
    wxString vis = kyJSON::GetString(element, "vis_km");
    record.vis_km = WholeFromValue(PopCsvInt(vis));
    text("weather", record.weather);
    record.wind_dir = CompassOf(compass_points, kyJSON::GetString(element, "wind_dir"));
    whole("wind_spd_kmh", record.wind_spd_kmh);
    whole("wind_spd_kt", record.wind_spd_kt);

    AddRecord(std::move(record));
    return true;
}
