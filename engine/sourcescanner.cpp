#include "engine/sourcescanner.h"

#include <sys/stat.h>

#include <system_error>

#include "platform/file/fileattributes.h"
#include "platform/text/utf.h"
#include "platform/win32/lasterror.h"

namespace PelkArchive {

namespace {

std::wstring Wide(const std::filesystem::path& path) {
    return Platform::WideFromPath(path);
}

void Notify(const TaskCallbacks& callbacks, const std::wstring& text) {
    if (callbacks.onMessage) callbacks.onMessage(text);
}

// Reads attributes, times and size into `item`; false when the status cannot be read.
bool ReadSource(const std::filesystem::path& path, SourceItem& item) {
    Platform::FileInformation info;
    if (!Platform::GetFileAttributesEx(path, info)) return false;
    item.attributes = info.attributes;
    item.created = info.created;
    item.accessed = info.accessed;
    item.modified = info.modified;
    item.size = info.size;
    item.isDirectory = (info.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

bool IsReparsePoint(const SourceItem& item) {
    return (item.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A FIFO, socket or device: nothing an archive can hold, and reading one could wait forever.
bool IsSpecialFile(const SourceItem& item) {
    const mode_t type = Platform::PosixModeFromAttributes(item.attributes) & S_IFMT;
    return type != 0 && type != S_IFREG && type != S_IFDIR && type != S_IFLNK;
}

// Links and special files are left out with a notice; true when `item` was.
bool SkippedWithNotice(const SourceItem& item, const std::filesystem::path& path,
                       const TaskCallbacks& callbacks) {
    if (IsReparsePoint(item)) {
        Notify(callbacks, L"Skipped reparse point: " + Wide(path));
        return true;
    }
    if (IsSpecialFile(item)) {
        Notify(callbacks, L"Skipped special file: " + Wide(path));
        return true;
    }
    return false;
}

// Everything below `top`. The walk never follows links, so an entry's path relative to the top
// folder is the same as between their canonical forms, without resolving each entry.
void WalkFolder(const std::filesystem::path& top, const std::wstring& topName, const TaskCallbacks& callbacks,
                std::vector<SourceItem>& items) {
    using Iterator = std::filesystem::recursive_directory_iterator;
    // Every walked path is `top` + "/" + the relative part, so the relative part is a plain suffix.
    const size_t prefix = top.native().size() + (top.native().ends_with('/') ? 0 : 1);
    std::error_code error;
    Iterator it(top, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != Iterator(); it.increment(error)) {
        const auto& path = it->path();
        SourceItem item;
        item.fullPath = path;
        item.archiveName =
            topName + L"/" + Platform::WideFromUtf8(std::string_view(path.native()).substr(prefix));
        if (!ReadSource(path, item)) {
            Notify(callbacks, L"Skipped unreadable item: " + Wide(path));
            continue;
        }
        if (SkippedWithNotice(item, path, callbacks)) continue;
        items.push_back(std::move(item));
    }
    if (error) Notify(callbacks, L"Skipped unreadable directory entry");
}

}  // namespace

ScanResult ScanSources(const std::vector<std::filesystem::path>& sources, const TaskCallbacks& callbacks) {
    ScanResult result;
    for (const auto& source : sources) {
        std::error_code error;
        const auto absolute = std::filesystem::absolute(source, error);
        if (error) {
            result.error = {ArchiveErrorCode::NotFound,
                            static_cast<std::int32_t>(Platform::Win32ErrorFromErrno(error.value())),
                            L"Source does not exist: " + Wide(source)};
            return result;
        }
        const auto status = std::filesystem::symlink_status(absolute, error);
        if (error && error != std::errc::no_such_file_or_directory)
            throw std::filesystem::filesystem_error("exists", absolute, error);
        if (!std::filesystem::exists(status)) {
            result.error = {ArchiveErrorCode::NotFound, 0, L"Source does not exist: " + Wide(source)};
            return result;
        }
        SourceItem top;
        top.fullPath = absolute;
        top.archiveName = Wide(absolute.lexically_normal().filename());
        if (top.archiveName.empty())
            top.archiveName = Wide(absolute.lexically_normal().parent_path().filename());
        if (!ReadSource(absolute, top)) {
            result.error = {ArchiveErrorCode::IoError, static_cast<std::int32_t>(Platform::GetLastError()),
                            L"Cannot read source: " + Wide(absolute)};
            return result;
        }
        if (SkippedWithNotice(top, absolute, callbacks)) continue;
        const bool isFolder = top.isDirectory;
        const std::wstring topName = top.archiveName;
        result.items.push_back(std::move(top));
        if (isFolder) WalkFolder(absolute, topName, callbacks, result.items);
    }
    if (result.items.empty())
        result.error = {ArchiveErrorCode::InvalidArgument, 0, L"No eligible source files were found"};
    return result;
}

}  // namespace PelkArchive
