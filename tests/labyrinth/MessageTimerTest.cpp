/*
 * Checks TQTimer, which fires only when it is enabled and has a nonzero interval and a handler; by
 * default it is enabled with 1000 ms. On each tick the handler receives the timer itself. An
 * exception thrown by the handler goes to a class-wide exception handler, and the ticks carry on.
 * Disabling the timer stops the ticks.
 */
#include "labyrinth/MessageTimer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <stdexcept>

namespace kelvamor {
namespace {

TEST(MessageTimerTest, ArmedOnlyWhenEnabledWithAnIntervalAndAHandler) {
    TQTimer timer;
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    EXPECT_FALSE(timer.Armed()); // no handler yet
    timer.SetOnTimer([](TQTimer*) {});
    EXPECT_TRUE(timer.Armed());
    timer.SetInterval(0);
    EXPECT_FALSE(timer.Armed());
    timer.SetInterval(55);
    EXPECT_TRUE(timer.Armed());
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Armed());
    timer.SetEnabled(true);
    timer.SetOnTimer(nullptr);
    EXPECT_FALSE(timer.Armed());
}

TEST(MessageTimerTest, TicksCallTheHandlerAndAThrowingHandlerKeepsTheTimerGoing) {
    TQTimer timer;
    timer.SetInterval(5);
    int ticks = 0;
    TQTimer* sender = nullptr;
    timer.SetOnTimer([&](TQTimer* from) {
        sender = from;
        if (++ticks == 1) {
            throw std::runtime_error("first tick fails");
        }
    });
    std::string reported;
    TQTimer::SetExceptionHandler([&](const std::exception& error) { reported = error.what(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
    EXPECT_EQ(sender, &timer);
    EXPECT_EQ(reported, "first tick fails");
    // The exception handler is shared by all timers, so it is reset to keep later tests from
    // reporting into this test's locals.
    TQTimer::SetExceptionHandler(nullptr);

    timer.SetEnabled(false);
    const int stopped = ticks;
    // 30 ms spans six 5 ms intervals, so any tick left after disabling would show up.
    QTest::qWait(30);
    EXPECT_EQ(ticks, stopped);
}

} // namespace
} // namespace kelvamor
