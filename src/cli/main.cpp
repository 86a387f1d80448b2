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
#include "support/Console.h"
#include "support/FileError.h"
#include "support/NativePath.h"
#include "support/ProcessMemory.h"
#include "support/ReplacementFile.h"
#include "support/WideFiles.h"
#include "support/WideStrings.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace kelvamor;

// A line of the program's output.
void say(const std::string& line) {
    WriteText(StandardStream::Output, line + "\n");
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
    WriteText(StandardStream::Error, "kelvamor-compact: " + message + "\n");
}

int run(const CliOptions& options) {
    std::vector<std::string> paths = options.Paths;
    for (const std::string& list : options.FileLists) {
        if (!ReadFileList(list, options.NullSeparated ? '\0' : '\n', paths)) {
            complain(CliFormat("SCliCannotReadList", {EscapeForMessage(list)}));
            return ExitWrongUsage;
        }
    }
    std::vector<std::u16string> roots;
    for (const std::string& path : paths) {
        const std::u16string root = FromNativePath(path);
        if (!WideDirectoryExists(root) && !WideFileExists(root)) {
            // An empty argument is shown as the shell would take it, not as nothing at all.
            complain(CliFormat("SCliNoSuchPath", {path.empty() ? std::string("''") : EscapeForMessage(path)}));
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
    // Nor does a reader of our output that went away (the terminal's pipe): the report must still
    // be written, and writes to the pipe fail instead.
    StopSignals::install();
    // The report replaces its file only once it is complete, so a run that fails or is killed
    // leaves an earlier report as it was. Its temporary file is made now: a place where the report
    // cannot be written is found before any document is touched.
    std::optional<ReplacementFile> reportFile;
    if (!options.ReportFile.empty()) {
        try {
            reportFile.emplace(ToFilesystemPath(FromNativePath(options.ReportFile)));
        } catch (const EFileError&) {
            complain(CliFormat("SCliCannotWriteReport", {EscapeForMessage(options.ReportFile)}));
            return ExitWrongUsage;
        }
    }

    FolderScan scan;
    scan.State.DryRun = options.DryRun;
    scan.State.Verify = options.Verify;
    scan.State.BackupFolder = FromNativePath(options.BackupFolder);
    scan.Jobs = options.Jobs;
    RunReport report;
    ProgressLine progress(StandardStream::Error, !options.Quiet && IsTerminal(StandardStream::Error));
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
            complain(CliFormat("SCliCannotWriteReport", {EscapeForMessage(options.ReportFile)}));
            reportWritten = false;
        }
    }

    if (!options.Quiet) {
        for (const std::string& line : CliResultLines(scan.State))
            say(line);
        if (options.DryRun)
            say(CliText("SCliDryRun"));
        if (stopped)
            say(CliText("SCliStopped"));
    }
    // In the order of the report, whatever order parallel jobs finished in.
    std::sort(notCompacted.begin(), notCompacted.end(),
              [](const FileResult& a, const FileResult& b) { return ToNativePath(a.Name) < ToNativePath(b.Name); });
    std::sort(leftoversRemoved.begin(), leftoversRemoved.end(),
              [](const FileResult& a, const FileResult& b) { return ToNativePath(a.Name) < ToNativePath(b.Name); });
    if (options.ListFailures) {
        for (const FileResult& result : leftoversRemoved)
            say(CliFormat("SCliLeftoverRemoved",
                          {EscapeForMessage(ToNativePath(result.Name)), EscapeForMessage(result.Reason)}));
        for (const FileResult& result : notCompacted)
            if (result.Outcome == FileOutcome::LeftoverKept)
                say(CliFormat("SCliLeftoverKept",
                              {EscapeForMessage(ToNativePath(result.Name)), EscapeForMessage(result.Reason)}));
            else
                say(CliFormat(notExamined(result) ? "SCliNotExamined" : "SCliNotCompacted",
                              {CliText(outcomeKey(result.Outcome)), EscapeForMessage(ToNativePath(result.Name)),
                               EscapeForMessage(result.Reason)}));
    }
    FlushText(StandardStream::Output);
    if (stopped)
        return ExitStopped;
    return notCompacted.empty() && reportWritten ? ExitSuccess : ExitNotAllDone;
}

} // namespace

int main(int argc, char** argv) {
    KeepFreedMemoryForReuse();
    const std::vector<std::string> arguments = StartConsoleProgram(argc, argv);
    LoadCliLanguage();
    CliOptions options;
    try {
        options = ParseCliOptions(arguments);
    } catch (const ECliUsageError& error) {
        complain(error.Message);
        WriteText(StandardStream::Error, CliFormat("SCliTryHelp", {"kelvamor-compact"}) + "\n");
        return ExitWrongUsage;
    }
    if (options.Help) {
        WriteText(StandardStream::Output, CliUsageText());
        FlushText(StandardStream::Output);
        return ExitSuccess;
    }
    if (options.Version) {
        WriteText(StandardStream::Output, CliVersionText());
        FlushText(StandardStream::Output);
        return ExitSuccess;
    }
    return run(options);
}
