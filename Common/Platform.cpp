// The operating-system services of the Linux build (see Platform.h). The few
// calls a Windows build would make differently are marked _WIN32.
#include "Platform.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <mutex>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Platform {

namespace {
// Before the application object exists, or in a program without one, the fixed name keeps the file
// names below usable.
wxString AppName()
{
    return wxTheApp ? wxTheApp->GetAppName() : wxString("Nimbrel");
}

wxString VendorName()
{
    return wxTheApp ? wxTheApp->GetVendorName() : wxString();
}

// The toolkit's standard folders read the environment through one buffer of
// its own, which a second thread frees under the first: the import worker
// asks for the log's folder while the window does too. One caller at a time.
std::mutex StandardPathsLock;
}  // namespace

wxFontEncoding TextFallbackEncoding()
{
    return wxFONTENCODING_CP1252;
}

void InitStandardPaths()
{
    std::lock_guard<std::mutex> lock(StandardPathsLock);
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_Classic);
}

wxString UserDataFolder()
{
    // The mutex is not recursive: a function holding it must not call another of these folder
    // functions, or the thread would block itself.
    std::lock_guard<std::mutex> lock(StandardPathsLock);
    return wxStandardPaths::Get().GetUserDataDir();
}

wxString DocumentsFolder()
{
    std::lock_guard<std::mutex> lock(StandardPathsLock);
    return wxStandardPaths::Get().GetDocumentsDir();
}

wxString AppDocumentsFolder()
{
    std::lock_guard<std::mutex> lock(StandardPathsLock);
    return wxStandardPaths::Get().GetAppDocumentsDir();
}

wxString ProgramFolder()
{
    std::lock_guard<std::mutex> lock(StandardPathsLock);
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

wxString PreferencesFileName()
{
    return AppName() + ".ini";
}

wxFileName PreferencesFile()
{
    return wxFileName(UserDataFolder(), PreferencesFileName());
}

wxFileConfig* NewPreferencesConfig()
{
    // The toolkit writes the file only into an existing folder.
    const wxFileName file = PreferencesFile();
    if (!file.DirExists()) {
        wxLogNull quiet;  // a failure shows when the preferences are saved
        // Without wxPATH_MKDIR_FULL only the last folder level is made, so its parent must already
        // exist.
        wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, 0);
    }
    // The local file is named explicitly: left to itself the toolkit would
    // call it "Nimbrel.conf".
    return new wxFileConfig(AppName(), VendorName(), file.GetFullPath(),
                            wxEmptyString, wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_SUBDIR);
}

wxString HelpBookPath()
{
    return wxFileName(ProgramFolder(), AppName(), "htb").GetFullPath();
}

wxString CreateUniqueFile(const wxString& folder, const wxString& extension)
{
    // The process id separates running programs and the atomic counter separates threads and calls
    // within one, so two callers here are not handed the same name.
    static std::atomic<unsigned> counter{0};
    wxLogNull quiet;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        wxFileName file(folder, wxString::Format("temp-%lu-%u", wxGetProcessId(), counter++),
                        extension);
        wxString path = file.GetFullPath();
        wxFile f;
        // With overwriting off, creation fails if the name exists, which makes claiming the name
        // and testing it a single step.
        if (f.Create(path, false, wxS_DEFAULT))
            return path;
        // When no file of that name exists after a failure, the name was not the obstacle, for
        // instance because the folder is missing, and further numbers would fail too. A taken name
        // moves on to the next number.
        if (!wxFileExists(path))
            return wxString();
    }
    return wxString();
}

wxString CreateUniqueFile(const wxString& folder, const wxString& stem, const wxString& extension)
{
    // This counter is separate from the other overload's; the stem and dot before "temp-" keep the
    // two forms apart even at equal numbers.
    static std::atomic<unsigned> counter{0};
    wxLogNull quiet;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const wxString name =
            wxString::Format("%s.temp-%lu-%u", stem, wxGetProcessId(), counter++);
        const wxString path = wxFileName(folder, name, extension).GetFullPath();
        wxFile f;
        if (f.Create(path, false, wxS_DEFAULT))
            return path;
        if (!wxFileExists(path))
            return wxString();
    }
    return wxString();
}

