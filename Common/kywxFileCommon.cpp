// kyFileCommon: path parts, the write check, the start folder, numbered file
// names and the three file-error messages. No window code here: the dialogs
// live in kywxFileDialogs.cpp.
#include "kywxFileCommon.h"

#include "Platform.h"

#include <wx/filefn.h>
#include <wx/log.h>

namespace {

const wxUniChar kSep = wxFILE_SEP_PATH;

// The flags every path part is normalised with: "." and "..", "~", made
// absolute against the working folder, long names and shortcuts (the last two
// do nothing on this platform). Case is kept. Environment variables are never
// expanded: "$" is an ordinary character of a file name here, and a name
// must not change with the user's environment.
constexpr int kNormFlags = wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE |
                           wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT;

bool Normalised(const wxString& path, wxFileName& out)
{
    out.Assign(path);
    return out.Normalize(kNormFlags);
}

// The folder without trailing separators, the root staying "/".
wxString StripTrailingSeparators(wxString folder)
{
    while (folder.length() > 1 && folder.Last() == kSep)
        folder.RemoveLast();
    return folder;
}

}  // namespace

wxString kyFileCommon::GetDirectory(const wxString& path)
{
    if (path.Find(kSep) == wxNOT_FOUND)
        return wxString();
    wxFileName name;
    if (!Normalised(path, name))
        return wxString();
    return StripTrailingSeparators(name.GetPath(wxPATH_GET_VOLUME));
}

wxString kyFileCommon::GetFileName(const wxString& path)
{
    if (path.Find(kSep) == wxNOT_FOUND)
        return path;
    wxFileName name;
    if (!Normalised(path, name))
        return wxString();
    return name.GetFullName();
}

wxString kyFileCommon::GetExtension(const wxString& path)
{
    if (path.Find('.') == wxNOT_FOUND)
        return wxString();
    wxFileName name;
    if (!Normalised(path, name))
        return wxString();
    return name.GetExt();
}

wxString kyFileCommon::RemoveExtension(const wxString& path, const wxString& suffix)
{
    wxString result = path;
    const int lastDot = path.Find('.', true);
    const int lastSep = path.Find(kSep, true);  // wxNOT_FOUND is -1: every dot lies after it
    if (lastDot == wxNOT_FOUND || lastDot <= lastSep || lastDot == 0)
        return result;

    if (suffix.empty()) {
        result = path.Left(static_cast<size_t>(lastDot));
    } else {
        const int at = path.Find(suffix);
        if (at != wxNOT_FOUND && at > lastSep && at != 0)
            result = path.Left(static_cast<size_t>(at));
    }
    TrimRightChars(result, ".");
    return result;
}

bool kyFileCommon::FindFilterIndex(const wxString& wildcard, int& index, const wxString& extension)
{
    index = 0;
    const wxString wanted = "." + extension;
    if (wildcard.empty())
        return false;
    const wxArrayString parts = SplitString(wildcard, '|');
    if (parts.size() < 3)
        return false;

    index = -1;
    for (size_t i = 1; i < parts.size(); i += 2) {
        if (parts[i].Contains(wanted)) {
            index = static_cast<int>(i / 2);
            break;
        }
    }
    return true;
}

bool kyFileCommon::CanWriteFile(const wxFileName& file)
{
    const wxString fullPath = file.GetFullPath();
    if (file.GetPath().empty() && file.GetName().empty() && file.GetExt().empty() &&
        !file.IsAbsolute()) {
        wxLogError("Error - invalid filename:\n%s\n", fullPath);
        return false;
    }

    // A name without a folder lives in the working folder.
    wxString folder = file.GetPath(wxPATH_GET_VOLUME);
    if (folder.empty())
        folder = wxGetCwd();
    if (!wxFileName::DirExists(folder)) {
        wxLogError("Error - folder does not exist:\n%s\n", fullPath);
        return false;
    }

    // Only asks the system for the permissions: nothing is created or opened.
    // Making a file in a folder needs both write and search permission.
    if (!Platform::CanCreateFilesIn(folder)) {
        wxLogError("Error - no write permission on this folder:\n%s\n", fullPath);
        return false;
    }

    // Something that is not a plain file (a folder, for instance) cannot be
    // written over as a file either.
    const bool exists = wxFileName::Exists(fullPath);
    if (exists && (!wxFileName::FileExists(fullPath) || !Platform::CanWriteFile(fullPath))) {
        wxLogError("Error - File is in use, or you do not have write permission:\n%s\n", fullPath);
        return false;
    }
    return true;
}

wxString kyFileCommon::GetStartFolder(const wxString& folder)
{
    // The nearest existing folder at or above the given one.
    wxString result = folder;
    while (!result.empty() && !wxFileName::DirExists(result)) {
        result = StripTrailingSeparators(result);
        const int sep = result.Find(kSep, true);
        if (sep == wxNOT_FOUND)
            result.clear();
        else if (sep == 0)
            result = wxString(kSep);
        else
            result = result.Left(static_cast<size_t>(sep));
    }

    // No start in a relative place, at the root or among the home folders.
    const wxString plain = StripTrailingSeparators(result);
    if (plain.empty() || !wxIsAbsolutePath(plain) || plain == wxString(kSep) ||
        plain == wxString(kSep) + "home")
        return Platform::AppDocumentsFolder();
    return result;
}

bool kyFileCommon::MakeNumberedVersion(wxFileName& file)
{
    if (!file.Exists())
        return true;
    wxFileName candidate = file;
    const wxString name = file.GetName();
    for (int i = 1; i <= 9999; ++i) {
        candidate.SetName(wxString::Format("%s(%i)", name, i));
        if (!candidate.Exists()) {
            file = candidate;
            return true;
        }
    }
    return false;
}

void kyFileCommon::OpenFailedMessage(const wxString& path)
{
    wxLogError("Error - Failed to open file:\n%s", path);
}

void kyFileCommon::FileNotFoundMessage(const wxString& path)
{
    wxLogError("Error - File not found:\n%s", path);
}

void kyFileCommon::FileWriteErrorMessage(const wxString& path)
{
    wxLogError("Error Writing to File:\n%s", path);
}
