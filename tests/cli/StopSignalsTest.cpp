#include "cli/StopSignals.h"
#include "compaction/FolderScan.h"
#include "compaction/StopRequest.h"
#include "support/NativePath.h"

#include "../compaction/FixtureDocument.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::FixtureDocument;
using test::readBytes;
using test::writeBytes;

// What a child process saw of its run, as its exit status.
enum Seen : int {
    Stopped = 1,
    GivenUp = 2,
    NothingLookedAt = 4,
    DocumentUntouched = 8,
};

// The command-line program's order of events, with signals sent at the two moments where one
// could be lost: while the run is being prepared (before its request is published), and between
// publishing and the start of the run (which must not reset the request). Each case runs in a
// child process: the handlers and what they counted belong to the process.
int runWithSignals(const fs::path& folder, const std::vector<int>& beforePublishing,
                   const std::vector<int>& beforeTheRun) {
    const pid_t child = ::fork();
    if (child != 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    StopSignals::install();
    for (const int signal : beforePublishing)
        ::raise(signal);
    FolderScan scan;
    StopSignals::publish(scan.State.Stop);
    for (const int signal : beforeTheRun)
        ::raise(signal);
    const std::vector<std::uint8_t> before = readBytes(folder / "a.doc");
    scan.RunScan(FromFilesystemPath(folder), u"*.doc", true);
    StopSignals::withdraw();
    int seen = 0;
    if (scan.State.Stop.stopped())
        seen |= Stopped;
    if (scan.State.Stop.givenUp())
        seen |= GivenUp;
    if (scan.State.FilesCounted == 0 && scan.State.FilesExamined == 0)
        seen |= NothingLookedAt;
    if (readBytes(folder / "a.doc") == before)
        seen |= DocumentUntouched;
    ::_exit(seen);
}

TEST(StopSignals, NoSignalIsLostBetweenTheHandlerAndTheRun) {
    struct Case {
        const char* name;
        std::vector<int> beforePublishing;
        std::vector<int> beforeTheRun;
        int expected;
    };
    const int untouched = NothingLookedAt | DocumentUntouched;
    const std::vector<Case> cases = {
        {"Ctrl+C between publishing and the run", {}, {SIGINT}, Stopped | untouched},
        {"Ctrl+C while the run is prepared", {SIGINT}, {}, Stopped | untouched},
        {"Ctrl+C on both sides", {SIGINT}, {SIGINT}, Stopped | GivenUp | untouched},
        {"SIGTERM between publishing and the run", {}, {SIGTERM}, Stopped | GivenUp | untouched},
        {"SIGHUP while the run is prepared", {SIGHUP}, {}, Stopped | GivenUp | untouched},
        {"no signal", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        writeBytes(dir / "a.doc", FixtureDocument::withFreeSectors(4));
        EXPECT_EQ(runWithSignals(dir.path(), c.beforePublishing, c.beforeTheRun), c.expected);
    }
}

} // namespace
} // namespace kelvamor