namespace {

// The process identifier in a temporary file's name, 0 when the name is not
// one of a temporary file.
unsigned long TemporaryFileProcess(const wxString& name)
{
    // Traced for "plan.temp-4321-7.bak": the extension is "bak", ".temp-" is found at 4, at
    // becomes 5, and the text from 10 on is "4321-7", giving process 4321. The last ".temp-"
    // counts, since the stem may contain one itself.
    const wxString ext = name.AfterLast('.');
    if (ext != "zip" && ext != "bak")
        return 0;
    wxString rest = name.BeforeLast('.');
    size_t at;
    if (rest.StartsWith("temp-"))
        at = 0;
    else if ((at = rest.rfind(".temp-")) != wxString::npos)
        ++at;
    else
        return 0;
    rest = rest.Mid(at + 5);  // "<pid>-<n>"
    const wxString pid = rest.BeforeFirst('-');
    const wxString number = rest.AfterFirst('-');
    unsigned long value = 0;
    unsigned long n = 0;
    // Both parts must be plain numbers, so "temp-12-3-4.zip" is rejected for its second part
    // "3-4". This strictness matters because a nonzero result can lead to the file being deleted.
    if (pid.empty() || number.empty() || !pid.IsNumber() || !number.IsNumber() ||
        !pid.ToULong(&value) || !number.ToULong(&n))
        return 0;
    return value;
}

}  // namespace

int RemoveStaleTemporaryFiles(const wxString& folder)
{
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return 0;
    // Names are collected first and removed afterwards, so the folder does not change while it is
    // being listed.
    std::vector<wxString> stale;
    wxString name;
    for (bool more = dir.GetFirst(&name, "*temp-*", wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name)) {
        const unsigned long pid = TemporaryFileProcess(name);
        // Files of this process are kept too, as it is running. An identifier since reused by
        // another program merely delays the removal.
        if (pid != 0 && !ProcessIsRunning(pid))
            stale.push_back(wxFileName(folder, name).GetFullPath());
    }
    int removed = 0;
    for (const wxString& path : stale) {
        if (wxRemoveFile(path))
            ++removed;
    }
    return removed;
}

bool SyncFile(FILE* fp)
{
    // The order matters: fflush hands the C buffer to the system, and only then can fsync push all
    // of it to the disk.
    if (!fp || std::fflush(fp) != 0)
        return false;
#ifdef _WIN32
    return true;
#else
    return ::fsync(::fileno(fp)) == 0;
#endif
}

