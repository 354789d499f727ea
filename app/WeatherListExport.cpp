// Exports of a date range of a station: the selection of the records, the
// CSV and Bureau-layout JSON writers and the station zip written for export.
#include "WeatherList.h"

#include "CLocale.h"
#include "ComLog.h"
#include "DateHelpers.h"
#include "Platform.h"
#include "ReplacingFile.h"
#include "StationCsv.h"
#include "WeatherListZip.h"
#include "kywxFileCommon.h"
#include "kywxJSON.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <string>

namespace {

// The program's title, named in the JSON export's header.
const char* const kProgramTitle = "Nimbrel version 1.6";

// A Bureau time text without its "-", ":" and blanks (YYYYMMDDhhmmss).
std::string CompactTime(const std::string& text)
{
    // Dropping the separators turns "2024-01-05 09:30:00" into the 14 digits "20240105093000".
    // Other characters pass through unchanged, and an empty text stays empty.
    std::string out;
    out.reserve(14);
    for (char c : text)
        if (c != '-' && c != ':' && c != ' ')
            out += c;
    return out;
}

// The number that stands for "no value" in a record's int16_t fields. RecordToJSON compares with
// it before any division by 10, so the test is on the stored number and not on a rounded real.
constexpr int16_t kMissing = -9999;

// Appends text with each line break written as CR LF and followed by indent.
void AppendWithCrLf(std::string& out, const std::string& text, const std::string& indent)
{
    // Each round copies the text up to one line break and replaces that break; the rest after the
    // last break is copied below the loop. With an indent of two blanks, "a\nb" becomes "a", CR
    // LF, two blanks, "b". The first line gets no indent, so the caller must write it.
    size_t from = 0;
    for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) {
        out.append(text, from, nl - from);
        out += "\r\n";
        out += indent;
    }
    out.append(text, from, std::string::npos);
}

}  // namespace

// Fills out with this station's identity and its records from start to end, both limits included.
// The result is true even when no record falls in the range, so a caller that needs records must
// look at out->records. out must not be this list, because the loop reads records while appending
// to out->records.
bool WeatherList::ExportList(const wxDateTime& start, const wxDateTime& end,
                             WeatherList* out) const
{
    if (!out)
        return false;
    ComLog().LogMessage("Export list");
    if (records.empty()) {
        ComLog().LogError("Current database is empty.");
        return false;
    }
    // Cleared only after the check for an empty database, so that failure leaves out as it was.
    // The later failures leave it cleared or partly filled.
    out->Clear();

    const boost::posix_time::ptime from = WxDateTimeToPtime(start, false);
    const boost::posix_time::ptime to = WxDateTimeToPtime(end, true);
    // A special ptime, such as not-a-date-time, has no useful order against real times, so it must
    // be refused before the comparisons in the loop.
    if (from.is_special() || to.is_special()) {
        ComLog().LogError("Error parsing specified dates.");
        return false;
    }

    out->copyright = copyright;
    out->wmo = wmo;
    out->name = name;
    out->history_product = history_product;
    out->lat = lat;
    out->lon = lon;
    out->compass_points = compass_points;

    for (const WeatherRecord& record : records) {
        const boost::posix_time::ptime when = PtimeFromString(record.local_date_time);
        if (when.is_special()) {
            ComLog().LogError("Bad time string found " + wxString::FromUTF8(record.local_date_time));
            return false;
        }
        if (when < from)
            continue;
        // Leaving at the first later record relies on the list being in ascending time order.
        // Records behind it are not looked at, so a bad time there does not fail the export.
        if (when > to)
            break;
        out->records.push_back(record);
    }
    return true;
}

