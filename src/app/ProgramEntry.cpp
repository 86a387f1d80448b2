#include "app/ProgramEntry.h"

#include "app/DestroyedWindowWatch.h"
#include "app/FormMain.h"
#include "app/StartUp.h"
#include "app/base/AppSettings.h"
#include "controls/ScaledStyle.h"
#include "runtime/Version.h"
#include "support/ProcessMemory.h"

#include <QApplication>

#include <cstring>
#include <string>

namespace kelvamor {

const char* VersionRequest(int argc, char** argv) {
    static const std::string text = std::string(ProgramName) + " " + VersionText;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0)
            return text.c_str();
    return nullptr;
}

int RunProgram(int argc, char** argv) {
    KeepFreedMemoryForReuse();
    QApplication application(argc, argv);
    // Check boxes, arrows and scroll bars grow with the user's scale like the text.
    QApplication::setStyle(new TScaledStyle);
    // The application settings object first: fonts, scale and the message box every error uses.
    AppSettings();
    int exitCode = 0;
    if (StartUp()) {
        TFormMain window;
        TFormBase::SetMainForm(&window);
        window.show();
        TDestroyedWindowWatch destroyedWatch(&window);
        exitCode = QApplication::exec();
        TFormBase::SetMainForm(nullptr);
    }
    ShutDown();
    return exitCode;
}

} // namespace kelvamor