void SyncFolder(const wxString& folder)
{
#ifndef _WIN32
    // A rename is an entry in the folder, so the folder itself is synced, after the rename. This
    // is best effort: failure is not reported.
    int fd = ::open(folder.fn_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

bool ReplaceFileAtomically(const wxString& from, const wxString& to)
{
#ifdef _WIN32
    return wxRenameFile(from, to, true);
#else
    // rename works only within one file system, so the new file has to be made on the same one as
    // its target, most simply in the same folder.
    return ::rename(from.fn_str(), to.fn_str()) == 0;
#endif
}

bool LinkOrCopy(const wxString& from, const wxString& to)
{
#ifndef _WIN32
    // A hard link shares its contents with the original, so a later write in place would change
    // both names; replacing one by rename leaves the other intact. link refuses an existing
    // target, while the copy below overwrites it.
    if (::link(from.fn_str(), to.fn_str()) == 0)
        return true;
#endif
    return wxCopyFile(from, to, true);
}

void KeepPermissions(const wxString& original, FILE* replacement)
{
#ifndef _WIN32
    struct stat existing;
    // The mask drops the file-type bits and keeps the permission bits with set-id and sticky.
    // Unlike the mode given at creation, fchmod is not reduced by the umask.
    if (replacement && ::stat(original.fn_str(), &existing) == 0)
        ::fchmod(::fileno(replacement), existing.st_mode & 07777);
#endif
}

void CopyPermissions(const wxString& from, const wxString& to)
{
#ifndef _WIN32
    struct stat existing;
    if (::stat(from.fn_str(), &existing) == 0)
        ::chmod(to.fn_str(), existing.st_mode & 07777);
#endif
}

bool IsSameFile(const wxString& a, const wxString& b)
{
#ifndef _WIN32
    struct stat first, second;
    // Inode numbers are unique only within one device, so both must agree. If either path can't be
    // examined the answer is false.
    return ::stat(a.fn_str(), &first) == 0 && ::stat(b.fn_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
#else
    return false;
#endif
}

bool CanCreateFilesIn(const wxString& folder)
{
#ifdef _WIN32
    return wxFileName::IsDirWritable(folder);
#else
    return ::access(folder.fn_str(), W_OK | X_OK) == 0;
#endif
}

bool CanWriteFile(const wxString& path)
{
#ifdef _WIN32
    return wxFileName::IsFileWritable(path);
#else
    struct stat st;
    // access alone would let the administrator through, so the mode is tested first: 0444 & 0222
    // is 0 and refused, while 0644 & 0222 is 0200 and goes on to access. Folders skip this test.
    if (::stat(path.fn_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
        return false;
    return ::access(path.fn_str(), W_OK) == 0;
#endif
}

bool WritableTarget(const wxString& path, wxString& target)
{
    target = LinkTarget(path);
    // A target that does not exist yet counts as writable; its folder is not checked here. target
    // is set even when the result is false.
    return !(wxFileName::FileExists(target) || wxFileName::DirExists(target)) ||
           CanWriteFile(target);
}

wxString LinkTarget(const wxString& path)
{
#ifndef _WIN32
    struct stat link;
    // lstat looks at the link itself, where stat would follow it and never report a link.
    if (path.empty() || ::lstat(path.fn_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    // realpath follows the whole chain and allocates the result, which has to be freed here. It
    // fails for a link leading nowhere, and the path is then returned as given.
    char* resolved = ::realpath(path.fn_str(), nullptr);
    if (!resolved)
        return path;
    const wxString target = wxString(resolved, *wxConvFileName);
    ::free(resolved);
    // A resolved name that can't be converted comes out empty, and the link's own path is used
    // instead.
    return target.empty() ? path : target;
#else
    return path;
#endif
}

bool IsSymbolicLink(const wxString& path)
{
#ifndef _WIN32
    struct stat link;
    return !path.empty() && ::lstat(path.fn_str(), &link) == 0 && S_ISLNK(link.st_mode);
#else
    return false;
#endif
}

bool ProcessIsRunning(unsigned long pid)
{
#ifndef _WIN32
    // To kill, 0 means the caller's own process group, so it would wrongly appear as a running
    // process.
    if (pid == 0)
        return false;
    // Signal 0 sends nothing and only tests for existence. EPERM means the process exists but
    // belongs to another user, so it counts as running.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#else
    return true;  // never taken for gone
#endif
}

unsigned long CurrentProcessId()
{
    return wxGetProcessId();
}

bool OpenFolderInFileManager(const wxString& folder)
{
    if (folder.empty() || !wxFileName::DirExists(folder))
        return false;
    const wxString program(FileManagerProgram);
    // Each argument is passed on whole, so blanks or quotes in the folder's name need no escaping.
    // The strings must outlive the call, as argv only points into them.
    const wchar_t* argv[] = {program.wc_str(), folder.wc_str(), nullptr};
    wxLogNull quiet;
    // An asynchronous start gives a process id above 0. True means that the helper was started,
    // not that a window opened.
    return wxExecute(argv, wxEXEC_ASYNC) > 0;
}

bool IsWindows62OrLater()
{
    return false;
}

}  // namespace Platform
