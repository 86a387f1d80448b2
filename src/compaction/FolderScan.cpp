#include "compaction/FolderScan.h"

#include "compaction/AbandonFlag.h"
#include "compaction/DocumentCompactor.h"
#include "compaction/PendingReplacement.h"
#include "support/FileError.h"
#include "support/FindRecord.h"
#include "support/HeldFile.h"
#include "support/NativePath.h"
#include "support/TemporaryFile.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace kelvamor {

namespace {

enum class EntryKind { Files, Folders };

// The names of one folder's entries of a kind, in the order the system lists them. The list is
// taken whole before any of them is handled: compacting a document renames a new file into the
// folder, and a listing still open might then return that name a second time. `failure` is the
// system's error when the folder could not be listed (whole), else ERROR_SUCCESS; a folder with
// no matching entry, or one gone since it was seen, is no failure.
std::vector<std::u16string> ListFolder(const std::u16string& path, const std::u16string& mask, EntryKind kind,
                                       std::uint32_t& failure) {
    std::vector<std::u16string> names;
    TFindRecord record;
    failure = ERROR_SUCCESS;
    if (!WideFindFirst(path + mask, record)) {
        const std::uint32_t error = WideLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES && error != ERROR_PATH_NOT_FOUND)
            failure = error;
    } else {
        do {
            if (kind == EntryKind::Files) {
                // A folder whose name matches the mask is never handled as a file, and a file
                // named as our temporaries are (left by a run that was killed at the instant of a
                // swap) is never taken for a document.
                if (!record.IsDirectory && !TemporaryFile::IsTemporaryName(ToNativePath(record.Name)))
                    names.push_back(record.Name);
            } else if (record.IsDirectory && record.Name != u"." && record.Name != u"..") {
                // A link to a folder is not entered: a link loop would never end, and a link
                // to a folder outside the tree would take the run there.
                if ((record.FindData.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                    names.push_back(record.Name);
            }
        } while (WideFindNext(record));
        if (WideLastError() != ERROR_NO_MORE_FILES && WideLastError() != ERROR_SUCCESS)
            failure = WideLastError();
    }
    WideFindClose(record);
    return names;
}

// Why a folder could not be listed, for the report.
std::string listingFailure(std::uint32_t error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
        return "the folder cannot be listed or entered: permission denied; its files were not examined";
    case ERROR_FILENAME_EXCED_RANGE:
        return "the folder's path is longer than the system allows; its files were not examined";
    default:
        return "the folder cannot be listed (system error " + std::to_string(error) + "); its files were not examined";
    }
}

} // namespace

FolderScan::FolderScan() = default;
FolderScan::~FolderScan() = default;

void FolderScan::RunScan(const std::u16string& folder, const std::u16string& mask, bool includeSubfolders) {
    Run({folder}, mask, includeSubfolders);
}

void FolderScan::Run(const std::vector<std::u16string>& roots, const std::u16string& mask, bool includeSubfolders) {
    State.StopRequested = false;
    State.IncludeSubfolders = includeSubfolders;
    State.FilesCounted = 0;
    State.FilesExamined = 0;
    State.CompoundFound = 0;
    State.BytesSaved = 0;
    State.Counting = true;
    pending_.clear();
    Pass(roots, mask);
    if (!State.StopRequested) {
        State.Counting = false;
        try {
            Pass(roots, mask);
        } catch (...) {
            DropBatches(); // the documents in hand stay as they were
            throw;
        }
        if (Jobs > 1)
            ProcessInParallel();
        else
            CommitBatch();
    }
}

