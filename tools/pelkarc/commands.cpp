#include "tools/pelkarc/commands.h"

#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/text/utf.h"

namespace PelkArc {

using namespace PelkArchive;

namespace {

std::string Utf8(const std::wstring& text) { return Platform::Utf8FromWide(text); }

ArchiveError UsageError(const std::string& problem) {
    return {ArchiveErrorCode::InvalidArgument, 0, Platform::WideFromUtf8(problem)};
}

// Reads one answer per question; the end of input cancels.
OverwriteDecision AskOverwrite(const std::filesystem::path& path) {
    std::fprintf(stderr, "overwrite? %s\n", path.c_str());
    std::string answer;
    while (std::getline(std::cin, answer)) {
        if (answer == "overwrite") return OverwriteDecision::Overwrite;
        if (answer == "all") return OverwriteDecision::OverwriteAll;
        if (answer == "skip") return OverwriteDecision::Skip;
        if (answer == "skipall") return OverwriteDecision::SkipAll;
        if (answer == "rename") return OverwriteDecision::Rename;
        if (answer == "cancel") return OverwriteDecision::Cancel;
        std::fprintf(stderr, "answer overwrite, all, skip, skipall, rename or cancel\n");
    }
    return OverwriteDecision::Cancel;
}

TaskCallbacks MakeCallbacks(const CommandLine& line) {
    TaskCallbacks callbacks;
    callbacks.onMessage = [](const std::wstring& text) { std::fprintf(stderr, "notice: %s\n", Utf8(text).c_str()); };
    if (line.progress) {
        callbacks.onProgress = [](const TaskProgress& progress) {
            std::fprintf(stderr, "progress %" PRIu64 "/%" PRIu64 " %" PRId64 "ms %s\n", progress.completedBytes,
                         progress.totalBytes, progress.elapsedMs, Utf8(progress.currentItem).c_str());
        };
    }
    callbacks.onOverwrite = AskOverwrite;
    return callbacks;
}

ArchiveError Formats(const ArchiveEngine& engine) {
    for (const auto& format : engine.Formats()) {
        std::wstring extensions;
        for (const auto& extension : format.extensions) extensions += (extensions.empty() ? L"" : L" ") + extension;
        std::printf("%s\t%s\t%s\n", Utf8(format.name).c_str(), Utf8(extensions).c_str(), format.canUpdate ? "rw" : "r");
    }
    return {};
}

ArchiveError List(const ArchiveEngine& engine, const CommandLine& line) {
    if (line.positional.size() != 1) return UsageError("list takes one archive");
    std::unique_ptr<ArchiveSession> session;
    if (ArchiveError error = engine.Open(line.positional[0], session, line.password); !error.Ok()) return error;
    std::string out;
    char numbers[160];
    for (const auto& item : session->items) {
        std::snprintf(numbers, sizeof numbers, "%u\t", item.index);
        out += numbers;
        out += Utf8(item.path);
        std::snprintf(numbers, sizeof numbers, "\t%" PRIu64 "\t%" PRIu64 "\t%08X\t%08X\t%" PRIu64 "\t", item.size,
                      item.packedSize, item.attributes, item.crc, item.modified);
        out += numbers;
        out += Utf8(item.method);
        out += item.isDirectory ? "\td\t" : "\tf\t";
        out += item.isEncrypted ? "1\n" : "0\n";
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return {};
}

ArchiveError ExtractOrTest(const ArchiveEngine& engine, const CommandLine& line, bool test) {
    if (line.positional.size() != (test ? 1u : 2u))
        return UsageError(test ? "test takes one archive" : "extract takes an archive and a destination");
    std::unique_ptr<ArchiveSession> session;
    if (ArchiveError error = engine.Open(line.positional[0], session, line.password); !error.Ok()) return error;
    const CancellationToken token;
    if (test) return engine.Test(session.get(), line.indices, token, MakeCallbacks(line));
    ExtractOptions options;
    options.destination = line.positional[1];
    options.password = line.password;
    options.overwriteMode = *ParseOverwriteMode(line.overwrite);
    options.restoreTimes = line.restoreTimes;
    return engine.Extract(session.get(), line.indices, options, token, MakeCallbacks(line));
}

}  // namespace

ArchiveError RunCommand(ArchiveEngine& engine, const CommandLine& line) {
    if (line.command == "formats") return Formats(engine);
    if (line.command == "list") return List(engine, line);
    if (line.command == "extract") return ExtractOrTest(engine, line, false);
    if (line.command == "test") return ExtractOrTest(engine, line, true);
    return UsageError("unknown command: " + line.command);
}

}  // namespace PelkArc
