// What reading names stored in a legacy encoding costs a listing: opens an archive again and again
// and times the whole open (the library reading the items included) and, separately, the part that
// recovers the names' bytes and decodes them, on the same list of items.
//   build/bin/names_bench ARCHIVE [RUNS]
// Prints the median of each, and the open's time over the open's time without the recovery, in
// wall time and in the thread's processor time (steadier on a shared machine).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/archiveengine.h"
#include "engine/legacynames.h"
#include "engine/sessionhandles.h"
#include "platform/text/characterlocale.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

double ThreadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: names_bench ARCHIVE [RUNS]\n", stderr);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    Platform::UseUtf8CharacterLocale();
    PelkArchive::ArchiveEngine engine;
    if (!engine.Load(PelkArchive::DefaultEngineLibraryPath()).Ok()) return 1;
    std::vector<double> opens, openTimes;
    std::vector<double> recoveries, recoveryTimes;
    PelkArchive::NameEncoding used = PelkArchive::NameEncoding::Utf8;
    size_t items = 0;
    for (int run = 0; run < runs; ++run) {
        std::unique_ptr<PelkArchive::ArchiveSession> session;
        const auto start = Clock::now();
        const double startTime = ThreadSeconds();
        if (!engine.Open(argv[1], session, L"").Ok()) return 1;
        opens.push_back(Seconds(Clock::now() - start));
        openTimes.push_back(ThreadSeconds() - startTime);
        used = session->nameEncoding;
        items = session->items.size();
        // The same recovery again, from the names as the library gave them.
        session->ReadNamesAs(PelkArchive::NameEncoding::Utf8);
        PelkArchive::ItemList copy(
            std::vector<PelkArchive::ArchiveItem>(session->items.begin(), session->items.end()));
        const auto recoveryStart = Clock::now();
        const double recoveryStartTime = ThreadSeconds();
        PelkArchive::LegacyNames names;
        names.Collect(session->formatName, PelkArchive::HandlesOf(*session).archive.Get(), copy);
        names.Apply(PelkArchive::NameEncoding::Automatic, PelkArchive::UserLanguage(), copy);
        recoveries.push_back(Seconds(Clock::now() - recoveryStart));
        recoveryTimes.push_back(ThreadSeconds() - recoveryStartTime);
    }
    const double open = Median(opens), openTime = Median(openTimes);
    const double recovery = Median(recoveries), recoveryTime = Median(recoveryTimes);
    std::printf(
        "%zu items, names read as %s: open %.3f s, of which recovery %.3f s, ratio %.3f; "
        "processor %.3f s, of which recovery %.3f s, ratio %.3f\n",
        items, PelkArchive::InfoOf(used).key, open, recovery, open / (open - recovery), openTime,
        recoveryTime, openTime / (openTime - recoveryTime));
    return 0;
}
