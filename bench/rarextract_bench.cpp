// Extraction of RAR archives in one process, repeated so that small archives can be measured:
// the engine's path (open and list with the engine library, decode through libarchive, write
// through temporaries) against what `bsdtar -xf` does with the same archive (libarchive read into
// libarchive's disk writer, with bsdtar's flags for root). The engine library is loaded once, so
// what is measured is the extraction path itself, not the start of a program. The two alternate for
// ROUNDS rounds of REPEAT extractions each; prints the median wall seconds of a round, ours first.
//   build/bin/rarextract_bench ROUNDS REPEAT WORKFOLDER ARCHIVE [VOLUME...]
// The engine is given the first volume; the disk writer reads all of them in order.
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/archiveengine.h"

namespace {

using Clock = std::chrono::steady_clock;

bool ExtractWithEngine(const PelkArchive::ArchiveEngine& engine, const std::filesystem::path& archive,
                       const std::filesystem::path& destination) {
    std::unique_ptr<PelkArchive::ArchiveSession> session;
    if (!engine.Open(archive, session, L"").Ok()) return false;
    PelkArchive::ExtractOptions options;
    options.destination = destination;
    options.overwriteMode = PelkArchive::OverwriteMode::Overwrite;
    return engine.Extract(session.get(), {}, options, {}, {}).Ok();
}

// The loop of bsdtar -x: every entry's header and data go to the disk writer.
bool ExtractLikeBsdtar(const std::vector<std::string>& volumes, const std::filesystem::path& destination) {
    std::vector<const char*> names;
    for (const auto& volume : volumes)
        names.push_back(volume.c_str());
    names.push_back(nullptr);
    archive* reader = archive_read_new();
    archive_read_support_format_all(reader);
    archive_read_support_filter_all(reader);
    archive* writer = archive_write_disk_new();
    archive_write_disk_set_options(
        writer, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_OWNER | ARCHIVE_EXTRACT_ACL |
                    ARCHIVE_EXTRACT_FFLAGS | ARCHIVE_EXTRACT_XATTR | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                    ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    archive_write_disk_set_standard_lookup(writer);
    bool ok = archive_read_open_filenames(reader, names.data(), 10240) == ARCHIVE_OK;
    archive_entry* entry = nullptr;
    while (ok && archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        const std::string target = (destination / archive_entry_pathname(entry)).string();
        archive_entry_set_pathname(entry, target.c_str());
        if (archive_write_header(writer, entry) != ARCHIVE_OK) continue;
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int status = ARCHIVE_OK;
        while ((status = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK)
            archive_write_data_block(writer, block, size, offset);
        archive_write_finish_entry(writer);
        ok = status == ARCHIVE_EOF;
    }
    archive_write_free(writer);
    archive_read_free(reader);
    return ok;
}

template <typename Action>
double Seconds(int repeat, const std::filesystem::path& work, Action action) {
    std::vector<std::filesystem::path> destinations;
    for (int i = 0; i < repeat; ++i) {
        destinations.push_back(work / ("out" + std::to_string(i)));
        std::filesystem::remove_all(destinations.back());
        std::filesystem::create_directories(destinations.back());
    }
    const auto start = Clock::now();
    for (const auto& destination : destinations) {
        if (!action(destination)) {
            std::fputs("extraction failed\n", stderr);
            std::exit(1);
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const auto& destination : destinations)
        std::filesystem::remove_all(destination);
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: rarextract_bench ROUNDS REPEAT WORKFOLDER ARCHIVE [VOLUME...]\n", stderr);
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    const int repeat = std::max(1, std::atoi(argv[2]));
    const std::filesystem::path work = argv[3];
    const std::vector<std::string> volumes(argv + 4, argv + argc);
    PelkArchive::ArchiveEngine engine;
    if (!engine.Load(PelkArchive::DefaultEngineLibraryPath()).Ok()) return 1;
    const auto ours = [&](const auto& out) { return ExtractWithEngine(engine, volumes[0], out); };
    const auto theirs = [&](const auto& out) { return ExtractLikeBsdtar(volumes, out); };
    std::vector<double> oursSeconds;
    std::vector<double> theirsSeconds;
    for (int round = 0; round < rounds; ++round) {
        // Alternating the order keeps a warm cache or a busy moment from favouring one side.
        if (round % 2 == 0) {
            oursSeconds.push_back(Seconds(repeat, work, ours));
            theirsSeconds.push_back(Seconds(repeat, work, theirs));
        } else {
            theirsSeconds.push_back(Seconds(repeat, work, theirs));
            oursSeconds.push_back(Seconds(repeat, work, ours));
        }
    }
    std::printf("%.4f %.4f\n", Median(oursSeconds), Median(theirsSeconds));
    return 0;
}
