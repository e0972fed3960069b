// pelkarc's command line: a command, its positional arguments and options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/archivetypes.h"
#include "engine/nameencoding.h"

namespace PelkArc {

struct CommandLine {
    std::string command;
    std::vector<std::string> positional;
    std::wstring password;
    std::string overwrite = "ask";  // overwrite, skip, rename or ask
    std::vector<std::uint32_t> indices;
    bool restoreTimes = true;
    bool progress = false;
    PelkArchive::CompressionOptions compression;  // create and add
    bool formatGiven = false;
    // list, extract and test: what names stored as bytes that are not UTF-8 are read as.
    PelkArchive::NameEncoding nameEncoding = PelkArchive::NameEncoding::Automatic;
};

// Parses argv[1..]; on a malformed line returns nothing and sets `problem`.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, std::string& problem);

std::optional<PelkArchive::OverwriteMode> ParseOverwriteMode(const std::string& text);

extern const char kUsage[];

}  // namespace PelkArc
