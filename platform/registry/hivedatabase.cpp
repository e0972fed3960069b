#include "platform/registry/hivedatabase.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/win32/lasterror.h"

namespace Platform::RegistryStore {

namespace {

// A writer waits this long for another writer before giving up; readers never wait (WAL).
constexpr int kBusyTimeoutMilliseconds = 10000;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"  // never reused: a stale handle finds nothing
    "  parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  UNIQUE (parent, folded));"
    "CREATE TABLE IF NOT EXISTS key_values ("
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY (key, folded));"
    "CREATE TABLE IF NOT EXISTS changes (id INTEGER PRIMARY KEY CHECK (id = 1), counter INTEGER NOT NULL);"
    "INSERT OR IGNORE INTO keys (id, parent, name, folded) VALUES (1, 0, '', '');";

std::filesystem::path UserConfigFolder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') return config;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".config";
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return std::filesystem::path(entry->pw_dir) / ".config";
    return {};
}

bool Exists(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0;
}

// The hive's folder, made when missing: private for the user's hive, readable by all for the
// machine's (every user reads HKEY_LOCAL_MACHINE).
DWORD MakeFolder(Hive hive, const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return Win32ErrorFromErrno(error.value());
    if (hive == Hive::CurrentUser) ::chmod(folder.c_str(), 0700);
    return ERROR_SUCCESS;
}

bool Execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

std::filesystem::path HiveFile(Hive hive) {
    const char* name = hive == Hive::CurrentUser ? "user.db" : "machine.db";
    if (const char* folder = std::getenv("PELK_REGISTRY_FOLDER"); folder && folder[0])
        return std::filesystem::path(folder) / name;
    if (hive == Hive::LocalMachine) return std::filesystem::path("/var/lib/PelkCompress/registry") / name;
    const auto config = UserConfigFolder();
    return config.empty() ? std::filesystem::path() : config / "PelkCompress" / "registry" / name;
}

DWORD ErrorFromSqlite(int code, sqlite3* db) {
    switch (code & 0xFF) {
        case SQLITE_OK:
            return ERROR_SUCCESS;
        case SQLITE_NOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return ERROR_ACCESS_DENIED;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ERROR_SHARING_VIOLATION;
        case SQLITE_FULL:
            return ERROR_DISK_FULL;
        case SQLITE_CANTOPEN: {
            const int systemError = db ? sqlite3_system_errno(db) : 0;
            return systemError ? Win32ErrorFromErrno(systemError) : ERROR_FILE_NOT_FOUND;
        }
        case SQLITE_IOERR:
            return ERROR_IO_DEVICE;
        default:
            return ERROR_BADDB;
    }
}

Statement::Statement(sqlite3* db, const char* sql) {
    error_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (error_ == SQLITE_OK) error_ = sqlite3_bind_int64(statement_, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    if (error_ == SQLITE_OK)
        error_ = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
    return *this;
}

bool Statement::Step() {
    if (error_ != SQLITE_OK) return false;
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result != SQLITE_DONE) error_ = result;
    return false;
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::Text(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
                 : std::string();
}

HiveConnection::~HiveConnection() {
    if (inTransaction_) Execute(db_, "ROLLBACK");
    sqlite3_close_v2(db_);
}

DWORD HiveConnection::Open(Hive hive, Use use) {
    const auto file = HiveFile(hive);
    if (file.empty()) return ERROR_PATH_NOT_FOUND;
    const bool existed = Exists(file);
    if (!existed && use != Use::Create) return ERROR_FILE_NOT_FOUND;
    if (!existed) {
        if (const DWORD error = MakeFolder(hive, file.parent_path())) return error;
    }
    // A reader of a database it may not write opens it read-only (a user reading the machine's).
    const bool writable = use != Use::Read || ::access(file.c_str(), W_OK) == 0;
    if (existed && use != Use::Read && ::access(file.c_str(), W_OK) != 0) return ERROR_ACCESS_DENIED;
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    flags |= writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (use == Use::Create) flags |= SQLITE_OPEN_CREATE;
    const int opened = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (opened != SQLITE_OK) return ErrorFromSqlite(opened, db_);
    sqlite3_busy_timeout(db_, kBusyTimeoutMilliseconds);
    return use == Use::Read ? BeginReading() : BeginWriting();
}

DWORD HiveConnection::BeginReading() {
    if (!Execute(db_, "BEGIN")) return ErrorFromSqlite(sqlite3_errcode(db_), db_);
    inTransaction_ = true;
    // A file whose first writer has not committed yet holds no tables: no hive so far.
    Statement tables(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'keys'");
    if (tables.Step()) return ERROR_SUCCESS;
    return tables.Error() == SQLITE_OK ? ERROR_FILE_NOT_FOUND : ErrorFromSqlite(tables.Error(), db_);
}

DWORD HiveConnection::BeginWriting() {
    // Processes making a new hive at the same moment meet SQLITE_BUSY where SQLite calls no busy
    // handler (the switch to WAL needs the file to itself): such a start is tried again, for as long
    // as the busy time-out allows.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMilliseconds);
    for (;;) {
        const int result = TryBeginWriting();
        if (result == SQLITE_OK) return ERROR_SUCCESS;
        if (inTransaction_) {
            Execute(db_, "ROLLBACK");
            inTransaction_ = false;
        }
        if ((result & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() > deadline)
            return ErrorFromSqlite(result & 0xFF, db_);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int HiveConnection::TryBeginWriting() {
    // WAL is a property of the file, kept once set; asking again is cheap. In WAL mode NORMAL
    // synchronisation keeps the file sound through any crash; only a power loss may undo the last
    // changes.
    if (!Execute(db_, "PRAGMA journal_mode=WAL") || !Execute(db_, "PRAGMA synchronous=NORMAL"))
        return sqlite3_extended_errcode(db_);
    if (!Execute(db_, "BEGIN IMMEDIATE")) return sqlite3_extended_errcode(db_);
    inTransaction_ = true;
    // A new or empty file gets its tables inside the first writer's transaction.
    if (!Execute(db_, kSchema)) return sqlite3_extended_errcode(db_);
    return SQLITE_OK;
}

DWORD HiveConnection::Commit() {
    if (!inTransaction_) return ERROR_SUCCESS;
    if (!Execute(db_, "COMMIT")) return ErrorFromSqlite(sqlite3_errcode(db_), db_);
    inTransaction_ = false;
    return ERROR_SUCCESS;
}

}  // namespace Platform::RegistryStore
