// What a drop target says when it is done with a drop from this process: on X11 the target sends
// XdndFinished, saying whether it took the data. The toolkit ends a drag as soon as the drop is sent
// and keeps the target's answer to itself; the target may ask for the data only afterwards, and may
// give up waiting for it. This watch hears that answer, for as long as it lives.
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

class DropFinishWatch final : public QAbstractNativeEventFilter {
public:
    DropFinishWatch();
    ~DropFinishWatch() override;
    DropFinishWatch(const DropFinishWatch&) = delete;
    DropFinishWatch& operator=(const DropFinishWatch&) = delete;

    // False where drops are not XDND (no X11 connection): the watch never hears anything.
    bool Listening() const { return finishedAtom_ != 0; }
    bool Finished() const { return finished_; }
    // Whether the target took the data (XDND 5's "accepted" flag); false until Finished.
    bool Accepted() const { return accepted_; }
    // Called once, on the window thread, when the target finished.
    void OnFinished(std::function<void()> handler) { onFinished_ = std::move(handler); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::uint32_t finishedAtom_ = 0;
    bool finished_ = false;
    bool accepted_ = false;
    std::function<void()> onFinished_;
};
