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

#include <cerrno>
#include <cstring>
#include <iterator>

wxString WeatherList::DatabaseFileName(wxString wmoNumber, wxString stationName) const
{
    if (wmoNumber.empty())
        wmoNumber = wmo;
    if (stationName.empty())
        stationName = name;
    return MakeValidFileName("Nimbrel-" + wmoNumber + "-" + stationName);
}

namespace {

// What the day's backup step did.
enum class BackupStep {
    NotDue,       // no database yet, or it was already changed today
    Made,         // the database as it stood is now the ".bak" file
    AlreadyMade,  // the ".bak" file already is this very file (a save cut short)
    Failed        // no backup could be made
};

// The day's backup: the file as it was before the first save of a day, made
// as a second name of the file so that the database exists at every moment.
BackupStep MakeDailyBackup(const wxString& folder, const wxFileName& databaseFile,
                           const wxString& stem)
{
    const wxString databasePath = databaseFile.GetFullPath();
    if (!databaseFile.FileExists())
        return BackupStep::NotDue;
    wxDateTime changed;
    {
        wxLogNull quiet;
        changed = databaseFile.GetModificationTime();
    }
    if (changed.IsValid() && changed >= wxDateTime::Today())
        return BackupStep::NotDue;

    wxFileName backupFile(databaseFile);
    backupFile.SetExt("bak");
    const wxString backupPath = backupFile.GetFullPath();
    // A save cut short after its backup: renaming another name of the same
    // file over it would do nothing at all.
    if (Platform::IsSameFile(databasePath, backupPath))
        return BackupStep::AlreadyMade;

    const wxString backupTemp = Platform::CreateUniqueFile(folder, stem, "bak");
    if (backupTemp.empty())
        return BackupStep::Failed;
    wxLogNull quiet;
    wxRemoveFile(backupTemp);
    const bool made = Platform::LinkOrCopy(databasePath, backupTemp) &&
                      Platform::ReplaceFileAtomically(backupTemp, backupPath);
    if (wxFileExists(backupTemp))
        wxRemoveFile(backupTemp);
    return made ? BackupStep::Made : BackupStep::Failed;
}

wxString SystemReason(int error)
{
    return wxString(std::strerror(error), *wxConvCurrent);
}

}  // namespace

bool WeatherList::SaveDatabase(wxString folder)
{
    ComLog().LogMessage("Save Database.");
    if (records.empty()) {
        ComLog().LogError("Found no weather data to save in database.");
        modified = false;
        ComLog().LogError("Error saving Database zip ");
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

    const wxString stem = DatabaseFileName(wxString(), wxString());
    const wxFileName databaseFile(folder, stem, "zip");
    const wxString databasePath = databaseFile.GetFullPath();
    auto fail = [&databasePath](const wxString& reason) {
        ComLog().LogError("Error saving Database zip " + databasePath + ": " + reason);
        return false;
    };

    // A database the user may not write (made read-only, or not a file at
    // all) is not replaced.
    if (wxFileName::Exists(databasePath) &&
        (!databaseFile.FileExists() || !Platform::CanWriteFile(databasePath)))
        return fail("the file is read-only or cannot be written");

    // What saves cut short left behind goes first.
    Platform::RemoveStaleTemporaryFiles(folder);

    const wxString tempPath = Platform::CreateUniqueFile(folder, stem, "zip");
    if (tempPath.empty())
        return fail("no temporary file can be made in the folder " + folder);
    ComLog().LogMessage("Save to wxZip: " + tempPath);
    wxString reason;
    if (!WriteStationZip(*this, tempPath, true, reason)) {
        {
            wxLogNull quiet;
            wxRemoveFile(tempPath);
        }
        return fail(reason);
    }
    // The new file keeps the permissions of the one it replaces.
    Platform::CopyPermissions(databasePath, tempPath);

    switch (MakeDailyBackup(folder, databaseFile, stem)) {
    case BackupStep::NotDue:
        break;
    case BackupStep::Made:
        ComLog().LogMessage("Backed up Database: " + databaseFile.GetPath(wxPATH_GET_SEPARATOR) +
                            stem + ".bak");
        break;
    case BackupStep::AlreadyMade:
        ComLog().LogMessage("Backup already made: " + databaseFile.GetPath(wxPATH_GET_SEPARATOR) +
                            stem + ".bak");
        break;
    case BackupStep::Failed:
        // The backup is a convenience: the save goes on without it.
        ComLog().LogError("Error - Failed to back up file: " + databasePath);
        break;
    }

    const bool replaced = Platform::ReplaceFileAtomically(tempPath, databasePath);
    const int renameError = errno;
    ComLog().LogMessage("Saved Database: " + databasePath);
    if (replaced) {
        Platform::SyncFolder(folder);
        modified = false;
        return true;
    }
    {
        wxLogNull quiet;
        wxRemoveFile(tempPath);
    }
    return fail(SystemReason(renameError));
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
