#pragma once

#include <QApplication>

namespace kelvamor::test {

// The one application object of a widget test program, created on first use (the tests run with
// the offscreen platform, set by CTest).
inline QApplication& TestApplication()
{
    static int argc = 1;
    static char name[] = "kelvamor-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: taking it down after main() has returned would meet freed Qt statics.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

} // namespace kelvamor::test
