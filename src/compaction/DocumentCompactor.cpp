#include "compaction/DocumentCompactor.h"

#include "compaction/AbandonFlag.h"
#include "compaction/DocumentBackup.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/OfficeLock.h"
#include "compaction/Storage.h"
#include "compaction/cfb/Constants.h"
#include "compaction/cfb/TreeDigest.h"
#include "support/FindRecord.h"
#include "support/WideFiles.h"

#include <array>
#include <memory>
#include <optional>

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
    default:
        return FileOutcome::Failed;
    }
}

std::string reasonOf(const ECDStorageError& error) {
    return error.Detail.empty() ? error.Message : error.Message + " (" + error.Detail + ")";
}

// The three times of the directory entry, when there is one.
std::optional<TFindData> directoryEntry(const std::u16string& fileName) {
    TFindRecord record;
    const bool found = WideFindFirst(fileName, record);
    WideFindClose(record);
    if (!found)
        return std::nullopt;
    return record.FindData;
}

// The work pass for a file that carries the signature.
void handleCompoundFile(const std::u16string& fileName, const std::optional<TFindData>& entry, const ScanState& state,
                        const std::u16string& backupName, FileResult& result) {
    result.SizeBefore = WideFileSize(fileName);
    result.SizeAfter = result.SizeBefore;

    bool rewritten = false;
    if (IsOpenInOfficeProgram(fileName)) {
        result.Outcome = FileOutcome::SkippedLocked;
        result.Reason = "open in an office program (its lock file is beside it)";
    } else {
        try {
            if (state.DryRun) {
                result.SizeAfter = MeasureCompaction(fileName);
            } else {
                CompactDocument(fileName, {state.Verify, backupName});
                rewritten = true;
            }
        } catch (const ECDStorageError& error) {
            result.Outcome = outcomeOf(error);
            result.Reason = reasonOf(error);
            if (AbandonRequested()) {
                result.Outcome = FileOutcome::Failed;
                result.Reason = "abandoned at the user's request; left as it was";
            }
        }
    }
    if (!state.DryRun)
        result.SizeAfter = WideFileSize(fileName);
    // Only a rewritten file needs its times back; one that was left alone (locked, read-only,
    // open elsewhere) is not touched at all, and without a directory entry there is nothing to
    // restore. Failing to set them changes nothing else.
    if (rewritten && entry)
        WideSetFileTimes(fileName, entry->CreationTime, entry->LastAccessTime, entry->LastWriteTime);
    if (rewritten || (state.DryRun && result.Reason.empty()))
        result.Outcome = result.SizeAfter == result.SizeBefore ? FileOutcome::AlreadyMinimal : FileOutcome::Compacted;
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
    cfb::Clsid classId{};
    auto source = std::make_unique<TRootStorage>(fileName, ReadWriteAccess, ShareExclusive, false, false);
    source->GetClassId(classId);
    TRootStorage temporary(u"", ReadWriteAccess, ShareExclusive, false, true);
    // The digest of the original is taken from its bytes on their way into the temporary storage:
    // no second read and no second copy in memory.
    cfb::TreeDigest original;
    source->CopyTo(temporary, settings.Verify ? &original : nullptr);
    // The backup is made while the document is still held: it is exactly what was compacted. It
    // goes again unless the document is replaced.
    std::unique_ptr<DocumentBackup> backup;
    if (!settings.BackupName.empty())
        backup = source->Backup(settings.BackupName);
    source.reset(); // closes the document before its replacement is prepared
    // Nothing of the document changes until Release: the new file is written aside.
    TRootStorage destination(fileName, ReadWriteAccess, ShareExclusive, false, true);
    destination.SetClassId(classId);
    temporary.CopyTo(destination);
    if (settings.Verify)
        destination.Verify(original);
    destination.Release();
    if (backup)
        backup->keep();
    // The temporary storage goes with this scope and leaves nothing behind.
}

std::uint64_t MeasureCompaction(const std::u16string& fileName) {
    TRootStorage source(fileName, ReadWriteAccess, ShareExclusive, false, false);
    TRootStorage temporary(u"", ReadWriteAccess, ShareExclusive, false, true);
    source.CopyTo(temporary);
    return temporary.Size();
}

FileResult ExamineFile(const std::u16string& fileName, const ScanState& state, const std::u16string& backupName) {
    FileResult result;
    result.Name = fileName;
    const ScopedAbandonFlag abandon(&state.AbandonRequested);
    // One bad file never stops a run: whatever goes wrong is recorded and the run goes on.
    try {
        result.Outcome = FileOutcome::NotCompound;
        // The times are taken before the signature is read: reading a file may move its
        // last-access time, and the document is to keep the times it had before the run.
        const std::optional<TFindData> entry = directoryEntry(fileName);
        if (IsCompoundFile(fileName)) {
            handleCompoundFile(fileName, entry, state, backupName, result);
            result.Compound = true;
        } else if (entry) {
            result.SizeBefore = result.SizeAfter = entry->FileSize;
        }
    } catch (const std::exception& error) {
        result.Outcome = FileOutcome::Failed;
        result.Reason = error.what();
    } catch (...) {
        result.Outcome = FileOutcome::Failed;
        result.Reason = "unknown failure";
    }
    return result;
}

void CountResult(const FileResult& result, ScanState& state) {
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
