#include "compaction/FolderScan.h"

#include "compaction/DocumentCompactor.h"
#include "compaction/DocumentReplacement.h"

#include <memory>
#include <utility>

namespace kelvamor {

FolderScan::FolderScan()
    : walk_(State, {
                       .visitFile = [this](const std::u16string& fileName) { return VisitFile(fileName); },
                       .report = [this](FileResult result) { ReportInPlace(std::move(result)); },
                       .folderDone = [this] { reporter_.showResult(); },
                   }) {}

FolderScan::~FolderScan() = default;

void FolderScan::RunScan(const std::u16string& folder, const std::u16string& mask, bool includeSubfolders) {
    Run({folder}, mask, includeSubfolders);
}

void FolderScan::Run(const std::vector<std::u16string>& roots, const std::u16string& mask, bool includeSubfolders) {
    // Every way out, an exception included: the documents in hand stay as they were. (Those of
    // several jobs go with their work pass.)
    struct BatchesDropped {
        FolderScan& scan;
        ~BatchesDropped() {
            scan.ordered_.drop();
            scan.listed_.clear();
        }
    } dropped{*this};
    // A request made before the run began: nothing is looked at.
    if (State.Stop.stopped())
        return;
    State.IncludeSubfolders = includeSubfolders;
    State.FilesCounted = 0;
    State.FilesExamined = 0;
    State.CompoundFound = 0;
    State.BytesSaved = 0;
    State.Counting = true;
    listed_.clear();
    walk_.pass(roots, mask);
    if (State.Stop.stopped())
        return;
    State.Counting = false;
    walk_.pass(roots, mask);
    if (Jobs > 1)
        ParallelWorkPass(State, reporter_, Jobs, std::exchange(listed_, {})).run();
    else
        ordered_.placeRest();
}

void FolderScan::WalkFolder(const std::u16string& path, const std::u16string& mask) {
    walk_.walkFolder(path, mask);
}

bool FolderScan::VisitFile(const std::u16string& fileName) {
    if (!State.Counting && Jobs > 1) {
        // Handled by the workers once the walk is over.
        listed_.push_back({fileName, walk_.backupNameFor(fileName)});
    } else if (!State.Counting && !State.DryRun) {
        ordered_.collectPlaced();
        FileResult result;
        std::unique_ptr<DocumentReplacement> replacement =
            BeginReplacement(fileName, State, walk_.backupNameFor(fileName), result);
        if (replacement) {
            // Checked here: the thread that places a batch mostly waits for the disk, and the new
            // file is on its way to disk while the next documents are copied.
            if (replacement->verify())
                replacement->finish();
            ordered_.addDocument(std::move(replacement));
        } else {
            ordered_.add(std::move(result));
        }
        reporter_.showResult();
    } else {
        const FileResult result =
            ProcessFile(fileName, State, State.Counting ? std::u16string() : walk_.backupNameFor(fileName));
        if (!State.Counting && Hooks.FileProcessed)
            Hooks.FileProcessed(result);
        reporter_.showResult();
    }
    return !State.Stop.stopped();
}

void FolderScan::ReportInPlace(FileResult result) {
    // With several jobs results arrive in no particular order: nothing waits.
    if (Jobs > 1)
        reporter_.report(result);
    else
        ordered_.add(std::move(result));
}

} // namespace kelvamor
