/*
 * Walks a run's starting points for one pass. pass resets the record of visited files, then for
 * each root either recurses through a folder with walkFolder or visits a directly named file, and
 * checks the stop request between roots. walkFolder removes and reports a folder's leftovers
 * first, then visits its mask-matching files, then descends into every subfolder. rootPrefix_ is
 * set per root before anything under it is visited, and backupNameFor cuts it from a file's name.
 */
#include "compaction/FolderWalk.h"

#include "compaction/FolderListing.h"
#include "compaction/Leftovers.h"
#include "compaction/ScanState.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"

namespace kelvamor {

FolderWalk::FolderWalk(const ScanState& state, Calls calls) : state_(state), calls_(std::move(calls)) {}

void FolderWalk::pass(const std::vector<std::u16string>& roots, const std::u16string& mask) {
    visited_.clear();
    for (const std::u16string& root : roots) {
        // A missing or unreadable folder simply contributes nothing.
        if (root.empty() || WideDirectoryExists(root)) {
            // Set before the walk so that backupNameFor, called while files under this root are
            // visited, takes names relative to it.
            rootPrefix_ = IncludeTrailingBackslash(root);
            walkFolder(rootPrefix_, mask);
        } else if (WideFileExists(root)) {
            // A document named directly is kept under its own name.
            rootPrefix_ = root.substr(0, root.size() - WideExtractFileName(root).size());
            reportLeftovers(rootPrefix_, WideExtractFileName(root));
            // Reached before by another way: neither counted nor examined again.
            if (visited_.firstVisit(root) && !calls_.visitFile(root))
                return;
        }
        if (state_.Stop.stopped())
            return;
    }
}

void FolderWalk::walkFolder(const std::u16string& path, const std::u16string& mask) {
    reportLeftovers(path, {});
    std::uint32_t failure = ERROR_SUCCESS;
    const std::vector<std::u16string> files = ListFolder(path, mask, EntryKind::Files, failure);
    if (failure != ERROR_SUCCESS) {
        reportUnlistedFolder(path, failure);
        return;
    }
    for (const std::u16string& name : files) {
        const std::u16string fileName = path + name;
        // A file seen before in this pass is skipped, and then only the stop request ends the
        // loop; on a first visit the caller's answer decides.
        if (visited_.firstVisit(fileName) ? !calls_.visitFile(fileName) : state_.Stop.stopped())
            return;
    }
    if (!state_.IncludeSubfolders)
        return;
    // Folders are listed with every name, whatever the mask; a failure here leaves this folder's
    // files already visited.
    const std::vector<std::u16string> folders = ListFolder(path, u"*.*", EntryKind::Folders, failure);
    if (failure != ERROR_SUCCESS) {
        reportUnlistedFolder(path, failure);
        return;
    }
    for (const std::u16string& name : folders) {
        walkFolder(path + name + PathDelimiter, mask);
        calls_.folderDone();
        if (state_.Stop.stopped())
            return;
    }
}

std::u16string FolderWalk::backupNameFor(const std::u16string& fileName) const {
    if (state_.BackupFolder.empty() || state_.DryRun)
        return {};
    // Names come from directory listings below the starting folder, so the relative part holds
    // no ".." and cannot lead out of the backup folder.
    const std::u16string relative = fileName.compare(0, rootPrefix_.size(), rootPrefix_) == 0
                                        ? fileName.substr(rootPrefix_.size())
                                        : WideExtractFileName(fileName);
    return IncludeTrailingBackslash(state_.BackupFolder) + relative;
}

void FolderWalk::reportUnlistedFolder(const std::u16string& path, std::uint32_t error) {
    if (state_.Counting)
        return;
    FileResult result;
    // The trailing separator is dropped, except from a one-character path.
    result.Name = path.size() > 1 && path.back() == PathDelimiter ? path.substr(0, path.size() - 1) : path;
    result.Outcome = error == ERROR_FILENAME_EXCED_RANGE ? FileOutcome::PathTooLong : FileOutcome::UnreadableFolder;
    result.Reason = ListingFailureText(error);
    result.Folder = true;
    calls_.report(std::move(result));
}

void FolderWalk::reportLeftovers(const std::u16string& folder, const std::u16string& documentName) {
    // Only the work pass of a run that changes files removes anything.
    if (state_.Counting || state_.DryRun)
        return;
    for (FileResult& result : RemoveLeftovers(folder, documentName))
        calls_.report(std::move(result));
}

} // namespace kelvamor
