#include "compaction/FolderScan.h"

#include "compaction/DocumentReplacement.h"
#include "compaction/FolderListing.h"
#include "compaction/Leftovers.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"

// The walk over the starting points and their folders (both passes).

namespace kelvamor {

void FolderScan::Pass(const std::vector<std::u16string>& roots, const std::u16string& mask) {
    visited_.clear();
    for (const std::u16string& root : roots) {
        // A missing or unreadable folder simply contributes nothing.
        if (root.empty() || WideDirectoryExists(root)) {
            rootPrefix_ = IncludeTrailingBackslash(root);
            WalkFolder(rootPrefix_, mask);
        } else if (WideFileExists(root)) {
            // A document named directly is kept under its own name.
            rootPrefix_ = root.substr(0, root.size() - WideExtractFileName(root).size());
            ReportLeftovers(rootPrefix_, WideExtractFileName(root));
            if (!VisitFile(root))
                return;
        }
        if (State.Stop.stopped())
            return;
    }
}

void FolderScan::WalkFolder(const std::u16string& path, const std::u16string& mask) {
    ReportLeftovers(path, {});
    std::uint32_t failure = ERROR_SUCCESS;
    const std::vector<std::u16string> files = ListFolder(path, mask, EntryKind::Files, failure);
    if (failure != ERROR_SUCCESS) {
        ReportUnlistedFolder(path, failure);
        return;
    }
    for (const std::u16string& name : files)
        if (!VisitFile(path + name))
            return;
    if (!State.IncludeSubfolders)
        return;
    const std::vector<std::u16string> folders = ListFolder(path, u"*.*", EntryKind::Folders, failure);
    if (failure != ERROR_SUCCESS) {
        ReportUnlistedFolder(path, failure);
        return;
    }
    for (const std::u16string& name : folders) {
        WalkFolder(path + name + PathDelimiter, mask);
        ShowResult();
        if (State.Stop.stopped())
            return;
    }
}

std::u16string FolderScan::BackupNameFor(const std::u16string& fileName) const {
    if (State.BackupFolder.empty() || State.DryRun)
        return {};
    // Names come from directory listings below the starting folder, so the relative part holds
    // no ".." and cannot lead out of the backup folder.
    const std::u16string relative = fileName.compare(0, rootPrefix_.size(), rootPrefix_) == 0
                                        ? fileName.substr(rootPrefix_.size())
                                        : WideExtractFileName(fileName);
    return IncludeTrailingBackslash(State.BackupFolder) + relative;
}

void FolderScan::ReportUnlistedFolder(const std::u16string& path, std::uint32_t error) {
    if (State.Counting)
        return;
    FileResult result;
    result.Name = path.size() > 1 && path.back() == PathDelimiter ? path.substr(0, path.size() - 1) : path;
    result.Outcome = error == ERROR_FILENAME_EXCED_RANGE ? FileOutcome::PathTooLong : FileOutcome::UnreadableFolder;
    result.Reason = ListingFailureText(error);
    result.Folder = true;
    ReportInPlace(std::move(result));
}

void FolderScan::ReportLeftovers(const std::u16string& folder, const std::u16string& documentName) {
    // Only the work pass of a run that changes files removes anything.
    if (State.Counting || State.DryRun)
        return;
    for (FileResult& result : RemoveLeftovers(folder, documentName))
        ReportInPlace(std::move(result));
}

void FolderScan::ReportInPlace(FileResult result) {
    // In its place among the results of one job, which wait in the batch until it is committed.
    if (!ResultsWaiting() || Jobs > 1)
        Report(result);
    else
        batch_.push_back({nullptr, std::move(result), false});
}

} // namespace kelvamor
