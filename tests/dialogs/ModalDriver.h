#pragma once

#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace kelvamor::test {

// Runs action on the next modal window of class TForm once it is up (its modal run has started),
// from the event loop of that run. Gives up after about five seconds.
template <class TForm> void WhenModalOpens(std::function<void(TForm*)> action, int triesLeft = 500) {
    QTimer::singleShot(10, [action, triesLeft] {
        auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
        if (form != nullptr && form->isVisible()) {
            action(form);
        } else if (triesLeft > 0) {
            WhenModalOpens<TForm>(action, triesLeft - 1);
        }
    });
}

} // namespace kelvamor::test
