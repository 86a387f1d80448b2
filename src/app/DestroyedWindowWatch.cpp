#include "app/DestroyedWindowWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <cstring>

namespace kelvamor {

namespace {

constexpr unsigned char DestroyNotifyCode = 17;
// The high bit of the code marks an event sent by a client rather than by the server.
constexpr unsigned char SentByClientBit = 0x80;
constexpr std::size_t DestroyedWindowOffset = 8;

} // namespace

TDestroyedWindowWatch::TDestroyedWindowWatch(QWidget* window) : window_(window) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        installed_ = true;
    }
}

TDestroyedWindowWatch::~TDestroyedWindowWatch() {
    if (installed_ && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

quint32 TDestroyedWindowWatch::DestroyedWindowOf(const void* xcbEvent) {
    const auto* bytes = static_cast<const unsigned char*>(xcbEvent);
    if ((bytes[0] & ~SentByClientBit) != DestroyNotifyCode)
        return 0;
    quint32 window = 0;
    std::memcpy(&window, bytes + DestroyedWindowOffset, sizeof window);
    return window;
}

bool TDestroyedWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t" || message == nullptr || window_.isNull())
        return false;
    const quint32 destroyed = DestroyedWindowOf(message);
    // internalWinId: 0 while the window has no native window, and never creates one.
    if (destroyed == 0 || destroyed != window_->internalWinId() || !window_->isVisible())
        return false;
    // Closed from the event loop, not from inside the window system's event handling.
    QMetaObject::invokeMethod(
        window_.data(),
        [window = window_] {
            if (!window.isNull())
                window->close();
        },
        Qt::QueuedConnection);
    return false;
}

} // namespace kelvamor
