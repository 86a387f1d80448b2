#pragma once

namespace kelvamor {

// What the command line asks of the window program before any window exists: the version text
// ("Kelvamor 1.3") to print, or nothing (start the window).
const char* VersionRequest(int argc, char** argv);

// The window program: the application object, start-up, the main window and its message loop,
// and shut-down once every window is gone. Returns the exit code.
int RunProgram(int argc, char** argv);

} // namespace kelvamor
