#pragma once

namespace kelvamor {

// The ways the user or the system asks a console program to stop, passed to two handlers:
// - interrupt: Ctrl+C (SIGINT on POSIX, CTRL_C_EVENT on Windows);
// - terminate: SIGTERM and SIGHUP (the terminal went away) on POSIX; Ctrl+Break, the console
//   window closed, the user logging off and the system shutting down on Windows.
// A handler runs in a signal handler (POSIX) or in a thread of its own (Windows): it may only touch
// lock-free atomics. Once installed, these events no longer end the program at once; when the
// console is closed or the session ends, Windows ends the program itself a few seconds later.
using StopEventHandler = void (*)();

// Installs the handlers, once, before the program's threads start. On POSIX a reader of the output
// that went away (SIGPIPE) from now on makes writes fail instead of ending the program.
void InstallStopEvents(StopEventHandler interrupt, StopEventHandler terminate);

// For tests: delivers the system's event as the system does (a signal number on POSIX, a CTRL_*
// number on Windows, whose events cannot be sent to a process without a console window) and
// returns once its handler ran, or after a second (the handler of a closed console waits for the
// end of the program).
void DeliverStopEvent(int systemEvent);

} // namespace kelvamor
