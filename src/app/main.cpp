#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

// Placeholder window program until the main window lands.
int main(int argc, char** argv) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !platform) {
        std::fprintf(stderr, "kelvamor: no display found. Use kelvamor-compact (./run --help) to compact documents "
                             "without a window.\n");
        return 1;
    }
    QApplication app(argc, argv);
    QMessageBox::information(nullptr, "Kelvamor",
                             "Kelvamor makes compound documents smaller. The main window is being built; use "
                             "kelvamor-compact from a terminal meanwhile.");
    return 0;
}
