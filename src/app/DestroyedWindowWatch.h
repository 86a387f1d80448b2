#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

namespace kelvamor {

// Closes a top-level window, as its close box would, when the X server reports that its native
// window was destroyed by another program (a window manager's "destroy", `xdotool windowclose`).
// Qt goes on taking such a window for shown, so the program would run on with no window at all;
// closed, it ends a run and lets the program exit just as a close by the user does.
// Watches for its own lifetime; on other window systems it does nothing.
class TDestroyedWindowWatch final : public QAbstractNativeEventFilter {
public:
    explicit TDestroyedWindowWatch(QWidget* window);
    ~TDestroyedWindowWatch() override;
    TDestroyedWindowWatch(const TDestroyedWindowWatch&) = delete;
    TDestroyedWindowWatch& operator=(const TDestroyedWindowWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The window an X event reports destroyed, or 0 for any other event. Reads the event as the X
    // protocol lays it out (32 bytes; DestroyNotify is code 17 and names the window at byte 8),
    // so that no X library headers are needed.
    static quint32 DestroyedWindowOf(const void* xcbEvent);

private:
    QPointer<QWidget> window_;
    bool installed_ = false;
};

} // namespace kelvamor
