/*
 * Paces the library's opening reports. Before the delay, each report returns at once. After it,
 * the panel is shown once and an application-wide event filter is installed; then, at most every
 * 40 ms, the text and percent are pushed and pending events are handled. The filter turns Escape
 * or a close of the window into a cancel and drops every other user input except mouse presses and
 * releases on the cancel button. The next report then answers false. The destructor removes the
 * filter and hides the panel only if they were put in place.
 */
#include "mainwindow/openingprogress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QWidget>

namespace {

// How often events are handled once the panel is shown: often enough for a prompt cancel, seldom
// enough to cost the listing nothing to speak of.
constexpr qint64 kPumpIntervalMs = 40;

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// A zero total gives 0 instead of dividing by zero; a count past its total is held at 1, so 12 of
// 10 gives 1.0.
double Fraction(std::uint64_t done, std::uint64_t total) {
    return total == 0 ? 0.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
}

}  // namespace

OpeningProgress::OpeningProgress(View view, QString archiveName, int delayMs)
    : view_(std::move(view)),
      cancelButton_(view_.cancelButton),
      archiveName_(std::move(archiveName)),
      delayMs_(delayMs) {
    clock_.start();
}

OpeningProgress::~OpeningProgress() {
    if (filtering_) qApp->removeEventFilter(this);
    if (shown_ && view_.showPanel) view_.showPanel(false);
}

PelkArchive::OpenObserver OpeningProgress::Observer() {
    return [this](const PelkArchive::OpenProgress& progress) { return Report(progress); };
}

bool OpeningProgress::Report(const PelkArchive::OpenProgress& progress) {
    // Once cancelled, every later report answers false without handling events.
    if (cancelled_) return false;
    const qint64 now = clock_.elapsed();
    if (now < delayMs_) return true;
    // With 40 ms between pumps, reports at 300, 320 and 345 ms pump at 300 and 345 only; the
    // initial -1 lets the first report after the delay through.
    if (lastPumpMs_ >= 0 && now - lastPumpMs_ < kPumpIntervalMs) return true;
    lastPumpMs_ = now;
    if (!shown_) {
        shown_ = true;
        qApp->installEventFilter(this);
        filtering_ = true;
        if (view_.showPanel) view_.showPanel(true);
    }
    if (view_.showProgress) view_.showProgress(Text(archiveName_, progress), Percent(progress));
    // Handling events here lets the window paint and lets a click on the cancel button reach the
    // filter. cancelled_ is read again afterwards because that click or Escape may have set it.
    QApplication::processEvents();
    return !cancelled_;
}

bool OpeningProgress::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched == view_.window) {
        // Ignoring the close keeps the window open, and returning true stops the event here.
        event->ignore();
        cancelled_ = true;
        return true;
    }
    if (!IsUserInput(event->type())) return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelled_ = true;
        return true;
    }
    const auto* widget = qobject_cast<const QWidget*>(watched);
    const bool onCancel =
        widget && cancelButton_ && (widget == cancelButton_ || cancelButton_->isAncestorOf(widget));
    const bool isMouse =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    return !(onCancel && isMouse);
}

QString OpeningProgress::Text(const QString& archiveName, const PelkArchive::OpenProgress& progress) {
    const QLocale locale(QLocale::Chinese, QLocale::China);  // the window speaks Chinese
    QString text = QStringLiteral("正在打开 ") + archiveName + QStringLiteral(" · ");
    if (progress.totalItems > 0) {
        return text + QStringLiteral("已列出 %1 / %2 个项目")
                          .arg(locale.toString(static_cast<qulonglong>(progress.listedItems)),
                               locale.toString(static_cast<qulonglong>(progress.totalItems)));
    }
    if (progress.totalFiles > 0) {
        return text + QStringLiteral("已读取 %1 / %2 个项目")
                          .arg(locale.toString(static_cast<qulonglong>(progress.completedFiles)),
                               locale.toString(static_cast<qulonglong>(progress.totalFiles)));
    }
    if (progress.completedFiles > 0)
        return text + QStringLiteral("已读取 %1 个项目")
                          .arg(locale.toString(static_cast<qulonglong>(progress.completedFiles)));
    return text + QStringLiteral("正在读取目录");
}

// The handler's reading is the first half, the listing the second.
int OpeningProgress::Percent(const PelkArchive::OpenProgress& progress) {
    // Once the item total is known, the reading counts as done: 30 of 120 listed gives 50 + 12 =
    // 62. Before that, files read (or else bytes read) fill the first half, so 1 of 4 files gives
    // 12.
    if (progress.totalItems > 0)
        return 50 + static_cast<int>(50 * Fraction(progress.listedItems, progress.totalItems));
    const double read = progress.totalFiles > 0 ? Fraction(progress.completedFiles, progress.totalFiles)
                                                : Fraction(progress.completedBytes, progress.totalBytes);
    return static_cast<int>(50 * read);
}
