/*
 * Prepares files for adding into a sub-folder of an open archive, and manages the temporary
 * folders used for staging and for dragging items out. StageFilesForArchive makes a stage with
 * MakeTemporaryFolder and creates the inner folders in it. It then mirrors each source in with
 * MirrorIntoStage, which first tries one recursive hard-link copy and falls back to
 * CopyKeepingTimes. Any failure removes the whole stage, so the caller gets either a complete tree
 * and its root or nothing. Drag folders live under their own root, and old ones are purged each
 * time a new one is made.
 */
#include "mainwindow/staging.h"

#include <QUuid>
#include <chrono>
#include <system_error>

#include "app/pathtext.h"
#include "engine/extractpaths.h"
#include "mainwindow/archivelevel.h"
#include "platform/file/fileoperations.h"
#include "platform/text/utf.h"

namespace {

// The slow way of MirrorIntoStage: copies with the modification times of the originals.
bool CopyKeepingTimes(const std::filesystem::path& source, const std::filesystem::path& destination) {
    std::error_code error;
    // symlink_status looks at a link itself rather than its target, so a link to a folder is
    // copied as a link instead of being descended into.
    const auto status = std::filesystem::symlink_status(source, error);
    if (error) return false;
    if (std::filesystem::is_symlink(status)) {
        std::filesystem::copy_symlink(source, destination, error);
        return !error;
    }
    if (std::filesystem::is_directory(status)) {
        // The three-argument create_directory copies the source folder's attributes to the new
        // one.
        std::filesystem::create_directory(destination, source, error);
        for (std::filesystem::directory_iterator it(source, error), end; !error && it != end;
             it.increment(error)) {
            // Any failure in a child ends the whole copy with false; StageFilesForArchive then
            // discards the stage.
            if (!CopyKeepingTimes(it->path(), destination / it->path().filename())) return false;
        }
        return !error;
    }
    std::filesystem::copy_file(source, destination, error);
    if (error) return false;
    // copy_file gives the copy the current time, so the original's time is read and set
    // afterwards.
    const auto modified = std::filesystem::last_write_time(source, error);
    if (!error) std::filesystem::last_write_time(destination, modified, error);
    return !error;
}

// Puts `source` at `destination` (not there yet) as the engine should see it: the same names,
// contents and modification times, links kept as links (the engine skips them, as it does when
// the original is added). Hard links do that at once and cost no space when the temporary folder
// is on the same file system (the stage is only read, then unlinked); otherwise the files are
// copied and their times set.
bool MirrorIntoStage(const std::filesystem::path& source, const std::filesystem::path& destination) {
    using Options = std::filesystem::copy_options;
    std::error_code error;
    // create_hard_links links each regular file instead of copying its contents; this fails, for
    // one, when the temporary folder is on another file system than the source.
    std::filesystem::copy(source, destination,
                          Options::recursive | Options::copy_symlinks | Options::create_hard_links, error);
    if (!error) return true;
    // The partial tree of the failed attempt is removed first, because CopyKeepingTimes expects
    // the destination not to exist yet.
    std::filesystem::remove_all(destination, error);
    return CopyKeepingTimes(source, destination);
}

}  // namespace

std::filesystem::path MakeTemporaryFolder(const char* purpose) {
    std::error_code error;
    auto base = std::filesystem::temp_directory_path(error);
    // Falls back to /tmp when the system gives no temporary folder.
    if (error) base = "/tmp";
    const auto root = base / purpose;
    std::filesystem::create_directories(root, error);
    if (error) return {};
    // create_directory returns false when the folder already exists, so a new random name is tried
    // each time, up to 32, before giving up with an empty path.
    for (int attempt = 0; attempt < 32; ++attempt) {
        const auto folder = root / QUuid::createUuid().toString(QUuid::WithBraces).toStdString();
        if (std::filesystem::create_directory(folder, error) && !error) return folder;
    }
    return {};
}

void PurgeOldDragDirectories() {
    std::error_code error;
    auto base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    const auto root = base / "PelkCompressDrag";
    if (!std::filesystem::is_directory(root, error)) return;
    // Folders last written more than 24 hours ago count as left over from earlier drags.
    const auto limit = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        std::error_code entryError;
        // Only real folders are removed; plain files and links are skipped.
        if (!entry.is_directory(entryError) || entry.is_symlink(entryError)) continue;
        if (entry.last_write_time(entryError) < limit && !entryError)
            std::filesystem::remove_all(entry.path(), entryError);
    }
}

std::filesystem::path MakeDragDirectory() {
    PurgeOldDragDirectories();
    return MakeTemporaryFolder("PelkCompressDrag");
}

StagingResult StageFilesForArchive(const std::vector<std::filesystem::path>& sources,
                                   const QString& innerPrefix, QString& error) {
    StagingResult result;
    if (sources.empty()) {
        error = QStringLiteral("没有要添加的文件。");
        return result;
    }
    const QString folder = NormalisedFolderPath(innerPrefix);
    // An empty normalised folder means the archive root, where the engine can add the sources as
    // they are.
    if (folder.isEmpty()) {
        result.paths = sources;
        result.ok = true;
        return result;
    }
    // Only the first component goes to the engine: for "docs/img" the stage's "docs" is added, so
    // the items land under docs/img/.
    const QString top = folder.section(QLatin1Char('/'), 0, 0);
    if (top.isEmpty()) {
        error = QStringLiteral("压缩包目录无效。");
        return result;
    }
    const auto stage = MakeTemporaryFolder("PelkCompressStage");
    if (stage.empty()) {
        error = QStringLiteral("无法创建添加文件的临时目录。");
        return result;
    }
    std::error_code failure;
    // failure is shared but not checked after removal, so the error already set stays the one
    // reported.
    const auto discard = [&] { std::filesystem::remove_all(stage, failure); };
    const auto target = stage / PathFromQString(folder);
    std::filesystem::create_directories(target, failure);
    if (failure) {
        error = QStringLiteral("无法创建压缩包目标临时目录：") + QStringFromPath(target);
        discard();
        return result;
    }
    for (const auto& source : sources) {
        if (!Platform::SourceExists(source)) {
            error = QStringLiteral("源文件不存在：") + QStringFromPath(source);
            discard();
            return result;
        }
        const auto name = std::filesystem::path(source).lexically_normal().filename();
        // A path whose normal form has no last component, such as a root, gives no entry to create
        // in the stage.
        if (name.empty()) {
            error = QStringLiteral("源文件名无效：") + QStringFromPath(source);
            discard();
            return result;
        }
        // Two sources with the same name would collide in one target folder, so the second gets a
        // unique name.
        const auto destination = PelkArchive::MakeUniquePath(target / name);
        if (destination.empty() || !MirrorIntoStage(source, destination)) {
            error = QStringLiteral("复制临时文件失败：") + QStringFromPath(source);
            discard();
            return result;
        }
    }
    result.paths = {stage / PathFromQString(top)};
    result.stageRoot = stage;
    result.ok = true;
    return result;
}
