#include "engine/regularinputfile.h"

#include "platform/win32/lasterror.h"

namespace PelkArchive {

bool IsRegularInputFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && !error;
}

InputFileResult OpenRegularInputFile(const std::filesystem::path& path, Com::ComPtr<CInFileStream>& stream) {
    stream.Reset();
    if (!IsRegularInputFile(path)) return InputFileResult::NotRegularFile;
    Com::ComPtr<CInFileStream> opened(new CInFileStream());
    // The stream checks the type again on the opened file and never waits on the open itself.
    if (!opened->Open(path))
        return Platform::GetLastError() == ERROR_NOT_SUPPORTED ? InputFileResult::NotRegularFile
                                                               : InputFileResult::OpenFailed;
    stream = opened;
    return InputFileResult::Opened;
}

}  // namespace PelkArchive
