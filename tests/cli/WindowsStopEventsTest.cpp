// The counterpart of StopSignalsTest on Windows: the console's control events, delivered to the
// program's handler as the system delivers them (in a thread of their own), at the two moments
// where one could be lost: while the run is being prepared (before its request is published), and
// between publishing and the start of the run (which must not reset the request). Each case runs
// in a child process, this program again: the handler and what it counted belong to the process.
#include "cli/StopSignals.h"
#include "compaction/FolderScan.h"
#include "compaction/StopRequest.h"
#include "support/NativePath.h"
#include "support/StopEvents.h"

#include "../compaction/FixtureDocument.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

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

struct Case {
    const char* name;
    std::vector<int> beforePublishing;
    std::vector<int> beforeTheRun;
    int expected;
};

constexpr int Untouched = NothingLookedAt | DocumentUntouched;
const std::vector<Case> Cases = {
    {"Ctrl+C between publishing and the run", {}, {CTRL_C_EVENT}, Stopped | Untouched},
    {"Ctrl+C while the run is prepared", {CTRL_C_EVENT}, {}, Stopped | Untouched},
    {"Ctrl+C on both sides", {CTRL_C_EVENT}, {CTRL_C_EVENT}, Stopped | GivenUp | Untouched},
    {"Ctrl+Break between publishing and the run", {}, {CTRL_BREAK_EVENT}, Stopped | GivenUp | Untouched},
    {"console closed while the run is prepared", {CTRL_CLOSE_EVENT}, {}, Stopped | GivenUp | Untouched},
    {"logoff between publishing and the run", {}, {CTRL_LOGOFF_EVENT}, Stopped | GivenUp | Untouched},
    {"no event", {}, {}, 0},
};

// The child's side: the command-line program's order of events, with the case's events delivered.
// Run only when the parent starts this program for it.
TEST(WindowsStopEvents, DISABLED_ChildCase) {
    const char* index = std::getenv("KELVAMOR_STOP_CASE");
    const char* folder = std::getenv("KELVAMOR_STOP_FOLDER");
    ASSERT_TRUE(index && folder);
    const Case& c = Cases.at(static_cast<std::size_t>(std::atoi(index)));
    const fs::path document = fs::path(folder) / "a.doc";
    StopSignals::install();
    for (const int event : c.beforePublishing)
        DeliverStopEvent(event);
    FolderScan scan;
    StopSignals::publish(scan.State.Stop);
    for (const int event : c.beforeTheRun)
        DeliverStopEvent(event);
    const std::vector<std::uint8_t> before = readBytes(document);
    scan.RunScan(FromFilesystemPath(fs::path(folder)), u"*.doc", true);
    StopSignals::withdraw();
    int seen = 0;
    if (scan.State.Stop.stopped())
        seen |= Stopped;
    if (scan.State.Stop.givenUp())
        seen |= GivenUp;
    if (scan.State.FilesCounted == 0 && scan.State.FilesExamined == 0)
        seen |= NothingLookedAt;
    if (readBytes(document) == before)
        seen |= DocumentUntouched;
    // The handler of a closed console may still hold its thread: the process ends here, at once.
    std::_Exit(seen);
}

// Runs case `index` in a child process; its exit status, or -1 when it did not end within a minute.
int runCase(std::size_t index, const fs::path& folder) {
    wchar_t self[MAX_PATH];
    if (::GetModuleFileNameW(nullptr, self, MAX_PATH) == 0)
        return -1;
    std::wstring commandLine =
        std::wstring(L"\"") + self +
        L"\" --gtest_also_run_disabled_tests --gtest_filter=WindowsStopEvents.DISABLED_ChildCase";
    ::SetEnvironmentVariableW(L"KELVAMOR_STOP_CASE", std::to_wstring(index).c_str());
    ::SetEnvironmentVariableW(L"KELVAMOR_STOP_FOLDER", folder.wstring().c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    const BOOL created =
        ::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started);
    ::SetEnvironmentVariableW(L"KELVAMOR_STOP_CASE", nullptr);
    ::SetEnvironmentVariableW(L"KELVAMOR_STOP_FOLDER", nullptr);
    if (!created)
        return -1;
    DWORD status = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(started.hProcess, 60'000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(started.hProcess, &status);
    else
        ::TerminateProcess(started.hProcess, static_cast<UINT>(-1));
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return static_cast<int>(status);
}

TEST(WindowsStopEvents, NoEventIsLostBetweenTheHandlerAndTheRun) {
    for (std::size_t index = 0; index < Cases.size(); ++index) {
        SCOPED_TRACE(Cases[index].name);
        test::TempDir dir;
        writeBytes(dir / "a.doc", FixtureDocument::withFreeSectors(4));
        EXPECT_EQ(runCase(index, dir.path()), Cases[index].expected);
    }
}

} // namespace
} // namespace kelvamor
