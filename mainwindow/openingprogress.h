// What the main window shows while an archive opens on its own thread: nothing for the first quarter
// second, then its task panel with how far the listing has come and a cancel button that stops the
// opening. Events are handled between the library's reports, so the window paints and the button
// answers; every other click or key is dropped (the window cannot be changed under the opening),
// Escape and closing the window cancel.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "engine/archivetypes.h"

class QWidget;

class OpeningProgress final : public QObject {
public:
    struct View {
        QWidget* window = nullptr;        // its close is a cancel
        QWidget* cancelButton = nullptr;  // the only control that takes clicks
        std::function<void(bool shown)> showPanel;
        std::function<void(const QString& text, int percent)> showProgress;
    };
    // `delayMs` before anything is shown (OpeningProgress::kDelayMs in the window).
    OpeningProgress(View view, QString archiveName, int delayMs);
    ~OpeningProgress() override;  // the panel goes, the events flow again
    OpeningProgress(const OpeningProgress&) = delete;
    OpeningProgress& operator=(const OpeningProgress&) = delete;

    static constexpr int kDelayMs = 250;

    // For ArchiveEngine::Open; valid while this object lives.
    PelkArchive::OpenObserver Observer();
    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }
    // The panel has been shown.
    bool Shown() const { return shown_; }

    // The text and the whole percent for a report (the handler's totals, then the listed items).
    static QString Text(const QString& archiveName, const PelkArchive::OpenProgress& progress);
    static int Percent(const PelkArchive::OpenProgress& progress);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Report(const PelkArchive::OpenProgress& progress);

    View view_;
    QPointer<QWidget> cancelButton_;
    QString archiveName_;
    int delayMs_;
    QElapsedTimer clock_;
    qint64 lastPumpMs_ = -1;
    bool shown_ = false;
    bool cancelled_ = false;
    bool filtering_ = false;
};
