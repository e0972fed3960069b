/*
 * Tests the registry kept in SQLite hive files under the folder named by PELK_REGISTRY_FOLDER, the
 * user's being user.db. Each test gets a fresh empty folder from the fixture, and the helpers wrap
 * the Reg* calls so failures show the error number. Beyond names and values, the tests cover the
 * HKEY_CLASSES_ROOT merge of user and machine classes, handles to deleted keys, counted
 * association announcements and two processes writing at once.
 */
#include "platform/registry/registry.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/registry/associationchange.h"
#include "tests/support/testsupport.h"

namespace {

using namespace Platform;

class Registry : public ::testing::Test {
protected:
    // folder is declared before registryFolder, so its path exists when the variable is set.
    PelkTest::TempDir folder;
    PelkTest::ScopedEnvironmentVariable registryFolder{"PELK_REGISTRY_FOLDER", folder.Path().c_str()};

    std::filesystem::path UserHive() const { return folder / "user.db"; }

    // A failed create or set fails the test; an ASSERT in this void helper leaves only the helper,
    // not the test.
    static void SetValue(HKEY root, const wchar_t* key, const wchar_t* name, const wchar_t* data) {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, key, KEY_WRITE, &handle), ERROR_SUCCESS) << key;
        ASSERT_EQ(RegSetValueExW(handle, name, REG_SZ, data), ERROR_SUCCESS) << key;
        RegCloseKey(handle);
    }
    // An error comes back as text such as <error 2>, so a failed read shows in the comparison
    // instead of as an empty string.
    static std::wstring GetValue(HKEY root, const wchar_t* key, const wchar_t* name) {
        std::wstring data;
        const LONG error = RegGetValueW(root, key, name, &data);
        return error == ERROR_SUCCESS ? data : L"<error " + std::to_wstring(error) + L">";
    }
    // Reads subkey names by index until a call fails; <cannot open> marks a key that could not be
    // opened.
    static std::vector<std::wstring> SubkeyNames(HKEY root, const wchar_t* key) {
        HKEY handle = nullptr;
        std::vector<std::wstring> names;
        if (RegOpenKeyExW(root, key, KEY_READ, &handle) != ERROR_SUCCESS) return {L"<cannot open>"};
        std::wstring name;
        for (DWORD i = 0; RegEnumKeyExW(handle, i, &name) == ERROR_SUCCESS; ++i)
            names.push_back(name);
        RegCloseKey(handle);
        return names;
    }
};

TEST_F(Registry, NamesAreCaseInsensitiveAndKeepTheirCase) {
    SetValue(HKEY_CURRENT_USER, L"Software\\PelkCompress\\ContextMenu", L"AppPath",
             L"/opt/pelk/PelkCompress");
    SetValue(HKEY_CURRENT_USER, L"Software\\Ärger", L"", L"default");
    // Every path component and the value name match regardless of case.
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, L"SOFTWARE\\pelkcompress\\contextMENU", L"apppath"),
              L"/opt/pelk/PelkCompress");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, L"software\\ärger", L""), L"default")
        << "folding covers more than ASCII; the empty name is the default value";
    // Writing again under other spellings reaches the same key and value.
    SetValue(HKEY_CURRENT_USER, L"software\\PELKCOMPRESS\\contextmenu", L"APPPATH", L"/new");
    // P (0x50) sorts before Ä (0xC4) once both are upper-cased.
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, L"Software"),
              (std::vector<std::wstring>{L"PelkCompress", L"Ärger"}))
        << "a second create opens the existing key and keeps its first spelling; upper-case code order";
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, L"Software\\PelkCompress\\ContextMenu", L"AppPath"), L"/new");
    // A missing value and a missing key both give 2, the file-not-found number.
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, L"Software\\PelkCompress\\ContextMenu", L"Missing"), L"<error 2>");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, L"Software\\Missing", L""), L"<error 2>");
}

TEST_F(Registry, PathsWithEmptyOrDotComponentsAreRefused) {
    // Leading, trailing or doubled separators, and . or .. components.
    const wchar_t* paths[] = {
        L"\\Software",          L"Software\\", L"Software\\\\Classes", L".", L"..", L"Software\\..\\Classes",
        L"Software\\.\\Classes"};
    HKEY key = nullptr;
    for (const wchar_t* path : paths) {
        // Create, open and tree delete each refuse all of them.
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, KEY_WRITE, &key), ERROR_BAD_PATHNAME) << path;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, KEY_READ, &key), ERROR_BAD_PATHNAME) << path;
        EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, path), ERROR_BAD_PATHNAME) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(UserHive())) << "a refused create makes no hive";
}

