#include "engine/regularinputfile.h"

#include <sys/stat.h>

namespace PelkArchive {

namespace {

// The status of the opened descriptor, as the stream read it when it opened the file.
bool OpenedFileIsRegular(CInFileStream& stream) {
    Com::PropVariant mode;
    return stream.GetProperty(ItemProperty::kPosixAttributes, mode.Receive()) == S_OK &&
           mode.Type() == VT_UI4 && S_ISREG(mode.Get().ulVal);
}

}  // namespace

bool IsRegularInputFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && !error;
}

InputFileResult OpenRegularInputFile(const std::filesystem::path& path, Com::ComPtr<CInFileStream>& stream) {
    stream.Reset();
    if (!IsRegularInputFile(path)) return InputFileResult::NotRegularFile;
    Com::ComPtr<CInFileStream> opened(new CInFileStream());
    if (!opened->Open(path)) return InputFileResult::OpenFailed;
    if (!OpenedFileIsRegular(*opened.Get())) return InputFileResult::NotRegularFile;
    stream = opened;
    return InputFileResult::Opened;
}

}  // namespace PelkArchive