bool WeatherList::SaveToCSV(wxString path) const
{
    if (records.empty())
        return false;

    // Everything goes through the replacing file, and Commit is reached only after every write has
    // succeeded.
    ReplacingFile file(path);
    if (!file.Open()) {
        kyFileCommon::OpenFailedMessage(path);
        return false;
    }

    std::string out;
    // Room for a full block and the line that takes the text past it, so the buffer seldom has to
    // grow.
    out.reserve(ReplacingFile::WriteBlock + 4096);
    // The UTF-8 byte-order mark, which must come before the header line.
    out += "\xEF\xBB\xBF";
    out += (StationCsvHeader + "," + ObservationCsvHeader + ",AXFfirstline").utf8_string();
    out += Platform::LineEnd;

    // The station's columns are the same on every line, so they are formatted once and copied in
    // front of each record. Coordinates get four decimals: -33.86882 is written as -33.8688.
    const std::string station =
        QuoteCsvField(history_product, false).utf8_string() + "," +
        QuoteCsvField(wmo, false).utf8_string() + "," + QuoteCsvField(name, false).utf8_string() +
        CFormat(",%6.4f,%6.4f,", lat, lon);
    const StationCsv::CompassNames names = StationCsv::CompassNamesOf(compass_points);

    bool ok = true;
    for (const WeatherRecord& record : records) {
        out += station;
        StationCsv::AppendRecordLine(out, record, names);
        ok = file.WriteFullBlock(out);
        if (!ok)
            break;
    }
    // The loop hands over text in blocks, so the last lines may still be waiting in out.
    if (ok && !out.empty())
        ok = file.Write(out);
    // The order matters: after a failed write the short circuit skips Commit, so an incomplete CSV
    // is never committed.
    if (!ok || !file.Commit()) {
        kyFileCommon::FileWriteErrorMessage(path);
        return false;
    }
    return true;
}

// Builds one element of the "data" array in the layout that LoadJSONElement reads back. Through
// the small helpers below, a missing number or empty text leaves its key out instead of writing a
// placeholder.
nlohmann::ordered_json WeatherList::RecordToJSON(const WeatherRecord& r, int sortOrder) const
{
    ordered_json e = ordered_json::object();
    // Each key is added once, in the table's order: appended without the
    // object's search for an existing key.
    auto& members = static_cast<ordered_json::object_t::Container&>(
        e.get_ref<ordered_json::object_t&>());
    // There are 34 keys at most, so the members never move while they are being added. A new key
    // should raise this number.
    members.reserve(34);
    const auto add = [&members](const char* key, ordered_json value) {
        members.emplace_back(key, std::move(value));
    };
    // These fields hold tenths as whole numbers: 215 is written as 21.5, and -5 as -0.5.
    const auto tenths = [&add](const char* key, int16_t value) {
        if (value != kMissing)
            add(key, value / 10.0);
    };
    const auto whole = [&add](const char* key, int16_t value) {
        if (value != kMissing)
            add(key, static_cast<int>(value));
    };
    const auto text = [&add](const char* key, const std::string& value) {
        if (!value.empty())
            add(key, value);
    };
    // The station's own names come first and the built-in names serve as the fallback. With four
    // names in compass_points, index 3 takes the station's, index 5 the built-in one, and index 17
    // writes no key.
    const auto compass = [&add, this](const char* key, int16_t index) {
        if (index == kMissing || index < 0)
            return;
        const size_t i = static_cast<size_t>(index);
        if (i < compass_points.size())
            add(key, compass_points[i].utf8_string());
        else if (i <= 16)
            add(key, CompassPointText[i]);
    };

    // LoadJSONElement refuses an element whose sort_order differs from its position, so the caller
    // must count from 0 without gaps.
    add("sort_order", sortOrder);
    add("wmo", wmo.utf8_string());
    add("name", name.utf8_string());
    add("history_product", history_product.utf8_string());
    // The reader accepts both times only with exactly 14 characters, hence the compact form.
    add("local_date_time_full", CompactTime(r.local_date_time));
    add("aifstime_utc", CompactTime(r.utc_date_time));
    add("lat", lat);
    add("lon", lon);
    tenths("apparent_t", r.apparent_t);
    text("cloud", r.cloud);
    whole("cloud_base_m", r.cloud_base_m);
    whole("cloud_oktas", r.cloud_oktas);
    text("cloud_type", r.cloud_type);
    whole("cloud_type_id", r.cloud_type_id);
    tenths("delta_t", r.delta_t);
    whole("gust_kmh", r.gust_kmh);
    whole("gust_kt", r.gust_kt);
    tenths("air_temp", r.air_temp);
    tenths("dewpt", r.dewpt);
    add("press", r.press / 10.0);
    add("press_msl", r.press_msl / 10.0);
    add("press_qnh", r.press_qnh / 10.0);
    text("press_tend", r.press_tend);
    // Written as text with one decimal, not as a number: 2 becomes "0.2". The reader fetches this
    // key as text too, and vis_km likewise.
    if (r.rain_trace != kMissing)
        add("rain_trace", CFormat("%3.1f", r.rain_trace / 10.0));
    whole("rel_hum", r.rel_hum);
    text("sea_state", r.sea_state);
    compass("swell_dir_worded", r.swell_dir);
    tenths("swell_height", r.swell_height);
    whole("swell_period", r.swell_period);
    if (r.vis_km != kMissing)
        add("vis_km", CFormat("%i", static_cast<int>(r.vis_km)));
    text("weather", r.weather);
    compass("wind_dir", r.wind_dir);
    whole("wind_spd_kmh", r.wind_spd_kmh);
    whole("wind_spd_kt", r.wind_spd_kt);
    return e;
}

