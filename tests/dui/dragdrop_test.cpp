// Drags run by DoDragDrop from one window to another in this process, with the drop source's answers
// scripted. The toolkit's own in-process drag does the work (the "minimal" platform; the offscreen
// platform used by the other window tests ends every drag at once). A drag between two processes
// on an X server is checked by tools/dragcheck/run.sh.
#include "platform/dui/dragdrop.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dui/windowimplbase.h"
#include "platform/shell/hdropdataobject.h"
#include "tests/support/testsupport.h"

namespace {

// Offers one file as CF_HDROP, as a shell selection does, and counts how often the data was asked
// for.
class OneFileDataObject final : public IDataObject {
public:
    explicit OneFileDataObject(std::wstring path)
        : files_(new Platform::HdropDataObject({std::move(path)})) {}

    int Requests() const { return requests_; }

    HRESULT QueryInterface(const GUID&, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (files_->QueryGetData(format) == S_OK) ++requests_;
        return files_->GetData(format, medium);
    }
    HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override {
        return files_->GetDataHere(format, medium);
    }
    HRESULT QueryGetData(FORMATETC* format) override { return files_->QueryGetData(format); }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, Int32) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    ~OneFileDataObject() { files_->Release(); }

    std::atomic<ULONG> references_{1};
    Platform::HdropDataObject* files_;
    int requests_ = 0;
};

struct Question {
    bool escapePressed;
    DWORD keyState;
    bool operator==(const Question&) const = default;
};

void PrintTo(const Question& question, std::ostream* out) {
    *out << (question.escapePressed ? "{Escape, " : "{") << question.keyState << "}";
}

// Answers QueryContinueDrag from a script (S_OK once it runs out) and records what it was told.
class ScriptedDropSource final : public IDropSource {
public:
    explicit ScriptedDropSource(std::vector<HRESULT> answers) : answers_(std::move(answers)) {}

    std::vector<Question> questions;
    std::vector<DWORD> feedback;

    HRESULT QueryInterface(const GUID&, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }  // lives on the test's stack
    ULONG Release() override { return 1; }
    HRESULT QueryContinueDrag(Int32 escapePressed, DWORD keyState) override {
        const size_t turn = questions.size();
        questions.push_back({escapePressed != 0, keyState});
        return turn < answers_.size() ? answers_[turn] : S_OK;
    }
    HRESULT GiveFeedback(DWORD effect) override {
        feedback.push_back(effect);
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }

private:
    std::vector<HRESULT> answers_;
};

// A window that takes copies of file lists and keeps the paths of the last drop.
class DropTarget final : public QWidget {
public:
    DropTarget() { setAcceptDrops(true); }
    std::vector<QString> dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override {
        for (const QUrl& url : event->mimeData()->urls())
            dropped.push_back(url.toLocalFile());
        event->acceptProposedAction();
    }
};

// What the user does during the drag, in screen coordinates: the source window is at (0, 0), the
// target at (300, 0), both 200 by 200.
enum class Step { MoveOverSource, MoveOverTarget, Escape, Release, ReleaseOverSource };

QEvent* EventFor(Step step) {
    const QPointF overSource(50, 50), overTarget(350, 50);
    switch (step) {
        case Step::MoveOverSource:
            return new QMouseEvent(QEvent::MouseMove, overSource, overSource, Qt::NoButton, Qt::LeftButton,
                                   Qt::NoModifier);
        case Step::MoveOverTarget:
            return new QMouseEvent(QEvent::MouseMove, overTarget, overTarget, Qt::NoButton, Qt::LeftButton,
                                   Qt::NoModifier);
        case Step::Escape:
            return new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        case Step::Release:
            return new QMouseEvent(QEvent::MouseButtonRelease, overTarget, overTarget, Qt::LeftButton,
                                   Qt::NoButton, Qt::NoModifier);
        case Step::ReleaseOverSource:
            return new QMouseEvent(QEvent::MouseButtonRelease, overSource, overSource, Qt::LeftButton,
                                   Qt::NoButton, Qt::NoModifier);
    }
    return nullptr;
}

