/*
 * Implements the shared test helpers: temporary folders, scoped environment variables, file
 * reading and writing, child processes with captured output and a time limit, CRC-32, and one
 * archive engine per process loaded from the build folder. RunProcess underlies RunOrFail and
 * RunPython, which the fixture helpers build on. Helpers report problems through gtest
 * expectations or assertions. Exceptions are thrown only when a temporary folder or a pipe cannot
 * be made.
 */
#include "tests/support/testsupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/text/characterlocale.h"
#include "platform/text/utf.h"

extern char** environ;

namespace PelkTest {

// Names only, not recursive, sorted so tests can compare them against a fixed list.
std::vector<std::string> FolderListing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::wstring> ArchivePaths(const std::filesystem::path& archive, const std::wstring& password) {
    std::unique_ptr<PelkArchive::ArchiveSession> session;
    const auto error = LoadedEngine().Open(archive, session, password);
    EXPECT_TRUE(error.Ok()) << Describe(error);
    std::vector<std::wstring> paths;
    // When opening fails, the expectation fails and an empty list is returned.
    if (session) {
        for (const auto& item : session->items)
            paths.push_back(item.path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

namespace {
// Before main, so before any test loads the engine library.
[[maybe_unused]] const bool kUtf8CharacterLocale = Platform::UseUtf8CharacterLocale();
}  // namespace

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp replaces the six X's with a unique suffix.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pelktest.XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // Tests leave read-only files and folders behind on purpose; make everything removable first.
    std::error_code error;
    // A directory is visited before its contents, so it gains owner permissions before they are
    // listed. Symbolic links are skipped because changing their permissions would act on their
    // targets. Any error ends the walk, and removal is still attempted.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_symlink()) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        }
    }
    std::filesystem::remove_all(path_, error);
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const char* value) : name_(name) {
    // The previous value, or its absence, is kept for Restore; a null value unsets the variable.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

void ScopedEnvironmentVariable::Restore() {
    // A second call does nothing, so the old value is written back at most once.
    if (restored_) return;
    restored_ = true;
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
    // Missing parent folders are created, and an existing file is truncated.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::pair<std::string, std::string>> FileTree(const std::filesystem::path& root) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // is_regular_file follows links, so the is_symlink test keeps links to files out; folders
        // show up only through their files, so empty ones leave no trace.
        if (entry.is_regular_file() && !entry.is_symlink())
            files.emplace_back(std::filesystem::relative(entry.path(), root).string(),
                               ReadFile(entry.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

namespace {

std::string DrainInto(int fd) {
    std::string text;
    char buffer[65536];
    ssize_t count;
    // Reads until end of file, which comes only after every write end of the pipe is closed, then
    // closes the read end.
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(count));
    ::close(fd);
    return text;
}

// Kills the child when the deadline passes before Disarm is called.
class DeadlineKiller {
public:
    DeadlineKiller(pid_t pid, std::chrono::seconds deadline) {
        // Nothing is watched when spawning failed (pid 0) or the deadline is zero.
        if (pid <= 0 || deadline == std::chrono::seconds::zero()) return;
        watcher_ = std::thread([this, pid, until = std::chrono::steady_clock::now() + deadline] {
            std::unique_lock lock(mutex_);
            // With the predicate, wait_until returns false only when the deadline passed while
            // disarmed_ was still false.
            if (!changed_.wait_until(lock, until, [this] { return disarmed_; })) {
                killed_ = true;
                ::kill(pid, SIGKILL);
            }
        });
    }
    ~DeadlineKiller() { Disarm(); }
    // Returns true when the child was killed.
    bool Disarm() {
        {
            std::lock_guard lock(mutex_);
            disarmed_ = true;
        }
        changed_.notify_all();
        // killed_ is read after the join, so the watcher has finished writing it.
        if (watcher_.joinable()) watcher_.join();
        return killed_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool disarmed_ = false;
    bool killed_ = false;
    std::thread watcher_;
};

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::filesystem::path& workingDirectory, std::chrono::seconds deadline) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps each pipe out of the child except the ends duplicated onto descriptors
    // 0, 1 and 2.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    std::vector<char*> arguments;
    for (const auto& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    const int spawnError = ::posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The time limit runs until Disarm, which comes after waitpid, so a child that hangs is still
    // killed while being waited on.
    DeadlineKiller killer(spawnError == 0 ? pid : 0, deadline);
    std::thread feeder([fd = in[1], input] {
        size_t done = 0;
        while (done < input.size()) {
            const ssize_t count = ::write(fd, input.data() + done, input.size() - done);
            if (count <= 0) break;
            done += static_cast<size_t>(count);
        }
        ::close(fd);
    });
    ProcessResult result;
    std::thread errorReader([&] { result.err = DrainInto(err[0]); });
    // Standard output is drained here while errorReader drains standard error and feeder writes
    // the input, so a child blocked on one full pipe cannot stall the others. Each drain ends
    // because the parent closed its copies of the write ends after spawning.
    result.out = DrainInto(out[0]);
    errorReader.join();
    feeder.join();
    if (spawnError != 0) {
        result.err = "cannot start " + argv[0];
        return result;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.killedAtDeadline = killer.Disarm();
    // A death by signal maps to 128 plus the signal number: a SIGKILL (9) at the deadline gives
    // 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

void RunOrFail(const std::vector<std::string>& argv, const std::filesystem::path& workingDirectory) {
    const auto result = RunProcess(argv, {}, workingDirectory);
    // A failed assertion returns from this function only; the caller carries on.
    ASSERT_EQ(result.exitCode, 0) << argv[0] << " failed:\n" << result.out << result.err;
}

void RunPython(const std::string& script, const std::vector<std::string>& arguments) {
    // The script runs through -c, so the arguments become sys.argv[1:] inside it.
    std::vector<std::string> argv = {"python3", "-c", script};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunOrFail(argv);
}

std::filesystem::path BinaryFolder() {
    return PELK_BINARY_FOLDER;
}

std::filesystem::path EngineLibraryPath() {
    return BinaryFolder() / "7z.so";
}

std::filesystem::path TestDataFolder() {
    return PELK_TEST_DATA_FOLDER;
}

std::uint32_t Crc32(std::string_view bytes) {
    // Bitwise reflected CRC-32: starting from all ones and inverting at the end, empty input gives
    // ~0xFFFFFFFF = 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only then.
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::filesystem::path FakeEngineFolder() {
    return PELK_FAKE_ENGINE_FOLDER;
}

PelkArchive::ArchiveEngine& LoadedEngine() {
    static PelkArchive::ArchiveEngine engine;
    // A failed load is retried on each later call, and each failure adds a failed expectation.
    if (!engine.IsLoaded()) {
        const auto error = engine.Load(EngineLibraryPath());
        EXPECT_TRUE(error.Ok()) << Describe(error);
    }
    return engine;
}

std::string Describe(const PelkArchive::ArchiveError& error) {
    char code[64];
    // For example {code 3, system 0x00000002, "message"}: the system code is printed as eight hex
    // digits.
    std::snprintf(code, sizeof code, "{code %d, system 0x%08X, \"", static_cast<int>(error.code),
                  static_cast<unsigned>(error.systemCode));
    return code + Platform::Utf8FromWide(error.message) + "\"}";
}

}  // namespace PelkTest

namespace PelkArchive {
// gtest finds this through the argument's namespace and uses it to print an ArchiveError in
// failure messages.
void PrintTo(const ArchiveError& error, std::ostream* out) {
    *out << PelkTest::Describe(error);
}
}  // namespace PelkArchive
