// Reading the Bureau's JSON observation files into a WeatherList.
#include "WeatherList.h"

#include "ComLog.h"
#include "kywxFileCommon.h"
#include "kywxJSON.h"

#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/wxcrt.h>

#include <sys/stat.h>

#include <cstdio>

namespace {

// The largest Bureau JSON file read, as for AXF files.
constexpr off_t kMaxJsonBytes = off_t(64) << 20;

// The Bureau serves "notice" and "header" as an array holding one object;
// older files and the program's own export hold the object itself.
const ordered_json& FirstObject(const ordered_json& member)
{
    // An empty array, or one whose first item is not an object, is returned as it stands, since
    // front may not be called on an empty array.
    if (member.is_array() && !member.empty() && member.front().is_object())
        return member.front();
    return member;
}

}  // namespace

// Replaces this list with the contents of one file. The station fields are taken from the header
// first, then every element is checked against them; a single refused element fails the whole
// load.
bool WeatherList::LoadJSONFile(wxString path)
{
    ComLog().LogMessage("Load JSON File: " + path);
    Clear();

    // Every failure leaves through here, so the general message, the emptied file_path and the
    // cleared modified flag come together. An empty reason means that the specific message has
    // already been logged.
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
        // No Bureau file comes anywhere near the limit; a larger file, or
        // something that is no plain file, is not one of them.
        struct stat st;
        // The open file is examined rather than the path, so the size and type tested belong to
        // the very file that is read.
        if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxJsonBytes)
            return fail("Invalid JSON file.");
        // A valid JSON text may also be an array or a plain value; find below needs an object.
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
    // Must be set before the elements are read, because LoadJSONElement passes history_product and
    // name to its checks as the values to compare with.
    history_product = kyJSON::GetString(FirstObject(*header), "ID");
    name = kyJSON::GetString(FirstObject(*header), "name");

    const auto data = observations->find("data");
    if (data == observations->end())
        return fail("Invalid BOM JSON file: object missing \"data\" member.");
    if (!data->is_array())
        return fail("Invalid BOM JSON file: \"data\" member is not array.");

    int index = 0;
    // The index counts from 0 in file order and serves both as the expected sort_order and as the
    // position in messages.
    for (const ordered_json& element : *data) {
        if (!LoadJSONElement(element, index++))
            return fail(wxString());
    }

    if (!FinishFileLoad(path, "file"))
        return fail(wxString());
    return true;
}

// Checks one element and appends it as a record. The order is position, station identity, times,
// coordinates, then the weather fields.
bool WeatherList::LoadJSONElement(const ordered_json& element, int index)
{
    ComLog log;
    const auto reject = [&](const wxString& reason) {
        log.LogError(reason);
        return false;
    };

    // Starts at -1, which no index can equal, so an element whose sort_order is not read cannot
    // pass as element 0. The third element must carry 2.
    int sortOrder = -1;
    kyJSON::GetInt(element, "sort_order", &sortOrder);
    if (sortOrder != index)
        return reject(wxString::Format("Mismatched sort_order on data element % i", index));

    // The station checks return the reason for a refusal, and an empty text means that the value
    // passed.
    wxString reason =
        CheckStationText("wmo", wmo, kyJSON::GetString(element, "wmo"), false, "element", index);
    if (!reason.empty())
        return reject(reason);
    reason =
        CheckStationText("name", name, kyJSON::GetString(element, "name"), false, "element", index);
    if (!reason.empty())
        return reject(reason);
    reason = CheckStationText("history_product", history_product,
                              kyJSON::GetString(element, "history_product"), index == 0, "element",
                              index);
    if (!reason.empty())
        return reject(reason);

    WeatherRecord record;
    // Marks the first row of a file. MergeList depends on it: a stored first row gives way to an
    // ordinary row of the same time, and an imported first row does not replace a stored one by
    // itself.
    record.AXFfirstline = (index == 0);
    // The length is tested before the text is reformatted, as the form YYYYMMDDhhmmss has exactly
    // 14 characters.
    if (kyJSON::GetString(element, "local_date_time_full").length() != 14)
        return reject(wxString::Format("Invalid local_date_time_full on data element %i", index));
    record.local_date_time = FormatBureauTime(kyJSON::GetStdString(element, "local_date_time_full"));
    if (kyJSON::GetString(element, "aifstime_utc").length() != 14)
        return reject(wxString::Format("Invalid aifstime_utc on data element %i", index));
    record.utc_date_time = FormatBureauTime(kyJSON::GetStdString(element, "aifstime_utc"));

    double value = 0.0;
    kyJSON::GetDouble(element, "lat", &value);
    reason = CheckStationReal("lat", lat, value, "element", index);
    if (!reason.empty())
        return reject(reason);
    // Reset so that the latitude just read cannot stand in for a longitude that is not there.
    value = 0.0;
    kyJSON::GetDouble(element, "lon", &value);
    reason = CheckStationReal("lon", lon, value, "element", index);
    if (!reason.empty())
        return reject(reason);

    // The table pairs each JSON key with a pointer to a WeatherRecord member, so one loop fills
    // all ordinary fields. The kind decides which pointer is used: text for Text, number for the
    // other three.
    for (const ReaderField& field : ReaderFields()) {
        switch (field.kind) {
        case ReaderField::Tenths: {
            // -9999 goes in as the value of an absent key, the same number that the JSON export
            // treats as missing.
            double v = -9999.0;
            kyJSON::GetDouble(element, field.key, &v);
            record.*field.number = TenthsFromValue(v);
            break;
        }
        case ReaderField::Whole: {
            int v = -9999;
            kyJSON::GetInt(element, field.key, &v);
            record.*field.number = WholeFromValue(v);
            break;
        }
        case ReaderField::Text:
            record.*field.text = kyJSON::GetStdString(element, field.key);
            break;
        case ReaderField::Compass:
            record.*field.number = CompassIndex(kyJSON::GetString(element, field.key));
            break;
        }
    }
    // rain_trace and vis_km are texts in the JSON, so they stay out of the table and go through
    // the CSV number parsers. A leading quote is removed first, as it would stand before the
    // digits.
    wxString rain = kyJSON::GetString(element, "rain_trace");
    TrimLeftChars(rain, "\"");
    record.rain_trace = TenthsFromValue(PopCsvReal(rain));
    wxString vis = kyJSON::GetString(element, "vis_km");
    record.vis_km = WholeFromValue(PopCsvInt(vis));

    // Reached only when every check has passed, so a refused element adds no record. The record is
    // moved and must not be used afterwards.
    AddRecord(std::move(record));
    return true;
}
