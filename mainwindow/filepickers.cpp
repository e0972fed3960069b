#include "mainwindow/filepickers.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

#include "app/pathtext.h"
#include "engine/newarchiveformat.h"
#include "platform/dui/dpi.h"

namespace {

void PreparePicker(QFileDialog& dialog, const CDPI& dpi) {
    dialog.setObjectName(QStringLiteral("PelkCompressFilePicker"));
    dialog.resize(dpi.Scale(760), dpi.Scale(480));
    // The toolkit's picker keeps narrow fixed columns; the name takes what the others leave.
    if (auto* list = dialog.findChild<QTreeView*>()) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        const int widths[] = {0, dpi.Scale(90), dpi.Scale(120), dpi.Scale(150)};
        for (int column = 1; column < 4; ++column)
            header->resizeSection(column, widths[column]);
    }
}

}  // namespace

std::vector<std::filesystem::path> ChooseFilesToAdd(QWidget* parent, const QString& folder, const CDPI& dpi) {
    QFileDialog dialog(parent, QStringLiteral("添加文件"), folder);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    PreparePicker(dialog, dpi);
    std::vector<std::filesystem::path> paths;
    if (dialog.exec() != QDialog::Accepted) return paths;
    for (const QString& file : dialog.selectedFiles())
        paths.push_back(PathFromQString(file));
    return paths;
}

std::optional<std::filesystem::path> ChooseArchiveToCreate(QWidget* parent, const QString& folder,
                                                           const CDPI& dpi,
                                                           PelkArchive::ArchiveFormat& format) {
    const QString sevenZip = QStringLiteral("7z 压缩包 (*.7z)");
    const QString zip = QStringLiteral("ZIP 压缩包 (*.zip)");
    const bool zipFirst = format == PelkArchive::ArchiveFormat::Zip;
    QFileDialog dialog(parent, QString(), folder, sevenZip + QStringLiteral(";;") + zip);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    PreparePicker(dialog, dpi);
    dialog.selectNameFilter(zipFirst ? zip : sevenZip);
    dialog.setDefaultSuffix(zipFirst ? QStringLiteral("zip") : QStringLiteral("7z"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const auto path = PathFromQString(dialog.selectedFiles().front());
    // A name typed with the other extension than the filter shown ("x.zip" under 7z) is written
    // in the format its name says, so that the file is what its name promises.
    format = PelkArchive::NewArchiveFormatFromName(path).value_or(dialog.selectedNameFilter() == zip
                                                                      ? PelkArchive::ArchiveFormat::Zip
                                                                      : PelkArchive::ArchiveFormat::SevenZip);
    return path;
}
