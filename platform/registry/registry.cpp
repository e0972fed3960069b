/*
 * Implements registry calls over the per-hive SQLite databases. Each call resolves its handle to a
 * RegistryKeyObject and splits the backslash path into components. It then does its lookup or
 * change in one transaction through InHive, which opens a HiveConnection and commits only on
 * success. Keys are rows linked by parent id and matched by their folded name, so lookups ignore
 * case while the stored name keeps the spelling it was given. Handles other than the three
 * predefined ones are heap copies made by HandOut and freed by RegCloseKey. HKEY_CLASSES_ROOT is a
 * read-only view over both hives, where the user's entries hide the machine's of the same folded
 * name.
 */
#include "platform/registry/registry.h"

#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <map>
#include <new>
#include <optional>
#include <vector>

#include "platform/registry/hivedatabase.h"
#include "platform/text/utf.h"

using namespace Platform::RegistryStore;

// An open key: one key of one hive, or for HKEY_CLASSES_ROOT the pair of the user's and the
// machine's key of the same path (either id 0 when that side has no such key).
struct RegistryKeyObject {
    // When merged is true, id is the user's side and machineId the machine's, and no call in this
    // file consults hive.
    bool merged = false;
    Hive hive = Hive::CurrentUser;
    std::int64_t id = 0;
    std::int64_t machineId = 0;
    // Each call checks its own right against this mask. The exception is RegCreateKeyExW, which
    // skips the check for predefined roots.
    REGSAM access = 0;
};

namespace Platform {

namespace {

// Asking for any of these bits makes an open a write request. The merged view refuses it, and so
// does a hive file the caller may not write.
constexpr REGSAM kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | 0x10000 /* DELETE */;

using Components = std::vector<std::wstring>;

// The C library's Unicode case tables, released when the module holding this code is unloaded.
class UnicodeLocale {
public:
    // If newlocale fails, handle_ stays null and Upper falls back to folding ASCII letters only.
    UnicodeLocale() : handle_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {}
    ~UnicodeLocale() {
        if (handle_) ::freelocale(handle_);
    }
    UnicodeLocale(const UnicodeLocale&) = delete;
    UnicodeLocale& operator=(const UnicodeLocale&) = delete;

