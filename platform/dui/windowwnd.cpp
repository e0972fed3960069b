#include "platform/dui/windowwnd.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>

#include "platform/dui/dpi.h"

// The widget behind a CWindowWnd: forwards window events and messages to it.
class HostWidget final : public QDialog {
public:
    HostWidget(CWindowWnd* window, QWidget* parent, Qt::WindowFlags flags)
        : QDialog(parent, flags), window_(window) {}
    void Detach() { window_ = nullptr; }
    bool Attached() const { return window_ != nullptr; }

protected:
    bool event(QEvent* event) override {
        if (window_ && Dui::DispatchMessageEvent(window_, event)) return true;
        return QDialog::event(event);
    }
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        if (window_ && !window_->shownOnce_) {
            window_->shownOnce_ = true;
            window_->OnFirstShow();
        }
    }
    void resizeEvent(QResizeEvent* event) override {
        QDialog::resizeEvent(event);
        if (window_) window_->OnResize(width(), height());
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();  // destruction is ours to do
        if (window_ && !window_->closing_ && window_->OnCloseRequest()) window_->Close(2);
    }
    // A window takes no drag that started in it: what it would drop is already its own, and the
    // data is made only for a drop (a short drag out of an archive view rewrote the archive).
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (window_ && event->mimeData()->hasUrls() && !StartedHere(event)) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        if (StartedHere(event)) return;
        std::vector<std::wstring> paths;
        for (const QUrl& url : event->mimeData()->urls()) {
            if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdWString());
        }
        if (!window_ || paths.empty()) return;
        event->acceptProposedAction();
        window_->OnDropFiles(paths);
    }
    void reject() override {  // Escape, a close request like the window manager's
        if (window_ && !window_->closing_ && window_->OnCloseRequest()) window_->Close(2);
    }

private:
    bool StartedHere(const QDropEvent* event) const {
        const auto* source = qobject_cast<const QWidget*>(event->source());
        return source && source->window() == this;
    }

    CWindowWnd* window_;
};

namespace Dui {

Qt::WindowFlags WindowFlagsFor(HWND owner, UINT style, UINT exStyle) {
    const bool tool = exStyle & WS_EX_TOOLWINDOW;
    Qt::WindowFlags flags = owner || tool ? Qt::Dialog : Qt::Window;
    if (!(style & WS_CAPTION)) return flags | Qt::FramelessWindowHint;
    // The frame offers what the style asks for; a tool window has a title and a close button only.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (!tool && (style & WS_MINIMIZEBOX)) flags |= Qt::WindowMinimizeButtonHint;
    if (!tool && (style & WS_MAXIMIZEBOX)) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

QSize FitToScreen(QSize size, const QWidget* window) {
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return size;
    return size.boundedTo(screen->availableGeometry().size());
}

}  // namespace Dui

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
    if (widget_) {
        Dui::UnregisterWindow(handle_);
        static_cast<HostWidget*>(widget_)->Detach();
        delete widget_;
    }
}

HWND CWindowWnd::Create(HWND owner, const std::wstring& title, UINT style, UINT exStyle, int x, int y,
                        int width, int height) {
    style_ = style;
    auto* widget =
        new HostWidget(this, Dui::WidgetFromHandle(owner), Dui::WindowFlagsFor(owner, style, exStyle));
    widget->setObjectName(QString::fromStdWString(GetWindowClassName()));
    widget->setWindowTitle(QString::fromStdWString(title));
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    CDPI dpi;
    dpi.UpdateFrom(widget);
    if (width > 0 && height > 0)
        widget->resize(Dui::FitToScreen(QSize(dpi.Scale(width), dpi.Scale(height)), widget));
    // A system frame without a sizing border keeps its window at one size (frameless windows size
    // themselves by their own grips).
    if ((style & WS_CAPTION) && !(style & WS_THICKFRAME)) widget->setFixedSize(widget->size());
    widget->move(x, y);
    widget_ = widget;
    handle_ = Dui::RegisterWindow(this, widget);
    OnCreate();
    return handle_;
}

void CWindowWnd::ShowWindow(bool show) {
    if (widget_) widget_->setVisible(show);
}

UINT CWindowWnd::ShowModal(int showAfterMs) {
    if (!widget_) return 2;
    QEventLoop loop;
    modalLoop_ = &loop;
    widget_->setWindowModality(widget_->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    if (showAfterMs > 0)
        QTimer::singleShot(showAfterMs, widget_, [widget = static_cast<HostWidget*>(widget_)] {
            if (widget->Attached()) widget->show();  // not once the window was closed
        });
    else
        widget_->show();  // the window may close itself while it is first shown
    if (!closing_) loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    return modalResult_;
}

void CWindowWnd::Close(UINT result) {
    if (!widget_ || closing_) return;
    closing_ = true;
    OnClosing();
    modalResult_ = result;
    widget_->hide();
    if (modalLoop_) modalLoop_->quit();
    Destroy();
}

void CWindowWnd::Destroy() {
    OnDestroyWindow();
    const HWND handle = handle_;
    Dui::UnregisterWindow(handle_);
    auto* widget = static_cast<HostWidget*>(widget_);
    widget->Detach();
    widget->deleteLater();  // queued messages for it are dropped with it
    widget_ = nullptr;
    OnFinalMessage(handle);
}

void CWindowWnd::CenterWindow() {
    if (!widget_) return;
    const QWidget* owner = widget_->parentWidget();
    const QRect area = owner && owner->isVisible() ? owner->frameGeometry()
                       : widget_->screen()         ? widget_->screen()->availableGeometry()
                                                   : QRect();
    if (area.isNull()) return;
    widget_->move(area.center() - QPoint(widget_->width() / 2, widget_->height() / 2));
}

void CWindowWnd::SetIcon(const std::wstring& iconFile) {
    if (widget_) widget_->setWindowIcon(QIcon(QString::fromStdWString(iconFile)));
}

LRESULT CWindowWnd::HandleMessage(UINT, WPARAM, LPARAM) {
    return 0;
}
