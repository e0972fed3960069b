// Rows dragged out of an archive. The selection is extracted into a drag folder when the drop target
// asks for the files, on a worker with a progress window, while the target waits. A target may stop
// waiting before the files are ready (one built on the same toolkit gives up after 5 seconds) and
// then takes nothing; the drag's end says so, and the user is told and offered the extracted copy
// instead of it staying unseen in the drag folder.
#include <QDesktopServices>
#include <QSet>
#include <QTreeView>
#include <QUrl>
#include <chrono>
#include <memory>
#include <thread>

#include "app/pathtext.h"
#include "dialogs/dragoutprogressdialog.h"
#include "dialogs/extractreportdialog.h"
#include "dialogs/passwordretry.h"
#include "mainwindow/archivelevel.h"
#include "mainwindow/filedropdataobject.h"
#include "mainwindow/filelistmodel.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/staging.h"
#include "platform/dui/dragdrop.h"
#include "platform/dui/messagebox.h"
#include "platform/text/utf.h"

namespace {

// The title's name for what is dragged: the first row, and how many others come with it.
std::wstring DraggedItemsName(const std::vector<ListItem>& items) {
    if (items.empty()) return {};
    std::wstring name = items.front().name.toStdWString();
    if (items.size() > 1) name += L" 等 " + std::to_wstring(items.size()) + L" 项";
    return name;
}

// Tells the user that the drop target took none of the extracted files and offers the folder that
// holds them.
void OfferCopyNotTaken(HWND owner, const std::filesystem::path& folder) {
    MessageBoxRecord box;
    box.owner = owner;
    box.caption = L"Pelk压缩";
    box.type = MB_YESNO | MB_ICONWARNING;
    box.text = L"拖放目标没有等到文件解压完成，没有收到文件。\n是否打开已解压文件所在的文件夹？";
    box.detail = L"已解压的文件在临时文件夹中，一天后会被删除：\n" + Platform::WideFromPath(folder);
    if (ShowMessageBox(box) == IDYES) QDesktopServices::openUrl(QUrl::fromLocalFile(QStringFromPath(folder)));
}

// Set only by test builds (the drag check's program, the window tests): how long a drag-out
// extraction is held, as a big item would take, so that a drop target can be seen giving up
// without a big archive. The hold begins once the first bytes of an item are reported, or at the end
// for an item too small to report any; cancelling ends it.
std::chrono::milliseconds& DragExtractionHold() {
    static std::chrono::milliseconds hold{0};
    return hold;
}

WindowTask::Work WithTestHold(WindowTask::Work work) {
    const std::chrono::milliseconds holdMs = DragExtractionHold();
    if (holdMs.count() <= 0) return work;
    return [work = std::move(work), holdMs](const PelkArchive::CancellationToken& token,
                                            const PelkArchive::TaskCallbacks& callbacks) {
        auto held = std::make_shared<bool>(false);
        auto hold = [token, holdMs, held] {
            if (*held) return;
            *held = true;
            const auto end = std::chrono::steady_clock::now() + holdMs;
            while (!token.IsCancelled() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        };
        PelkArchive::TaskCallbacks pacedCallbacks = callbacks;
        pacedCallbacks.onProgress = [report = callbacks.onProgress,
                                     hold](const PelkArchive::TaskProgress& progress) {
            if (report) report(progress);
            if (progress.completedBytes != 0 && !progress.currentItem.empty()) hold();
        };
        const auto result = work(token, pacedCallbacks);
        hold();
        return result;
    };
}

}  // namespace

void MainWindow::HoldDragExtractionsForTests(std::chrono::milliseconds hold) {
    DragExtractionHold() = hold;
}

void MainWindow::BeginArchiveDrag(int visibleRow) {
    // The window runs on while a drag waits for its target's last word: no second drag meanwhile.
    if (Busy() || dragging_ || !engine_.IsLoaded() || !ShowsArchive()) return;
    if (visibleRow < 0 || visibleRow >= model_->RowCount()) return;
    auto* selection = detailsView_->selectionModel();
    if (!selection->isRowSelected(visibleRow, {}))
        selection->setCurrentIndex(model_->index(visibleRow, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const auto rows = SelectedRows();
    const auto indices = SelectedArchiveIndices();
    if (rows.empty() || indices.empty()) return;
    std::wstring password = archivePassword_;
    if (!PasswordAtHand(GetHWND(), *session_, indices, password)) return;
    dragCopy_.clear();
    auto* data = new FileDropDataObject([this, rows, indices, password, session = session_.get(),
                                         prefix = innerPrefix_]() -> std::vector<std::wstring> {
        // The window runs on until the target asks: when it has moved on meanwhile (another
        // archive or level, or a task of its own), the rows are no longer the dragged ones.
        if (Busy() || session_.get() != session || innerPrefix_ != prefix) return {};
        return ExtractForDrag(rows, indices, password);
    });
    auto* source = new SimpleDropSource();
    DWORD effect = 0;
    dragging_ = true;
    const HRESULT result = DoDragDrop(ActiveView(), data, source, DROPEFFECT_COPY, &effect);
    dragging_ = false;
    data->Release();
    source->Release();
    if (FAILED(result)) {
        MessageBoxW(GetHWND(), L"启动 Windows 拖放失败。", L"Pelk压缩", MB_ICONERROR);
        return;
    }
    // Files were made for the drop, but the target did not take them: it gave up waiting. Else what
    // the extraction left out (links skipped, damaged items) is said now that nothing waits on it.
    if (effect == DROPEFFECT_NONE && !dragCopy_.empty())
        OfferCopyNotTaken(GetHWND(), dragCopy_);
    else if (!dragCopy_.empty())
        ShowExtractReport(GetHWND(), dragReport_, dragCopy_,
                          session_ ? session_->archivePath : std::filesystem::path{});
    dragCopy_.clear();
    dragReport_ = {};
}

std::vector<std::wstring> MainWindow::ExtractForDrag(const std::vector<int>& rows,
                                                     const std::vector<std::uint32_t>& indices,
                                                     const std::wstring& password) {
    const auto folder = MakeDragDirectory();
    if (folder.empty()) {
        MessageBoxW(GetHWND(), L"无法创建拖拽临时目录。", L"Pelk压缩", MB_ICONERROR);
        return {};
    }
    std::vector<ListItem> items;  // copies: the rows are read again after the window's own loop ran
    for (int row : rows) {
        if (const auto item = model_->Row(row)) items.push_back(*item);
    }
    PelkArchive::ExtractOptions options;
    options.destination = folder;
    options.password = password;
    options.overwriteMode = PelkArchive::OverwriteMode::Overwrite;
    options.restoreTimes = true;
    SetTaskUi(true, QStringLiteral("正在准备拖拽文件"));
    dragReport_ = {};
    DragOutProgressDialog progress(
        WithTestHold([this, indices, options](const PelkArchive::CancellationToken& token,
                                              const PelkArchive::TaskCallbacks& callbacks) {
            return engine_.Extract(session_.get(), indices, options, token, callbacks, dragReport_);
        }),
        DraggedItemsName(items), session_->archivePath, folder, dragReport_);
    const PelkArchive::ArchiveError result = progress.Run(GetHWND());
    SetTaskUi(false, {});
    // A failure was shown by the progress window (the summary when it stopped at an item), and a
    // cancelled one shows nothing; what a successful one left out is shown once the drag is over.
    std::error_code ignored;
    if (!result.Ok()) {
        std::filesystem::remove_all(folder, ignored);
        return {};
    }
    if (!password.empty()) archivePassword_ = password;
    std::vector<std::wstring> paths;
    QSet<QString> seen;
    for (const ListItem& item : items) {
        const QString inner = NormalisedFolderPath(item.innerPath);  // a file row has no trailing "/"
        if (inner.isEmpty()) continue;
        const auto path = (folder / PathFromQString(inner)).lexically_normal();
        const QString key = QStringFromPath(path).toLower();
        if (!std::filesystem::exists(path, ignored) || seen.contains(key)) continue;
        seen.insert(key);
        paths.push_back(Platform::WideFromPath(path));
    }
    if (paths.empty()) {
        std::filesystem::remove_all(folder, ignored);
        MessageBoxW(GetHWND(), L"选中的文件没有成功解压到临时目录。", L"拖拽导出失败", MB_ICONERROR);
        return {};
    }
    dragCopy_ = folder;
    return paths;
}