    // With the locale, a letter such as 'é' folds to its upper case. Without it only 'a' to 'z'
    // change, so 'é' and 'É' stay distinct names.
    wchar_t Upper(wchar_t c) const {
        if (handle_) return static_cast<wchar_t>(::towupper_l(c, handle_));
        return c >= L'a' && c <= L'z' ? c - (L'a' - L'A') : c;
    }

private:
    locale_t handle_;
};

// Windows compares key and value names by their upper-case forms, character by character.
std::string Fold(std::wstring_view name) {
    // Static local initialisation creates the locale once, on the first fold, and every later call
    // shares it.
    static const UnicodeLocale unicode;
    std::wstring upper(name);
    for (wchar_t& c : upper)
        c = unicode.Upper(c);
    // The UTF-8 of the upper-cased name is what the folded columns hold. So 'Software' and
    // 'SOFTWARE' both store and look up as 'SOFTWARE'.
    return Utf8FromWide(upper);
}

// An empty path yields no components, which means the starting key itself. A leading, trailing or
// doubled backslash, '.' or '..' rejects the whole path. For example, 'Software\Classes' gives
// {Software, Classes}.
std::optional<Components> ParsePath(std::wstring_view path) {
    Components components;
    if (path.empty()) return components;
    size_t start = 0;
    while (true) {
        // Past the last separator, find returns npos. min turns that into the path's end, so the
        // final name is still taken.
        const size_t end = std::min(path.find(L'\\', start), path.size());
        const std::wstring_view name = path.substr(start, end - start);
        if (name.empty() || name == L"." || name == L"..") return std::nullopt;
        components.emplace_back(name);
        if (end == path.size()) return components;
        start = end + 1;
    }
}

// The key a predefined handle or an open key stands for. HKEY_CLASSES_ROOT itself has the ids -1:
// the Software\Classes keys of both hives, looked up when used.
std::optional<RegistryKeyObject> Resolve(HKEY key) {
    // Each predefined root maps to a fresh object. Any other non-null handle is read as an object
    // from HandOut and copied.
    if (key == HKEY_CURRENT_USER)
        return RegistryKeyObject{false, Hive::CurrentUser, kRootKey, 0, KEY_ALL_ACCESS};
    if (key == HKEY_LOCAL_MACHINE)
        return RegistryKeyObject{false, Hive::LocalMachine, kRootKey, 0, KEY_ALL_ACCESS};
    if (key == HKEY_CLASSES_ROOT) return RegistryKeyObject{true, Hive::CurrentUser, -1, -1, KEY_READ};
    if (!key) return std::nullopt;
    return *key;
}

bool IsPredefined(HKEY key) {
    return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT;
}

bool KeyExists(sqlite3* db, std::int64_t id) {
    return Statement(db, "SELECT 1 FROM keys WHERE id = ?").Bind(1, id).Step();
}

// The id of `components` below `start`; 0 when a key on the way is missing.
DWORD FindKey(sqlite3* db, std::int64_t start, const Components& components, std::int64_t* id) {
    // A handle's id may name a key deleted after the handle was opened. Ids are AUTOINCREMENT and
    // never reused, so an existence check is enough.
    if (!KeyExists(db, start)) return ERROR_KEY_DELETED;
    std::int64_t current = start;
    for (const auto& name : components) {
        Statement child(db, "SELECT id FROM keys WHERE parent = ? AND folded = ?");
        // A missing component is success with id 0. Error() tells that case apart from an SQLite
        // failure.
        if (!child.Bind(1, current).Bind(2, Fold(name)).Step()) {
            *id = 0;
            return child.Error() == SQLITE_OK ? ERROR_SUCCESS : ErrorFromSqlite(child.Error(), db);
        }
        current = child.Int(0);
    }
    *id = current;
    return ERROR_SUCCESS;
}

// Walks the path like FindKey but inserts each missing component with its given name and its fold.
// created reports whether at least one row was added. For example, if only Software exists, asking
// for Software\A inserts one row and sets created.
DWORD CreatePath(sqlite3* db, std::int64_t start, const Components& components, std::int64_t* id,
                 bool* created) {
    if (!KeyExists(db, start)) return ERROR_KEY_DELETED;
    std::int64_t current = start;
    *created = false;
    for (const auto& name : components) {
        const std::string folded = Fold(name);
        Statement child(db, "SELECT id FROM keys WHERE parent = ? AND folded = ?");
        if (child.Bind(1, current).Bind(2, folded).Step()) {
            current = child.Int(0);
            continue;
        }
        Statement insert(db, "INSERT INTO keys (parent, name, folded) VALUES (?, ?, ?)");
        if (!insert.Bind(1, current).Bind(2, Utf8FromWide(name)).Bind(3, folded).Run())
            return ErrorFromSqlite(insert.Error(), db);
        // The new row's id becomes the parent for the next component.
        current = sqlite3_last_insert_rowid(db);
        *created = true;
    }
    *id = current;
    return ERROR_SUCCESS;
}

// Runs `work` inside one transaction of the hive, committing when it succeeds.
template <typename Work>
DWORD InHive(Hive hive, Use use, Work&& work) {
    // When Open or work fails, the function returns before Commit, and the connection's destructor
    // rolls the transaction back. Only ERROR_SUCCESS from work commits.
    HiveConnection connection;
    if (const DWORD error = connection.Open(hive, use)) return error;
    if (const DWORD error = work(connection.Handle())) return error;
    return connection.Commit();
}

// Memory running out inside a call is a result like any other, never an exception.
template <typename Call>
LONG Guarded(Call&& call) {
    // Catches every exception so none crosses the registry API. Running out of memory anywhere
    // inside the call becomes ERROR_NOT_ENOUGH_MEMORY.
    try {
        return static_cast<LONG>(call());
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_GEN_FAILURE;
    }
}

// nothrow new keeps allocation failure as a return code. The pointer becomes the caller's HKEY
// until RegCloseKey deletes it.
LONG HandOut(const RegistryKeyObject& key, HKEY* result) {
    *result = new (std::nothrow) RegistryKeyObject(key);
    return *result ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

// A hive that does not exist yet counts as writable: what happens in it is decided when it is made.
bool HiveWritable(Hive hive) {
    const auto file = HiveFile(hive);
    // errno is read only when access fails. ENOENT there means the file is absent, which counts as
    // writable.
    return ::access(file.c_str(), W_OK) == 0 || errno == ENOENT;
}

const Components& ClassesPath() {
    static const Components path = {L"Software", L"Classes"};
    return path;
}

// Finds `components` below a merged key on one side; the root of the view is Software\Classes.
DWORD FindMergedSide(Hive hive, std::int64_t start, const Components& components, std::int64_t* id) {
    *id = 0;
    // A side already known to lack the parent key stays absent, and no hive is opened.
    if (start == 0) return ERROR_SUCCESS;
    Components path = components;
    // A negative id marks the merged root. The search then starts at the hive root with
    // Software\Classes put in front, so {txtfile} becomes Software\Classes\txtfile.
    if (start < 0) {
        path.insert(path.begin(), ClassesPath().begin(), ClassesPath().end());
        start = kRootKey;
    }
    const DWORD error = InHive(hive, Use::Read, [&](sqlite3* db) { return FindKey(db, start, path, id); });
    // A missing hive file, or a side key deleted since opening, counts as absence on that side.
    // Other errors still end the call.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_KEY_DELETED ? ERROR_SUCCESS : error;
}

LONG OpenMerged(const RegistryKeyObject& root, const Components& components, REGSAM access, HKEY* result) {
    // The merged view is read-only, so any write bit fails before any hive is opened.
    if (access & kWriteAccess) return ERROR_ACCESS_DENIED;
    RegistryKeyObject key{true, Hive::CurrentUser, 0, 0, access};
    if (const DWORD error = FindMergedSide(Hive::CurrentUser, root.id, components, &key.id)) return error;
    if (const DWORD error = FindMergedSide(Hive::LocalMachine, root.machineId, components, &key.machineId))
        return error;
    // The key exists if either side has it. For example, a key found only on the machine side gets
    // id 0 and a nonzero machineId.
    if (key.id == 0 && key.machineId == 0) return ERROR_FILE_NOT_FOUND;
    return HandOut(key, result);
}

DWORD QueryValue(sqlite3* db, std::int64_t key, std::wstring_view name, std::wstring* data) {
    if (!KeyExists(db, key)) return ERROR_KEY_DELETED;
    Statement value(db, "SELECT type, data FROM key_values WHERE key = ? AND folded = ?");
    if (!value.Bind(1, key).Bind(2, Fold(name)).Step())
        return value.Error() == SQLITE_OK ? ERROR_FILE_NOT_FOUND : ErrorFromSqlite(value.Error(), db);
    // Only string values can be read. Another stored type gives ERROR_UNSUPPORTED_TYPE, and a null
    // data pointer just tests whether the value exists.
    if (value.Int(0) != REG_SZ) return ERROR_UNSUPPORTED_TYPE;
    if (data) *data = WideFromUtf8(value.Text(1));
    return ERROR_SUCCESS;
}

// Deletes the keys of the tree at `key` and all their values; the key itself stays when `keepTop`
// (emptied of its values too, as RegDeleteTreeW with no subkey does).
DWORD DeleteTree(sqlite3* db, std::int64_t key, bool keepTop) {
    // The recursive CTE collects the key and every descendant by following parent links. Values
    // are deleted first because the CTE walks keys rows, which would already be gone otherwise.
    const std::string tree =
        "WITH RECURSIVE tree (id) AS (SELECT ?1 UNION ALL "
        "SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) ";
    Statement values(db, (tree + "DELETE FROM key_values WHERE key IN tree").c_str());
    if (!values.Bind(1, key).Run()) return ErrorFromSqlite(values.Error(), db);
    // With ?2 = 0 the whole tree goes. With keepTop the top id is spared: for a tree 5 → 9 → 12,
    // only 9 and 12 are deleted, and 5 stays without values.
    Statement keys(db, (tree + "DELETE FROM keys WHERE id IN tree AND (?2 = 0 OR id != ?1)").c_str());
    if (!keys.Bind(1, key).Bind(2, keepTop ? 1 : 0).Run()) return ErrorFromSqlite(keys.Error(), db);
    return ERROR_SUCCESS;
}

// Names below one key, folded name -> name, for the merged enumeration.
DWORD ChildNames(Hive hive, std::int64_t key, std::map<std::string, std::wstring>* names) {
    // A merged-root id of -1 first becomes this side's Software\Classes id, or 0 when the side has
    // none.
    if (key < 0) {
        if (const DWORD error = FindMergedSide(hive, key, {}, &key)) return error;
    }
    if (key == 0) return ERROR_SUCCESS;
    return InHive(hive, Use::Read, [&](sqlite3* db) -> DWORD {
        if (!KeyExists(db, key)) return ERROR_KEY_DELETED;
        Statement children(db, "SELECT folded, name FROM keys WHERE parent = ?");
        children.Bind(1, key);
        // emplace keeps the first entry for a folded name. Because RegEnumKeyExW reads the user's
        // side first, the user's spelling wins over the machine's.
        while (children.Step())
            names->emplace(children.Text(0), WideFromUtf8(children.Text(1)));
        // ErrorFromSqlite maps SQLITE_OK to ERROR_SUCCESS, so a clean end of rows succeeds.
        return ErrorFromSqlite(children.Error(), db);
    });
}

struct NamedValue {
    std::string folded;
    std::wstring name;
    std::wstring data;
};

DWORD ValueList(Hive hive, std::int64_t key, std::vector<NamedValue>* values) {
    if (key < 0) {
        if (const DWORD error = FindMergedSide(hive, key, {}, &key)) return error;
    }
    if (key == 0) return ERROR_SUCCESS;
    return InHive(hive, Use::Read, [&](sqlite3* db) -> DWORD {
        if (!KeyExists(db, key)) return ERROR_KEY_DELETED;
        Statement rows(db,
                       "SELECT folded, name, data FROM key_values WHERE key = ? AND type = 1 ORDER BY rowid");
        rows.Bind(1, key);
        while (rows.Step())
            values->push_back({rows.Text(0), WideFromUtf8(rows.Text(1)), WideFromUtf8(rows.Text(2))});
        return ErrorFromSqlite(rows.Error(), db);
    });
}

// The user's values first, then the machine's that the user's do not hide.
DWORD MergedValues(const RegistryKeyObject& key, std::vector<NamedValue>* values) {
    if (const DWORD error = ValueList(Hive::CurrentUser, key.id, values)) return error;
    std::vector<NamedValue> machine;
    if (const DWORD error = ValueList(Hive::LocalMachine, key.machineId, &machine)) return error;
    // For example, user values {A} and machine values {a, B} merge to {A, B}, because 'a' folds
    // like 'A' and is hidden.
    for (auto& value : machine) {
        const bool hidden = std::any_of(values->begin(), values->end(),
                                        [&](const NamedValue& mine) { return mine.folded == value.folded; });
        if (!hidden) values->push_back(std::move(value));
    }
    return ERROR_SUCCESS;
}

}  // namespace

// Creates or opens the path below a non-merged root inside one write transaction. The merged view
// refuses creation.
LONG RegCreateKeyExW(HKEY root, std::wstring_view subKey, REGSAM access, HKEY* result, DWORD* disposition) {
    return Guarded([&]() -> DWORD {
        if (!result) return ERROR_INVALID_PARAMETER;
        *result = nullptr;
        const auto parent = Resolve(root);
        if (!parent) return ERROR_INVALID_HANDLE;
        if (parent->merged) return ERROR_ACCESS_DENIED;
        // Predefined roots skip the access check. An opened key needs KEY_CREATE_SUB_KEY.
        if (!IsPredefined(root) && !(parent->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        const auto components = ParsePath(subKey);
        if (!components) return ERROR_BAD_PATHNAME;
        // The new handle carries the access asked for in this call, not the parent's.
        RegistryKeyObject key{false, parent->hive, 0, 0, access};
        bool created = false;
        // Only a predefined root may create a missing hive file. Below an opened key the file must
        // exist, and its absence is reported as a deleted key.
        const Use use = IsPredefined(root) ? Use::Create : Use::Change;
        const DWORD error = InHive(parent->hive, use, [&](sqlite3* db) {
            return CreatePath(db, parent->id, *components, &key.id, &created);
        });
        if (error) return error == ERROR_FILE_NOT_FOUND && !IsPredefined(root) ? ERROR_KEY_DELETED : error;
        if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        return HandOut(key, result);
    });
}

LONG RegOpenKeyExW(HKEY root, std::wstring_view subKey, REGSAM access, HKEY* result) {
    return Guarded([&]() -> DWORD {
        if (!result) return ERROR_INVALID_PARAMETER;
        *result = nullptr;
        const auto parent = Resolve(root);
        if (!parent) return ERROR_INVALID_HANDLE;
        const auto components = ParsePath(subKey);
        if (!components) return ERROR_BAD_PATHNAME;
        if (parent->merged) return OpenMerged(*parent, *components, access, result);
        // The lookup itself only reads, so write access is checked against the hive file here.
        if ((access & kWriteAccess) && !HiveWritable(parent->hive)) return ERROR_ACCESS_DENIED;
        RegistryKeyObject key{false, parent->hive, 0, 0, access};
        const DWORD error = InHive(parent->hive, Use::Read, [&](sqlite3* db) {
            return FindKey(db, parent->id, *components, &key.id);
        });
        if (error) return error;
        // FindKey returns id 0 when a component on the path was missing.
        if (key.id == 0) return ERROR_FILE_NOT_FOUND;
        return HandOut(key, result);
    });
}

LONG RegCloseKey(HKEY key) {
    if (!key) return ERROR_INVALID_HANDLE;
    // Predefined handles are not heap objects, so they are left alone and still report success.
    if (!IsPredefined(key)) delete key;
    return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY handle, std::wstring_view name, DWORD type, std::wstring_view data) {
    return Guarded([&]() -> DWORD {
        const auto key = Resolve(handle);
        if (!key) return ERROR_INVALID_HANDLE;
        if (key->merged || !(key->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
        if (type != REG_SZ) return ERROR_UNSUPPORTED_TYPE;
        // As with key creation, only a predefined root may create the hive file.
        const Use use = IsPredefined(handle) ? Use::Create : Use::Change;
        const DWORD error = InHive(key->hive, use, [&](sqlite3* db) -> DWORD {
            if (!KeyExists(db, key->id)) return ERROR_KEY_DELETED;
            // On conflict only type and data change. The stored name keeps its first spelling and
            // the row keeps its position.
            Statement upsert(
                db,
                "INSERT INTO key_values (key, name, folded, type, data) VALUES (?, ?, ?, ?, ?) "
                "ON CONFLICT (key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
            upsert.Bind(1, key->id).Bind(2, Utf8FromWide(name)).Bind(3, Fold(name));
            upsert.Bind(4, std::int64_t{REG_SZ}).Bind(5, Utf8FromWide(data));
            return upsert.Run() ? ERROR_SUCCESS : ErrorFromSqlite(upsert.Error(), db);
        });
        // ERROR_FILE_NOT_FOUND from opening the hive means the opened key's hive is gone, so it is
        // reported as a deleted key.
        return error == ERROR_FILE_NOT_FOUND ? ERROR_KEY_DELETED : error;
    });
}

LONG RegQueryValueExW(HKEY handle, std::wstring_view name, std::wstring* data) {
    return Guarded([&]() -> DWORD {
        const auto key = Resolve(handle);
        if (!key) return ERROR_INVALID_HANDLE;
        if (!(key->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
        // On the merged view only string values are listed. A non-string value there reads as
        // missing, not as ERROR_UNSUPPORTED_TYPE.
        if (!key->merged)
            return InHive(key->hive, Use::Read,
                          [&](sqlite3* db) { return QueryValue(db, key->id, name, data); });
        std::vector<NamedValue> values;
        if (const DWORD error = MergedValues(*key, &values)) return error;
        const std::string folded = Fold(name);
        for (const auto& value : values) {
            if (value.folded != folded) continue;
            if (data) *data = value.data;
            return ERROR_SUCCESS;
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

LONG RegGetValueW(HKEY root, std::wstring_view subKey, std::wstring_view name, std::wstring* data) {
    // Opening with query rights only lets this work on the merged root too. The key is closed
    // whatever the query returns.
    HKEY key = nullptr;
    if (const LONG error = RegOpenKeyExW(root, subKey, KEY_QUERY_VALUE, &key)) return error;
    const LONG error = RegQueryValueExW(key, name, data);
    RegCloseKey(key);
    return error;
}

LONG RegDeleteValueW(HKEY handle, std::wstring_view name) {
    return Guarded([&]() -> DWORD {
        const auto key = Resolve(handle);
        if (!key) return ERROR_INVALID_HANDLE;
        if (key->merged || !(key->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
        // Use::Change means a missing hive is reported rather than created.
        return InHive(key->hive, Use::Change, [&](sqlite3* db) -> DWORD {
            if (!KeyExists(db, key->id)) return ERROR_KEY_DELETED;
            Statement remove(db, "DELETE FROM key_values WHERE key = ? AND folded = ?");
            if (!remove.Bind(1, key->id).Bind(2, Fold(name)).Run())
                return ErrorFromSqlite(remove.Error(), db);
            // sqlite3_changes counts the rows the DELETE removed. Zero means no such value
            // existed.
            return sqlite3_changes(db) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        });
    });
}

namespace {

// Deletion below ROOT: checks the handle and the path, then runs DELETE(db, id, components) on the
// named key inside one change of ROOT's hive.
template <typename Delete>
LONG DeleteBelow(HKEY root, std::wstring_view subKey, bool allowRoot, Delete&& remove) {
    return Guarded([&]() -> DWORD {
        const auto parent = Resolve(root);
        if (!parent) return ERROR_INVALID_HANDLE;
        if (parent->merged) return ERROR_ACCESS_DENIED;
        const auto components = ParsePath(subKey);
        if (!components) return ERROR_BAD_PATHNAME;
        // An empty path would target ROOT itself, which is accepted only when allowRoot is set.
        if (components->empty() && !allowRoot) return ERROR_ACCESS_DENIED;
        return InHive(parent->hive, Use::Change, [&](sqlite3* db) -> DWORD {
            std::int64_t id = 0;
            if (const DWORD error = FindKey(db, parent->id, *components, &id)) return error;
            if (id == 0) return ERROR_FILE_NOT_FOUND;
            // The callback learns whether the target is ROOT itself, which DeleteTree uses to keep
            // that key.
            return remove(db, id, components->empty());
        });
    });
}

}  // namespace

LONG RegDeleteTreeW(HKEY root, std::wstring_view subKey) {
    // An empty path empties ROOT itself and keeps it.
    return DeleteBelow(root, subKey, true, [](sqlite3* db, std::int64_t id, bool keepKey) {
        return DeleteTree(db, id, keepKey);
    });
}

LONG RegDeleteKeyW(HKEY root, std::wstring_view subKey) {
    return DeleteBelow(root, subKey, false, [](sqlite3* db, std::int64_t id, bool) -> DWORD {
        // A key that still has subkeys is refused, so only a leaf key and its values are removed.
        if (Statement(db, "SELECT 1 FROM keys WHERE parent = ?").Bind(1, id).Step())
            return ERROR_ACCESS_DENIED;
        return DeleteTree(db, id, false);
    });
}

LONG RegEnumKeyExW(HKEY handle, DWORD index, std::wstring* name) {
    return Guarded([&]() -> DWORD {
        const auto key = Resolve(handle);
        // A bad handle is reported before a null output pointer.
        if (!key || !name) return key ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE;
        if (!(key->access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
        std::map<std::string, std::wstring> names;  // ordered by folded name, as Windows lists them
        if (key->merged) {
            if (const DWORD error = ChildNames(Hive::CurrentUser, key->id, &names)) return error;
            if (const DWORD error = ChildNames(Hive::LocalMachine, key->machineId, &names)) return error;
        } else if (const DWORD error = ChildNames(key->hive, key->id, &names)) {
            return error;
        }
        if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
        *name = std::next(names.begin(), index)->second;
        return ERROR_SUCCESS;
    });
}

LONG RegEnumValueW(HKEY handle, DWORD index, std::wstring* name, std::wstring* data) {
    return Guarded([&]() -> DWORD {
        const auto key = Resolve(handle);
        if (!key || !name) return key ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE;
        if (!(key->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
        std::vector<NamedValue> values;
        const DWORD error =
            key->merged ? MergedValues(*key, &values) : ValueList(key->hive, key->id, &values);
        if (error) return error;
        // Indexes follow the list as built: insertion order, with the machine's unhidden values
        // after the user's on the merged view.
        if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
        *name = values[index].name;
        if (data) *data = values[index].data;
        return ERROR_SUCCESS;
    });
}

}  // namespace Platform
