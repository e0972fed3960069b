// The callback a handler gets while it opens an archive: it supplies the password (never
// prompting; it only notes that one was asked for) and the archive's sibling volumes by bare name,
// and passes the handler's totals to an observer, which can stop the opening.
#pragma once

#include <filesystem>
#include <string>

#include "engine/archivetypes.h"
#include "engine/myunknown.h"
#include "engine/sevenzipinterfaces.h"

namespace PelkArchive {

class OpenCallback final : public CMyUnknownImp,
                           public IArchiveOpenCallback,
                           public ICryptoGetTextPassword,
                           public IArchiveOpenVolumeCallback {
public:
    // `observer` may be null; it must outlive the callback.
    OpenCallback(std::wstring password, std::filesystem::path archivePath,
                 const OpenObserver* observer = nullptr)
        : password_(std::move(password)), archivePath_(std::move(archivePath)), observer_(observer) {}

    bool PasswordAsked() const { return passwordAsked_; }
    // The observer stopped the opening: the handler was answered E_ABORT.
    bool Cancelled() const { return cancelled_; }
    const OpenProgress& Progress() const { return progress_; }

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
    const OpenObserver* observer_;
    OpenProgress progress_;
    bool cancelled_ = false;
};

}  // namespace PelkArchive