void FolderScan::ProcessInParallel() {
    std::vector<PendingFile> files = std::move(pending_);
    pending_.clear();
    std::atomic<std::size_t> next{0};
    std::mutex counting; // the state, the hooks, the batch and placing
    // One batch is placed at a time: a worker that finds the batch full while another one is being
    // placed waits, so that the documents held open stay bounded whatever the number of workers.
    std::condition_variable placed;
    bool placing = false;
    std::exception_ptr failure;
    auto work = [&] {
        try {
            for (;;) {
                if (State.StopRequested)
                    return;
                const std::size_t index = next.fetch_add(1);
                if (index >= files.size())
                    return;
                FileResult result;
                std::unique_ptr<PendingReplacement> pending =
                    ExamineFileUpToSwap(files[index].name, State, files[index].backupName, result);
                // Checked here, by as many workers as there are.
                if (pending)
                    StartFlushingReplacement(*pending);
                // A worker that fills the batch puts it in place while the others go on copying.
                std::vector<BatchEntry> full;
                {
                    std::unique_lock lock(counting);
                    if (pending)
                        JoinBatch(std::move(pending));
                    else
                        Report(result);
                    ShowResult();
                    if (BatchFull()) {
                        placed.wait(lock, [&] { return !placing; });
                        if (BatchFull()) { // not taken by another worker meanwhile
                            full = TakeBatch();
                            placing = true;
                        }
                    }
                }
                if (!full.empty()) {
                    struct PlacingEnds { // also when placing fails
                        std::mutex& lock;
                        std::condition_variable& placed;
                        bool& placing;
                        ~PlacingEnds() {
                            const std::lock_guard guard(lock);
                            placing = false;
                            placed.notify_all();
                        }
                    } ends{counting, placed, placing};
                    PlaceBatch(full);
                    const std::lock_guard lock(counting);
                    ReportBatch(full);
                }
            }
        } catch (...) {
            // Only the hooks or a lack of memory get here; the run stops as with one job.
            const std::lock_guard lock(counting);
            if (!failure)
                failure = std::current_exception();
            State.StopRequested = true;
        }
    };
    const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(Jobs), files.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    if (failure) {
        DropBatches(); // the documents in hand stay as they were
        std::rethrow_exception(failure);
    }
    CommitBatch();
}

void FolderScan::Pass(const std::vector<std::u16string>& roots, const std::u16string& mask) {
    for (const std::u16string& root : roots) {
        // A missing or unreadable folder simply contributes nothing.
        if (root.empty() || WideDirectoryExists(root)) {
            rootPrefix_ = IncludeTrailingBackslash(root);
            WalkFolder(rootPrefix_, mask);
        } else if (WideFileExists(root)) {
            // A document named directly is kept under its own name.
            rootPrefix_ = root.substr(0, root.size() - WideExtractFileName(root).size());
            if (!VisitFile(root))
                return;
        }
        if (State.StopRequested)
            return;
    }
}

