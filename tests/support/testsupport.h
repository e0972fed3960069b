// Helpers shared by the tests: temporary folders, files, child processes and a loaded engine.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/archiveengine.h"
#include "engine/archivetypes.h"

namespace PelkTest {

// A fresh folder under the temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const std::string& content);
std::string ReadFile(const std::filesystem::path& path);
// Every regular file below `root`, as relative path -> content.
std::vector<std::pair<std::string, std::string>> FileTree(const std::filesystem::path& root);

// Sets (or, given null, removes) an environment variable of this process and of the programs it
// starts, and restores the old value on destruction, also when an assertion ends the test early.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const char* value);
    ~ScopedEnvironmentVariable() { Restore(); }
    // Puts the old value back now; later calls and the destructor do nothing.
    void Restore();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
    bool restored_ = false;
};

// Every name directly in `folder`, sorted: for checking that nothing (no temporary file) was left.
std::vector<std::string> FolderListing(const std::filesystem::path& folder);
// The item paths of an archive, sorted; the test fails when the archive does not open.
std::vector<std::wstring> ArchivePaths(const std::filesystem::path& archive,
                                       const std::wstring& password = L"");

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    bool killedAtDeadline = false;
};
// Runs a program with an argument vector (no shell), feeding `input` to its standard input. A child
// still running after `deadline` (when not zero) is killed, so a test of something that must not
// hang fails instead of hanging itself.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = {},
                         const std::filesystem::path& workingDirectory = {},
                         std::chrono::seconds deadline = std::chrono::seconds::zero());
// Runs and fails the test when the exit code is not 0.
void RunOrFail(const std::vector<std::string>& argv, const std::filesystem::path& workingDirectory = {});
// Runs a short Python script (fixtures no tool makes); arguments follow as sys.argv[1:].
void RunPython(const std::string& script, const std::vector<std::string>& arguments = {});

// The folder holding the built programs and the 7z.so link.
std::filesystem::path BinaryFolder();
std::filesystem::path EngineLibraryPath();
// The project's test data (tests/data): archives no tool here can make.
std::filesystem::path TestDataFolder();
// The CRC-32 (as zip and RAR use it) of `bytes`.
std::uint32_t Crc32(std::string_view bytes);
// The folder holding the fake engine libraries built for the loader tests.
std::filesystem::path FakeEngineFolder();

// An engine loaded from the real library; fails the test when loading fails. Every test program
// runs in a UTF-8 character locale, set before any engine is loaded, as the programs do.
PelkArchive::ArchiveEngine& LoadedEngine();

std::string Describe(const PelkArchive::ArchiveError& error);

}  // namespace PelkTest

namespace PelkArchive {
// Lets gtest print whole records when an expectation fails.
void PrintTo(const ArchiveError& error, std::ostream* out);
}  // namespace PelkArchive
