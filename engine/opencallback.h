// The callback a handler gets while it opens an archive: it supplies the password (never
// prompting; it only notes that one was asked for) and the archive's sibling volumes by bare name.
#pragma once

#include <filesystem>
#include <string>

#include "engine/myunknown.h"
#include "engine/sevenzipinterfaces.h"

namespace PelkArchive {

class OpenCallback final : public CMyUnknownImp,
                           public IArchiveOpenCallback,
                           public ICryptoGetTextPassword,
                           public IArchiveOpenVolumeCallback {
public:
    OpenCallback(std::wstring password, std::filesystem::path archivePath)
        : password_(std::move(password)), archivePath_(std::move(archivePath)) {}

    bool PasswordAsked() const { return passwordAsked_; }

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    PELK_UNKNOWN_IMP

    HRESULT SetTotal(const UInt64* files, const UInt64* bytes) override;
    HRESULT SetCompleted(const UInt64* files, const UInt64* bytes) override;
    HRESULT CryptoGetTextPassword(BSTR* password) override;
    // Property 4 (name) is the archive's file name; everything else is empty.
    HRESULT GetProperty(PROPID propId, PROPVARIANT* value) override;
    // Only a bare name (no "/", "\" or ":") of a regular file in the archive's folder is opened.
    HRESULT GetStream(const wchar_t* name, IInStream** inStream) override;

private:
    std::wstring password_;
    std::filesystem::path archivePath_;
    bool passwordAsked_ = false;
};

}  // namespace PelkArchive
