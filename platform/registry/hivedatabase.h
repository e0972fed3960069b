// One hive's SQLite database: where it lives, opening it for one call, its schema, and small
// statement helpers. Used by the registry functions and the change counter only.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace Platform::RegistryStore {

enum class Hive { CurrentUser, LocalMachine };

// What a call does with the hive: reading and deleting need the database to exist, only writing
// may create it.
enum class Use { Read, Change, Create };

// The database file of a hive ($PELK_REGISTRY_FOLDER first, see registry.h).
std::filesystem::path HiveFile(Hive hive);

class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    // True while a row is there; false at the end or on an error (see Error).
    bool Step();
    // Runs a statement that returns no rows.
    bool Run() { return !Step() && error_ == SQLITE_OK; }
    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    int Error() const { return error_; }

private:
    sqlite3_stmt* statement_ = nullptr;
    int error_ = SQLITE_OK;
};

// One connection held for the length of one registry call, with its one transaction.
class HiveConnection {
public:
    HiveConnection() = default;
    ~HiveConnection();
    HiveConnection(const HiveConnection&) = delete;
    HiveConnection& operator=(const HiveConnection&) = delete;

    // Opens the hive and begins the call's transaction (a write transaction unless `use` is Read).
    // ERROR_FILE_NOT_FOUND when the database does not exist and may not be created,
    // ERROR_ACCESS_DENIED when it may not be written.
    DWORD Open(Hive hive, Use use);
    // Commits the transaction; the destructor rolls back one that was not committed.
    DWORD Commit();
    sqlite3* Handle() const { return db_; }

private:
    DWORD BeginReading();
    DWORD BeginWriting();
    int TryBeginWriting();  // an SQLite result code

    sqlite3* db_ = nullptr;
    bool inTransaction_ = false;
};

// The Win32 error for an SQLite result code.
DWORD ErrorFromSqlite(int code, sqlite3* db);

// The root key's id in every hive.
constexpr std::int64_t kRootKey = 1;

}  // namespace Platform::RegistryStore
