#include "cli/CliOptions.h"
#include "cli/CliTexts.h"
#include "cli/EscapedText.h"
#include "cli/ExitStatus.h"
#include "cli/FileList.h"
#include "cli/OutputPaths.h"
#include "cli/ProgressLine.h"
#include "cli/RunReport.h"
#include "cli/StopSignals.h"
#include "compaction/DocumentTypes.h"
#include "compaction/FolderScan.h"
#include "compaction/ScanResult.h"
#include "support/FileError.h"
#include "support/NativePath.h"
#include "support/ReplacementFile.h"
#include "support/WideFiles.h"
#include "support/WideStrings.h"

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace kelvamor;

void handleSignal(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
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
    case FileOutcome::SkippedOwner:
        return "SCliOutcomeOwner";
    case FileOutcome::Unreadable:
        return "SCliOutcomeUnreadable";
    case FileOutcome::LockedUnread:
        return "SCliOutcomeLockedUnread";
    case FileOutcome::PathTooLong:
        return "SCliOutcomePathTooLong";
    case FileOutcome::UnreadableFolder:
        return "SCliOutcomeUnreadableFolder";
    default:
        return "SCliOutcomeFailed";
    }
}

// Files and folders the run could not look at, as opposed to documents it could not compact.
bool notExamined(const FileResult& result) {
    return result.Folder || result.Outcome == FileOutcome::Unreadable || result.Outcome == FileOutcome::LockedUnread ||
           result.Outcome == FileOutcome::PathTooLong;
}

// "kelvamor-compact: " and the message, on standard error.
void complain(const std::string& message) {
    std::fprintf(stderr, "kelvamor-compact: %s\n", message.c_str());
}

int run(const CliOptions& options) {
    std::vector<std::string> paths = options.Paths;
    for (const std::string& list : options.FileLists) {
        if (!ReadFileList(list, options.NullSeparated ? '\0' : '\n', paths)) {
            complain(CliFormat("SCliCannotReadList", {EscapeControlCharacters(list)}));
            return ExitWrongUsage;
        }
    }
    std::vector<std::u16string> roots;
    for (const std::string& path : paths) {
        const std::u16string root = FromNativePath(path);
        if (!WideDirectoryExists(root) && !WideFileExists(root)) {
            // An empty argument is shown as the shell would take it, not as nothing at all.
            complain(CliFormat("SCliNoSuchPath", {path.empty() ? std::string("''") : EscapeControlCharacters(path)}));
            return ExitWrongUsage;
        }
        roots.push_back(root);
    }
    try {
        CheckOutputPaths(options, paths);
    } catch (const ECliUsageError& error) {
        complain(error.Message);
        return ExitWrongUsage;
    }
    // From here on a signal no longer ends the program at once: the report's temporary file must go.
    StopSignals::install();
    // A reader of our output that went away (the terminal's pipe) must not end the run before the
    // report is written: writes to it fail instead.
    handleSignal(SIGPIPE, SIG_IGN);
    // The report replaces its file only once it is complete, so a run that fails or is killed
    // leaves an earlier report as it was. Its temporary file is made now: a place where the report
    // cannot be written is found before any document is touched.
    std::optional<ReplacementFile> reportFile;
    if (!options.ReportFile.empty()) {
        try {
            reportFile.emplace(options.ReportFile);
        } catch (const EFileError&) {
            complain(CliFormat("SCliCannotWriteReport", {EscapeControlCharacters(options.ReportFile)}));
            return ExitWrongUsage;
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
    std::vector<FileResult> leftoversRemoved;
    scan.Hooks.ShowResult = [&] { progress.update(scan.State, currentFile); };
    scan.Hooks.FileProcessed = [&](const FileResult& result) {
        currentFile = ToNativePath(result.Name);
        if (result.NotCompacted())
            notCompacted.push_back(result);
        else if (result.Outcome == FileOutcome::LeftoverRemoved)
            leftoversRemoved.push_back(result);
        if (reportFile)
            report.add(result);
    };

    StopSignals::publish(scan.State.Stop);
    scan.Run(roots, std::u16string(DocumentMask(options.DocumentType)), options.IncludeSubfolders);
    const bool stopped = scan.State.Stop.stopped();
    // The report is written all the same.
    StopSignals::withdraw();
    progress.finish();

    bool reportWritten = true;
    if (reportFile) {
        std::ostringstream text;
        report.write(text, options.JsonReport ? ReportFormat::JsonLines : ReportFormat::Tsv, scan.State, stopped);
        const std::string bytes = text.str();
        try {
            reportFile->writeAt(0, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            reportFile->commit();
        } catch (const EFileError&) {
            reportFile->abandon();
            complain(CliFormat("SCliCannotWriteReport", {EscapeControlCharacters(options.ReportFile)}));
            reportWritten = false;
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
    std::sort(leftoversRemoved.begin(), leftoversRemoved.end(),
              [](const FileResult& a, const FileResult& b) { return ToNativePath(a.Name) < ToNativePath(b.Name); });
    if (options.ListFailures) {
        for (const FileResult& result : leftoversRemoved)
            std::printf("%s\n", CliFormat("SCliLeftoverRemoved", {EscapeControlCharacters(ToNativePath(result.Name)),
                                                                  EscapeControlCharacters(result.Reason)})
                                    .c_str());
        for (const FileResult& result : notCompacted)
            if (result.Outcome == FileOutcome::LeftoverKept)
                std::printf("%s\n", CliFormat("SCliLeftoverKept", {EscapeControlCharacters(ToNativePath(result.Name)),
                                                                   EscapeControlCharacters(result.Reason)})
                                        .c_str());
            else
                std::printf("%s\n", CliFormat(notExamined(result) ? "SCliNotExamined" : "SCliNotCompacted",
                                              {CliText(outcomeKey(result.Outcome)),
                                               EscapeControlCharacters(ToNativePath(result.Name)),
                                               EscapeControlCharacters(result.Reason)})
                                        .c_str());
    }
    std::fflush(stdout);
    if (stopped)
        return ExitStopped;
    return notCompacted.empty() && reportWritten ? ExitSuccess : ExitNotAllDone;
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
        return ExitWrongUsage;
    }
    if (options.Help) {
        std::fputs(CliUsageText().c_str(), stdout);
        return ExitSuccess;
    }
    if (options.Version) {
        std::fputs(CliVersionText().c_str(), stdout);
        return ExitSuccess;
    }
    return run(options);
}
