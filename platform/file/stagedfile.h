// One output file inside a folder given by descriptor, written so that nothing already there is
// ever opened: a new name is created exclusively and without following links; an existing entry
// (a file, a link, a dangling link, a hard link, a read-only file) is replaced by a temporary file
// beside it that takes the entry's name only on Commit. So a link is swapped out, never written
// through, and an outside file's data and mode stay as they were.
//
// Until Commit, Discard (also run on destruction) removes what was created: a failed item leaves
// neither a partial file nor a temporary behind, and an entry it was to replace stays untouched.
//
// The temporary is named ".NAME.pelkpart.PID.N" (".pelkpart.PID.N" when NAME is too long for
// that): hidden, named after what it replaces and the process that writes it, created exclusively
// (a name that happens to exist is never touched; the next N is tried), and alive only while its
// one item is written.
//
// The folder descriptor is not owned: it must stay open until Commit or Discard.
#pragma once

#include <string>

#include "platform/file/filehandle.h"

namespace Platform {

class StagedFile {
public:
    enum class Outcome {
        Created,
        Exists,  // the name is taken (by anything, a dangling link included); nothing was touched
        Failed,  // a system error; the thread's last error says which
    };

    StagedFile() = default;
    ~StagedFile() { Discard(); }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates `name` in `folder` exclusively, for writing; `file` receives the descriptor.
    Outcome CreateNew(int folder, const std::string& name, FileHandle& file);
    // Creates the temporary that will replace the existing entry `name` of `folder`. A folder is
    // never replaced: that fails with ERROR_ACCESS_DENIED, as opening a folder as a file does.
    bool CreateReplacement(int folder, const std::string& name, FileHandle& file);

    bool IsPending() const { return folder_ >= 0; }
    // Gives the file its name: the replaced entry is swapped out atomically. False (last error set,
    // the temporary removed) when that rename fails. Close the file first or after, either works.
    bool Commit();
    // Removes the created file or temporary; the entry it was to replace is left as it was.
    void Discard();

private:
    int folder_ = -1;
    std::string name_;       // the final name
    std::string temporary_;  // empty for a new file
};

}  // namespace Platform
