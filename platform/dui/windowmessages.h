// Window handles and Win32-style messages on top of Qt's event queue, for worker threads that must
// reach a window without touching it.
//
// Protocol: a worker posts (PostMessageW) or sends (SendMessageW, which waits for the answer) a
// message with an owned payload. The payload belongs to the message: the window's handler reads it
// through LPARAM while it runs, and it is freed after the handler returns, or when the message is
// dropped because its window went away. A send to a window that is gone, or that goes away before
// the message is handled, returns at once with a failure; it never hangs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/win32/types.h"

class QEvent;
class QWidget;
class CWindowWnd;

struct WindowHandleTag;
using HWND = WindowHandleTag*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT = std::uint32_t;
using BOOL = int;

constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Base of every message payload; derive a struct holding the copied values.
struct MessagePayload {
    virtual ~MessagePayload() = default;
};

// The payload a handler received as LPARAM, as its concrete type.
template <typename Payload>
Payload* PayloadOf(LPARAM lParam) {
    return static_cast<Payload*>(reinterpret_cast<MessagePayload*>(lParam));
}

// True while the handle names a live window. Safe from any thread.
bool IsWindow(HWND window);

// Queues the message for the window's thread. False (and the payload freed) when the window is gone.
bool PostMessageW(HWND window, UINT message, WPARAM wParam = 0,
                  std::unique_ptr<MessagePayload> payload = nullptr);

// Delivers the message and waits for the handler's result. Called on the window's own thread it
// dispatches directly. Nothing when the window is gone or goes away before answering.
std::optional<LRESULT> SendMessageW(HWND window, UINT message, WPARAM wParam = 0,
                                    std::unique_ptr<MessagePayload> payload = nullptr);

namespace Dui {

// Used by CWindowWnd: a live window gets a handle that is never reused.
HWND RegisterWindow(CWindowWnd* window, QWidget* widget);
void UnregisterWindow(HWND handle);
CWindowWnd* WindowFromHandle(HWND handle);
QWidget* WidgetFromHandle(HWND handle);

// Dispatches a message event that arrived at `widget` (called from the widget's event handler).
bool DispatchMessageEvent(CWindowWnd* window, QEvent* event);

}  // namespace Dui