bool WeatherList::SaveToJSON(wxString path) const
{
    if (records.empty() || path.empty())
        return false;
    ComLog().LogMessage("Save to JSON: " + path);

    // The document is the one the JSON file helper would write for
    // {"observations": {"notice", "header", "data"}} with an indent of 3,
    // CR LF line ends and a byte-order mark; it is written element by element,
    // so that ten years of records never stand in memory as one JSON tree.
    ordered_json observations = ordered_json::object();
    observations["notice"] = ordered_json::object({{"copyright", copyright.utf8_string()}});
    ordered_json header = ordered_json::object();
    header["refresh_message"] = std::string("File created by ") + kProgramTitle;
    header["ID"] = history_product.utf8_string();
    header["name"] = name.utf8_string();
    observations["header"] = std::move(header);
    observations["data"] = ordered_json::array();
    ordered_json root = ordered_json::object();
    root["observations"] = std::move(observations);

    std::string skeleton;
    try {
        // dump throws on text that is not valid UTF-8. This happens before the file is opened, so
        // such a failure touches no file.
        skeleton = root.dump(3);
    } catch (const std::exception&) {
        ComLog().LogError("Failed to save JSON output file.");
        return false;
    }
    // The empty array, "[]", is where the elements go.
    const size_t hole = skeleton.rfind("[]");

    ReplacingFile file(path);
    if (hole == std::string::npos || !file.Open()) {
        kyFileCommon::OpenFailedMessage(path);
        ComLog().LogError("Failed to save JSON output file.");
        return false;
    }

    std::string out;
    out.reserve(ReplacingFile::WriteBlock + 8192);
    out += "\xEF\xBB\xBF";
    // Copies up to and including the "["; the "]" and the closing braces wait in the skeleton
    // until the elements are written.
    AppendWithCrLf(out, skeleton.substr(0, hole + 1), "");
    // An element sits at the fourth level: its lines are indented by 9.
    const std::string indent(9, ' ');
    bool ok = true;
    int sortOrder = 0;
    for (const WeatherRecord& record : records) {
        std::string element;
        try {
            element = RecordToJSON(record, sortOrder).dump(3);
        } catch (const std::exception&) {
            ok = false;  // text the JSON library cannot write
            break;
        }
        // The comma goes in front of every element but the first, so none is left after the last
        // one.
        out += sortOrder == 0 ? "\r\n" : ",\r\n";
        out += indent;
        // dump starts at column 0, so the indent is added to the element's own: a key that dump
        // puts at 3 ends up at 12.
        AppendWithCrLf(out, element, indent);
        ++sortOrder;
        ok = file.WriteFullBlock(out);
        if (!ok)
            break;
    }
    if (ok) {
        out += "\r\n";
        // Six blanks are two levels of 3, which puts the closing "]" under the "data" key.
        out += std::string(6, ' ');
        AppendWithCrLf(out, skeleton.substr(hole + 1), "");
        ok = file.Write(out);
    }
    if (!ok || !file.Commit()) {
        kyFileCommon::FileWriteErrorMessage(path);
        ComLog().LogError("Failed to save JSON output file.");
        return false;
    }
    return true;
}

bool WeatherList::ExportToZip(wxString path) const
{
    if (records.empty())
        return false;
    ComLog().LogMessage("Save to wxZip: " + path);
    ReplacingFile file(path);
    // The zip is written to a reserved temporary path, so path itself is not the file being
    // filled.
    const wxString temp = file.Reserve("zip");
    if (temp.empty()) {
        kyFileCommon::OpenFailedMessage(path);
        return false;
    }
    // With true as the last argument the zip is synced to disk before Commit, so what is committed
    // has already been written out. A failure of either step discards the temporary file.
    if (!WriteStationZip(*this, temp, true) || !file.Commit()) {
        file.Discard();
        kyFileCommon::FileWriteErrorMessage(path);
        return false;
    }
    return true;
}
