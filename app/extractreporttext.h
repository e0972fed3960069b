// The words of the summary shown after an extraction that left something out or stopped at an
// item (engine/extractreport.h): a headline, one line of counts, the stop, and per reason a
// heading with the count over the names. Chinese, as every window's text; the engine's English
// message is kept as the stop's last line, as the error box keeps it as its detail.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/extractreport.h"

// A reason with the items it concerns: "已存在而保留（3）" over the item paths.
struct ExtractReportSection {
    std::wstring heading;
    std::vector<std::wstring> lines;
};

struct ExtractReportText {
    std::wstring headline;  // "解压未完成" when it stopped, else "解压完成，有项目未解压"
    std::wstring counts;    // "已写入 12 个文件 · 已存在而保留 3 个 · 链接已跳过 1 个"
    std::wstring stop;      // "不安全路径已阻止：../evil.txt"; empty when it did not stop
    std::vector<ExtractReportSection> sections;  // the stop first, then each reason with items
};

// The short name of what stopped an extraction: "不安全路径已阻止", "数据错误", "密码错误", ...
std::wstring ExtractStopReason(const PelkArchive::ArchiveError& error);

// `archive`: the archive extracted, named in the stop's section as the error box names it.
ExtractReportText DescribeExtractReport(const PelkArchive::ExtractReport& report,
                                        const std::filesystem::path& archive = {});
