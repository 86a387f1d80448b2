#pragma once

namespace kelvamor {

class StopRequest;

// The signals that stop a run of the command-line program (support/StopEvents.h names them on each
// system). Ctrl+C (SIGINT) first stops after the documents in hand; the next one gives those up at
// once. SIGTERM and SIGHUP (the terminal went away), and on Windows Ctrl+Break, a closed console
// window and the end of the session, give them up at once, like a second Ctrl+C: the documents stay
// as they were, the temporaries go, and the report is still written. The handlers only count what arrived and make
// the published run's request (lock-free atomics).
//
// A signal is never lost between the handlers and the run: one that arrives before the run's
// request is published is passed on when it is, and the run honours a request made before it
// begins (see FolderScan). Publish once, before the run; the run never resets the request.
class StopSignals {
public:
    // Installs the handlers; from then on these signals no longer end the program at once, and a
    // reader of the output that went away (SIGPIPE) makes writes fail instead.
    static void install();
    // From now on the signals go to request; those that arrived before are passed on now.
    static void publish(StopRequest& request);
    // The run is over (and its threads with it): a signal from now on finds nothing to stop.
    static void withdraw();
};

} // namespace kelvamor
