/*
 * Removes the product's file-manager integration from the registry and from the user's desktop
 * files. ZipProgIds must run first, because RemoveShellIntegrationKeys deletes the context-menu
 * key that holds the recorded ZipProgId. RemoveFromHive runs once per hive. It deletes the handler
 * registration, the add verbs of each handler class, the archive verbs under the .zip system
 * association and under each collected ProgId, and then the context-menu key.
 * RemoveDesktopIntegrationFiles deletes the provider link and the icons, and rewrites
 * mimeapps.list through WithoutAssociations. That function makes two passes: one takes the ID out
 * of association lines, the next drops association sections left empty.
 */
#include "uninstaller/shellintegration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/registry/associationchange.h"
#include "platform/registry/registry.h"
#include "platform/shell/shellregistration.h"
#include "platform/system/xdgfolders.h"
#include "uninstaller/invokinguser.h"
#include "uninstaller/productlayout.h"

namespace PelkUninstaller {

namespace {

using namespace Platform;

constexpr wchar_t kCompressedFolder[] = L"CompressedFolder";
constexpr const wchar_t* kAddVerbs[] = {L"PelkCompressAdd", L"PelkCompressAddZip"};
constexpr const wchar_t* kArchiveVerbs[] = {L"PelkCompressArchiveOpen", L"PelkCompressExtractDialog",
                                            L"PelkCompressExtractHere", L"PelkCompressExtractFolder"};

// A REG_SZ value without trailing NULs; empty when it cannot be read.
std::wstring TextValue(HKEY root, const std::wstring& key, const std::wstring& name) {
    std::wstring data;
    if (RegGetValueW(root, key, name, &data) != ERROR_SUCCESS) return {};
    // Trailing NULs are stripped so that a value stored with its terminator compares equal to a
    // plain string in ZipProgIds.
    while (!data.empty() && data.back() == L'\0')
        data.pop_back();
    return data;
}

void RemoveFromHive(HKEY hive, const std::vector<std::wstring>& zipProgIds) {
    ShellRegistration::RemoveHandlerRegistration(hive);
    for (const wchar_t* className : ShellRegistration::kHandlerClasses) {
        for (const wchar_t* verb : kAddVerbs)
            RegDeleteTreeW(hive, std::wstring(L"Software\\Classes\\") + className + L"\\shell\\" + verb);
    }
    for (const wchar_t* verb : kArchiveVerbs)
        RegDeleteTreeW(hive,
                       std::wstring(L"Software\\Classes\\SystemFileAssociations\\.zip\\shell\\") + verb);
    // The same four archive verbs are deleted under every ProgId from ZipProgIds, for example
    // Software\Classes\CompressedFolder\shell\PelkCompressExtractHere.
    for (const auto& progId : zipProgIds) {
        for (const wchar_t* verb : kArchiveVerbs)
            RegDeleteTreeW(hive, L"Software\\Classes\\" + progId + L"\\shell\\" + verb);
    }
    // The context-menu key goes last, and it holds the recorded ZipProgId, so that value must
    // already have been read.
    RegDeleteTreeW(hive, ShellRegistration::kContextMenuKey);
}

// Removes `path` when it is a link or a regular file (never a folder).
void RemoveFileOrLink(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) ::unlink(path.c_str());
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // Once a non-blank character is found, find_last_not_of cannot fail. For " ab " first is 1 and
    // last is 2, giving length 2; an all-blank text returns empty.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsAssociationSection(const std::string& header) {
    return header == "[Added Associations]" || header == "[Default Applications]" ||
           header == "[Removed Associations]";
}

// "KEY=a;ID;b;" without ID; empty when no entry is left.
std::string LineWithout(const std::string& line, const std::string& desktopId) {
    // Callers pass only lines containing '=', so equals is never npos here.
    const auto equals = line.find('=');
    std::stringstream entries(line.substr(equals + 1));
    std::string kept;
    bool removed = false;
    for (std::string entry; std::getline(entries, entry, ';');) {
        // Entries are compared trimmed, so " ID " matches too. "k=a;ID;b;" becomes "k=a;b;",
        // "k=a;ID" becomes "k=a", and "k=ID;" leaves no entry, so the line is dropped.
        if (Trimmed(entry) == desktopId) {
            removed = true;
        } else if (!entry.empty()) {
            kept += entry + ";";
        }
    }
    // A line without the ID comes back byte for byte, with any blanks and empty entries it had.
    if (!removed) return line;
    if (kept.empty()) return {};
    // A line that ended without ";" keeps that form.
    if (!line.ends_with(';')) kept.pop_back();
    return line.substr(0, equals + 1) + kept;
}

}  // namespace

