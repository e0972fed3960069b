// Archive input is read only from regular files, after symbolic links are followed. A named pipe
// would block the open until a writer comes, a device such as /dev/zero never ends, and a socket
// or folder holds no archive: each is refused by its type before it is opened, and the type is
// checked again on the opened file in case the name was replaced in between.
#pragma once

#include <filesystem>

#include "engine/infilestream.h"
#include "platform/com/unknown.h"

namespace PelkArchive {

enum class InputFileResult {
    Opened,
    NotRegularFile,
    OpenFailed,  // the thread's last error says why
};

// Opens `path` for reading into a new `stream` when it names a regular file; `stream` stays empty
// otherwise.
InputFileResult OpenRegularInputFile(const std::filesystem::path& path, Com::ComPtr<CInFileStream>& stream);

// True for a regular file after links are followed; false for anything else or when the status
// cannot be read.
bool IsRegularInputFile(const std::filesystem::path& path);

}  // namespace PelkArchive