struct DragCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<HRESULT> answers;
    HRESULT result;
    std::vector<Question> questions;
};

constexpr Question kHeld{false, MK_LBUTTON};
constexpr Question kReleased{false, 0};
constexpr Question kEscape{true, MK_LBUTTON};

class DragDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        source.setGeometry(0, 0, 200, 200);
        target.setGeometry(300, 0, 200, 200);
        source.show();
        target.show();
    }

    // Runs DoDragDrop from the source window; once the drag loop consults the drop source (its
    // first feedback; a drag that never does gets the steps after a deadline), the steps arrive at
    // the source window in order. A drag the script leaves running is cancelled after the last
    // step, so nothing can hang.
    HRESULT Drag(const std::vector<Step>& steps, ScriptedDropSource& dropSource, DWORD& effect) {
        QObject script;  // what is still queued of the script goes with it
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::function<void()> playWhenRunning;
        playWhenRunning = [&] {
            if (dropSource.feedback.empty() && std::chrono::steady_clock::now() < deadline) {
                QTimer::singleShot(0, &script, playWhenRunning);
                return;
            }
            for (Step step : steps)
                QCoreApplication::postEvent(&source, EventFor(step));
            QMetaObject::invokeMethod(
                &script, [] { QDrag::cancel(); }, Qt::QueuedConnection);
        };
        QTimer::singleShot(0, &script, playWhenRunning);
        const HRESULT result = DoDragDrop(&source, data, &dropSource, DROPEFFECT_COPY, &effect);
        // The toolkit hands the release on to the window after its drag loop; delivered now, it
        // cannot end the next drag.
        QCoreApplication::sendPostedEvents();
        return result;
    }

    void TearDown() override { data->Release(); }

    QWidget source;
    DropTarget target;
    OneFileDataObject* data = new OneFileDataObject(L"/srv/拖出/清单.txt");
};

// DoDragDrop never asked its drop source: a source could neither cancel nor refuse the drop, and
// Escape always ended the drag whatever the source said.
TEST_F(DragDropTest, TheDropSourceDecidesHowTheDragEnds) {
    const DragCase cases[] = {
        {"a source that goes on drops on the release",
         {Step::MoveOverSource, Step::MoveOverTarget, Step::Release},
         {S_OK, S_OK, DRAGDROP_S_DROP},
         DRAGDROP_S_DROP,
         {kHeld, kHeld, kReleased}},
        {"the source cancels while the button is held",
         {Step::MoveOverTarget, Step::MoveOverTarget, Step::Release},
         {S_OK, DRAGDROP_S_CANCEL},
         DRAGDROP_S_CANCEL,
         {kHeld, kHeld}},
        {"the source refuses the drop on the release",
         {Step::MoveOverSource, Step::MoveOverTarget, Step::Release},
         {S_OK, S_OK, DRAGDROP_S_CANCEL},
         DRAGDROP_S_CANCEL,
         {kHeld, kHeld, kReleased}},
        {"Escape ends the drag when the source says so",
         {Step::MoveOverTarget, Step::Escape, Step::Release},
         {S_OK, DRAGDROP_S_CANCEL},
         DRAGDROP_S_CANCEL,
         {kHeld, kEscape}},
        {"Escape is only a question to the source",
         {Step::MoveOverTarget, Step::Escape, Step::MoveOverTarget, Step::Release},
         {S_OK, S_OK, S_OK, DRAGDROP_S_DROP},
         DRAGDROP_S_DROP,
         {kHeld, kEscape, kHeld, kReleased}},
        {"the source may drop before the button is released",
         {Step::MoveOverTarget, Step::MoveOverTarget, Step::Release},
         {S_OK, DRAGDROP_S_DROP},
         DRAGDROP_S_DROP,
         {kHeld, kHeld}},
    };
    for (const DragCase& drag : cases) {
        SCOPED_TRACE(drag.name);
        target.dropped.clear();
        const int requestsBefore = data->Requests();
        ScriptedDropSource dropSource(drag.answers);
        DWORD effect = 99;
        EXPECT_EQ(Drag(drag.steps, dropSource, effect), drag.result);
        EXPECT_EQ(dropSource.questions, drag.questions);
        const bool dropped = drag.result == DRAGDROP_S_DROP;
        EXPECT_EQ(effect, dropped ? DROPEFFECT_COPY : DROPEFFECT_NONE);
        EXPECT_EQ(target.dropped, dropped ? std::vector<QString>{QStringLiteral("/srv/拖出/清单.txt")}
                                          : std::vector<QString>{});
        EXPECT_EQ(data->Requests() - requestsBefore, dropped ? 1 : 0) << "the data is made for a drop only";
        EXPECT_FALSE(dropSource.feedback.empty()) << "told when the drag starts";
        if (!dropSource.feedback.empty()) {
            EXPECT_EQ(dropSource.feedback.back(), DROPEFFECT_COPY) << "told that the target takes a copy";
        }
    }
}

