/*
 * Parses and builds RAR volume names from their text alone, checking the file system only where a
 * set is resolved. SplitPartName recognises the newer scheme and serves all three functions that
 * handle it, while the older scheme is matched by extension. FirstRarVolumePath maps a member back
 * to its first volume, NextRarVolumePath steps one name forward, and RarVolumeSet repeats
 * NextRarVolumePath from the first volume until a name is missing.
 */
#include "platform/naming/rarvolumenames.h"

#include <cctype>
#include <string>
#include <system_error>

namespace Platform {

namespace {

// "name.part7.rar" split into its parts; `digits` is the number as written.
struct PartName {
    std::string stem;    // "name" with ".part"/".PART" (as written)
    std::string digits;  // "7"
    std::string suffix;  // ".rar" as written
};

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    }
    return true;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::optional<PartName> SplitPartName(const std::string& name) {
    constexpr std::string_view kPart = ".part";
    if (name.size() < 4 || !EqualsIgnoringCase(std::string_view(name).substr(name.size() - 4), ".rar"))
        return std::nullopt;
    const std::string head = name.substr(0, name.size() - 4);
    size_t digitsStart = head.size();
    while (digitsStart > 0 && head[digitsStart - 1] >= '0' && head[digitsStart - 1] <= '9')
        --digitsStart;
    // Requires at least one digit and room for ".part" plus one character before it, so
    // ".part1.rar" with nothing in front is rejected.
    if (digitsStart == head.size() || digitsStart < kPart.size() + 1) return std::nullopt;
    const std::string_view part = std::string_view(head).substr(digitsStart - kPart.size(), kPart.size());
    if (!EqualsIgnoringCase(part, kPart)) return std::nullopt;
    // name.part07.rar splits into stem "name.part", digits "07" and suffix ".rar".
    return PartName{head.substr(0, digitsStart), head.substr(digitsStart), name.substr(name.size() - 4)};
}

// The number one more than `digits`, at least as wide.
std::string Increment(std::string digits) {
    // Carries from the last digit: "09" becomes "10", and "99" becomes "100".
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

// "r00".."z99" (in either case) of the older scheme, which continue "name.rar".
bool IsOldStyleContinuation(std::string_view extension) {
    if (extension.size() != 4 || extension[0] != '.') return false;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(extension[1])));
    return letter >= 'r' && letter <= 'z' && AllDigits(extension.substr(2));
}

bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && !error;
}

std::filesystem::path WithFileName(const std::filesystem::path& path, const std::string& name) {
    return std::filesystem::path(path).replace_filename(name);
}

}  // namespace

std::optional<std::filesystem::path> FirstRarVolumePath(const std::filesystem::path& path) {
    const std::string name = path.filename().native();
    std::filesystem::path first;
    if (const auto part = SplitPartName(name)) {
        // The width of the written number is kept: part003 gives part001.
        const std::string one = std::string(part->digits.size() - 1, '0') + "1";
        first = WithFileName(path, part->stem + one + part->suffix);
    } else if (const std::string extension = path.extension().native(); IsOldStyleContinuation(extension)) {
        // The case of the letter picks the case of the extension: .R04 gives .RAR, and .r04 gives
        // .rar.
        const bool upper = std::isupper(static_cast<unsigned char>(extension[1]));
        first = std::filesystem::path(path).replace_extension(upper ? ".RAR" : ".rar");
    } else if (EqualsIgnoringCase(path.extension().native(), ".rar")) {
        first = path;
    } else {
        return std::nullopt;
    }
    // A first volume that is missing or not a regular file gives nullopt rather than a guessed
    // path.
    if (!IsRegularFile(first)) return std::nullopt;
    return first;
}

std::filesystem::path NextRarVolumePath(const std::filesystem::path& volume) {
    const std::string name = volume.filename().native();
    if (const auto part = SplitPartName(name))
        return WithFileName(volume, part->stem + Increment(part->digits) + part->suffix);
    const std::string extension = volume.extension().native();
    // Only a capital first letter gives upper case: .Rar gives .R00, while .rAR gives .r00.
    if (EqualsIgnoringCase(extension, ".rar"))
        return std::filesystem::path(volume).replace_extension(extension[1] == 'R' ? ".R00" : ".r00");
    if (!IsOldStyleContinuation(extension)) return {};
    std::string next = extension;
    // .r99 rolls over to the next letter with its case kept (.R99 to .S00); .z99 has no successor.
    if (next[2] == '9' && next[3] == '9') {
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(next[1])));
        if (letter == 'z') return {};
        next[1] = static_cast<char>(next[1] + 1);
        next[2] = next[3] = '0';
    } else {
        // Below 99 the two digits never widen: .r09 becomes .r10.
        const std::string number = Increment(next.substr(2));
        next.replace(2, 2, number);
    }
    return std::filesystem::path(volume).replace_extension(next);
}

std::string RarPartSetName(const std::filesystem::path& volume) {
    const auto part = SplitPartName(volume.filename().native());
    // The stem always ends with the five characters of ".part", which are cut off.
    return part ? part->stem.substr(0, part->stem.size() - std::string_view(".part").size()) : std::string();
}

std::vector<std::filesystem::path> RarVolumeSet(const std::filesystem::path& first) {
    // first itself is included without being checked.
    std::vector<std::filesystem::path> volumes{first};
    // Stops at the first name that is missing, is not a regular file, or has no successor.
    for (auto next = NextRarVolumePath(first); !next.empty() && IsRegularFile(next);
         next = NextRarVolumePath(next))
        volumes.push_back(next);
    return volumes;
}

}  // namespace Platform
