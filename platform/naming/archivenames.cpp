/*
 * Derives names from archive paths mostly by lexical path operations, with a few file-system
 * queries: whether a numbered volume's .001 exists, the current folder as fallback parent, and
 * whether a zip name is its own source. A trailing "/" is stripped first wherever a name or parent
 * is taken, so "photos/" behaves like "photos".
 */
#include "platform/naming/archivenames.h"

#include <system_error>

#include "platform/naming/rarvolumenames.h"

namespace Platform {

namespace {

// The path without trailing separators (a root stays as it is).
std::filesystem::path WithoutTrailingSeparators(const std::filesystem::path& path) {
    std::string text = path.native();
    // Requiring a size above 1 keeps "/" itself, and "//" shrinks to "/".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::filesystem::path CurrentFolder() {
    std::error_code error;
    // The error_code form returns an empty path instead of throwing when the current folder cannot
    // be read.
    return std::filesystem::current_path(error);
}

std::filesystem::path StemOrName(const std::filesystem::path& path) {
    const auto trimmed = WithoutTrailingSeparators(path);
    // b.tar.gz gives b.tar; "/" has neither stem nor name and falls through to "archive".
    if (const auto stem = trimmed.stem(); !stem.empty()) return stem;
    if (const auto name = trimmed.filename(); !name.empty()) return name;
    return "archive";
}

}  // namespace

bool IsNumberedVolumeName(const std::filesystem::path& path) {
    const std::string extension = path.extension().native();
    if (extension.size() != 4 || extension[0] != '.') return false;
    for (size_t i = 1; i < 4; ++i) {
        if (extension[i] < '0' || extension[i] > '9') return false;
    }
    // For x.7z.010 the extension .010 is accepted; .000 and .7z are not.
    return extension != ".000";
}

std::filesystem::path FirstVolumePath(const std::filesystem::path& path) {
    if (!IsNumberedVolumeName(path)) return path;
    return std::filesystem::path(path).replace_extension(".001");
}

bool IsVolumeSetMember(const std::filesystem::path& path) {
    if (!IsNumberedVolumeName(path)) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(FirstVolumePath(path), error) && !error;
}

std::filesystem::path ParentOrCurrentFolder(const std::filesystem::path& path) {
    const auto parent = WithoutTrailingSeparators(path).parent_path();
    return parent.empty() ? CurrentFolder() : parent;
}

std::filesystem::path ArchiveFolderName(const std::filesystem::path& archive) {
    auto name = WithoutTrailingSeparators(archive);
    // The volume number is dropped before the RAR check, so x.part2.rar.001 still yields x.
    if (IsNumberedVolumeName(name)) name.replace_extension();
    if (const std::string set = RarPartSetName(name); !set.empty()) return set;
    return StemOrName(name);
}

std::filesystem::path DefaultArchiveBaseName(const std::vector<std::filesystem::path>& paths) {
    if (paths.empty()) return "archive";
    if (paths.size() == 1) return StemOrName(paths.front());
    const auto folder = ParentOrCurrentFolder(paths.front()).filename();
    return folder.empty() ? std::filesystem::path("archive") : folder;
}

std::filesystem::path QuickZipOutputPath(const std::vector<std::filesystem::path>& paths) {
    if (paths.empty()) return CurrentFolder() / "archive.zip";
    const auto folder = ParentOrCurrentFolder(paths.front());
    const auto name = DefaultArchiveBaseName(paths).native();
    auto output = folder / (name + ".zip");
    std::error_code error;
    // For report.zip given alone, the output would be report.zip itself, so it becomes
    // report_compressed.zip; a status error counts as not the same object.
    if (paths.size() == 1 && std::filesystem::exists(output, error) &&
        std::filesystem::equivalent(output, paths.front(), error))
        output = folder / (name + "_compressed.zip");
    return output;
}

}  // namespace Platform
