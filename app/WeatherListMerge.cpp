// Import of a file's records into a station's list: station checks, the
// coordinate questions, and the merge of the records in UTC order.
#include "WeatherList.h"

#include "CLocale.h"
#include "ComLog.h"
#include "UserAsker.h"

#include <wx/defs.h>
#include <wx/log.h>

#include <algorithm>
#include <vector>

namespace {

const wxString kCaption = "Please Confirm";

// printf in the C locale, as a wide text (the texts go to the program log).
template <typename... Args>
wxString Text(const char* format, Args... args)
{
    // The arguments go to a printf-style format, so a %s needs a const char* and not a wxString or
    // std::string; callers pass c_str().
    return wxString::FromUTF8(CFormat(format, args...));
}

bool GustPresent(const WeatherRecord& r)
{
    // Any reading above -900 counts as present, so the missing mark -9999 does not, while a calm 0
    // does.
    return r.gust_kmh > -900;
}

}  // namespace

// Checks that the file belongs to this station, settles differing coordinates with the user, then
// merges the records. False means that no record was changed, which covers a refusal, a cancelled
// question and a file with nothing new.
bool WeatherList::ImportList(const WeatherList& imported)
{
    ComLog().LogMessage("Import List");
    history_product = imported.history_product;

    // Kept in a variable because the message texts take a pointer into it through c_str().
    const std::string importedPath = imported.file_path.utf8_string();

    // A station without a number takes the file's, so the comparison below can then only succeed.
    // The name is treated the same way.
    if (wmo.empty())
        wmo = imported.wmo;
    if (wmo != imported.wmo) {
        wxLogError("Error in File : %s\nImport WMO does not match Database file:\n%s\n",
                   imported.file_path, file_path);
        ComLog().LogMessage("Error in File: " + imported.file_path);
        ComLog().LogMessage("Import WMO does not match Database file: " + file_path);
        return false;
    }
    if (name.empty())
        name = imported.name;
    if (name != imported.name) {
        wxLogError("Error in File : %s\nImport name does not match Database file:\n%s\n",
                   imported.file_path, file_path);
        ComLog().LogMessage("Error in File: " + imported.file_path);
        ComLog().LogMessage("Import name does not match Database file: " + file_path);
        return false;
    }

    // An exact comparison of reals: any difference asks, even one that vanishes in the four
    // decimals shown.
    if (lat != imported.lat) {
        const wxString text = Text("Error in File: %s\nImport latitude does not match.\n\n"
                                   "Import file latitude: %6.4f\nLocal file latitude: %6.4f\n",
                                   importedPath.c_str(), imported.lat, lat);
        ComLog().LogMessage(text);
        const int answer = UserAsker::Get().Ask(
            text + "YES to replace local latitude with imported.\nNO to keep local.\n"
                   "CANCEL to stop import now.",
            kCaption, wxYES_NO | wxCANCEL);
        if (answer == wxYES) {
            lat = imported.lat;
            ComLog().LogMessage("Replace with imported");
        } else {
            ComLog().LogMessage("Keep local file lat");
            // NO keeps the local value and goes on with the import; CANCEL ends it before any
            // record is merged.
            if (answer == wxCANCEL)
                return false;
        }
    }
    if (lon != imported.lon) {
        const wxString text = Text("Error in File : %s\nImport longitude does not match.\n\n"
                                   "Import file longitude: %6.4f\nLocal file longitude: %6.4f\n",
                                   importedPath.c_str(), imported.lon, lon);
        ComLog().LogMessage(text);
        const int answer = UserAsker::Get().Ask(
            text + "YES to replace local longitude with imported.\nNO to keep local.\n"
                   "CANCEL to stop import now.",
            kCaption, wxYES_NO | wxCANCEL);
        if (answer == wxYES) {
            lon = imported.lon;
            ComLog().LogMessage("Replace with imported");
        } else {
            ComLog().LogMessage("Keep local file long");
            if (answer == wxCANCEL)
                return false;
        }
    }

    const bool changed = MergeList(imported);
    if (changed)
        modified = true;
    return changed;
}