void FolderScan::WalkFolder(const std::u16string& path, const std::u16string& mask) {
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
        if (State.StopRequested)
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

bool FolderScan::VisitFile(const std::u16string& fileName) {
    if (!State.Counting && Jobs > 1) {
        pending_.push_back({fileName, BackupNameFor(fileName)});
        return !State.StopRequested;
    }
    if (!State.Counting && !State.DryRun) {
        if (placing_.valid() && placing_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            FinishPlacing();
        FileResult result;
        std::unique_ptr<PendingReplacement> pending =
            ExamineFileUpToSwap(fileName, State, BackupNameFor(fileName), result);
        if (!pending && !ResultsWaiting()) {
            Report(result);
        } else if (!pending) {
            CountResult(result, State);
            batch_.push_back({nullptr, std::move(result), false});
        } else {
            // Checked here: the thread that places the batch mostly waits for the disk, and the
            // new file is on its way to disk while the next documents are copied.
            StartFlushingReplacement(*pending);
            JoinBatch(std::move(pending));
            if (BatchFull()) {
                // Placed while the next batch is copied: waiting for the disk and copying overlap.
                FinishPlacing();
                placed_ = TakeBatch();
                placing_ = std::async(std::launch::async, [this] { PlaceBatch(placed_); });
            }
        }
        ShowResult();
        return !State.StopRequested;
    }
    const FileResult result = ProcessFile(fileName, State, State.Counting ? std::u16string() : BackupNameFor(fileName));
    if (!State.Counting && Hooks.FileProcessed)
        Hooks.FileProcessed(result);
    ShowResult();
    return !State.StopRequested;
}

void FolderScan::ReportUnlistedFolder(const std::u16string& path, std::uint32_t error) {
    if (State.Counting)
        return;
    FileResult result;
    result.Name = path.size() > 1 && path.back() == PathDelimiter ? path.substr(0, path.size() - 1) : path;
    result.Outcome = error == ERROR_FILENAME_EXCED_RANGE ? FileOutcome::PathTooLong : FileOutcome::UnreadableFolder;
    result.Reason = listingFailure(error);
    result.Folder = true;
    // In its place among the results of one job, which wait in the batch until it is committed.
    if (!ResultsWaiting() || Jobs > 1)
        Report(result);
    else
        batch_.push_back({nullptr, std::move(result), false});
}

void FolderScan::Report(const FileResult& result) {
    CountResult(result, State);
    if (Hooks.FileProcessed)
        Hooks.FileProcessed(result);
}

void FolderScan::JoinBatch(std::unique_ptr<PendingReplacement> pending) {
    // Examined and found now; its bytes saved count once it is in place.
    CountOne(State.FilesExamined);
    CountOne(State.CompoundFound);
    batchBytes_ += pending->Result.SizeAfter;
    batch_.push_back({std::move(pending), {}, true});
    ++batchDocuments_;
}

bool FolderScan::BatchFull() const {
    return batchDocuments_ >= BatchDocuments || batchBytes_ >= BatchBytes;
}

std::vector<FolderScan::BatchEntry> FolderScan::TakeBatch() {
    std::vector<BatchEntry> batch = std::move(batch_);
    batch_.clear();
    batchBytes_ = 0;
    batchDocuments_ = 0;
    return batch;
}

bool FolderScan::ResultsWaiting() const {
    return !batch_.empty() || placing_.valid();
}

void FolderScan::FinishPlacing() {
    if (!placing_.valid())
        return;
    placing_.get();
    std::vector<BatchEntry> placed = std::move(placed_);
    placed_.clear();
    ReportBatch(placed);
    // Results of files visited since, with no document among them, need not wait any longer.
    if (!batch_.empty() && std::none_of(batch_.begin(), batch_.end(), [](const auto& e) { return e.replacement; }))
        ReportBatch(TakeBatch());
}

void FolderScan::DropBatches() noexcept {
    if (placing_.valid())
        placing_.wait();
    placing_ = {};
    placed_.clear();
    batch_.clear();
    batchBytes_ = 0;
    batchDocuments_ = 0;
}

void FolderScan::CommitBatch() {
    FinishPlacing();
    std::vector<BatchEntry> batch = TakeBatch();
    if (batch.empty())
        return;
    PlaceBatch(batch);
    ReportBatch(batch);
}

void FolderScan::PlaceBatch(std::vector<BatchEntry>& batch) const {
    const ScopedAbandonFlag abandon(&State.AbandonRequested);
    if (State.AbandonRequested) {
        for (BatchEntry& entry : batch) {
            if (entry.pending) {
                entry.result = entry.pending->Result;
                entry.result.Outcome = FileOutcome::Failed;
                entry.result.Reason = "abandoned at the user's request; left as it was";
                entry.result.SizeAfter = entry.result.SizeBefore;
                entry.pending.reset();
            }
        }
        return;
    }
    // Every new file checked and on disk first, by as few flushes as stay honest; only then does
    // any of them take a document's place. All are on their way to disk before the first flush
    // (started when they joined the batch).
    std::vector<PendingReplacement*> replacements;
    for (const BatchEntry& entry : batch)
        if (entry.pending && StartFlushingReplacement(*entry.pending))
            replacements.push_back(entry.pending.get());
    FlushReplacements(replacements);
    // The folders that got new names, by file system.
    struct Folders {
        FileDescriptor* onFileSystem = nullptr; // any file of it
        std::set<std::filesystem::path> paths;
    };
    std::map<std::uint64_t, Folders> folders;
    for (const BatchEntry& entry : batch) {
        if (entry.pending && SwapReplacement(*entry.pending)) {
            HeldFile& document = *entry.pending->Document;
            Folders& group = folders[document.identity().device];
            group.onFileSystem = &document.file();
            group.paths.insert(document.path().parent_path());
        }
    }
    // A failure here is not reported: the documents are replaced and their content is on disk;
    // only the new names may not be yet. Nothing to undo.
    for (auto& [device, group] : folders) {
        try {
            // Several folders of one file system: one flush of it all.
            if (group.paths.size() > 1 && group.onFileSystem->fileSystemSyncReliable() &&
                group.onFileSystem->syncFileSystem())
                continue;
        } catch (const EFileError&) {
            continue;
        }
        for (const std::filesystem::path& folder : group.paths) {
            try {
                syncFolder(folder);
            } catch (const EFileError&) {
            }
        }
    }
    for (BatchEntry& entry : batch) {
        if (entry.pending) {
            entry.result = SettleReplacement(*entry.pending);
            entry.pending.reset();
        }
    }
}

void FolderScan::ReportBatch(const std::vector<BatchEntry>& batch) {
    for (const BatchEntry& entry : batch) {
        if (entry.replacement)
            ReportPending(entry.result);
        else if (Hooks.FileProcessed)
            Hooks.FileProcessed(entry.result); // counted when it joined the batch
    }
    ShowResult();
}

void FolderScan::ReportPending(const FileResult& result) {
    State.BytesSaved += result.BytesSaved();
    if (Hooks.FileProcessed)
        Hooks.FileProcessed(result);
}

void FolderScan::ShowResult() {
    if (Hooks.ShowResult)
        Hooks.ShowResult();
}

} // namespace kelvamor
