#include "cli/CliOptions.h"
#include "cli/ProgressLine.h"
#include "compaction/DocumentTypes.h"
#include "compaction/FolderScan.h"
#include "compaction/ScanResult.h"
#include "support/NativePath.h"
#include "support/WideFiles.h"
#include "support/WideStrings.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace kelvamor;

std::atomic<bool>* stopFlag = nullptr;

extern "C" void requestStop(int) {
    if (stopFlag)
        stopFlag->store(true);
}

const char* outcomeText(FileOutcome outcome) {
    switch (outcome) {
    case FileOutcome::SkippedLocked:
        return "in use";
    case FileOutcome::SkippedReadOnly:
        return "read-only";
    case FileOutcome::Damaged:
        return "damaged";
    default:
        return "failed";
    }
}

int run(const CliOptions& options) {
    std::vector<std::u16string> roots;
    for (const std::string& path : options.Paths) {
        const std::u16string root = FromNativePath(path);
        if (!WideDirectoryExists(root) && !WideFileExists(root)) {
            std::fprintf(stderr, "kelvamor-compact: %s: no such folder or file\n", path.c_str());
            return 2;
        }
        roots.push_back(root);
    }

    FolderScan scan;
    scan.State.DryRun = options.DryRun;
    ProgressLine progress(stderr, !options.Quiet && ::isatty(STDERR_FILENO));
    std::string currentFile;
    std::vector<FileResult> notCompacted;
    scan.Hooks.ShowResult = [&] { progress.update(scan.State, currentFile); };
    scan.Hooks.FileProcessed = [&](const FileResult& result) {
        currentFile = ToNativePath(result.Name);
        if (result.NotCompacted())
            notCompacted.push_back(result);
    };

    stopFlag = &scan.State.StopRequested;
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    const bool stopped = [&] {
        scan.Run(roots, std::u16string(DocumentMask(options.DocumentType)), options.IncludeSubfolders);
        return scan.State.StopRequested.load();
    }();
    stopFlag = nullptr;
    progress.finish();

    if (!options.Quiet) {
        for (const std::u16string& line : ResultLines(scan.State, ResultPrefixes{}))
            std::printf("%s\n", WideToUtf8(line).c_str());
        if (options.DryRun)
            std::printf("Dry run: no document was changed.\n");
        if (stopped)
            std::printf("Stopped before the end.\n");
    }
    if (options.ListFailures)
        for (const FileResult& result : notCompacted)
            std::printf("not compacted (%s): %s: %s\n", outcomeText(result.Outcome), ToNativePath(result.Name).c_str(),
                        result.Reason.c_str());
    std::fflush(stdout);
    return notCompacted.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    CliOptions options;
    try {
        options = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const ECliUsageError& error) {
        std::fprintf(stderr, "kelvamor-compact: %s\nTry 'kelvamor-compact --help' for more information.\n",
                     error.Message.c_str());
        return 2;
    }
    if (options.Help) {
        std::fputs(CliUsageText().c_str(), stdout);
        return 0;
    }
    return run(options);
}
