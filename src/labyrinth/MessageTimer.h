#pragma once

#include <functional>

#include <QObject>

#include "runtime/Exception.h"

namespace kelvamor {

// The system refused a timer.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// A plain interval timer on the interface thread's event loop. It runs while it is enabled, has
// an interval other than 0 and a handler; every change of these re-arms it. A handler that throws
// is reported and the timer goes on.
class TQTimer : public QObject {
public:
    using TTimerEvent = std::function<void(TQTimer* sender)>;
    using TExceptionHandler = std::function<void(const std::exception& error)>;

    explicit TQTimer(QObject* owner = nullptr);
    ~TQTimer() override;
    TQTimer(const TQTimer&) = delete;
    TQTimer& operator=(const TQTimer&) = delete;

    bool Enabled() const { return TimerEnabled; }
    void SetEnabled(bool enabled);
    // Milliseconds; 0 stops the timer.
    unsigned Interval() const { return TimerInterval; }
    void SetInterval(unsigned interval);
    const TTimerEvent& OnTimer() const { return TimerEvent; }
    // Every assignment re-arms the timer, even of the same handler.
    void SetOnTimer(TTimerEvent handler);

    // Whether the event loop currently delivers ticks.
    bool Armed() const { return TimerId != 0; }

    // Where the exceptions of handlers go (the program's error reporting); by default to the log.
    static void SetExceptionHandler(TExceptionHandler handler);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void UpdateTimer();

    bool TimerEnabled = true;
    unsigned TimerInterval = 1000;
    TTimerEvent TimerEvent;
    int TimerId = 0;
};

} // namespace kelvamor
