/*
 * Drives a QObject timer from three settings: the enabled flag, the interval and the handler. Each
 * setting calls UpdateTimer, which drops the running timer and starts a new one only when all
 * three allow it. timerEvent calls the handler for that timer's id. Exceptions from handlers are
 * caught there and passed to one handler shared by every timer.
 */
#include "labyrinth/MessageTimer.h"

#include <QTimerEvent>
#include <QtGlobal>

#include <climits>
#include <utility>

namespace kelvamor {

namespace {

TQTimer::TExceptionHandler& ExceptionHandler() {
    // A function-local static, so it exists before the first timer and is the same for all
    // instances.
    static TQTimer::TExceptionHandler handler;
    return handler;
}

} // namespace

TQTimer::TQTimer(QObject* owner) : QObject(owner) {}

TQTimer::~TQTimer() {
    TimerEnabled = false;
    if (TimerId != 0) {
        killTimer(TimerId);
        TimerId = 0;
    }
}

void TQTimer::SetEnabled(bool enabled) {
    // Re-arms only on a change; setting an equal value keeps the running countdown.
    if (enabled != TimerEnabled) {
        TimerEnabled = enabled;
        UpdateTimer();
    }
}

void TQTimer::SetInterval(unsigned interval) {
    if (interval != TimerInterval) {
        TimerInterval = interval;
        UpdateTimer();
    }
}

void TQTimer::SetOnTimer(TTimerEvent handler) {
    TimerEvent = std::move(handler);
    UpdateTimer();
}

void TQTimer::SetExceptionHandler(TExceptionHandler handler) {
    ExceptionHandler() = std::move(handler);
}

void TQTimer::UpdateTimer() {
    if (TimerId != 0) {
        killTimer(TimerId);
        TimerId = 0;
    }
    if (TimerInterval != 0 && TimerEnabled && TimerEvent) {
        // startTimer takes an int, so an interval above INT_MAX is clamped.
        const int interval = TimerInterval > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(TimerInterval);
        TimerId = startTimer(interval, Qt::CoarseTimer);
        // A zero id means the event loop refused the timer. TimerId then stays 0, and the new
        // setting is already stored.
        if (TimerId == 0) {
            throw EOutOfResources("Not enough timers available");
        }
    }
}

void TQTimer::timerEvent(QTimerEvent* event) {
    // Ticks of other timers of this object go to the base class.
    if (event->timerId() != TimerId || !TimerEvent) {
        QObject::timerEvent(event);
        return;
    }
    // An exception must not unwind through the event loop.
    try {
        // A copy: the handler may assign a new one while it runs.
        const TTimerEvent handler = TimerEvent;
        handler(this);
    } catch (const std::exception& error) {
        if (ExceptionHandler()) {
            ExceptionHandler()(error);
        } else {
            qWarning("%s", error.what());
        }
    }
}

} // namespace kelvamor