TEST_F(DragDropTest, MissingPartsAreRefused) {
    ScriptedDropSource dropSource({});
    DWORD effect = 0;
    EXPECT_EQ(DoDragDrop(nullptr, data, &dropSource, DROPEFFECT_COPY, &effect), E_INVALIDARG);
    EXPECT_EQ(DoDragDrop(&source, data, nullptr, DROPEFFECT_COPY, &effect), E_INVALIDARG);
    EXPECT_EQ(DoDragDrop(&source, data, &dropSource, DROPEFFECT_COPY, nullptr), E_INVALIDARG);
}

// A skin window that accepts drops and counts the files dropped on it.
class DropCountingWindow final : public WindowImplBase {
public:
    int drops = 0;

protected:
    std::wstring GetSkinFile() const override { return L"pelkcompress/none.xml"; }
    std::wstring GetWindowClassName() const override { return L"PelkCompressDropProbe"; }
    void OnDropFiles(const std::vector<std::wstring>&) override { ++drops; }
};

// A short drag out of an archive view released on its own window dropped the extracted rows back
// into the same archive (which was rewritten): a window takes no drag that started in it, and the
// data is never made.
TEST(WindowDrop, AWindowTakesNoDragThatStartedInIt) {
    DropCountingWindow window;
    window.Create(nullptr, L"probe", WS_POPUP, 0, 0, 0, 200, 200);
    window.ShowWindow(true);
    window.Widget()->setAcceptDrops(true);
    auto* list = new QWidget(window.Widget());
    list->setGeometry(0, 0, 200, 200);
    list->show();
    auto* data = new OneFileDataObject(L"/srv/拖出/清单.txt");
    ScriptedDropSource dropSource({S_OK, DRAGDROP_S_DROP});
    QObject script;
    std::function<void()> playWhenRunning;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    playWhenRunning = [&] {
        if (dropSource.feedback.empty() && std::chrono::steady_clock::now() < deadline) {
            QTimer::singleShot(0, &script, playWhenRunning);
            return;
        }
        for (Step step : {Step::MoveOverSource, Step::ReleaseOverSource})
            QCoreApplication::postEvent(list, EventFor(step));
        QMetaObject::invokeMethod(
            &script, [] { QDrag::cancel(); }, Qt::QueuedConnection);
    };
    QTimer::singleShot(0, &script, playWhenRunning);
    DWORD effect = DROPEFFECT_COPY;
    DoDragDrop(list, data, &dropSource, DROPEFFECT_COPY, &effect);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.drops, 0);
    EXPECT_EQ(data->Requests(), 0) << "nothing was extracted for it";
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    data->Release();
    window.Close(1);
}

}  // namespace

int main(int argc, char** argv) {
    PelkTest::ScopedEnvironmentVariable platform("QT_QPA_PLATFORM", "minimal");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
