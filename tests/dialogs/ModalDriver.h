#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kelvamor::test {

// How long a test waits for a modal window to open, and then for it to close again. Generous, so
// that a loaded machine is never mistaken for a fault; a window that stays open costs this wait
// once, as a failure, instead of a test that never ends.
inline constexpr int ModalDeadlineMs = 60000;
inline constexpr int ModalPollMs = 10;

// Ends the modal run of a window that a test left open, so that the call that opened it returns
// (past the window's own close handling, which may be what keeps it open).
inline void EndModalRun(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->QDialog::done(QDialog::Rejected);
    else
        window->close();
}

namespace detail {

// The test that is running; a wait started by one test never acts in the next.
inline const ::testing::TestInfo* CurrentTest() {
    return ::testing::UnitTest::GetInstance()->current_test_info();
}

} // namespace detail

// Watches a modal window that should close now: if it is still open after the deadline, the
// test fails with that message and the window's modal run is ended.
inline void ExpectClosesWithin(QPointer<QWidget> window, std::string what, int deadlineMs = ModalDeadlineMs,
                               std::shared_ptr<QElapsedTimer> clock = nullptr) {
    if (!clock) {
        clock = std::make_shared<QElapsedTimer>();
        clock->start();
    }
    QTimer::singleShot(ModalPollMs * 5, [window, what, deadlineMs, clock, test = detail::CurrentTest()] {
        if (window.isNull() || !window->isVisible() || detail::CurrentTest() != test)
            return;
        if (clock->elapsed() < deadlineMs) {
            ExpectClosesWithin(window, what, deadlineMs, clock);
            return;
        }
        ADD_FAILURE() << what << " was still open " << deadlineMs / 1000 << " s later; closed by the test";
        EndModalRun(window);
    });
}

namespace detail {

template <class TForm>
void PollForModal(std::function<void(TForm*)> action, std::shared_ptr<QElapsedTimer> clock, int deadlineMs,
                  const ::testing::TestInfo* test) {
    QTimer::singleShot(ModalPollMs, [action, clock, deadlineMs, test] {
        if (CurrentTest() != test)
            return;
        auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
        if (form != nullptr && form->isVisible()) {
            const QPointer<QWidget> opened(form);
            const std::string name = form->metaObject()->className();
            action(form);
            ExpectClosesWithin(opened, "the modal " + name, deadlineMs);
        } else if (clock->elapsed() < deadlineMs) {
            PollForModal<TForm>(action, clock, deadlineMs, test);
        } else {
            QWidget* other = QApplication::activeModalWidget();
            ADD_FAILURE() << "no modal " << TForm::staticMetaObject.className() << " opened within "
                          << deadlineMs / 1000 << " s"
                          << (other ? std::string("; closed the modal ") + other->metaObject()->className() : "");
            if (other)
                EndModalRun(other);
        }
    });
}

} // namespace detail

// Runs action on the next modal window of class TForm once it is up (its modal run has started),
// from the event loop of that run. The window must open within the deadline and close within it
// after the action; otherwise the test fails with a message saying which, and the modal run is
// ended so that the test goes on.
template <class TForm> void WhenModalOpens(std::function<void(TForm*)> action, int deadlineMs = ModalDeadlineMs) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    detail::PollForModal<TForm>(std::move(action), clock, deadlineMs, detail::CurrentTest());
}

} // namespace kelvamor::test
