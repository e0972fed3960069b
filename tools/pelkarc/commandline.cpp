#include "tools/pelkarc/commandline.h"

#include <charconv>

#include "platform/text/utf.h"

namespace PelkArc {

const char kUsage[] =
    "usage: pelkarc formats\n"
    "       pelkarc list ARCHIVE [-p PASSWORD]\n"
    "       pelkarc extract ARCHIVE DEST [-p PASSWORD] [-o overwrite|skip|rename|ask] [-i INDEX[,INDEX...]]\n"
    "                       [--no-times] [--progress]\n"
    "       pelkarc test ARCHIVE [-p PASSWORD] [-i INDEX[,INDEX...]] [--progress]\n";

namespace {

bool ParseIndices(const std::string& text, std::vector<std::uint32_t>& indices) {
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        std::uint32_t value = 0;
        const char* first = text.data() + start;
        const char* last = text.data() + comma;
        const auto [end, error] = std::from_chars(first, last, value);
        if (first == last || error != std::errc() || end != last) return false;
        indices.push_back(value);
        start = comma + 1;
    }
    return true;
}

}  // namespace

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
        const bool takesValue = argument == "-p" || argument == "-o" || argument == "-i";
        if (takesValue && i + 1 >= argc) {
            problem = "option " + argument + " needs a value";
            return std::nullopt;
        }
        if (argument == "-p") {
            line.password = Platform::WideFromUtf8(argv[++i]);
        } else if (argument == "-o") {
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
