/*
 * Builds the summary text from an ExtractReport for an extraction that stopped or left items out:
 * a headline, one counts line, the stop reason with its item, and sections. The stop's section
 * reuses ArchiveErrorSentence with the archive path, so it says what the error box would. The
 * reason sections follow in the fixed order kept, links, damaged, each only when it has names.
 */
#include "app/extractreporttext.h"

#include <system_error>

#include "app/archiveerrortext.h"
#include "platform/text/utf.h"

namespace {

using PelkArchive::ArchiveErrorCode;

constexpr const wchar_t* kKept = L"已存在而保留";
constexpr const wchar_t* kLinks = L"链接已跳过";
constexpr const wchar_t* kDamaged = L"数据错误";
constexpr const wchar_t* kSeparator = L" · ";

// Heading form with full-width parentheses: ("数据错误", 2) gives "数据错误（2）".
std::wstring Counted(const wchar_t* reason, size_t count) {
    return std::wstring(reason) + L"（" + std::to_wstring(count) + L"）";
}

std::wstring AbsoluteText(const std::filesystem::path& path) {
    std::error_code ignored;  // a path that cannot be made absolute is named as it was given
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return Platform::WideFromPath(absolute.empty() ? path : absolute);
}

// What the error box would have said, and where: the reason, the item, the sentence, the archive
// and the engine's own message.
ExtractReportSection StopSection(const PelkArchive::ExtractReport& report,
                                 const std::filesystem::path& archive) {
    ExtractReportSection section{L"已停止：" + ExtractStopReason(report.stop), {}};
    // The item line is left out when the engine named no item; the sentence line is always there.
    if (!report.stopItem.empty()) section.lines.push_back(L"项目：" + report.stopItem);
    section.lines.push_back(ArchiveErrorSentence(report.stop, archive));
    if (!archive.empty()) section.lines.push_back(L"压缩包：" + AbsoluteText(archive));
    if (!report.stop.message.empty()) section.lines.push_back(report.stop.message);
    return section;
}

}  // namespace

std::wstring ExtractStopReason(const PelkArchive::ArchiveError& error) {
    switch (error.code) {
        case ArchiveErrorCode::UnsafePath:
            return L"不安全路径已阻止";
        case ArchiveErrorCode::DataError:
            return L"数据错误";
        case ArchiveErrorCode::WrongPassword:
            return L"密码错误";
        case ArchiveErrorCode::Unsupported:
            return L"不支持的压缩方法";
        case ArchiveErrorCode::IoError:
            return L"写入文件出错";
        case ArchiveErrorCode::AccessDenied:
            return L"没有访问权限";
        case ArchiveErrorCode::NotFound:
            return L"找不到文件";
        default:
            // Any other code, None and Internal among them, gets the generic "出错".
            return L"出错";
    }
}

ExtractReportText DescribeExtractReport(const PelkArchive::ExtractReport& report,
                                        const std::filesystem::path& archive) {
    ExtractReportText text;
    const bool stopped = report.Stopped();
    // Stopped() decides the headline; a report that did not stop still lists what was left out.
    text.headline = stopped ? L"解压未完成" : L"解压完成，有项目未解压";
    text.counts = L"已写入 " + std::to_wstring(report.filesWritten) + L" 个文件";
    if (stopped) {
        text.stop = ExtractStopReason(report.stop);
        if (!report.stopItem.empty()) text.stop += L"：" + report.stopItem;
        text.sections.push_back(StopSection(report, archive));
    }
    // The array order fixes the order of the reasons both in the counts line and in the sections.
    const std::pair<const wchar_t*, const std::vector<std::wstring>*> reasons[] = {
        {kKept, &report.keptExisting}, {kLinks, &report.skippedLinks}, {kDamaged, &report.damaged}};
    for (const auto& [reason, names] : reasons) {
        if (names->empty()) continue;
        // Each non-empty reason extends the counts, e.g. "已写入 12 个文件 · 链接已跳过 1 个", and adds a
        // section listing every name.
        text.counts += kSeparator + std::wstring(reason) + L" " + std::to_wstring(names->size()) + L" 个";
        text.sections.push_back({Counted(reason, names->size()), *names});
    }
    return text;
}
