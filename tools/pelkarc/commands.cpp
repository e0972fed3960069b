/*
 * Dispatches each pelkarc command by name to a handler and returns the engine's ArchiveError
 * unchanged. Handlers for commands that take arguments check their positional count first and turn
 * mistakes into InvalidArgument errors before any engine call. Commands that read an archive open
 * a session through OpenNamed, which applies the chosen name encoding. Notices, progress and
 * overwrite questions go to standard error through MakeCallbacks, while listings go to standard
 * output. Every text taken from an archive is printed through EscapeForLine.
 */
#include "tools/pelkarc/commands.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <string>

#include "engine/newarchiveformat.h"
#include "platform/text/utf.h"
#include "tools/pelkarc/lineescape.h"

namespace PelkArc {

using namespace PelkArchive;

namespace {

// Wraps a message about the command line as an InvalidArgument error with system code 0, so usage
// mistakes leave through the same error path and exit status as engine failures.
ArchiveError UsageError(const std::string& problem) {
    return {ArchiveErrorCode::InvalidArgument, 0, Platform::WideFromUtf8(problem)};
}

// Reads one answer per question; the end of input cancels.
OverwriteDecision AskOverwrite(const std::filesystem::path& path) {
    // The question and the hint go to standard error, which keeps them out of any listing on
    // standard output. An answer must match one of the words exactly; any other line repeats the
    // hint and another line is read.
    std::fprintf(stderr, "overwrite? %s\n", EscapeForLine(Platform::WideFromPath(path)).c_str());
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
    // Closed or exhausted standard input yields Cancel, so a run with no one answering stops at
    // the first conflict instead of guessing.
    return OverwriteDecision::Cancel;
}

// Notices are always reported. Progress lines are reported only with the progress option.
// Overwrite conflicts are always routed to AskOverwrite.
TaskCallbacks MakeCallbacks(const CommandLine& line) {
    TaskCallbacks callbacks;
    callbacks.onMessage = [](const std::wstring& text) {
        std::fprintf(stderr, "notice: %s\n", EscapeForLine(text).c_str());
    };
    if (line.progress) {
        callbacks.onProgress = [](const TaskProgress& progress) {
            // One line per callback, for example "progress 1024/4096 15ms docs/a.txt". The item
            // name is escaped, so a newline in it cannot start a forged progress line.
            std::fprintf(stderr, "progress %" PRIu64 "/%" PRIu64 " %" PRId64 "ms %s\n",
                         progress.completedBytes, progress.totalBytes, progress.elapsedMs,
                         EscapeForLine(progress.currentItem).c_str());
        };
    }
    callbacks.onOverwrite = AskOverwrite;
    return callbacks;
}

// A damaged archive still lists what could be read; what the library said about it goes first.
void PrintProblems(const ArchiveProblems& problems) {
    // Errors are printed before warnings, each as its own notice line.
    for (const auto* words : {&problems.errors, &problems.warnings}) {
        for (const auto& word : *words)
            std::fprintf(stderr, "notice: %s\n", EscapeForLine(word).c_str());
    }
}

// Opens the archive named on the line, its byte names read as the line asks.
ArchiveError OpenNamed(const ArchiveEngine& engine, const CommandLine& line,
                       std::unique_ptr<ArchiveSession>& session) {
    // The session is touched only after Open reports Ok. A forced encoding is applied before any
    // caller reads item names; Automatic leaves the session as opened.
    if (ArchiveError error = engine.Open(line.positional[0], session, line.password); !error.Ok())
        return error;
    if (line.nameEncoding != NameEncoding::Automatic) session->ReadNamesAs(line.nameEncoding);
    return {};
}

// Prints one tab-separated line per format: the name, its extensions joined by spaces, rw if it
// can be updated or r if not, and which decoder extracts it.
ArchiveError Formats(const ArchiveEngine& engine) {
    for (const auto& format : engine.Formats()) {
        std::wstring extensions;
        for (const auto& extension : format.extensions)
            extensions += (extensions.empty() ? L"" : L" ") + extension;
        std::printf("%s\t%s\t%s\t%s\n", EscapeForLine(format.name).c_str(), EscapeForLine(extensions).c_str(),
                    format.canUpdate ? "rw" : "r",
                    format.decoder == ExtractDecoder::Libarchive ? "libarchive" : "engine");
    }
    return {};
}

// Problems, and the encoding when names are not UTF-8, go to standard error. Each item gets one
// tab-separated line: index, escaped path, size, packed size, attributes and CRC as eight hex
// digits, modified time, escaped method, d or f, and 1 or 0 for encryption.
ArchiveError List(const ArchiveEngine& engine, const CommandLine& line) {
    if (line.positional.size() != 1) return UsageError("list takes one archive");
    std::unique_ptr<ArchiveSession> session;
    if (ArchiveError error = OpenNamed(engine, line, session); !error.Ok()) return error;
    PrintProblems(session->problems);
    if (session->nameEncoding != NameEncoding::Utf8)
        std::fprintf(stderr, "notice: name encoding %s\n", InfoOf(session->nameEncoding).key);
    std::string out;
    // Three 64-bit decimal fields of at most 20 digits, two 8-digit hex fields and six tabs fit
    // well inside 160 bytes.
    char numbers[160];
    for (const auto& item : session->items) {
        std::snprintf(numbers, sizeof numbers, "%u\t", item.index);
        out += numbers;
        out += EscapeForLine(item.path);
        std::snprintf(numbers, sizeof numbers, "\t%" PRIu64 "\t%" PRIu64 "\t%08X\t%08X\t%" PRIu64 "\t",
                      item.size, item.packedSize, item.attributes, item.crc, item.modified);
        out += numbers;
        out += EscapeForLine(item.method);
        out += item.isDirectory ? "\td\t" : "\tf\t";
        out += item.isEncrypted ? "1\n" : "0\n";
        // The buffer is written out each time it passes 65536 bytes. A huge archive's listing is
        // therefore never held whole in memory, and writes stay large.
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    // Writes the remainder: the whole listing when it stayed under 64 KiB, and nothing for an
    // empty archive.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return {};
}

// Gives the count with a singular or plural noun: Counted(1, ...) gives "1 file written", and
// Counted(0, ...) gives "0 files written".
std::string Counted(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Gives the short reason shown after "stopped at". Codes without their own wording read "error".
const char* StopReason(ArchiveErrorCode code) {
    switch (code) {
        case ArchiveErrorCode::UnsafePath:
            return "unsafe path";
        case ArchiveErrorCode::DataError:
            return "data error";
        case ArchiveErrorCode::WrongPassword:
            return "wrong password";
        case ArchiveErrorCode::Unsupported:
            return "unsupported method";
        case ArchiveErrorCode::IoError:
            return "write error";
        default:
            return "error";
    }
}

// One line before the error line (when there is one) whenever an extraction left something out
// or stopped at an item: "summary: 2 files written, 1 existing file kept, 1 link skipped, stopped
// at ../up.txt (unsafe path)". The names of links skipped were each given in a notice.
void PrintSummary(const ExtractReport& report) {
    if (!report.NeedsSummary()) return;
    // The files-written part always appears, even as "0 files written". The other parts appear
    // only when they have something to count.
    std::string line = "summary: " + Counted(report.filesWritten, "file written", "files written");
    if (!report.keptExisting.empty())
        line += ", " + Counted(report.keptExisting.size(), "existing file kept", "existing files kept");
    if (!report.skippedLinks.empty())
        line += ", " + Counted(report.skippedLinks.size(), "link skipped", "links skipped");
    if (!report.damaged.empty())
        line += ", " + Counted(report.damaged.size(), "damaged item", "damaged items");
    // The stop part needs both a stopping error and a known item name; a stop with no item name
    // adds nothing here.
    if (report.Stopped() && !report.stopItem.empty())
        line += ", stopped at " + EscapeForLine(report.stopItem) + " (" + StopReason(report.stop.code) + ")";
    std::fprintf(stderr, "%s\n", line.c_str());
}

// test takes only the archive, and extract also takes a destination. Both open the session the
// same way and pass on the index list from the line.
ArchiveError ExtractOrTest(const ArchiveEngine& engine, const CommandLine& line, bool test) {
    if (line.positional.size() != (test ? 1u : 2u))
        return UsageError(test ? "test takes one archive" : "extract takes an archive and a destination");
    std::unique_ptr<ArchiveSession> session;
    if (ArchiveError error = OpenNamed(engine, line, session); !error.Ok()) return error;
    // Nothing here ever cancels this token, so the command runs until it finishes or fails.
    const CancellationToken token;
    // Test writes no files, so it returns directly, with no report or summary.
    if (test) return engine.Test(session.get(), line.indices, token, MakeCallbacks(line));
    ExtractOptions options;
    options.destination = line.positional[1];
    options.password = line.password;
    options.overwriteMode = *ParseOverwriteMode(line.overwrite);
    options.restoreTimes = line.restoreTimes;
    ExtractReport report;
    const ArchiveError result =
        engine.Extract(session.get(), line.indices, options, token, MakeCallbacks(line), report);
    // The summary is printed whether or not Extract succeeded, so a failed extraction still says
    // what it wrote, kept and skipped.
    PrintSummary(report);
    return result;
}

// Every positional argument after the archive is a source. Callers check that there is at least
// one.
std::vector<std::filesystem::path> Sources(const CommandLine& line) {
    return {line.positional.begin() + 1, line.positional.end()};
}

ArchiveError Create(const ArchiveEngine& engine, const CommandLine& line) {
    if (line.positional.size() < 2) return UsageError("create takes an archive and at least one source");
    CompressionOptions options = line.compression;
    // Without an explicit format, the archive name decides, falling back to Zip when the name
    // matches no format.
    if (!line.formatGiven)
        options.format = NewArchiveFormatFromName(line.positional[0]).value_or(ArchiveFormat::Zip);
    return engine.Create(line.positional[0], Sources(line), options, CancellationToken(),
                         MakeCallbacks(line));
}

// The archive's own format decides which properties are sent.
ArchiveError Add(const ArchiveEngine& engine, const CommandLine& line) {
    if (line.positional.size() < 2) return UsageError("add takes an archive and at least one source");
    std::unique_ptr<ArchiveSession> session;
    if (ArchiveError error = engine.Open(line.positional[0], session, line.password); !error.Ok())
        return error;
    CompressionOptions options = line.compression;
    // The format always comes from the opened archive, overriding any format given on the line.
    // The session is released before Add is called.
    options.format = session->UpdateFormat();
    session.reset();
    return engine.Add(line.positional[0], Sources(line), options, CancellationToken(), MakeCallbacks(line));
}

ArchiveError Delete(const ArchiveEngine& engine, const CommandLine& line) {
    if (line.positional.size() < 2) return UsageError("delete takes an archive and at least one index");
    std::vector<std::uint32_t> indices;
    // Indices start at the second positional argument. Each must be a whole decimal uint32_t with
    // nothing after it: "12" passes, while "12a", "-1" and the overflowing "4294967296" are
    // refused.
    for (size_t i = 1; i < line.positional.size(); ++i) {
        std::uint32_t index = 0;
        const std::string& text = line.positional[i];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
        if (error != std::errc() || end != text.data() + text.size())
            return UsageError("malformed index: " + text);
        indices.push_back(index);
    }
    return engine.Delete(line.positional[0], indices, line.password, CancellationToken(),
                         MakeCallbacks(line));
}

}  // namespace

// Commands are matched by exact name. An unrecognised or empty command gives an InvalidArgument
// error that names it.
ArchiveError RunCommand(ArchiveEngine& engine, const CommandLine& line) {
    if (line.command == "formats") return Formats(engine);
    if (line.command == "list") return List(engine, line);
    if (line.command == "extract") return ExtractOrTest(engine, line, false);
    if (line.command == "test") return ExtractOrTest(engine, line, true);
    if (line.command == "create") return Create(engine, line);
    if (line.command == "add") return Add(engine, line);
    if (line.command == "delete") return Delete(engine, line);
    return UsageError("unknown command: " + line.command);
}

}  // namespace PelkArc