std::vector<std::wstring> ZipProgIds() {
    std::vector<std::wstring> ids = {kCompressedFolder};
    std::wstring current = TextValue(
        HKEY_CURRENT_USER,
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.zip\\UserChoice", L"ProgId");
    if (current.empty()) current = TextValue(HKEY_CURRENT_USER, L"Software\\Classes\\.zip", L"");
    if (current.empty()) current = TextValue(HKEY_CLASSES_ROOT, L".zip", L"");
    // Example: with current "A" and recorded "A" the list is CompressedFolder and A. With recorded
    // "B" instead, B is added as well.
    if (!current.empty() && current != kCompressedFolder) ids.push_back(current);
    const std::wstring recorded =
        TextValue(HKEY_CURRENT_USER, ShellRegistration::kContextMenuKey, L"ZipProgId");
    if (!recorded.empty() && recorded != kCompressedFolder && recorded != current) ids.push_back(recorded);
    return ids;
}

void RemoveShellIntegrationKeys(const std::vector<std::wstring>& zipProgIds) {
    RemoveFromHive(HKEY_CURRENT_USER, zipProgIds);
    // Only the machine hive is changed inside WithMachineRights.
    WithMachineRights([&] { RemoveFromHive(HKEY_LOCAL_MACHINE, zipProgIds); });
    // The change is announced once, after both hives.
    AnnounceAssociationChange();
}

std::string WithoutAssociations(const std::string& mimeappsList, const std::string& desktopId) {
    std::stringstream input(mimeappsList);
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(input, line);) {
        const std::string trimmed = Trimmed(line);
        // Each header line decides whether the lines after it are edited. Lines in other sections,
        // or before any header, pass through unchanged.
        if (trimmed.starts_with('[')) {
            inside = IsAssociationSection(trimmed);
        } else if (inside && trimmed.find('=') != std::string::npos) {
            line = LineWithout(line, desktopId);
            if (line.empty()) continue;
        }
        lines.push_back(line);
    }
    // A section of associations left with no entry goes, with the blank lines before it.
    std::vector<std::string> kept;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const std::string trimmed = Trimmed(lines[at]);
        // A header is dropped when the next non-blank line is another header or the end of the
        // text.
        if (trimmed.starts_with('[') && IsAssociationSection(trimmed)) {
            std::size_t next = at + 1;
            while (next < lines.size() && Trimmed(lines[next]).empty())
                ++next;
            if (next == lines.size() || Trimmed(lines[next]).starts_with('[')) {
                // The blank lines just before the dropped header are removed too, so empty gaps
                // don't pile up.
                while (!kept.empty() && Trimmed(kept.back()).empty())
                    kept.pop_back();
                // Setting at to next - 1 lets the loop's ++at resume at the following header,
                // which skips the blanks after the dropped one.
                at = next - 1;
                continue;
            }
        }
        kept.push_back(lines[at]);
    }
    std::string text;
    // Every kept line ends with "\n". Input without a final newline therefore comes back with one
    // and compares unequal at the caller.
    for (const auto& line : kept)
        text += line + "\n";
    return text;
}

void RemoveDesktopIntegrationFiles() {
    const auto data = DataHomeFolder();
    const auto config = ConfigHomeFolder();
    // The data and config parts are each skipped when their folder comes back empty.
    if (!data.empty()) {
        // The provider is a link into the install folder; a file of that name is ours too.
        RemoveFileOrLink(data / "nautilus-python" / "extensions" / kMenuProvider);
        const auto icons = data / "icons" / "hicolor";
        for (const char* size : kIconSizes)
            RemoveFileOrLink(icons / size / "apps" / (std::string(kIconName) + ".png"));
        RemoveFileOrLink(icons / "scalable" / "apps" / (std::string(kIconName) + ".svg"));
    }
    if (!config.empty()) {
        const auto list = config / "mimeapps.list";
        std::ifstream in(list);
        // Without a readable mimeapps.list there is nothing to edit.
        if (!in) return;
        const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string after = WithoutAssociations(before, kDesktopId);
        // If the text is unchanged, the file is left untouched.
        if (after == before) return;
        // A list that lost every line is deleted rather than left empty.
        if (after.empty()) {
            ::unlink(list.c_str());
            return;
        }
        // Replaced in one step: a reader never sees half a file.
        const auto temporary = list.string() + ".pelk-uninstall";
        std::ofstream out(temporary, std::ios::trunc);
        out << after;
        out.close();
        // The temporary file replaces the list only if writing it succeeded. Otherwise it is
        // removed and the original stays.
        if (out) {
            ::rename(temporary.c_str(), list.c_str());
        } else {
            ::unlink(temporary.c_str());
        }
    }
}

}  // namespace PelkUninstaller
