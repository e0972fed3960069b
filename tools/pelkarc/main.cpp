// pelkarc: the archive engine on the command line, for scripts, benchmarks and checks.
// The exit status is the ArchiveError code; a failure ends standard error with
// "error CODE 0xSYSTEMCODE: MESSAGE".
#include <cstdio>
#include <exception>

#include "engine/archiveengine.h"
#include "engine/errormapping.h"
#include "platform/system/localzone.h"
#include "platform/system/temporaryoutputs.h"
#include "platform/text/characterlocale.h"
#include "platform/text/utf.h"
#include "tools/pelkarc/commandline.h"
#include "tools/pelkarc/commands.h"
#include "tools/pelkarc/lineescape.h"

namespace {

int Report(const PelkArchive::ArchiveError& error) {
    if (error.Ok()) return 0;
    std::fflush(stdout);
    std::fprintf(stderr, "error %d 0x%08X: %s\n", static_cast<int>(error.code),
                 static_cast<unsigned>(error.systemCode), PelkArc::EscapeForLine(error.message).c_str());
    return static_cast<int>(error.code);
}

}  // namespace

int main(int argc, char** argv) {
    Platform::UseUtf8CharacterLocale();  // before the engine library converts any name
    Platform::ReadLocalZoneOnce();       // before it converts any item's time
    // An interrupted create, add or delete leaves no temporary archive behind.
    Platform::InstallTemporaryOutputCleanup();
    std::string problem;
    const auto line = PelkArc::ParseCommandLine(argc, argv, problem);
    if (!line) {
        std::fputs(PelkArc::kUsage, stderr);
        return Report({PelkArchive::ArchiveErrorCode::InvalidArgument, 0, Platform::WideFromUtf8(problem)});
    }
    PelkArchive::ArchiveEngine engine;
    if (auto error = engine.Load(PelkArchive::DefaultEngineLibraryPath()); !error.Ok()) return Report(error);
    try {
        return Report(PelkArc::RunCommand(engine, *line));
    } catch (const std::exception& exception) {
        return Report(PelkArchive::ErrorFromException(exception));
    }
}
