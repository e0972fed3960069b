/*
 * Turns the pelkarc argument vector into a CommandLine. The first argument is taken as the command
 * without checking it; the rest are read left to right. An option that takes a value consumes the
 * next argument, and each value is checked right there, so the first bad value stops parsing with
 * nullopt and a message in `problem`. Any other argument that starts with a dash is refused, and
 * the rest are collected as positional arguments. Neither the command name nor the number of
 * positional arguments is checked here.
 */
#include "tools/pelkarc/commandline.h"

#include <charconv>

#include "platform/text/utf.h"

namespace PelkArc {

const char kUsage[] =
    "usage: pelkarc formats\n"
    "       pelkarc list ARCHIVE [-p PASSWORD] [--name-encoding NAME]\n"
    "       pelkarc extract ARCHIVE DEST [-p PASSWORD] [-o overwrite|skip|rename|ask] [-i INDEX[,INDEX...]]\n"
    "                       [--no-times] [--progress] [--name-encoding NAME]\n"
    "       pelkarc test ARCHIVE [-p PASSWORD] [-i INDEX[,INDEX...]] [--progress] [--name-encoding NAME]\n"
    "       pelkarc create ARCHIVE SOURCE... [-t 7z|zip] [-l LEVEL] [-p PASSWORD] [-e aes|zipcrypto]\n"
    "                      [--encrypt-names] [--no-solid] [--threads N] [-v VOLUME_BYTES] [--progress]\n"
    "       pelkarc add ARCHIVE SOURCE... [same options as create]\n"
    "       pelkarc delete ARCHIVE INDEX... [-p PASSWORD]\n"
    "name encodings: auto (the default), utf-8, gbk, big5, shift_jis, euc-kr, cp866, koi8-r, cp1251\n";

namespace {

template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
    // The whole text must be consumed and must not be empty: "9x" fails, and "-1" fails for an
    // unsigned type or parses for a signed one and then meets the caller's range check.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Options of create and add; false with `problem` set for a malformed value.
bool ParseCompressionOption(const std::string& option, const std::string& value, CommandLine& line,
                            std::string& problem) {
    // Success is read from `problem`, so it must be empty on entry; an option not handled below
    // leaves everything as it is and returns true.
    auto& options = line.compression;
    if (option == "-t") {
        // Records that -t appeared, even when the value that follows turns out to be unknown.
        line.formatGiven = true;
        if (value == "7z")
            options.format = PelkArchive::ArchiveFormat::SevenZip;
        else if (value == "zip")
            options.format = PelkArchive::ArchiveFormat::Zip;
        else
            problem = "unknown archive type: " + value;
    } else if (option == "-l") {
        if (!ParseNumber(value, options.level) || options.level < 0 || options.level > 9)
            problem = "level must be 0 to 9";
    } else if (option == "-e") {
        if (value == "aes")
            options.encryption = PelkArchive::EncryptionMethod::Aes256;
        else if (value == "zipcrypto")
            options.encryption = PelkArchive::EncryptionMethod::ZipCrypto;
        else
            problem = "unknown encryption: " + value;
    } else if (option == "--threads") {
        // A thread count of zero is accepted; only negative counts are refused.
        if (!ParseNumber(value, options.threads) || options.threads < 0)
            problem = "malformed thread count: " + value;
    } else if (option == "-v") {
        // A volume size of zero is refused, as is any text that is not a whole number.
        if (!ParseNumber(value, options.volumeSize) || options.volumeSize == 0)
            problem = "malformed volume size: " + value;
    }
    return problem.empty();
}

bool ParseIndices(const std::string& text, std::vector<std::uint32_t>& indices) {
    size_t start = 0;
    // The loop also runs when `start` equals the length, so empty text, a trailing comma or ",,"
    // produces an empty field and fails. "3,5" yields 3 and then 5. Values are appended, so a
    // repeated -i adds to the list, and a failure can leave earlier values in it.
    while (start <= text.size()) {
        // When there is no further comma, find returns npos, which is clamped to the end of the
        // text.
        const size_t comma = std::min(text.find(',', start), text.size());
        std::uint32_t value = 0;
        const char* first = text.data() + start;
        const char* last = text.data() + comma;
        const auto [end, error] = std::from_chars(first, last, value);
        if (first == last || error != std::errc() || end != last) return false;
        indices.push_back(value);
        // After the last field, `comma` is the length, so `start` moves past it and the loop ends.
        start = comma + 1;
    }
    return true;
}

}  // namespace

// Only these exact lower-case words are accepted.
std::optional<PelkArchive::OverwriteMode> ParseOverwriteMode(const std::string& text) {
    using PelkArchive::OverwriteMode;
    if (text == "ask") return OverwriteMode::Ask;
    if (text == "overwrite") return OverwriteMode::Overwrite;
    if (text == "skip") return OverwriteMode::Skip;
    if (text == "rename") return OverwriteMode::Rename;
    return std::nullopt;
}

std::optional<CommandLine> ParseCommandLine(int argc, char** argv, std::string& problem) {
    CommandLine line;
    if (argc < 2) {
        problem = "no command given";
        return std::nullopt;
    }
    line.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool compressionValue = argument == "-t" || argument == "-l" || argument == "-e" ||
                                      argument == "--threads" || argument == "-v";
        const bool takesValue = argument == "-p" || argument == "-o" || argument == "-i" ||
                                argument == "--name-encoding" || compressionValue;
        // An option that needs a value but comes last is refused before argv[++i] could read past
        // the end.
        if (takesValue && i + 1 >= argc) {
            problem = "option " + argument + " needs a value";
            return std::nullopt;
        }
        if (compressionValue) {
            // The value is taken without looking at it, so "-p -x" uses "-x" as the password.
            if (!ParseCompressionOption(argument, argv[++i], line, problem)) return std::nullopt;
        } else if (argument == "--encrypt-names") {
            line.compression.encryptHeaders = true;
        } else if (argument == "--no-solid") {
            line.compression.solid = false;
        } else if (argument == "-p") {
            // The one password serves both reading archives and the options for create and add.
            line.password = Platform::WideFromUtf8(argv[++i]);
            line.compression.password = line.password;
        } else if (argument == "-o") {
            // The text is stored only after it was found to name a known mode.
            line.overwrite = argv[++i];
            if (!ParseOverwriteMode(line.overwrite)) {
                problem = "unknown overwrite mode: " + line.overwrite;
                return std::nullopt;
            }
        } else if (argument == "-i") {
            if (!ParseIndices(argv[++i], line.indices)) {
                problem = "malformed index list: " + std::string(argv[i]);
                return std::nullopt;
            }
        } else if (argument == "--name-encoding") {
            const auto encoding = PelkArchive::NameEncodingFromName(argv[++i]);
            if (!encoding) {
                problem = "unknown name encoding: " + std::string(argv[i]);
                return std::nullopt;
            }
            line.nameEncoding = *encoding;
        } else if (argument == "--no-times") {
            line.restoreTimes = false;
        } else if (argument == "--progress") {
            line.progress = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            problem = "unknown option: " + argument;
            return std::nullopt;
        } else {
            line.positional.push_back(argument);
        }
    }
    return line;
}

}  // namespace PelkArc
