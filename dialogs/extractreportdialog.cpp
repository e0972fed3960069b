/*
 * Builds and runs the extraction summary window. InitWindow turns the stored report into texts
 * through DescribeExtractReport and fills the title, counts, optional stop line, destination and a
 * selectable HTML list of names. OpenDestination uses a process-wide FolderOpener when one is set,
 * else the desktop's handler for local files. ShowExtractReport creates the window only when the
 * report needs a summary. ShowExtractOutcome falls back to the error box only when no summary was
 * shown.
 */
#include "dialogs/extractreportdialog.h"

#include <QDesktopServices>
#include <QTextBrowser>
#include <QUrl>
#include <system_error>

#include "app/extractreporttext.h"
#include "app/pathtext.h"
#include "dialogs/archiveerrorbox.h"

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 420;

// A function-local static shared by every dialog in the process, created on first use. While it is
// empty, the default handler is used.
ExtractReportDialog::FolderOpener& InstalledOpener() {
    static ExtractReportDialog::FolderOpener opener;
    return opener;
}

// One heading per reason over its names, each name a paragraph of its own, so that a selection
// copies as one name per line; a long name wraps under its own start (a hanging indent), so that
// where one name ends and the next begins stays plain.
QString DetailsHtml(const std::vector<ExtractReportSection>& sections) {
    QString html;
    for (const auto& section : sections) {
        // Headings and names come from report text and archive entries, so both are HTML-escaped:
        // a name such as a<b>.txt stays literal text instead of becoming markup.
        html += QStringLiteral("<p style=\"margin-top:6px;margin-bottom:2px\"><b>") +
                QString::fromStdWString(section.heading).toHtmlEscaped() + QStringLiteral("</b></p>");
        for (const auto& line : section.lines)
            html += QStringLiteral(
                        "<p style=\"margin-top:0;margin-bottom:2px;margin-left:26px;text-indent:-14px;"
                        "white-space:pre-wrap\">") +
                    QString::fromStdWString(line).toHtmlEscaped() + QStringLiteral("</p>");
    }
    return html;
}

}  // namespace

ExtractReportDialog::ExtractReportDialog(PelkArchive::ExtractReport report, std::filesystem::path destination,
                                         std::filesystem::path archive)
    : report_(std::move(report)), destination_(std::move(destination)), archive_(std::move(archive)) {}

void ExtractReportDialog::InitWindow() {
    const ExtractReportText text = DescribeExtractReport(report_, archive_);
    std::wstring title = L"解压结果";
    // Only the archive's file name goes into the title, not its whole path.
    if (!archive_.empty()) title += L" - " + Platform::WideFromPath(archive_.filename());
    SetControlText(L"title", title);
    SetControlText(L"headline", text.headline);
    SetControlText(L"counts", text.counts);
    SetControlText(L"stop", text.stop);
    // The stop line is hidden whenever the report gives no stop text.
    SetControlVisible(L"stop", !text.stop.empty());
    SetControlText(L"destination", L"解压到：" + Platform::WideFromPath(destination_));
    std::error_code error;
    // With an error_code, is_directory reports false on failure, so a destination that is missing
    // or unreachable leaves the button disabled.
    SetControlEnabled(L"open_folder", std::filesystem::is_directory(destination_, error));
    if (auto* details = m_pm.FindControl<QTextBrowser>(L"details")) {
        // Names often have no spaces, so a line may also break inside a word.
        details->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        details->setHtml(DetailsHtml(text.sections));
    }
    FocusControl(L"ok");
}

void ExtractReportDialog::SetFolderOpener(FolderOpener opener) {
    InstalledOpener() = std::move(opener);
}

void ExtractReportDialog::OpenDestination() {
    // The installed opener is called in place while it holds a function; the desktop handler is
    // the fallback.
    if (const auto& opener = InstalledOpener()) {
        opener(destination_);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QStringFromPath(destination_)));
}

void ExtractReportDialog::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click" && (msg.sName == L"ok" || msg.sName == L"close")) {
        Close(1);
    } else if (msg.sType == L"click" && msg.sName == L"open_folder") {
        OpenDestination();
    } else {
        WindowImplBase::Notify(msg);
    }
}

bool ShowExtractReport(HWND owner, const PelkArchive::ExtractReport& report,
                       const std::filesystem::path& destination, const std::filesystem::path& archive) {
    // Returns before anything is created, so the caller can choose another ending.
    if (!report.NeedsSummary()) return false;
    ExtractReportDialog dialog(report, destination, archive);
    dialog.Create(owner, L"解压结果", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, kWidth, kHeight);
    dialog.CenterWindow();
    dialog.ShowModal();
    return true;
}

void ShowExtractOutcome(HWND owner, const std::wstring& failureCaption,
                        const PelkArchive::ArchiveError& result, const PelkArchive::ExtractReport& report,
                        const std::filesystem::path& destination, const std::filesystem::path& archive) {
    if (ShowExtractReport(owner, report, destination, archive)) return;
    // A cancellation stays silent, and a success without a summary shows nothing.
    if (!result.Ok() && result.code != PelkArchive::ArchiveErrorCode::Cancelled)
        ShowArchiveError(owner, failureCaption, result, archive);
}
