/*
 * Listens for XdndFinished. The constructor interns that atom over the X11 connection and installs
 * the filter only when this succeeds. The filter then records the accepted flag of the first
 * matching message and calls the handler.
 */
#include "platform/dui/dropfinishwatch.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

DropFinishWatch::DropFinishWatch() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Without X11, finishedAtom_ stays 0, so Listening() is false and the destructor has no filter
    // to remove.
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();
    const char* name = "XdndFinished";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    if (!reply) return;
    finishedAtom_ = reply->atom;
    std::free(reply);
    qApp->installNativeEventFilter(this);
}

DropFinishWatch::~DropFinishWatch() {
    if (Listening() && qApp) qApp->removeNativeEventFilter(this);
}

bool DropFinishWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (finished_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, as XdndFinished is, so it is masked off
    // before comparing.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->type != finishedAtom_ || client->format != 32) return false;
    finished_ = true;
    // Bit 0 of the second data word is the target's accepted flag.
    accepted_ = (client->data.data32[1] & 1u) != 0;
    if (onFinished_) onFinished_();
    return false;  // the toolkit ends its side of the drop as well
}
