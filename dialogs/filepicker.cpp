/*
 * Makes the toolkit's own file dialog look and read like the rest of the program.
 * PrepareFilePicker forces the non-native dialog, a Chinese locale, Chinese labels and a
 * DPI-scaled size. It puts PickerTextModel between the file system model and the view, so size,
 * type and date cells use the program's formatting, and SizeColumns then fixes the column widths.
 * ChooseFolder applies all of this to a folder-only dialog and returns its first selection.
 */
#include "dialogs/filepicker.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTreeView>

#include "app/displayformat.h"
#include "app/filetypename.h"
#include "platform/dui/dpi.h"

namespace {

// The toolkit's file model writes sizes and dates in the system's locale ("1.5 KiB", "15 Dec
// 2026") and names types in English ("txt File"): these columns get the words of the main
// window's list instead.
class PickerTextModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        // Other source models, the name column and every non-display role pass through untouched,
        // so icons and the other roles keep the toolkit's values.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        // The file model's queries take source indices, so the proxy index is mapped first.
        const QModelIndex source = mapToSource(index);
        const bool folder = files->isDir(source);
        switch (index.column()) {
            case 1:
                // The model's size is a signed count, cast for formatting; folders get an empty
                // cell.
                return folder ? QString() : FormatByteSize(static_cast<std::uint64_t>(files->size(source)));
            case 2:
                return folder ? QStringLiteral("文件夹") : FileTypeName(files->fileName(source));
            case 3:  // as the main window's list writes dates
                // A fixed pattern, so the locale set on the dialog has no effect on it.
                return files->lastModified(source).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            default:
                return QIdentityProxyModel::data(index, role);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const kHeaders[] = {"名称", "大小", "类型", "修改日期"};
        // Only the four display texts of the horizontal header are replaced; other sections and
        // roles keep the toolkit's.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromUtf8(kHeaders[section]);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// The toolkit's picker keeps narrow fixed columns; the name takes what the others leave.
void SizeColumns(QFileDialog& dialog, const CDPI& dpi) {
    // The view is looked up by type among the dialog's children; when none is found, no column is
    // resized.
    auto* list = dialog.findChild<QTreeView*>();
    if (!list) return;
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // Index 0 is a placeholder so the array lines up with column numbers; column 0 stretches
    // instead.
    const int widths[] = {0, dpi.Scale(90), dpi.Scale(120), dpi.Scale(150)};
    for (int column = 1; column < 4; ++column)
        header->resizeSection(column, widths[column]);
}

}  // namespace

void PrepareFilePicker(QFileDialog& dialog, const CDPI& dpi) {
    dialog.setObjectName(QString::fromLatin1(kFilePickerObjectName));
    // The proxy model and labels below are settings of the toolkit-drawn dialog, so that dialog is
    // chosen first.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLocale(QLocale(QLocale::Chinese, QLocale::China));
    // Parented to the dialog, which deletes it along with itself.
    dialog.setProxyModel(new PickerTextModel(&dialog));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("位置："));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("名称："));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("类型："));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    dialog.resize(dpi.Scale(760), dpi.Scale(480));
    SizeColumns(dialog, dpi);
}

QString ChooseFolder(QWidget* parent, const QString& title, const QString& start, const CDPI& dpi) {
    QFileDialog dialog(parent, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    PrepareFilePicker(dialog, dpi);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("选择文件夹"));
    // A cancel and an empty selection both come back as an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}
