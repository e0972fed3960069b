/*
 * Maps argument 1 to a mode by exact match; the compress switches take all later arguments, the
 * extract switches only argument 2.
 */
#include "app/program/commandline.h"

ProgramCommand ParseProgramCommand(const QStringList& arguments) {
    ProgramCommand command;
    const QString mode = arguments.value(1);
    const QStringList rest = arguments.mid(2);
    const QString first = arguments.value(2);
    // Only --compress-dialog is accepted with no paths.
    if (mode == QLatin1String("--compress-dialog")) {
        return {ProgramMode::CompressDialog, rest, {}};
    } else if (mode == QLatin1String("--compress-zip") && !rest.isEmpty()) {
        return {ProgramMode::CompressZip, rest, {}};
    } else if (mode == QLatin1String("--extract-dialog") && !first.isEmpty()) {
        return {ProgramMode::ExtractDialog, {first}, {}};
    } else if (mode == QLatin1String("--extract-here") && !first.isEmpty()) {
        return {ProgramMode::ExtractHere, {first}, {}};
    } else if (mode == QLatin1String("--extract-folder") && !first.isEmpty()) {
        return {ProgramMode::ExtractFolder, {first}, {}};
    }
    // Anything else lands here: no argument gives an empty path, and "--extract-here" alone gives
    // openPath "--extract-here".
    command.openPath = mode;
    return command;
}
