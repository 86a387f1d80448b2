#include "compaction/DocumentCompactor.h"

#include "compaction/DocumentBackup.h"
#include "compaction/DocumentReplacement.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/OfficeLock.h"
#include "compaction/ReplacementBatch.h"
#include "compaction/StopRequest.h"
#include "compaction/Storage.h"
#include "compaction/cfb/Constants.h"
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

// The directory entry's size, for a file that cannot be opened.
std::optional<TFindData> directoryEntry(const std::u16string& fileName) {
    TFindRecord record;
    const bool found = WideFindFirst(fileName, record);
    WideFindClose(record);
    if (!found)
        return std::nullopt;
    return record.FindData;
}

// Whether the first bytes are the signature; EFileError when they cannot be read.
bool hasSignature(HeldFile& document) {
    std::array<std::uint8_t, cfb::Signature.size()> head{};
    return document.readAt(0, head) == head.size() && head == cfb::Signature;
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
    if (document.links() > 1) {
        outcome = FileOutcome::SkippedHardLinked;
        return "has " + std::to_string(document.links()) +
               " hard links; a new file would split them and rewriting it in place could not survive a crash";
    }
    return {};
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

FileResult CompactDocument(const std::u16string& fileName, const CompactionSettings& settings) {
    ScanState state;
    state.Verify = settings.Verify;
    return ExamineFile(fileName, state, settings.BackupName);
}

std::unique_ptr<DocumentReplacement> BeginReplacement(const std::u16string& fileName, const ScanState& state,
                                                      const std::u16string& backupName, FileResult& result) {
    result = FileResult();
    result.Name = fileName;
    result.Outcome = FileOutcome::NotCompound;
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
        result.SizeBefore = result.SizeAfter = document->openedSize();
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
                TRootStorage source(*document, ReadWriteAccess, ShareExclusive, false, false, &state.Stop);
                result.SizeAfter = source.MeasureCopy();
                result.Outcome =
                    result.SizeAfter == result.SizeBefore ? FileOutcome::AlreadyMinimal : FileOutcome::Compacted;
            } else {
                auto replacement =
                    std::make_unique<DocumentReplacement>(std::move(document), heldOrder, result, &state.Stop);
                if (!replacement->copy(state.Verify, backupName)) {
                    result = replacement->result(); // dropped, or the document is its own copy
                    return nullptr;
                }
                result.Outcome = FileOutcome::Failed;
                result.Reason = "not yet put in place";
                return replacement;
            }
        } catch (const ECDStorageError& error) {
            RecordFailure(error, document.get(), &state.Stop, result);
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

FileResult CompleteReplacement(DocumentReplacement& replacement) {
    if (!replacement.verify() || !replacement.finish() || !replacement.makeDurable())
        return replacement.result();
    LeaveDocumentsOpenElsewhere({&replacement});
    if (replacement.swap())
        replacement.settle();
    return replacement.result();
}

FileResult ExamineFile(const std::u16string& fileName, const ScanState& state, const std::u16string& backupName) {
    FileResult result;
    std::unique_ptr<DocumentReplacement> replacement = BeginReplacement(fileName, state, backupName, result);
    if (!replacement)
        return result;
    return CompleteReplacement(*replacement);
}

void CountResult(const FileResult& result, ScanState& state) {
    if (result.Folder || result.Leftover())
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
