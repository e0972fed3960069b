#include "platform/dui/dragdrop.h"

#include <QCursor>
#include <QDrag>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "platform/com/hdrop.h"
#include "platform/dui/dropfinishwatch.h"

namespace {

// The file list of a CF_HDROP block as URLs.
QList<QUrl> UrlsOf(HGLOBAL block) {
    QList<QUrl> urls;
    for (const std::wstring& path : Com::HdropPaths(block))
        urls.append(QUrl::fromLocalFile(QString::fromStdWString(path)));
    return urls;
}

class HdropMimeData final : public QMimeData {
public:
    explicit HdropMimeData(IDataObject* data) : data_(data) { data_->AddRef(); }
    ~HdropMimeData() override { data_->Release(); }

    // While the target's request for the file list is being answered (the data object may take
    // long to make its files).
    bool Answering() const { return answering_ > 0; }

    QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }
    bool hasFormat(const QString& mimeType) const override {
        return mimeType == QLatin1String("text/uri-list");
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType != QLatin1String("text/uri-list")) return {};
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        ++answering_;
        const HRESULT answer = data_->GetData(&format, &medium);
        --answering_;
        if (answer != S_OK) return {};
        const QList<QUrl> urls = UrlsOf(medium.hGlobal);
        Com::ReleaseStgMedium(&medium);
        QVariantList list;
        for (const QUrl& url : urls)
            list.append(url);
        return list;
    }

private:
    IDataObject* data_;
    mutable int answering_ = 0;
};

DWORD KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    DWORD state = 0;
    if (buttons & Qt::LeftButton) state |= MK_LBUTTON;
    if (buttons & Qt::RightButton) state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) state |= MK_CONTROL;
    if (modifiers & Qt::AltModifier) state |= MK_ALT;
    return state;
}

DWORD EffectOf(Qt::DropAction action) {
    return action == Qt::CopyAction ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

// Lets the drop source decide a running QDrag. The toolkit's drag loop reads the mouse and the keys
// through an application event filter it installs when the drag starts, and ends the drag itself on
// a button release (drop) or Escape (cancel). This filter is put in front of that one as soon as the
// drag loop runs, asks the source about each mouse move, button release and key, and carries out
// its answer: go on (an Escape or a release then never reaches the toolkit), drop, or cancel.
class DropSourceConsultation final : public QObject {
public:
    DropSourceConsultation(QDrag* drag, IDropSource* source) : source_(source) {
        QObject::connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction action) {
            effect_ = EffectOf(action);
            if (consulting_) source_->GiveFeedback(effect_);
        });
        // Runs inside the drag loop, after the toolkit installed its own filter: installing again
        // puts this filter in front.
        QTimer::singleShot(0, this, [this] {
            qApp->installEventFilter(this);
            consulting_ = true;
            source_->GiveFeedback(effect_);
        });
    }
    ~DropSourceConsultation() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!consulting_) return false;
        switch (event->type()) {
            case QEvent::MouseMove:
            case QEvent::MouseButtonRelease: {
                const auto* mouse = static_cast<const QMouseEvent*>(event);
                const bool released = event->type() == QEvent::MouseButtonRelease;
                return Consult(receiver, false, KeyStateOf(mouse->buttons(), mouse->modifiers()), released,
                               mouse->globalPosition());
            }
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                const auto* key = static_cast<const QKeyEvent*>(event);
                const bool escape = event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape;
                return Consult(receiver, escape,
                               KeyStateOf(QGuiApplication::mouseButtons(), key->modifiers()), false,
                               QCursor::pos());
            }
            default:
                return false;
        }
    }

private:
    // Asks the source and carries out its answer; true when the event is consumed here.
    bool Consult(QObject* receiver, bool escapePressed, DWORD keyState, bool released, QPointF at) {
        const HRESULT answer = source_->QueryContinueDrag(escapePressed ? 1 : 0, keyState);
        if (answer == DRAGDROP_S_CANCEL) {
            consulting_ = false;
            QDrag::cancel();
            return !released;  // the window still gets its release, as after any drag
        }
        if (answer == DRAGDROP_S_DROP) {
            consulting_ = false;
            if (!released) DropNow(receiver, at);
            return !released;  // a release goes on to the toolkit, which drops
        }
        return released || escapePressed;  // the drag goes on: the toolkit must not end it
    }

    // The toolkit drops on a button release: it is given one where the source chose to drop.
    static void DropNow(QObject* receiver, QPointF at) {
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton,
                            QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(receiver, &release);
    }

    IDropSource* source_;
    DWORD effect_ = DROPEFFECT_NONE;
    bool consulting_ = false;  // from the first turn of the drag loop until the source ended it
};

// Waits, running the window's events, until the target says it finished with the drop. The
// target may still be asking for the data, which can take as long as making the files takes; a
// target that neither asks nor answers any more is given up on after a while.
void AwaitTargetFinish(DropFinishWatch& watch, const QPointer<HdropMimeData>& data) {
    constexpr qint64 kSilenceMs = 30000;
    QEventLoop loop;
    watch.OnFinished([&loop] { loop.quit(); });
    QElapsedTimer silence;
    silence.start();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!data) return loop.quit();  // the toolkit ended the drop itself
        if (data->Answering()) return silence.start();
        if (silence.elapsed() > kSilenceMs) loop.quit();
    });
    check.start(200);
    if (!watch.Finished()) loop.exec();
    watch.OnFinished({});
}

}  // namespace

HRESULT DoDragDrop(QWidget* source, IDataObject* data, IDropSource* dropSource, DWORD allowedEffects,
                   DWORD* effect) {
    if (!source || !data || !dropSource || !effect) return E_INVALIDARG;
    DropFinishWatch watch;
    auto* drag = new QDrag(source);
    QPointer<HdropMimeData> mimeData = new HdropMimeData(data);
    drag->setMimeData(mimeData);
    Qt::DropAction action = Qt::IgnoreAction;
    {
        DropSourceConsultation consultation(drag, dropSource);
        action = drag->exec((allowedEffects & DROPEFFECT_COPY) ? Qt::CopyAction : Qt::IgnoreAction);
    }
    // The toolkit's drag ends when the drop is sent to another program; that program asks for the
    // files afterwards and only then says whether it took them. The drag lasts until it has said so,
    // and a target that did not take the data made for it (it gave up waiting) dropped nothing.
    if (action != Qt::IgnoreAction && watch.Listening()) {
        AwaitTargetFinish(watch, mimeData);
        if (watch.Finished() && !watch.Accepted()) action = Qt::IgnoreAction;
    }
    *effect = EffectOf(action);
    return action == Qt::IgnoreAction ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
}
