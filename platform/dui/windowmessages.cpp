/*
 * Gives windows opaque handles and carries messages to them through Qt's event queue. A registry
 * guarded by one mutex maps each handle to its CWindowWnd and host widget. PostMessageW and
 * SendMessageW wrap the message and its payload in a MessageEvent and post it to that widget,
 * whose host hands it to DispatchMessageEvent. A send from another thread waits on a shared
 * SendState. That state is finished by the dispatch with the result, or by the event's destructor
 * with a failure, whichever comes first.
 */
#include "platform/dui/windowmessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include "platform/dui/windowwnd.h"

namespace {

// The waiting side of SendMessageW.
struct SendState {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    std::optional<LRESULT> result;

    void Finish(std::optional<LRESULT> value) {
        std::lock_guard lock(mutex);
        // Only the first Finish counts. After a dispatch has answered, the event's destructor
        // calls again with nullopt and is ignored.
        if (done) return;
        done = true;
        result = value;
        answered.notify_all();
    }
};

// Registered once during static initialisation, so MessageEvent and DispatchMessageEvent agree on
// one type id.
const QEvent::Type kMessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent final : public QEvent {
public:
    MessageEvent(UINT message, WPARAM wParam, std::unique_ptr<MessagePayload> payload,
                 std::shared_ptr<SendState> sender)
        : QEvent(kMessageEventType),
          message(message),
          wParam(wParam),
          payload(std::move(payload)),
          sender(std::move(sender)) {}
    // A message dropped with its window answers a waiting sender with a failure.
    ~MessageEvent() override {
        if (sender) sender->Finish(std::nullopt);
    }

    UINT message;
    WPARAM wParam;
    std::unique_ptr<MessagePayload> payload;
    std::shared_ptr<SendState> sender;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<HWND, std::pair<CWindowWnd*, QWidget*>> windows;
    // Handles are counters and never point at anything: the first is 0x1000, the next 0x1010.
    std::uintptr_t next = 0x1000;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Posts under the registry lock, so the window cannot be destroyed between look-up and post;
// Qt deletes events still queued for a widget when the widget is destroyed.
bool Post(HWND window, std::unique_ptr<MessageEvent> event) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.windows.find(window);
    if (it == registry.windows.end()) return false;
    // postEvent takes ownership of the released event. On a failed look-up the event is destroyed
    // on return instead, which frees the payload and fails a waiting sender.
    QCoreApplication::postEvent(it->second.second, event.release());
    return true;
}

}  // namespace

bool IsWindow(HWND window) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // A null handle is refused before any look-up.
    return window && registry.windows.contains(window);
}

bool PostMessageW(HWND window, UINT message, WPARAM wParam, std::unique_ptr<MessagePayload> payload) {
    return Post(window, std::make_unique<MessageEvent>(message, wParam, std::move(payload), nullptr));
}

std::optional<LRESULT> SendMessageW(HWND window, UINT message, WPARAM wParam,
                                    std::unique_ptr<MessagePayload> payload) {
    // Every window lives on the application's thread.
    if (QCoreApplication::instance() && QCoreApplication::instance()->thread() == QThread::currentThread()) {
        // Waiting here would block the very thread that processes the queue, so the handler runs
        // directly. The payload lives until this function returns.
        CWindowWnd* target = Dui::WindowFromHandle(window);
        return target ? std::optional<LRESULT>(
                            target->HandleMessage(message, wParam, reinterpret_cast<LPARAM>(payload.get())))
                      : std::nullopt;
    }
    auto state = std::make_shared<SendState>();
    if (!Post(window, std::make_unique<MessageEvent>(message, wParam, std::move(payload), state)))
        return std::nullopt;
    // The lock is taken after posting, and the predicate still catches an answer that arrived
    // before the wait began.
    std::unique_lock lock(state->mutex);
    state->answered.wait(lock, [&] { return state->done; });
    return state->result;
}

namespace Dui {

HWND RegisterWindow(CWindowWnd* window, QWidget* widget) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto handle = reinterpret_cast<HWND>(registry.next);
    // next only grows, so a handle erased by UnregisterWindow is not handed to a new window.
    registry.next += 0x10;
    registry.windows[handle] = {window, widget};
    return handle;
}

void UnregisterWindow(HWND handle) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.windows.erase(handle);
}

CWindowWnd* WindowFromHandle(HWND handle) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.windows.find(handle);
    return it == registry.windows.end() ? nullptr : it->second.first;
}

QWidget* WidgetFromHandle(HWND handle) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.windows.find(handle);
    return it == registry.windows.end() ? nullptr : it->second.second;
}

bool DispatchMessageEvent(CWindowWnd* window, QEvent* event) {
    // Any other event returns false, so the host widget passes it on to QDialog.
    if (event->type() != kMessageEventType) return false;
    auto* message = static_cast<MessageEvent*>(event);
    const LRESULT result = window->HandleMessage(message->message, message->wParam,
                                                 reinterpret_cast<LPARAM>(message->payload.get()));
    // The result is set before Qt deletes the event, so the failure the destructor reports
    // afterwards is ignored.
    if (message->sender) message->sender->Finish(result);
    return true;
}

}  // namespace Dui
