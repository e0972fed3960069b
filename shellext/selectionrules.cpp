/*
 * Decides whether a selected path is an archive and builds the two menu labels that name what the
 * selection becomes. IsArchivePath requires a regular file first, then accepts a listed extension
 * or asks the archive-naming library about volume sets; both labels take their names from that
 * library and fall back to "archive".
 */
#include "shellext/selectionrules.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/naming/archivenames.h"
#include "platform/text/utf.h"

namespace ShellExtension {

namespace {

// Only the last extension is compared: a.tar.gz matches through ".gz".
constexpr std::array<std::string_view, 14> kArchiveExtensions = {".7z",  ".zip", ".rar", ".cab", ".iso",
                                                                 ".tar", ".gz",  ".bz2", ".xz",  ".wim",
                                                                 ".arj", ".lzh", ".deb", ".zst"};

bool IsRegularFile(const std::filesystem::path& path) {
    struct stat status {};
    // stat follows links; a failed stat, as for a missing file, counts as no regular file.
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool HasArchiveExtension(const std::filesystem::path& path) {
    // Lowercased byte by byte, so ".ZIP" matches ".zip".
    std::string extension = path.extension().native();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kArchiveExtensions.begin(), kArchiveExtensions.end(), extension) !=
           kArchiveExtensions.end();
}

}  // namespace

bool IsArchivePath(const std::filesystem::path& path) {
    if (path.empty() || !IsRegularFile(path)) return false;
    if (HasArchiveExtension(path)) return true;
    return Platform::IsVolumeSetMember(path);
}

std::wstring ExtractFolderLabel(const std::filesystem::path& archive) {
    std::wstring name = Platform::WideFromPath(Platform::ArchiveFolderName(archive));
    if (name.empty()) name = L"archive";
    // The doubled backslash leaves one backslash after the name, marking a folder.
    return L"解压到 \"" + name + L"\\\" (E)";
}

std::wstring AddZipLabel(const std::vector<std::filesystem::path>& selection) {
    std::wstring base = Platform::WideFromPath(Platform::DefaultArchiveBaseName(selection));
    if (base.empty()) base = L"archive";
    return L"添加到 \"" + base + L".zip\" (T)";
}

}  // namespace ShellExtension
