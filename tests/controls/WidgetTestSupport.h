#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace kelvamor::test {

// Shows a window and makes it the active one, so that focus and key events behave as on a desktop.
inline bool ShowActive(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, 2000);
}

} // namespace kelvamor::test