TEST_F(Registry, ReadingAndDeletingNeverCreateAHive) {
    HKEY key = nullptr;
    std::wstring data;
    // With no hive files yet every lookup is file-not-found, for the user, the machine and the
    // merged classes alike.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"Software", L"x", &data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\CLSID"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L".zip", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // An announcement with no hive is not counted and makes no file either.
    AnnounceAssociationChange();
    EXPECT_EQ(AssociationChangeCount(), 0u);
    EXPECT_TRUE(PelkTest::FolderListing(folder.Path()).empty());
}

TEST_F(Registry, TreesGoWholeAndStaleHandlesSeeTheDeletion) {
    SetValue(HKEY_CURRENT_USER, L"A\\B\\C", L"v", L"1");
    SetValue(HKEY_CURRENT_USER, L"A\\B\\D", L"v", L"2");
    SetValue(HKEY_CURRENT_USER, L"A\\Keep", L"v", L"3");
    SetValue(HKEY_CURRENT_USER, L"A\\B", L"own", L"4");
    HKEY stale = nullptr;
    // The handle to A\B\C is opened before its tree is deleted.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"A\\B\\C", KEY_ALL_ACCESS, &stale), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"A\\B"), ERROR_ACCESS_DENIED) << "it has subkeys";
    // The tree delete matches the path regardless of case and takes every subkey and value below
    // A\B.
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"a\\b"), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, L"A"), std::vector<std::wstring>{L"Keep"});
    // The old handle now fails every use with ERROR_KEY_DELETED.
    EXPECT_EQ(RegSetValueExW(stale, L"v", REG_SZ, L"x"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueExW(stale, L"v", nullptr), ERROR_KEY_DELETED);
    SetValue(HKEY_CURRENT_USER, L"A\\B\\C", L"v", L"new");
    EXPECT_EQ(RegQueryValueExW(stale, L"v", nullptr), ERROR_KEY_DELETED)
        << "a new key of the same path is another key";
    RegCloseKey(stale);
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, L"A\\B", L"own"), L"<error 2>") << "the values went with their key";

    HKEY a = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"A", KEY_ALL_ACCESS, &a), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(a, L"mine", REG_SZ, L"x"), ERROR_SUCCESS);
    // An empty path removes a's subkeys and values but not a itself, so its handle still works and
    // reports a missing value rather than a deleted key.
    EXPECT_EQ(RegDeleteTreeW(a, L""), ERROR_SUCCESS) << "an empty path empties the key itself";
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, L"A"), std::vector<std::wstring>{});
    EXPECT_EQ(RegQueryValueExW(a, L"mine", nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(a, L"mine"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(a);
    // Deleting a missing tree is file-not-found.
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"A\\Gone"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, AccessRightsAndTypesAreChecked) {
    SetValue(HKEY_CURRENT_USER, L"K", L"v", L"1");
    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"K", KEY_READ, &reader), ERROR_SUCCESS);
    // A KEY_READ handle may not set or delete values or create subkeys.
    EXPECT_EQ(RegSetValueExW(reader, L"v", REG_SZ, L"2"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(reader, L"v"), ERROR_ACCESS_DENIED);
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyExW(reader, L"Child", KEY_WRITE, &child), ERROR_ACCESS_DENIED);
    RegCloseKey(reader);
    HKEY writer = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"K", KEY_SET_VALUE, &writer), ERROR_SUCCESS);
    // A KEY_SET_VALUE handle may not read, and type 4 is refused as a type that cannot be written.
    EXPECT_EQ(RegQueryValueExW(writer, L"v", nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegSetValueExW(writer, L"v", 4 /* REG_DWORD */, L""), ERROR_UNSUPPORTED_TYPE);
    RegCloseKey(writer);
    // None of the refused calls changed the value.
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, L"K", L"v"), L"1");
}

TEST_F(Registry, EnumerationOrders) {
    for (const wchar_t* name : {L"b", L"C", L"a"})
        SetValue(HKEY_CURRENT_USER, (std::wstring(L"E\\") + name).c_str(), L"", L"");
    for (const wchar_t* name : {L"zeta", L"Alpha", L"mid"})
        SetValue(HKEY_CURRENT_USER, L"E", name, name);
    SetValue(HKEY_CURRENT_USER, L"E", L"ZETA", L"rewritten");
    // Subkeys come in name order regardless of case: a, b, C.
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, L"E"), (std::vector<std::wstring>{L"a", L"b", L"C"}));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"E", KEY_READ, &key), ERROR_SUCCESS);
    std::vector<std::wstring> values;
    std::wstring name, data;
    DWORD i = 0;
    for (; RegEnumValueW(key, i, &name, &data) == ERROR_SUCCESS; ++i)
        values.push_back(name + L"=" + data);
    // The first index past the end reports ERROR_NO_MORE_ITEMS.
    EXPECT_EQ(RegEnumValueW(key, i, &name, &data), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
    EXPECT_EQ(values, (std::vector<std::wstring>{L"zeta=rewritten", L"Alpha=Alpha", L"mid=mid"}))
        << "first-written order; a rewrite keeps the place and the first spelling";
}

