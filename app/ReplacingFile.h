// A file written beside its target under a temporary name and renamed over
// the target only when it is complete, so that a failed write never leaves a
// partial file and never destroys the file that was there before.
#pragma once

#include <wx/string.h>

#include <cstdio>
#include <string>

class ReplacingFile {
public:
    explicit ReplacingFile(const wxString& target);
    // Drops the temporary file unless it was committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Reserves a new temporary file in the target's folder (the working
    // folder for a bare name) for a writer that opens it itself; its path,
    // "" on failure.
    const wxString& Reserve(const wxString& extension);
    // Reserves the temporary file and opens it for writing.
    bool Open();
    // Appends bytes to the opened file.
    bool Write(const std::string& bytes);
    // Text is gathered in blocks of about this size before it is written.
    static constexpr size_t WriteBlock = 1 << 20;
    // Writes and empties pending once it holds a whole block; false when
    // that write failed.
    bool WriteFullBlock(std::string& pending);
    // Flushes the opened file to the disk and closes it, then renames the
    // temporary file over the target; false when any step failed (the
    // temporary file is then dropped by Discard or the destructor).
    bool Commit();
    // Closes and deletes the temporary file.
    void Discard();

    const wxString& TempPath() const { return m_temp; }

    // Writes bytes as the whole new content of a file the user keeps (a
    // settings file), by the rules the program's other files follow: a file
    // the user may not write is left as it is (false); a symbolic link is
    // written through and stays a link (one that leads nowhere yet makes the
    // file it names); the file keeps its permissions. False when anything
    // failed; the old file is then still whole.
    static bool ReplaceUserFile(const wxString& path, const std::string& bytes);

private:
    wxString m_target;
    wxString m_temp;
    wxString m_folder;
    FILE* m_file = nullptr;
};
