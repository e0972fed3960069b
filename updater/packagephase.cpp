// The package phase of an update run (see updaterun.h): download, verify, put in place, record
// and hand off. Nothing unverified is ever started or left at the package path: the package is
// hashed and its signature checked on one open descriptor, made executable through it, and then
// renamed over the old package in one step.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file/fileoperations.h"
#include "platform/text/utf.h"
#include "platform/win32/lasterror.h"
#include "updater/httpclient.h"
#include "updater/installerlaunch.h"
#include "updater/md5.h"
#include "updater/packagesignature.h"
#include "updater/updatelog.h"
#include "updater/updaterecord.h"
#include "updater/updatersettings.h"
#include "updater/updaterun.h"
#include "updater/urls.h"

namespace PelkUpdater {

namespace {

std::wstring Text(const std::filesystem::path& path) {
    return Platform::WideFromPath(path);
}

// The downloaded file, open for the checks; removed on destruction unless it was put in place.
class DownloadedPackage {
public:
    explicit DownloadedPackage(std::filesystem::path path) : path_(std::move(path)) {
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    ~DownloadedPackage() {
        if (fd_ >= 0) ::close(fd_);
        if (!placed_) ::unlink(path_.c_str());
    }
    DownloadedPackage(const DownloadedPackage&) = delete;
    DownloadedPackage& operator=(const DownloadedPackage&) = delete;

    int descriptor() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

    // Makes the checked file executable by its owner only and renames it to `target`, replacing
    // what is there in one step. False with the Windows error code otherwise.
    bool PlaceAt(const std::filesystem::path& target, DWORD& error) {
        if (::fchmod(fd_, 0700) != 0) {
            error = Platform::Win32ErrorFromErrno(errno);
            return false;
        }
        ::close(fd_);
        fd_ = -1;
        placed_ = Platform::MoveFileEx(
            path_, target, Platform::MOVEFILE_REPLACE_EXISTING | Platform::MOVEFILE_WRITE_THROUGH);
        if (!placed_) error = Platform::GetLastError();
        return placed_;
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool placed_ = false;
};

bool Md5Matches(const std::wstring& sent, int descriptor) {
    if (sent.empty()) return true;
    const auto expected = NormalizeMd5(sent);
    const auto actual = NormalizeMd5(DescriptorMd5Hex(descriptor));
    if (!expected.empty() && expected == actual) return true;
    WriteLog(L"MD5 mismatch. expected=" + QuotedServerText(expected) + L", actual=" + actual);
    return false;
}

bool SignatureIsTrusted(const DownloadedPackage& package) {
    const auto& settings = Settings();
    const auto verdict =
        VerifyPackageSignature(package.descriptor(), {settings.publisher, settings.extraCaFile});
    if (!verdict.trusted)
        WriteLog(L"Verify signature failed: " + Text(package.path()) + L", reason=" +
                 Platform::WideFromUtf8(verdict.reason));
    return verdict.trusted;
}

}  // namespace

bool RunPackagePhase(const UpdateInfo& info, const std::filesystem::path& installDirectory) {
    if (!CanBeRecorded(info)) {
        WriteLog(L"Update info refused: a value holds CR, LF or NUL");
        return false;
    }
    const auto cache = UpdateCacheDirectory();
    if (!EnsureUpdateCacheDirectory(cache)) {
        WriteLog(L"Ensure cache directory failed: " + Text(cache));
        return false;
    }
    const auto packagePath = cache / Platform::PathFromWide(InstallerNameFromUrl(info.downloadUrl));
    auto downloadPath = packagePath;
    downloadPath += ".download";
    ::unlink(downloadPath.c_str());
    if (!DownloadFile(info.downloadUrl, downloadPath)) {
        ::unlink(downloadPath.c_str());
        WriteLog(L"DownloadFile failed: " + QuotedServerText(info.downloadUrl));
        return false;
    }
    WriteLog(L"Downloaded update package: " + Text(downloadPath));
    DownloadedPackage package(downloadPath);
    if (!Md5Matches(info.md5, package.descriptor()) || !SignatureIsTrusted(package)) return false;
    DWORD error = 0;
    if (!package.PlaceAt(packagePath, error)) {
        WriteLog(L"Move downloaded package failed, error=" + std::to_wstring(error));
        return false;
    }
    WriteUpdateRecord(cache, info, packagePath);
    if (IsMainProgramRunning()) {
        WriteLog(L"PelkCompress is running, skip install and keep package cached");
        return true;
    }
    return LaunchInstaller(packagePath, installDirectory);
}

}  // namespace PelkUpdater
