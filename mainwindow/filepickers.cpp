/*
 * Opens the main window's file pickers: a multi-file open picker for files to add, and a save
 * picker for a new archive, both prepared by PrepareFilePicker. The save picker offers a 7z and a
 * ZIP filter, suggests a name through SuggestedArchiveName, keeps the typed extension in step with
 * the filter through FollowFormatInName, and reports back the format that the chosen name or
 * filter implies.
 */
#include "mainwindow/filepickers.h"

#include <QFileDialog>
#include <QLineEdit>

#include "app/pathtext.h"
#include "dialogs/filepicker.h"
#include "engine/newarchiveformat.h"
#include "platform/naming/archivenames.h"

namespace {

// Any format other than Zip gets "7z".
QString Extension(PelkArchive::ArchiveFormat format) {
    return format == PelkArchive::ArchiveFormat::Zip ? QStringLiteral("zip") : QStringLiteral("7z");
}

// When the name in the picker still ends with the extension of the format left, it takes the
// extension of the format chosen: a suggested "photos.zip" becomes "photos.7z".
void FollowFormatInName(QFileDialog& dialog, const QString& zipFilter) {
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog, [&dialog, zipFilter](const QString& filter) {
            // The name box is looked up by its object name inside the dialog; when no child has
            // that name, the name is left as it is.
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) return;
            // Any filter but the ZIP one counts as 7z. The extension looked for is therefore that
            // of the other format: switching to ZIP rewrites ".7z", and switching to 7z rewrites
            // ".zip".
            const bool toZip = filter == zipFilter;
            const QString from = QLatin1Char('.') + (toZip ? QStringLiteral("7z") : QStringLiteral("zip"));
            QString text = name->text();
            // Matching ignores case, so "photos.ZIP" also becomes "photos.7z"; a name with any
            // other ending is left alone.
            if (!text.endsWith(from, Qt::CaseInsensitive)) return;
            text.chop(from.size());
            name->setText(text + QLatin1Char('.') + (toZip ? QStringLiteral("zip") : QStringLiteral("7z")));
        });
}

}  // namespace

QString SuggestedArchiveName(const std::vector<std::filesystem::path>& sources,
                             PelkArchive::ArchiveFormat format) {
    // replace_extension with no argument drops whatever extension the suggested file has before
    // the one for `format` is appended: "photos.zip" with SevenZip gives "photos.7z".
    const auto name = Platform::QuickZipOutputPath(sources).filename();
    return QStringFromPath(std::filesystem::path(name).replace_extension()) + QLatin1Char('.') +
           Extension(format);
}

std::vector<std::filesystem::path> ChooseFilesToAdd(QWidget* parent, const QString& folder, const CDPI& dpi) {
    QFileDialog dialog(parent, QStringLiteral("添加文件"), folder);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    PrepareFilePicker(dialog, dpi);
    std::vector<std::filesystem::path> paths;
    if (dialog.exec() != QDialog::Accepted) return paths;
    for (const QString& file : dialog.selectedFiles())
        paths.push_back(PathFromQString(file));
    return paths;
}

std::optional<std::filesystem::path> ChooseArchiveToCreate(QWidget* parent, const QString& folder,
                                                           const CDPI& dpi,
                                                           const std::vector<std::filesystem::path>& sources,
                                                           PelkArchive::ArchiveFormat& format) {
    const QString sevenZip = QStringLiteral("7z 压缩包 (*.7z)");
    const QString zip = QStringLiteral("ZIP 压缩包 (*.zip)");
    // The filter list always puts 7z first; the filter shown is chosen from the incoming format
    // further down, so a Zip format opens with the ZIP filter selected.
    const bool zipFirst = format == PelkArchive::ArchiveFormat::Zip;
    QFileDialog dialog(parent, QStringLiteral("保存压缩包"), folder, sevenZip + QStringLiteral(";;") + zip);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    PrepareFilePicker(dialog, dpi);
    dialog.selectNameFilter(zipFirst ? zip : sevenZip);
    // The default suffix follows the incoming format only; the filter handler changes the name
    // box, not this suffix.
    dialog.setDefaultSuffix(Extension(format));
    dialog.selectFile(SuggestedArchiveName(sources, format));
    // The handler keeps a reference to `dialog`, which lives on the stack until this function
    // returns, past exec().
    FollowFormatInName(dialog, zip);
    // An accepted dialog that has no selected file is treated like a cancel, and only the first
    // selected file is used.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const auto path = PathFromQString(dialog.selectedFiles().front());
    // A name typed with the other extension than the filter shown ("x.zip" under 7z) is written
    // in the format its name says, so that the file is what its name promises.
    format = PelkArchive::NewArchiveFormatFromName(path).value_or(dialog.selectedNameFilter() == zip
                                                                      ? PelkArchive::ArchiveFormat::Zip
                                                                      : PelkArchive::ArchiveFormat::SevenZip);
    return path;
}
