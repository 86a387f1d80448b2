#include "compaction/DocumentCompactor.h"

#include "compaction/AbandonFlag.h"
#include "compaction/DocumentBackup.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/OfficeLock.h"
#include "compaction/PendingReplacement.h"
#include "compaction/ReplacedFileRelease.h"
#include "compaction/Storage.h"
#include "compaction/SystemResult.h"
#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/Constants.h"
#include "compaction/cfb/TreeDigest.h"
#include "support/FileError.h"
#include "support/FindRecord.h"
#include "support/HeldFile.h"
#include "support/NativePath.h"
#include "support/WideFiles.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

namespace kelvamor {

namespace {

// Read/write, exclusive, direct: the only way documents and temporaries are opened here.
constexpr std::uint8_t ReadWriteAccess = 2;
constexpr std::uint8_t ShareExclusive = 0;

FileOutcome outcomeOf(const ECDStorageError& error) {
    namespace result = cfb::result;
    switch (error.Code) {
    case result::AccessDenied:
        return FileOutcome::SkippedReadOnly;
    case result::ShareViolation:
    case result::LockViolation:
        return FileOutcome::SkippedLocked;
    case result::DocfileCorrupt:
    case result::InvalidHeader:
    case result::InvalidName:
    case result::ReadFault: // the engine's word for a structure that points past the file's end
        return FileOutcome::Damaged;
    case result::NotCurrent:
        return FileOutcome::ChangedDuringCompaction;
    case result::InvalidOwner:
        return FileOutcome::SkippedOwner;
    default:
        return FileOutcome::Failed;
    }
}

std::string reasonOf(const ECDStorageError& error) {
    return error.Detail.empty() ? error.Message : error.Message + " (" + error.Detail + ")";
}

// The directory entry's size, for a file that cannot be opened.
std::optional<TFindData> directoryEntry(const std::u16string& fileName) {
    TFindRecord record;
    const bool found = WideFindFirst(fileName, record);
    WideFindClose(record);
    if (!found)
        return std::nullopt;
    return record.FindData;
}

void recordFailure(const ECDStorageError& error, FileResult& result) {
    result.Outcome = outcomeOf(error);
    result.Reason = reasonOf(error);
    if (AbandonRequested()) {
        result.Outcome = FileOutcome::Failed;
        result.Reason = "abandoned at the user's request; left as it was";
    }
}

// Opens the document once for everything that follows; a file that cannot be opened at all is
// reported as the storage layer reports a failed open.
std::unique_ptr<HeldFile> holdDocument(const std::u16string& fileName) {
    notifyFileOpened(fileName);
    try {
        return std::make_unique<HeldFile>(HeldFile::open(ToFilesystemPath(fileName)));
    } catch (const EFileError& error) {
        const cfb::HResult code = StorageResultFromErrno(error.ErrorNumber, FileOperation::Open);
        throw ECDStorageError("root storage open failed: " + SysErrorText(code), code, error.Message);
    }
}

// Whether the first bytes are the signature; EFileError when they cannot be read.
bool hasSignature(HeldFile& document) {
    std::array<std::uint8_t, cfb::Signature.size()> head{};
    return document.file().readAt(0, head) == head.size() && head == cfb::Signature;
}

// What to say about a file that cannot be opened, by the system's error number; NotCompound for
// what is no document at all (gone since it was listed, not a regular file).
FileOutcome outcomeOfFailedOpen(int errorNumber) {
    switch (errorNumber) {
    case ENAMETOOLONG:
        return FileOutcome::PathTooLong;
    case ENOENT:
    case EINVAL:
        return FileOutcome::NotCompound;
    default:
        return FileOutcome::Unreadable;
    }
}

// The reason a held compound document may not be replaced at all, or empty.
std::string reasonToLeave(const HeldFile& document, FileOutcome& outcome) {
    if (document.lock() != HeldFile::Lock::Exclusive) {
        outcome = FileOutcome::SkippedLocked;
        return "in use by another handle of the program";
    }
    if (!document.writable()) {
        outcome = FileOutcome::SkippedReadOnly;
        return "read-only: no write permission";
    }
    if (document.identity().links > 1) {
        outcome = FileOutcome::SkippedHardLinked;
        return "has " + std::to_string(document.identity().links) +
               " hard links; a new file would split them and rewriting it in place could not survive a crash";
    }
    return {};
}

// Everything up to the read-back check, the flush and the swap: the copy straight into the new
// file and the backup. Null when the document's copy would be the document itself, byte for byte:
// then nothing is written at all.
// The pending replacement refers to held, which the caller moves into it.
std::unique_ptr<PendingReplacement> prepareReplacement(HeldFile& held, const CompactionSettings& settings) {
    auto pending = std::make_unique<PendingReplacement>();
    cfb::Clsid classId{};
    TRootStorage source(held, ReadWriteAccess, ShareExclusive, false, false);
    source.GetClassId(classId);
    if (source.MatchesOwnCopy())
        return nullptr;
    pending->Destination = std::make_unique<TRootStorage>(held, ReadWriteAccess, ShareExclusive, false, true);
    TRootStorage& destination = *pending->Destination;
    destination.SetClassId(classId);
    // The digest of the original is taken from its bytes on their way into the new file: no second
    // read and no second copy. The new file is read back later, before it is flushed.
    if (settings.Verify)
        pending->Original = std::make_unique<cfb::TreeDigest>();
    source.CopyTo(destination, pending->Original.get());
    // The backup is made while the document is still held: it is exactly what was compacted. It
    // goes again unless the document is replaced.
    if (!settings.BackupName.empty())
        pending->Backup = source.Backup(settings.BackupName);
    return pending;
}

// The read-back check, once.
void verify(PendingReplacement& pending) {
    if (!pending.Original)
        return;
    pending.Destination->Verify(*pending.Original);
    pending.Original.reset();
}

void swapIn(PendingReplacement& pending, bool syncFolder) {
    verify(pending);
    pending.Destination->Prepare(); // nothing to do when already flushed
    pending.Destination->Swap(syncFolder);
    if (pending.Backup)
        pending.Backup->keep();
}

} // namespace

bool IsCompoundFile(const std::u16string& fileName) {
    notifyFileOpened(fileName);
    TFileHandle file = WideCreateFile(fileName, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL);
    if (!file.valid())
        return false;
    std::array<std::uint8_t, cfb::Signature.size()> head{};
    const std::int64_t got = file.read(head.data(), head.size());
    file.close();
    return got == static_cast<std::int64_t>(head.size()) && head == cfb::Signature;
}

void CompactDocument(const std::u16string& fileName, const CompactionSettings& settings) {
    std::unique_ptr<HeldFile> document = holdDocument(fileName);
    std::unique_ptr<PendingReplacement> pending = prepareReplacement(*document, settings);
    if (!pending) {
        document->restoreAccessTime();
        return;
    }
    swapIn(*pending, true);
    pending.reset();
    ReplacedFileRelease::hand(std::move(document));
}

std::uint64_t MeasureCompaction(const std::u16string& fileName) {
    std::unique_ptr<HeldFile> document = holdDocument(fileName);
    TRootStorage source(*document, ReadWriteAccess, ShareExclusive, false, false);
    const std::uint64_t size = source.MeasureCopy();
    document->restoreAccessTime();
    return size;
}

std::unique_ptr<PendingReplacement> ExamineFileUpToSwap(const std::u16string& fileName, const ScanState& state,
                                                        const std::u16string& backupName, FileResult& result) {
    result = FileResult();
    result.Name = fileName;
    result.Outcome = FileOutcome::NotCompound;
    const ScopedAbandonFlag abandon(&state.AbandonRequested);
    // One bad file never stops a run: whatever goes wrong is recorded and the run goes on.
    try {
        std::unique_ptr<HeldFile> document;
        std::uint64_t heldOrder = 0;
        try {
            notifyFileOpened(fileName);
            document = std::make_unique<HeldFile>(HeldFile::open(ToFilesystemPath(fileName)));
            // Counted after the open: a document with a smaller number was opened before this one
            // was, and so before anything of this one was written.
            static std::atomic<std::uint64_t> documentsHeld{0};
            heldOrder = ++documentsHeld;
        } catch (const EFileError& error) {
            // Cannot be opened: its signature is unknown. Gone since it was listed, or not a regular
            // file, it is no document; otherwise the report says why it could not be looked at.
            if (const std::optional<TFindData> entry = directoryEntry(fileName))
                result.SizeBefore = result.SizeAfter = entry->FileSize;
            result.Outcome = outcomeOfFailedOpen(error.ErrorNumber);
            if (result.Outcome != FileOutcome::NotCompound)
                result.Reason = error.Message;
            return nullptr;
        }
        result.SizeBefore = result.SizeAfter = document->identity().size;
        // Held alone by another handle: not even its signature may be read.
        if (document->lock() == HeldFile::Lock::None) {
            result.Outcome = FileOutcome::LockedUnread;
            result.Reason = "in use by another instance of the program, which holds it alone; not read";
            return nullptr;
        }
        bool compound = false;
        try {
            compound = hasSignature(*document);
        } catch (const EFileError& error) {
            result.Outcome = FileOutcome::Unreadable;
            result.Reason = error.Message;
            document->restoreAccessTime();
            return nullptr;
        }
        if (!compound) {
            document->restoreAccessTime();
            return nullptr;
        }
        result.Compound = true;
        try {
            std::string reason;
            if (IsOpenInOfficeProgram(fileName)) {
                result.Outcome = FileOutcome::SkippedLocked;
                reason = "open in an office program (its lock file is beside it)";
            } else {
                reason = reasonToLeave(*document, result.Outcome);
            }
            if (!reason.empty()) {
                result.Reason = reason;
            } else if (state.DryRun) {
                TRootStorage source(*document, ReadWriteAccess, ShareExclusive, false, false);
                result.SizeAfter = source.MeasureCopy();
                result.Outcome =
                    result.SizeAfter == result.SizeBefore ? FileOutcome::AlreadyMinimal : FileOutcome::Compacted;
            } else {
                std::unique_ptr<PendingReplacement> pending = prepareReplacement(*document, {state.Verify, backupName});
                if (!pending) {
                    result.Outcome = FileOutcome::AlreadyMinimal;
                    document->restoreAccessTime();
                    return nullptr;
                }
                pending->Document = std::move(document);
                pending->HeldOrder = heldOrder;
                pending->Result = result;
                pending->Result.SizeAfter = pending->Destination->Size();
                pending->Result.Outcome = pending->Result.SizeAfter == result.SizeBefore ? FileOutcome::AlreadyMinimal
                                                                                         : FileOutcome::Compacted;
                result.Outcome = FileOutcome::Failed;
                result.Reason = "not yet put in place";
                return pending;
            }
        } catch (const ECDStorageError& error) {
            recordFailure(error, result);
            // A document another program was writing while it was read may look damaged only for
            // that reason: the user is told what happened.
            if (result.Outcome == FileOutcome::Damaged && document->changedSinceOpened()) {
                result.Outcome = FileOutcome::ChangedDuringCompaction;
                result.Reason = "changed by another program while it was read (" + result.Reason + ")";
            }
        }
        document->restoreAccessTime();
    } catch (const std::exception& error) {
        result.Outcome = FileOutcome::Failed;
        result.Reason = error.what();
    } catch (...) {
        result.Outcome = FileOutcome::Failed;
        result.Reason = "unknown failure";
    }
    return nullptr;
}

namespace {

// A pending replacement that cannot go on: the document stays, and the result says why.
void dropPending(PendingReplacement& pending, const std::string& reason, FileOutcome outcome) {
    pending.Result.Outcome = outcome;
    pending.Result.Reason = reason;
    pending.Result.SizeAfter = pending.Result.SizeBefore;
    pending.Destination.reset();
    pending.Backup.reset();
}

template <typename Step> bool runStep(PendingReplacement& pending, Step&& step) {
    if (!pending.Destination)
        return false; // dropped at an earlier step
    try {
        step();
        return true;
    } catch (const ECDStorageError& error) {
        FileResult failed = pending.Result;
        recordFailure(error, failed);
        dropPending(pending, failed.Reason, failed.Outcome);
    } catch (const std::exception& error) {
        dropPending(pending, error.what(), FileOutcome::Failed);
    }
    return false;
}

} // namespace

bool VerifyReplacement(PendingReplacement& pending) {
    if (runStep(pending, [&] { verify(pending); }))
        return true;
    if (pending.Document)
        pending.Document->restoreAccessTime(); // left as it was
    return false;
}

bool SwapReplacement(PendingReplacement& pending) {
    return runStep(pending, [&] {
        verify(pending);                // done already when flushed by FlushReplacement(s)
        pending.Destination->Prepare(); // nothing to do when flushed already
        pending.Destination->Swap(false);
    });
}

FileResult SettleReplacement(PendingReplacement& pending) {
    if (runStep(pending, [&] { pending.Destination->Settle(); })) {
        if (pending.Backup)
            pending.Backup->keep();
        pending.Destination.reset();
        pending.Backup.reset();
        ReplacedFileRelease::hand(std::move(pending.Document));
    }
    return pending.Result;
}

bool StartFlushingReplacement(PendingReplacement& pending) {
    if (pending.Started)
        return static_cast<bool>(pending.Destination);
    // Checked before its times are set: reading it back afterwards would move its access time.
    pending.Started = VerifyReplacement(pending) && runStep(pending, [&] { pending.Destination->Prepare(false); });
    return pending.Started;
}

namespace {

// A flush to disk of new files that failed with code.
ECDStorageError flushFailure(cfb::HResult code, const std::string& detail) {
    return ECDStorageError("root storage release failed: " + SysErrorText(code), code, detail);
}

} // namespace

bool FlushReplacement(PendingReplacement& pending) {
    return runStep(pending, [&] {
        verify(pending);
        try {
            if (flushHookInstalled())
                notifyBeforeFlush({pending.Result.Name});
        } catch (const cfb::CfbError& error) {
            throw flushFailure(error.code(), error.what());
        }
        pending.Destination->Prepare();
    });
}

namespace {

// Flushes the whole file system of a group of replacements whose documents are on it; false when
// it cannot be flushed that way (nothing done then). The flush also writes what other programs
// left pending on that file system; measured with 800 MB of that waiting, one flush per batch
// still cost less than one flush per new file (which then competes with that writeback).
bool flushFileSystemOf(const std::vector<PendingReplacement*>& group) {
    PendingReplacement& first = **std::min_element(
        group.begin(), group.end(), [](const auto* a, const auto* b) { return a->HeldOrder < b->HeldOrder; });
    FileDescriptor& witness = first.Document->file();
    if (!witness.fileSystemSyncReliable())
        return false;
    std::optional<ECDStorageError> failure;
    try {
        if (flushHookInstalled()) {
            std::vector<std::u16string> names;
            for (const PendingReplacement* pending : group)
                names.push_back(pending->Result.Name);
            notifyBeforeFlush(names);
        }
        if (!witness.syncFileSystem())
            return false;
    } catch (const EFileError& error) {
        failure = flushFailure(StorageResultFromErrno(error.ErrorNumber, FileOperation::Write), error.Message);
    } catch (const cfb::CfbError& error) {
        failure = flushFailure(error.code(), error.what());
    }
    for (PendingReplacement* pending : group) {
        if (!failure) {
            pending->Destination->FlushedWithFileSystem();
            continue;
        }
        // Which of the new files the failed flush lost is unknown: none of them goes in.
        FileResult failed = pending->Result;
        recordFailure(*failure, failed);
        dropPending(*pending, failed.Reason, failed.Outcome);
    }
    return true;
}

} // namespace

void FlushReplacements(const std::vector<PendingReplacement*>& replacements) {
    std::vector<std::vector<PendingReplacement*>> byFileSystem;
    for (PendingReplacement* pending : replacements) {
        // A new file that differs from its document is neither flushed nor swapped in.
        if (!VerifyReplacement(*pending))
            continue;
        const std::uint64_t device = pending->Document->identity().device;
        const auto group = std::find_if(byFileSystem.begin(), byFileSystem.end(), [&](const auto& members) {
            return members.front()->Document->identity().device == device;
        });
        if (group == byFileSystem.end())
            byFileSystem.push_back({pending});
        else
            group->push_back(pending);
    }
    for (const std::vector<PendingReplacement*>& group : byFileSystem)
        if (group.size() == 1 || !flushFileSystemOf(group))
            for (PendingReplacement* pending : group)
                FlushReplacement(*pending);
}

FileResult FinishReplacement(PendingReplacement& pending) {
    const bool replaced = VerifyReplacement(pending) && runStep(pending, [&] { swapIn(pending, true); });
    pending.Destination.reset();
    pending.Backup.reset();
    if (replaced)
        ReplacedFileRelease::hand(std::move(pending.Document));
    return pending.Result;
}

FileResult ExamineFile(const std::u16string& fileName, const ScanState& state, const std::u16string& backupName) {
    FileResult result;
    std::unique_ptr<PendingReplacement> pending = ExamineFileUpToSwap(fileName, state, backupName, result);
    if (!pending)
        return result;
    const ScopedAbandonFlag abandon(&state.AbandonRequested);
    return FinishReplacement(*pending);
}

void CountResult(const FileResult& result, ScanState& state) {
    if (result.Folder)
        return;
    if (result.Compound) {
        state.BytesSaved += result.BytesSaved();
        CountOne(state.CompoundFound);
    }
    CountOne(state.FilesExamined);
}

FileResult ProcessFile(const std::u16string& fileName, ScanState& state, const std::u16string& backupName) {
    if (state.Counting) {
        CountOne(state.FilesCounted);
        FileResult result;
        result.Name = fileName;
        result.Outcome = FileOutcome::Counted;
        return result;
    }
    FileResult result = ExamineFile(fileName, state, backupName);
    CountResult(result, state);
    return result;
}

} // namespace kelvamor
