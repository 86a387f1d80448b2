#pragma once

namespace kelvamor {

// The exit statuses of kelvamor-compact, as --help and the README list them.
enum ExitStatus : int {
    ExitSuccess = 0,    // the run finished and nothing was left undone
    ExitNotAllDone = 1, // the run finished, but some file was left as it was (see -v or the report)
    ExitWrongUsage = 2, // nothing was done: a wrong option, a missing path, an unsafe output place
    ExitStopped = 130,  // the run did not finish: Ctrl+C, SIGTERM or SIGHUP (as shells report SIGINT)
};

} // namespace kelvamor