// Walks the stored list and the sorted imported records side by side, so each list is passed once.
// An unknown time is inserted, and a known one is decided by the rules in the loop. Returns
// whether any record was added or replaced.
bool WeatherList::MergeList(const WeatherList& imported)
{
    ComLog().LogMessage("Merge List");
    bool changed = false;
    // Set by a YES to the mismatch question and kept for the rest of this merge, so the user is
    // asked no further.
    bool replaceAll = false;
    if (imported.records.empty())
        return false;

    // The imported records in ascending UTC order; of several records with one
    // time only the first (in the file's order) is merged.
    std::vector<const WeatherRecord*> incoming;
    // Only pointers are collected, which avoids copying the records; imported must stay unchanged
    // until the merge ends.
    incoming.reserve(imported.records.size());
    for (const WeatherRecord& r : imported.records)
        incoming.push_back(&r);
    // The sort must be stable, for unique keeps the first of equal neighbours. Rows timed 10:00
    // (A), 09:30 (B), 10:00 (C) become B, A, C, and C is dropped. The times compare as text, which
    // matches time order because they run from year down to second.
    std::stable_sort(incoming.begin(), incoming.end(),
                     [](const WeatherRecord* a, const WeatherRecord* b) {
                         return a->utc_date_time < b->utc_date_time;
                     });
    incoming.erase(std::unique(incoming.begin(), incoming.end(),
                               [](const WeatherRecord* a, const WeatherRecord* b) {
                                   return a->utc_date_time == b->utc_date_time;
                               }),
                   incoming.end());

    const std::string importedPath = imported.file_path.utf8_string();
    auto cursor = records.begin();
    for (size_t k = 0; k < incoming.size(); ++k) {
        const WeatherRecord& s = *incoming[k];
        // The cursor never moves back, which is enough because the incoming times ascend. It stops
        // at the first stored record that is not earlier than s.
        while (cursor != records.end() && cursor->utc_date_time < s.utc_date_time)
            ++cursor;

        if (cursor == records.end()) {
            // Everything left is later than the walked list, so it is appended in order. The loop
            // shares k with the outer one and starts with the current record; an empty database
            // takes all records this way.
            for (; k < incoming.size(); ++k)
                records.push_back(*incoming[k]);
            // A file without notice keeps the stored one.
            if (!imported.copyright.empty())
                copyright = imported.copyright;
            changed = true;
            modified = true;
            break;
        }

        WeatherRecord& stored = *cursor;
        if (s.utc_date_time < stored.utc_date_time) {
            // Inserts before the cursor, which stays on the later stored record. With 09:00 and
            // 10:00 stored, 09:30 goes between them and the next time is again compared with
            // 10:00.
            records.insert(cursor, s);
            changed = true;
            modified = true;
            continue;
        }

        // The same observation in both lists.
        if ((stored.AXFfirstline && !s.AXFfirstline) || replaceAll) {
            // Once replaceAll is set, this branch takes every further matching time, ahead of the
            // first-row and local-time tests below.
            stored = s;
            changed = true;
            modified = true;
        } else if (s.AXFfirstline) {
            // a first row of a file never overrides without a question
        } else if (stored.local_date_time != s.local_date_time) {
            // Only reported: the stored record is kept and the merge goes on with the next one.
            wxLogError("Error in File : %s\nImported data local time mismatch at UTC: %s",
                       imported.file_path, wxString::FromUTF8(s.utc_date_time));
            ComLog().LogMessage("Error in File: " + imported.file_path);
            ComLog().LogMessage("Imported data local time mismatch at UTC: " +
                                wxString::FromUTF8(s.utc_date_time));
        } else if (stored.air_temp != s.air_temp || stored.apparent_t != s.apparent_t) {
            // Temperatures are stored in tenths and divided for display, 215 showing as 21.5; the
            // gust is a whole number and shown as it is.
            const wxString text = Text(
                "Error in File : %s\nImported data mismatch at UTC: %s\n\n"
                "Database, AirTemp:%3.1f, ApparentTemp:%3.1f, GustKMH:%i\n"
                "Import, AirTemp:%3.1f, ApparentTemp:%3.1f, GustKMH:%i\n",
                importedPath.c_str(), s.utc_date_time.c_str(), stored.air_temp / 10.0,
                stored.apparent_t / 10.0, int(stored.gust_kmh), s.air_temp / 10.0,
                s.apparent_t / 10.0, int(s.gust_kmh));
            ComLog().LogMessage(text);
            const int answer = UserAsker::Get().Ask(
                text + "YES to replace Database with imported.\nNO to keep local.", kCaption,
                wxYES_NO);
            if (answer == wxYES) {
                stored = s;
                changed = true;
                modified = true;
                replaceAll = true;
                ComLog().LogMessage("Replace with imported");
            } else {
                ComLog().LogMessage("Keep local data");
            }
        } else if (!GustPresent(stored) && GustPresent(s)) {
            // Reached only when local time and both temperatures agree, so the imported row is
            // taken as the fuller version of the same observation. The whole record is replaced,
            // not just the gust.
            stored = s;
            changed = true;
            modified = true;
        }
    }

    if (changed) {
        // The walk inserts in place, so a list that was in order still is; a
        // list that was not is put in order by a stable merge sort.
        bool ordered = true;
        // std::next on the first element needs a list that is not empty; changed guarantees that,
        // as a record was then inserted or replaced.
        for (auto it = records.begin(), next = std::next(it);
             it != records.end() && next != records.end(); ++it, ++next) {
            if (next->utc_date_time < it->utc_date_time) {
                ordered = false;
                break;
            }
        }
        if (!ordered)
            records.sort(CompareUtc);
        // Inserted or appended records may lie outside the former first and last dates, so the
        // range is worked out after the order is settled.
        UpdateDateRange();
        modified = true;
    }
    return changed;
}
