/*
 * Rewrites one section of an INI file line by line: the whole file is read into lines, each key is
 * set in place or inserted, and the joined text replaces the file through a temporary beside it.
 * The section is located again for every key, so each insertion is seen by the next. Lines are
 * written back with LF endings whatever they had.
 */
#include "updater/profilefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/file/fileoperations.h"

namespace PelkUpdater {

namespace {

// Trims spaces and tabs only; a blank line gives an empty string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The name of a "[name]" line, nothing for any other line.
std::optional<std::string> SectionName(const std::string& line) {
    const auto text = Trimmed(line);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
    return Trimmed(text.substr(1, text.size() - 2));
}

// Everything before the first '=', trimmed, so "a = b=c" has key "a"; a line without '=' holds no
// key.
std::optional<std::string> KeyName(const std::string& line) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) return std::nullopt;
    return Trimmed(line.substr(0, equals));
}

// A missing or unreadable file gives no lines, so a new file is written; a CR before each LF is
// dropped.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// [begin, end) of the lines inside the first `section`; nothing when it is missing.
std::optional<std::pair<std::size_t, std::size_t>> SectionRange(const std::vector<std::string>& lines,
                                                                const std::string& section) {
    // Example: lines "[a]", "x=1", "", "[b]" and section "a" give [1, 3); the range ends at the
    // next header, or after the last line when none follows.
    std::optional<std::size_t> begin;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i]);
        if (!name) continue;
        if (begin) return std::pair(*begin, i);
        if (EqualIgnoringCase(*name, section)) begin = i + 1;
    }
    if (!begin) return std::nullopt;
    return std::pair(*begin, lines.size());
}

void SetKey(std::vector<std::string>& lines, const std::string& section, const std::string& key,
            const std::string& value) {
    auto range = SectionRange(lines, section);
    if (!range) {
        lines.push_back("[" + section + "]");
        // A freshly appended section is empty and last, so the key goes right after its header.
        range = std::pair(lines.size(), lines.size());
    }
    const auto [begin, end] = *range;
    for (std::size_t i = begin; i < end; ++i) {
        const auto name = KeyName(lines[i]);
        if (name && EqualIgnoringCase(*name, key)) {
            lines[i] = key + "=" + value;
            return;
        }
    }
    // After the section's last non-blank line, so blank lines before the next section stay there.
    std::size_t insertAt = end;
    // Example: for that range insertAt steps back from 3 to 2, past the blank line, so the new key
    // follows "x=1".
    while (insertAt > begin && Trimmed(lines[insertAt - 1]).empty())
        --insertAt;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), key + "=" + value);
}

bool WriteWhole(int fd, const std::string& text) {
    std::string_view left = text;
    while (!left.empty()) {
        const ssize_t done = ::write(fd, left.data(), left.size());
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        left.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

bool ReplaceContent(const std::filesystem::path& file, const std::string& text) {
    auto temporary = file;
    temporary += ".tmp." + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    // O_EXCL and O_NOFOLLOW make the write go to a newly created file, never through an existing
    // file or link at that name.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool written = WriteWhole(fd, text);
    // close is checked as it can report a failed write; on any failure the temporary is removed,
    // and the target stays untouched because only MoveFileEx replaces it.
    if (::close(fd) != 0 || !written ||
        !Platform::MoveFileEx(temporary, file,
                              Platform::MOVEFILE_REPLACE_EXISTING | Platform::MOVEFILE_WRITE_THROUGH)) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool WriteProfileStrings(const std::filesystem::path& file, const std::string& section,
                         const ProfileValues& values) {
    auto lines = ReadLines(file);
    for (const auto& [key, value] : values)
        SetKey(lines, section, key, value);
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return ReplaceContent(file, text);
}

}  // namespace PelkUpdater
