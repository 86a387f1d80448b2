#pragma once

#include "compaction/FileResult.h"
#include "compaction/VisitedFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace kelvamor {

struct ScanState;

// One pass of a run over its starting points: a folder is walked with the mask, a file named
// directly is visited whatever its name, a missing starting point contributes nothing. A folder's
// matching files come before its subfolders, subfolders are visited depth first (when the run
// includes them), and the mask never limits which folders are entered. Each file is visited once
// per pass however many ways lead to it (it owns the pass's VisitedFiles). In the work pass of a
// run that changes files, what interrupted runs left in a folder (or beside a document named
// directly) is removed where proven not needed and reported before that folder's files are
// visited (see Leftovers.h); a folder that cannot be listed is reported in the work pass too.
//
// It reads the run's state (which pass, dry run, subfolders, the stop request, the backup folder)
// and changes none of it; what a visit does is the caller's (Calls). Used by one thread at a time.
class FolderWalk {
public:
    struct Calls {
        // A file reached for the first time in this pass; false when the pass is to end.
        std::function<bool(const std::u16string& fileName)> visitFile;
        // A leftover found or a folder that could not be listed, in its place among the files.
        std::function<void(FileResult result)> report;
        // After each subfolder, before the stop request is looked at.
        std::function<void()> folderDone;
    };

    FolderWalk(const ScanState& state, Calls calls);

    // One pass over the starting points, in order; the files visited by a pass before are
    // forgotten first.
    void pass(const std::vector<std::u16string>& roots, const std::u16string& mask);
    // One folder (path ends in the separator), recursively when the run includes subfolders.
    void walkFolder(const std::u16string& path, const std::u16string& mask);
    // Where the original of fileName is kept (under its path relative to the starting point it
    // was found under), or empty when the run keeps no backups.
    std::u16string backupNameFor(const std::u16string& fileName) const;

private:
    void reportUnlistedFolder(const std::u16string& path, std::uint32_t error);
    // Only that of documentName when given.
    void reportLeftovers(const std::u16string& folder, const std::u16string& documentName);

    const ScanState& state_;
    Calls calls_;
    std::u16string rootPrefix_; // the starting folder the file in hand was found under
    VisitedFiles visited_;      // by the pass in hand: a file reached again is not visited again
};

} // namespace kelvamor
