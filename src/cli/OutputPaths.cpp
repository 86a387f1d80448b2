#include "cli/OutputPaths.h"

#include "cli/CliTexts.h"
#include "cli/EscapedText.h"
#include "compaction/DocumentCompactor.h"
#include "compaction/DocumentTypes.h"
#include "support/FileMask.h"
#include "support/NativePath.h"
#include "support/WidePaths.h"

#include <filesystem>

namespace kelvamor {

namespace {

namespace fs = std::filesystem;

// The program's names are in the form ToNativePath gives (UTF-8 on Windows, whose std::filesystem
// would read a narrow string in the ANSI code page).
fs::path pathOf(const std::string& name) {
    return ToFilesystemPath(FromNativePath(name));
}

// The absolute path with every link and "." or ".." resolved as far as the path exists, so that
// two spellings of one place compare equal.
fs::path resolved(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(pathOf(path), error);
    if (error)
        return pathOf(path).lexically_normal();
    fs::path canonical = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : canonical;
}

// The path in the form in which two spellings of one name compare equal (case on Windows).
fs::path comparable(const fs::path& path) {
    return ToFilesystemPath(PathComparisonKey(FromFilesystemPath(path)));
}

bool isFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(pathOf(path), error);
}

// The steps from folder down to path, or -1 when path is not below folder.
int depthBelow(const fs::path& path, const fs::path& folder) {
    const fs::path relative = comparable(path).lexically_relative(comparable(folder));
    if (relative.empty() || *relative.begin() == "..")
        return -1;
    int depth = 0;
    for (const fs::path& part : relative)
        if (!part.empty() && part != ".")
            ++depth;
    return depth;
}

bool examinedByRun(const fs::path& file, const CliOptions& options, const std::vector<std::string>& paths) {
    const TFileMask mask(DocumentMask(options.DocumentType));
    for (const std::string& path : paths) {
        const fs::path root = resolved(path);
        if (!isFolder(path)) {
            if (comparable(root) == comparable(file))
                return true;
            continue;
        }
        const int depth = depthBelow(file, root);
        if (depth < 1 || (depth > 1 && !options.IncludeSubfolders))
            continue;
        if (mask.matches(FromFilesystemPath(file.filename())))
            return true;
    }
    return false;
}

bool isCompoundDocument(const fs::path& file) {
    std::error_code error;
    return fs::is_regular_file(file, error) && IsCompoundFile(FromFilesystemPath(file));
}

} // namespace

void CheckOutputPaths(const CliOptions& options, const std::vector<std::string>& paths) {
    if (!options.ReportFile.empty()) {
        const fs::path report = resolved(options.ReportFile);
        const std::string shown = EscapeForMessage(options.ReportFile);
        if (isCompoundDocument(report))
            throw ECliUsageError(CliFormat("SCliReportIsDocument", {shown}));
        if (examinedByRun(report, options, paths))
            throw ECliUsageError(CliFormat("SCliReportExamined", {shown}));
    }
    if (!options.BackupFolder.empty()) {
        const std::string shown = EscapeForMessage(options.BackupFolder);
        std::error_code error;
        if (fs::exists(pathOf(options.BackupFolder), error) && !isFolder(options.BackupFolder))
            throw ECliUsageError(CliFormat("SCliBackupNotFolder", {shown}));
        const fs::path backup = resolved(options.BackupFolder);
        for (const std::string& path : paths)
            if (isFolder(path) && depthBelow(backup, resolved(path)) >= 0)
                throw ECliUsageError(CliFormat("SCliBackupInsideFolder", {shown, EscapeForMessage(path)}));
    }
}

} // namespace kelvamor
