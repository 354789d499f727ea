// A file written under a temporary name and renamed over its target when
// complete (see ReplacingFile.h).
#include "ReplacingFile.h"

#include "Platform.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wxcrt.h>

// Collects a file's new content in a temporary file in the target's folder until Commit renames it
// over the target. The order is Open, Write, Commit; a writer that opens the file itself calls
// Reserve, then Commit. An empty m_temp means nothing is reserved, and the destructor's Discard
// goes by it.
ReplacingFile::ReplacingFile(const wxString& target) : m_target(target) {}

ReplacingFile::~ReplacingFile()
{
    Discard();
}

const wxString& ReplacingFile::Reserve(const wxString& extension)
{
    Discard();
    wxString folder = wxFileName(m_target).GetPath();
    if (folder.empty())
        folder = wxGetCwd();
    m_folder = folder;
    m_temp = Platform::CreateUniqueFile(folder, extension);
    return m_temp;
}

bool ReplacingFile::Open()
{
    if (Reserve("tmp").empty())
        return false;
    m_file = wxFopen(m_temp, "wb");
    if (m_file)
        Platform::KeepPermissions(m_target, m_file);
    return m_file != nullptr;
}

bool ReplacingFile::Write(const std::string& bytes)
{
    return m_file && std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size();
}

// Leaves anything shorter than 1 << 20 = 1048576 bytes in pending and returns true, so the caller
// must Write the remainder before Commit.
bool ReplacingFile::WriteFullBlock(std::string& pending)
{
    if (pending.size() < WriteBlock)
        return true;
    const bool ok = Write(pending);
    // Emptied even after a failed write, so those bytes cannot be retried.
    pending.clear();
    return ok;
}

bool ReplacingFile::Commit()
{
    if (m_file) {
        // The data must reach the disk before the rename, or a crash could leave the target's name
        // on incomplete content.
        bool ok = Platform::SyncFile(m_file);
        // fclose stands first in the && so that the file is closed even when the sync failed.
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
        if (!ok)
            return false;
    }
    if (m_temp.empty() || !Platform::ReplaceFileAtomically(m_temp, m_target))
        return false;
    // The temporary name is gone after the rename; clearing it leaves the destructor nothing to
    // delete.
    m_temp.clear();
    Platform::SyncFolder(m_folder);
    return true;
}

void ReplacingFile::Discard()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp.empty()) {
        wxLogNull quiet;
        wxRemoveFile(m_temp);
        m_temp.clear();
    }
}

bool ReplacingFile::ReplaceUserFile(const wxString& path, const std::string& bytes)
{
    // Through a symbolic link the file it names is written; the link stays.
    wxString target;
    if (!Platform::WritableTarget(path, target))
        return false;
    if (target == path && Platform::IsSymbolicLink(path)) {
        // A link that leads nowhere yet: the file it names is made in place.
        FILE* out = wxFopen(path, "wb");
        if (!out)
            return false;
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        ok = Platform::SyncFile(out) && ok;
        ok = std::fclose(out) == 0 && ok;
        return ok;
    }
    ReplacingFile file(target);
    return file.Open() && file.Write(bytes) && file.Commit();
}
