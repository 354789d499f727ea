// The operating-system services the program uses, gathered in one place:
// standard folders, file names, durable file replacement, text-file
// conventions and desktop helpers.
// This unit is part of the non-GUI library; window-system resources (icons,
// cursors) live in Common/GuiResources.h.
#pragma once

#include <wx/filename.h>
#include <wx/fontenc.h>
#include <wx/string.h>

#include <cstdio>

class wxFileConfig;

namespace Platform {

// Line end of every text file the program writes, on every system.
inline constexpr const char* LineEnd = "\r\n";

// Code page used to decode text that has no byte-order mark and is not
// valid UTF-8 (the Bureau's and Windows users' files).
wxFontEncoding TextFallbackEncoding();

// Puts the standard paths into the classic layout (~/.Nimbrel for the user
// data folder). Called once at start-up, after the application is named.
void InitStandardPaths();

// Per-user folder of the program's own files: preferences, program log.
wxString UserDataFolder();
// The user's Documents folder.
wxString DocumentsFolder();
// The folder named after the application in Documents when it exists, else
// the Documents folder itself.
wxString AppDocumentsFolder();
// The folder that holds the running executable.
wxString ProgramFolder();

// Name and full path of the preferences file ("Nimbrel.ini" in the user data
// folder).
wxString PreferencesFileName();
wxFileName PreferencesFile();
// A configuration object on the preferences file (local file only); creates
// the user data folder when it is missing, so that the file can be saved.
wxFileConfig* NewPreferencesConfig();

// Full path of the help book beside the executable ("Nimbrel.htb").
wxString HelpBookPath();

// --- files -----------------------------------------------------------------

// Creates a new empty file in folder whose name no other save uses
// ("temp-<process>-<n>.<extension>"), and returns its path ("" on failure).
wxString CreateUniqueFile(const wxString& folder, const wxString& extension);
// The same, for the saves of one file: "<stem>.temp-<process>-<n>.<extension>",
// so that a file left by a save that was cut short shows what it belongs to.
wxString CreateUniqueFile(const wxString& folder, const wxString& stem, const wxString& extension);
// Removes from folder the temporary files of both forms above (extensions
// "zip" and "bak") whose process no longer runs: what saves that were cut
// short left behind. Returns how many were removed.
int RemoveStaleTemporaryFiles(const wxString& folder);
// Flushes a written C stream and its file to the disk.
bool SyncFile(FILE* fp);
// Makes a rename inside folder durable.
void SyncFolder(const wxString& folder);
// Replaces to by from in one atomic step: at every moment to names either
// the old or the new file.
bool ReplaceFileAtomically(const wxString& from, const wxString& to);
// A second name for an existing file (a hard link where the file system has
// them, else a copy).
bool LinkOrCopy(const wxString& from, const wxString& to);
// Gives the open file the permissions of the file at original, when that
// exists, so that replacing original keeps them.
void KeepPermissions(const wxString& original, FILE* replacement);
// Whether files can be made in an existing folder (write and search
// permission); asks the system only, nothing is created.
bool CanCreateFilesIn(const wxString& folder);
// Gives the file at to the permission bits of the file at from, when that
// exists.
void CopyPermissions(const wxString& from, const wxString& to);
// Whether two paths name the same file (hard links to one file included).
bool IsSameFile(const wxString& a, const wxString& b);
// Whether an existing file may be written: the system allows it, and the file
// is not marked read-only (no write permission for anyone), which even the
// administrator's programs respect.
bool CanWriteFile(const wxString& path);
// The file a path finally names: a symbolic link (or a chain of them) is
// followed to its target; any other path, or a link that leads nowhere,
// comes back unchanged.
wxString LinkTarget(const wxString& path);
// The file that writing to path changes (LinkTarget) in target; false when
// that file exists and may not be written, so that it is not replaced behind
// the user's back.
bool WritableTarget(const wxString& path, wxString& target);
// Whether the path itself is a symbolic link (whether or not it leads anywhere).
bool IsSymbolicLink(const wxString& path);
// Whether a process of that identifier still runs (on this machine).
bool ProcessIsRunning(unsigned long pid);
// The identifier of the running process.
unsigned long CurrentProcessId();

// The desktop's program that opens a folder in the file manager.
constexpr const char* FileManagerProgram = "xdg-open";

// Opens a folder in the desktop's file manager (xdg-open, started without a
// shell). False when the folder does not exist or the helper cannot start.
bool OpenFolderInFileManager(const wxString& folder);

// True on Windows 8 (6.2) or later; never on this platform.
bool IsWindows62OrLater();

}  // namespace Platform
