// The station database in the user's folder: its file name, the save with
// the day's backup, and the load of a station's database.
#include "WeatherList.h"

#include "ComLog.h"
#include "Platform.h"
#include "WeatherListZip.h"
#include "kywxFileCommon.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <iterator>

wxString WeatherList::DatabaseFileName(wxString wmoNumber, wxString stationName) const
{
    if (wmoNumber.empty())
        wmoNumber = wmo;
    if (stationName.empty())
        stationName = name;
    return MakeValidFileName("Nimbrel-" + wmoNumber + "-" + stationName);
}

bool WeatherList::SaveDatabase(wxString folder)
{
    ComLog().LogMessage("Save Database.");
    wxString databasePath;
    if (records.empty()) {
        ComLog().LogError("Found no weather data to save in database.");
        modified = false;
        ComLog().LogError("Error saving Database zip " + databasePath);
        return false;
    }
    if (folder.empty())
        folder = Platform::AppDocumentsFolder();

    // Ascending UTC order, one record per time (the first of equal times).
    auto earlier = [](const WeatherRecord& a, const WeatherRecord& b) {
        return a.utc_date_time < b.utc_date_time;
    };
    bool strictlyAscending = true;
    for (auto it = records.begin(), next = std::next(it); next != records.end(); ++it, ++next) {
        if (!earlier(*it, *next)) {
            strictlyAscending = false;
            break;
        }
    }
    if (!strictlyAscending) {
        records.sort(CompareUtc);  // a stable merge sort
        records.unique([](const WeatherRecord& a, const WeatherRecord& b) {
            return a.utc_date_time == b.utc_date_time;
        });
        UpdateDateRange();
    }

    const wxString tempPath = Platform::CreateUniqueFile(folder, "zip");
    if (tempPath.empty() || !WriteStationZip(*this, tempPath, true)) {
        if (!tempPath.empty())
            wxRemoveFile(tempPath);
        ComLog().LogError("Error saving Database zip " + databasePath);
        return false;
    }

    wxFileName databaseFile(folder, DatabaseFileName(wxString(), wxString()), "zip");
    databasePath = databaseFile.GetFullPath();

    // The day's backup: the file as it was before the first save of a day.
    // It is made as a second name of the file, so that the database exists at
    // every moment.
    if (databaseFile.FileExists()) {
        wxDateTime changed;
        {
            wxLogNull quiet;
            changed = databaseFile.GetModificationTime();
        }
        if (!changed.IsValid() || changed < wxDateTime::Today()) {
            wxFileName backupFile(databaseFile);
            backupFile.SetExt("bak");
            const wxString backupTemp = Platform::CreateUniqueFile(folder, "bak");
            bool backedUp = false;
            if (!backupTemp.empty()) {
                wxLogNull quiet;
                wxRemoveFile(backupTemp);
                backedUp = Platform::LinkOrCopy(databasePath, backupTemp) &&
                           Platform::ReplaceFileAtomically(backupTemp, backupFile.GetFullPath());
                if (!backedUp)
                    wxRemoveFile(backupTemp);
            }
            if (!backedUp) {
                wxRemoveFile(tempPath);
                ComLog().LogError("Error - Failed to back up file: " + databasePath);
                ComLog().LogError("Error saving Database zip " + databasePath);
                return false;
            }
        }
    }

    const bool replaced = Platform::ReplaceFileAtomically(tempPath, databasePath);
    ComLog().LogMessage("Saved Database: " + databasePath);
    if (replaced) {
        Platform::SyncFolder(folder);
        modified = false;
        return true;
    }
    wxRemoveFile(tempPath);
    ComLog().LogError("Error saving Database zip " + databasePath);
    return false;
}

bool WeatherList::LoadDatabase(wxString folder, wxString wmoNumber, wxString stationName,
                               wxString& path, bool& exists)
{
    exists = false;
    if (folder.empty())
        folder = Platform::AppDocumentsFolder();
    path = wxFileName(folder, DatabaseFileName(wmoNumber, stationName), "zip").GetFullPath();
    if (wxFileName::FileExists(path)) {
        exists = true;
        ComLog().LogMessage("Load Database: " + path);
    }
    if (!records.empty() && file_path == path)
        return true;

    if (modified && !SaveDatabase(database_folder)) {
        const wxString oldName = DatabaseFileName(wxString(), wxString());
        wxLogError("Error saving changed database file:\n%s", oldName);
        ComLog().LogMessage("Error saving changed database file: " + oldName);
    }
    Clear();
    wmo = wmoNumber;
    name = stationName;
    if (!exists)
        return false;
    database_folder = folder;
    bool loaded = LoadFromZip(path);
    modified = false;
    return loaded;
}
