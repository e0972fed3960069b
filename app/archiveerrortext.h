// What the user reads when an archive operation fails. The engine's messages are English and stay
// so (they go to logs and the command line); every window shows one Chinese sentence per error
// code instead, naming the file concerned when the caller knows it, and keeps the engine's
// message as secondary text for whoever has to look into the failure.
#pragma once

#include <filesystem>
#include <string>

#include "engine/archivetypes.h"

struct ArchiveErrorText {
    std::wstring text;    // the sentence, then the subject's path on a line of its own
    std::wstring detail;  // the engine's own message, empty when it has none
};

// The sentence for `error`. A few codes are told apart further by what lies behind them: a full
// disk or quota behind IoError, the volumes the engine found missing from a set (named), and a
// numbered volume (`subject` ending ".001", ".002", ...) that could not be read as an archive,
// which is most often a set with a volume missing.
std::wstring ArchiveErrorSentence(const PelkArchive::ArchiveError& error,
                                  const std::filesystem::path& subject = {});

// The sentence with `subject` (the archive or file the operation was about; empty when none helps)
// on its own line as an absolute path, and the engine's message as the detail.
ArchiveErrorText DescribeArchiveError(const PelkArchive::ArchiveError& error,
                                      const std::filesystem::path& subject = {});