TEST_F(Registry, ClassesRootIsTheUsersClassesOverTheMachines) {
    SetValue(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.zip", L"", L"MachineZip");
    SetValue(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.zip", L"Content Type", L"application/zip");
    SetValue(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.zip\\OpenWithProgids", L"", L"");
    SetValue(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.7z", L"", L"Machine7z");
    SetValue(HKEY_CURRENT_USER, L"Software\\Classes\\.zip", L"", L"UserZip");
    SetValue(HKEY_CURRENT_USER, L"Software\\Classes\\.zip\\ShellNew", L"", L"");
    SetValue(HKEY_CURRENT_USER, L"Software\\Classes\\.ZIP\\openwithprogids", L"", L"");
    // HKEY_CLASSES_ROOT reads the user's Software\Classes first, then the machine's.
    EXPECT_EQ(GetValue(HKEY_CLASSES_ROOT, L".zip", L""), L"UserZip");
    EXPECT_EQ(GetValue(HKEY_CLASSES_ROOT, L".ZIP", L"content type"), L"application/zip")
        << "a value the user's key lacks comes from the machine's";
    EXPECT_EQ(GetValue(HKEY_CLASSES_ROOT, L".7z", L""), L"Machine7z");
    // o sorts before S regardless of case, and the user's openwithprogids spelling wins over the
    // machine's OpenWithProgids.
    EXPECT_EQ(SubkeyNames(HKEY_CLASSES_ROOT, L".zip"),
              (std::vector<std::wstring>{L"openwithprogids", L"ShellNew"}))
        << "subkeys of both, once each, the user's spelling first";
    // The empty path lists the merged root.
    EXPECT_EQ(SubkeyNames(HKEY_CLASSES_ROOT, L""), (std::vector<std::wstring>{L".7z", L".zip"}));
    HKEY key = nullptr;
    // The merged view is read-only: opening for write, creating and tree deletes through it are
    // refused.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L".zip", KEY_WRITE, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L".rar", KEY_WRITE, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, L".zip"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L".rar", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, AnnouncementsAreCounted) {
    // Writing creates the hive but announces nothing.
    SetValue(HKEY_CURRENT_USER, L"Software", L"", L"");
    EXPECT_EQ(AssociationChangeCount(), 0u);
    AnnounceAssociationChange();
    AnnounceAssociationChange();
    EXPECT_EQ(AssociationChangeCount(), 2u);
}

// Two writer processes and a reader at once: nothing is lost, nothing waits for long, the file
// stays sound.
TEST_F(Registry, TwoWritingProcessesAndAReader) {
    // Each writer creates 60 keys and deletes each tenth (i % 10 == 9), so 54 stay under its own
    // P0 or P1.
    constexpr int kKeys = 60;
    std::vector<pid_t> children;
    for (int process = 0; process < 2; ++process) {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            int failures = 0;
            for (int i = 0; i < kKeys; ++i) {
                const std::wstring key = L"Load\\P" + std::to_wstring(process) + L"\\K" + std::to_wstring(i);
                HKEY handle = nullptr;
                // Each failed call adds one to failures.
                failures += RegCreateKeyExW(HKEY_CURRENT_USER, key, KEY_WRITE, &handle) != ERROR_SUCCESS;
                failures += RegSetValueExW(handle, L"n", REG_SZ, std::to_wstring(i)) != ERROR_SUCCESS;
                RegCloseKey(handle);
                if (i % 10 == 9) failures += RegDeleteTreeW(HKEY_CURRENT_USER, key) != ERROR_SUCCESS;
            }
            ::_exit(failures > 100 ? 100 : failures);
        }
        children.push_back(child);
    }
    int readerFailures = 0;
    // The reader runs while the writers do; K0 may not exist yet, so file-not-found is allowed and
    // any other error counts.
    for (int round = 0; round < 200; ++round) {
        std::wstring data;
        const LONG error = RegGetValueW(HKEY_CURRENT_USER, L"Load\\P0\\K0", L"n", &data);
        readerFailures += error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND;
    }
    for (pid_t child : children) {
        int status = 0;
        // Each writer must exit normally with no failed call.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "failed writes: " << WEXITSTATUS(status);
    }
    EXPECT_EQ(readerFailures, 0);
    for (const wchar_t* process : {L"Load\\P0", L"Load\\P1"})
        EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, process).size(), size_t{kKeys - kKeys / 10}) << process;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(UserHive().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
}

}  // namespace
