#include "cli/CliOptions.h"
#include "cli/CliTexts.h"
#include "cli/FileList.h"
#include "cli/ProgressLine.h"
#include "cli/RunReport.h"
#include "compaction/DocumentTypes.h"
#include "compaction/FolderScan.h"
#include "compaction/ScanResult.h"
#include "support/NativePath.h"
#include "support/WideFiles.h"
#include "support/WideStrings.h"

#include <algorithm>
#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace kelvamor;

std::atomic<bool>* stopFlag = nullptr;
std::atomic<bool>* abandonFlag = nullptr;

// The first signal stops after the documents in hand; the next one gives those up at once. Both
// only set lock-free flags that the run tests between pieces of work.
extern "C" void requestStop(int) {
    if (!stopFlag || !abandonFlag)
        return;
    if (stopFlag->exchange(true))
        abandonFlag->store(true);
}

// A backup folder inside a folder being scanned would have its backups walked, compacted and
// backed up again.
bool insideFolder(const std::string& path, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path inner = fs::weakly_canonical(fs::absolute(path, error), error);
    const fs::path outer = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error)
        return false;
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end())
            break; // the trailing separator of a folder name
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

const char* outcomeKey(FileOutcome outcome) {
    switch (outcome) {
    case FileOutcome::SkippedLocked:
        return "SCliOutcomeInUse";
    case FileOutcome::SkippedReadOnly:
        return "SCliOutcomeReadOnly";
    case FileOutcome::Damaged:
        return "SCliOutcomeDamaged";
    case FileOutcome::ChangedDuringCompaction:
        return "SCliOutcomeChanged";
    case FileOutcome::SkippedHardLinked:
        return "SCliOutcomeHardLinked";
    default:
        return "SCliOutcomeFailed";
    }
}

// "kelvamor-compact: " and the message, on standard error.
void complain(const std::string& message) {
    std::fprintf(stderr, "kelvamor-compact: %s\n", message.c_str());
}

int run(const CliOptions& options) {
    std::vector<std::string> paths = options.Paths;
    for (const std::string& list : options.FileLists) {
        if (!ReadFileList(list, options.NullSeparated ? '\0' : '\n', paths)) {
            complain(CliFormat("SCliCannotReadList", {list}));
            return 2;
        }
    }
    std::vector<std::u16string> roots;
    for (const std::string& path : paths) {
        const std::u16string root = FromNativePath(path);
        if (!WideDirectoryExists(root) && !WideFileExists(root)) {
            complain(CliFormat("SCliNoSuchPath", {path}));
            return 2;
        }
        roots.push_back(root);
        if (!options.BackupFolder.empty() && WideDirectoryExists(root) && insideFolder(options.BackupFolder, path)) {
            complain(CliFormat("SCliBackupInsideFolder", {options.BackupFolder, path}));
            return 2;
        }
    }
    std::ofstream reportFile;
    if (!options.ReportFile.empty()) {
        reportFile.open(options.ReportFile, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!reportFile) {
            complain(CliFormat("SCliCannotWriteReport", {options.ReportFile}));
            return 2;
        }
    }

    FolderScan scan;
    scan.State.DryRun = options.DryRun;
    scan.State.Verify = options.Verify;
    scan.State.BackupFolder = FromNativePath(options.BackupFolder);
    scan.Jobs = options.Jobs;
    RunReport report;
    ProgressLine progress(stderr, !options.Quiet && ::isatty(STDERR_FILENO));
    std::string currentFile;
    std::vector<FileResult> notCompacted;
    scan.Hooks.ShowResult = [&] { progress.update(scan.State, currentFile); };
    scan.Hooks.FileProcessed = [&](const FileResult& result) {
        currentFile = ToNativePath(result.Name);
        if (result.NotCompacted())
            notCompacted.push_back(result);
        if (reportFile.is_open())
            report.add(result);
    };

    stopFlag = &scan.State.StopRequested;
    abandonFlag = &scan.State.AbandonRequested;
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
    abandonFlag = nullptr;
    progress.finish();

    if (reportFile.is_open()) {
        report.write(reportFile, options.JsonReport ? ReportFormat::JsonLines : ReportFormat::Tsv, scan.State, stopped);
        reportFile.close();
        if (!reportFile) {
            complain(CliFormat("SCliCannotWriteReport", {options.ReportFile}));
            return 1;
        }
    }

    if (!options.Quiet) {
        for (const std::string& line : CliResultLines(scan.State))
            std::printf("%s\n", line.c_str());
        if (options.DryRun)
            std::printf("%s\n", CliText("SCliDryRun").c_str());
        if (stopped)
            std::printf("%s\n", CliText("SCliStopped").c_str());
    }
    // In the order of the report, whatever order parallel jobs finished in.
    std::sort(notCompacted.begin(), notCompacted.end(),
              [](const FileResult& a, const FileResult& b) { return ToNativePath(a.Name) < ToNativePath(b.Name); });
    if (options.ListFailures)
        for (const FileResult& result : notCompacted)
            std::printf("%s\n", CliFormat("SCliNotCompacted", {CliText(outcomeKey(result.Outcome)),
                                                                 ToNativePath(result.Name), result.Reason})
                                     .c_str());
    std::fflush(stdout);
    return notCompacted.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // The terminal's character set, for measuring the progress line; numbers and everything else
    // stay in the C locale.
    std::setlocale(LC_CTYPE, "");
    LoadCliLanguage();
    CliOptions options;
    try {
        options = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const ECliUsageError& error) {
        complain(error.Message);
        std::fprintf(stderr, "%s\n", CliFormat("SCliTryHelp", {"kelvamor-compact"}).c_str());
        return 2;
    }
    if (options.Help) {
        std::fputs(CliUsageText().c_str(), stdout);
        return 0;
    }
    if (options.Version) {
        std::fputs(CliVersionText().c_str(), stdout);
        return 0;
    }
    return run(options);
}
