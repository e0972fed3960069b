/*
 * Builds scenes in which the program raises a modal message box or file picker, and saves a
 * picture of the whole primary screen while it is up. Each scene creates a ModalGrabber first,
 * then starts the action that raises the modal. The grabber's timer polls every 100 ms, and the
 * grab and the dismissal run inside the modal's own event loop. The exit status is 0 when a
 * picture was saved, 1 when none was saved, and 2 for an unknown scene or a wrong argument count.
 */
#include "tools/screenshot/modalscenes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "app/pathtext.h"
#include "dialogs/filepicker.h"
#include "dialogs/quickextractprogressdialog.h"
#include "mainwindow/filepickers.h"
#include "mainwindow/mainwindow.h"
#include "platform/dui/dpi.h"

namespace {

// Watches the modal windows that come up: the extraction dialog is confirmed, and the first
// message box or picker is grabbed with the screen around it and dismissed.
class ModalGrabber {
public:
    // Polling starts at construction, so the grabber must exist before the code that shows the
    // modal runs.
    explicit ModalGrabber(QString output) : output_(std::move(output)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(100);
    }
    bool Saved() const { return saved_; }

private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        // handled_ keeps a modal that stays visible across several polls from being handled twice.
        if (!modal || !modal->isVisible() || modal == handled_) return;
        if (modal->objectName() == QStringLiteral("PelkCompressExtractDialog")) {
            handled_ = modal;
            // The extraction dialog is not grabbed; pressing its ok button lets the flow go on to
            // the box or picker that follows.
            if (auto* ok = modal->findChild<QAbstractButton*>(QStringLiteral("ok"))) ok->click();
            return;
        }
        // Any other kind of modal widget is ignored.
        if (!qobject_cast<QMessageBox*>(modal) && !qobject_cast<QFileDialog*>(modal)) return;
        handled_ = modal;
        // Let the window manager frame it and the picker list its folder first.
        QTimer::singleShot(1200, [this, modal] {
            saved_ = QGuiApplication::primaryScreen()->grabWindow(0).save(output_);
            // Rejecting the dialog closes it, so the call that raised it returns and the scene can
            // finish.
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        });
    }

    QString output_;
    QTimer timer_;
    QWidget* handled_ = nullptr;
    bool saved_ = false;
};

// Returns 0 only when the grabber saved a picture; a scene whose modal never came up gives 1.
int Finish(const ModalGrabber& grabber) {
    return grabber.Saved() ? 0 : 1;
}

// The main window showing ARCHIVE extracts it into its proposed folder, where files exist.
int Overwrite(const QString& archive, const QString& output) {
    ModalGrabber grabber(output);
    MainWindow window;
    window.Create(nullptr, L"Pelk压缩", WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 976, 640);
    window.CenterWindow();
    window.ShowWindow(true);
    window.OpenArchive(archive, L"");
    window.OnExtract();
    QElapsedTimer waited;
    waited.start();
    // Events are processed for at most 10 seconds while the extraction runs, which gives the
    // overwrite box time to appear and be grabbed.
    while (window.TaskRunning() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    window.Close(1);
    return Finish(grabber);
}

// The main window fails to open FILE.
int OpenError(const QString& file, const QString& output) {
    ModalGrabber grabber(output);
    MainWindow window;
    window.Create(nullptr, L"Pelk压缩", WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 976, 640);
    window.CenterWindow();
    window.ShowWindow(true);
    window.OpenArchive(file, L"");
    window.Close(1);
    return Finish(grabber);
}

// The quick extraction of ARCHIVE into DEST fails.
int QuickExtractError(const QString& archive, const QString& destination, const QString& output) {
    ModalGrabber grabber(output);
    QuickExtractProgressDialog dialog(PathFromQString(archive), PathFromQString(destination));
    dialog.Create(nullptr, L"正在解压 - Pelk压缩", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 530, 230);
    dialog.CenterWindow();
    dialog.ShowModal();
    return Finish(grabber);
}

int SavePicker(const QString& folder, const QString& source, const QString& output) {
    ModalGrabber grabber(output);
    PelkArchive::ArchiveFormat format = PelkArchive::ArchiveFormat::Zip;
    // The picker's choice is not used; only the picture taken while it was open matters.
    ChooseArchiveToCreate(nullptr, folder, CDPI(), {PathFromQString(source)}, format);
    return Finish(grabber);
}

int FolderPicker(const QString& folder, const QString& output) {
    ModalGrabber grabber(output);
    ChooseFolder(nullptr, QStringLiteral("选择解压目录"), folder, CDPI());
    return Finish(grabber);
}

}  // namespace

// Both the scene name and the argument count must match, with the output path as the last
// argument; anything else returns 2.
int CaptureModalScene(const QString& scene, const QStringList& arguments) {
    const auto count = arguments.size();
    if (scene == QStringLiteral("overwrite") && count == 2) return Overwrite(arguments[0], arguments[1]);
    if (scene == QStringLiteral("open-error") && count == 2) return OpenError(arguments[0], arguments[1]);
    if (scene == QStringLiteral("quickextract-error") && count == 3)
        return QuickExtractError(arguments[0], arguments[1], arguments[2]);
    if (scene == QStringLiteral("save-picker") && count == 3)
        return SavePicker(arguments[0], arguments[1], arguments[2]);
    if (scene == QStringLiteral("folder-picker") && count == 2)
        return FolderPicker(arguments[0], arguments[1]);
    return 2;
}
