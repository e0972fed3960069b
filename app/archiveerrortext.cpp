#include "app/archiveerrortext.h"

#include <system_error>

#include "engine/libarchive/encryptedrar.h"
#include "engine/missingvolumes.h"
#include "platform/naming/archivenames.h"
#include "platform/text/utf.h"

namespace {

using PelkArchive::ArchiveErrorCode;

// One sentence per code, in the order of the codes.
constexpr const wchar_t* kSentences[] = {
    L"操作已完成。",                                                // None
    L"压缩引擎无法加载，请重新安装 Pelk压缩。",                     // EngineNotLoaded
    L"压缩引擎文件已损坏或版本不符，请重新安装 Pelk压缩。",         // EngineInvalid
    L"不支持这种压缩格式、压缩方法或操作。",                        // Unsupported
    L"无法执行该操作：所选的项目或设置无效。",                      // InvalidArgument
    L"找不到文件或文件夹，它可能已被移动或删除。",                  // NotFound
    L"没有访问权限，或文件正被其他程序使用。",                      // AccessDenied
    L"这不是受支持的压缩包，或压缩包已损坏。",                      // NotArchive
    L"密码错误，请检查后重试。",                                    // WrongPassword
    L"压缩包数据有误，文件可能已损坏或不完整。",                    // DataError
    L"已阻止不安全的路径：压缩包中的项目会被写到目标文件夹之外。",  // UnsafePath
    L"操作已取消。",                                                // Cancelled
    L"读写文件时出错。",                                            // IoError
    L"程序内部出错，操作未能完成。",                                // Internal
};

constexpr const wchar_t* kDiskFull = L"磁盘空间不足，请清理空间或换一个位置后重试。";
constexpr const wchar_t* kFileTooLarge = L"文件太大，目标位置无法存放。";
constexpr const wchar_t* kWriteProtected = L"目标位置是只读的，无法写入。";
constexpr const wchar_t* kVolumeMissing = L"分卷压缩包不完整或已损坏，请确认所有分卷都在同一文件夹中。";

// Engine records carry either a Windows error or an HRESULT made from one.
DWORD Win32Code(std::int32_t systemCode) {
    const auto value = static_cast<HRESULT>(systemCode);
    if (FAILED(value) && HRESULT_FACILITY(value) == 7) return HRESULT_CODE(value);
    return static_cast<DWORD>(systemCode);
}

const wchar_t* IoSentence(std::int32_t systemCode) {
    switch (Win32Code(systemCode)) {
        case ERROR_DISK_FULL:
        case ERROR_DISK_QUOTA_EXCEEDED:
            return kDiskFull;
        case ERROR_FILE_TOO_LARGE:
            return kFileTooLarge;
        case ERROR_WRITE_PROTECT:
            return kWriteProtected;
        default:
            return nullptr;
    }
}

// A volume set is read only as far as its numbers run without a gap: a member that is missing
// shows as an archive that ends too early or is not recognised at all.
bool LooksLikeIncompleteVolumeSet(ArchiveErrorCode code, const std::filesystem::path& subject) {
    const bool unreadable = code == ArchiveErrorCode::NotArchive || code == ArchiveErrorCode::DataError ||
                            code == ArchiveErrorCode::IoError;
    return unreadable && Platform::IsNumberedVolumeName(subject);
}

// "缺少分卷：photos.7z.003（共 3 个分卷）", with the names as the engine listed them.
std::wstring MissingVolumesSentence(const PelkArchive::MissingVolumesText& missing) {
    std::wstring sentence = L"缺少分卷：" + missing.names;
    if (missing.endMissing) sentence += L" 及之后的分卷";
    if (missing.expectedCount != 0)
        sentence += L"（共 " + std::to_wstring(missing.expectedCount) + L" 个分卷）";
    return sentence;
}

}  // namespace

std::wstring ArchiveErrorSentence(const PelkArchive::ArchiveError& error,
                                  const std::filesystem::path& subject) {
    if (error.code == ArchiveErrorCode::IoError) {
        if (const wchar_t* sentence = IoSentence(error.systemCode)) return sentence;
    }
    if (const auto missing = PelkArchive::ReadMissingVolumes(error)) return MissingVolumesSentence(*missing);
    if (LooksLikeIncompleteVolumeSet(error.code, subject)) return kVolumeMissing;
    // No password would help here: the second decoder cannot decrypt what it reads.
    if (error.code == ArchiveErrorCode::Unsupported && error.message == PelkArchive::kEncryptedRarMessage)
        return L"此压缩包已加密，本程序无法解压其中的加密文件。";
    const auto index = static_cast<std::size_t>(error.code);
    if (index >= std::size(kSentences))
        return kSentences[static_cast<std::size_t>(ArchiveErrorCode::Internal)];
    return kSentences[index];
}

ArchiveErrorText DescribeArchiveError(const PelkArchive::ArchiveError& error,
                                      const std::filesystem::path& subject) {
    ArchiveErrorText described{ArchiveErrorSentence(error, subject), error.message};
    if (subject.empty()) return described;
    std::error_code ignored;  // a path that cannot be made absolute is named as it was given
    const std::filesystem::path absolute = std::filesystem::absolute(subject, ignored);
    described.text += L"\n" + Platform::WideFromPath(absolute.empty() ? subject : absolute);
    return described;
}
