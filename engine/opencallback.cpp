/*
 * Serves the library while it opens an archive. Totals and counts go into progress_ and on to the
 * observer. A false answer from the observer sets cancelled_, so every later SetCompleted returns
 * E_ABORT. Volume names are resolved beside the archive path.
 */
#include "engine/opencallback.h"

#include <cwchar>

#include "engine/regularinputfile.h"
#include "platform/text/utf.h"

namespace PelkArchive {

HRESULT OpenCallback::QueryInterface(const GUID& iid, void** object) {
    return Com::AnswerInterface(
        iid, object,
        {{Com::IID_IUnknown, static_cast<IArchiveOpenCallback*>(this)},
         {IID_IArchiveOpenCallback, static_cast<IArchiveOpenCallback*>(this)},
         {IID_ICryptoGetTextPassword, static_cast<ICryptoGetTextPassword*>(this)},
         {IID_IArchiveOpenVolumeCallback, static_cast<IArchiveOpenVolumeCallback*>(this)}});
}

HRESULT OpenCallback::SetTotal(const UInt64* files, const UInt64* bytes) {
    if (files) progress_.totalFiles = *files;
    if (bytes) progress_.totalBytes = *bytes;
    return S_OK;
}

HRESULT OpenCallback::SetCompleted(const UInt64* files, const UInt64* bytes) {
    if (files) progress_.completedFiles = *files;
    if (bytes) progress_.completedBytes = *bytes;
    // Once cancelled, the observer is not called again; a null or empty observer never cancels.
    if (cancelled_ || (observer_ && *observer_ && !(*observer_)(progress_))) {
        cancelled_ = true;
        return E_ABORT;
    }
    return S_OK;
}

HRESULT OpenCallback::CryptoGetTextPassword(BSTR* password) {
    passwordAsked_ = true;
    *password = Com::AllocString(password_);
    return *password ? S_OK : E_OUTOFMEMORY;
}

HRESULT OpenCallback::GetProperty(PROPID propId, PROPVARIANT* value) {
    if (propId != ItemProperty::kName) {
        Com::ClearVariant(value);
        // Properties other than the name answer S_OK with an empty value, not an error.
        return S_OK;
    }
    const std::wstring path = Platform::WideFromPath(archivePath_);
    const auto slash = path.find_last_of(L"\\/");
    return Com::SetStringVariant(value, slash == std::wstring::npos ? path : path.substr(slash + 1));
}

HRESULT OpenCallback::GetStream(const wchar_t* name, IInStream** inStream) {
    *inStream = nullptr;
    // Separators and colons are refused so only files in the archive's own folder are opened;
    // S_FALSE reports the volume as absent.
    if (!name || std::wcspbrk(name, L"/\\:")) return S_FALSE;
    Com::ComPtr<CInFileStream> stream;
    const auto path = archivePath_.parent_path() / Platform::PathFromWide(Com::TextFromLibrary(name));
    if (OpenRegularInputFile(path, stream) != InputFileResult::Opened) return S_FALSE;
    *inStream = stream.Detach();
    return S_OK;
}

}  // namespace PelkArchive
