#include "compaction/DocumentReplacement.h"

#include "compaction/DocumentBackup.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/ReplacedFileRelease.h"
#include "compaction/StopRequest.h"
#include "compaction/Storage.h"
#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/TreeDigest.h"
#include "support/HeldFile.h"

#include <cassert>
#include <exception>

namespace kelvamor {

namespace {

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

} // namespace

void RecordFailure(const ECDStorageError& error, const HeldFile* document, const StopRequest* stop,
                   FileResult& result) {
    result.Outcome = outcomeOf(error);
    result.Reason = reasonOf(error);
    if (stop && stop->givenUp()) {
        result.Outcome = FileOutcome::Failed;
        result.Reason = StopRequest::GivenUpReason;
        return;
    }
    // A document another program was writing, replacing or removing while it was read may look
    // damaged, or fail to read or to swap, only for that reason: whichever check saw it first, the
    // user is told what happened.
    const bool failed = result.Outcome == FileOutcome::Damaged || result.Outcome == FileOutcome::Failed;
    if (failed && document && document->changedSinceOpened()) {
        result.Outcome = FileOutcome::ChangedDuringCompaction;
        result.Reason = "changed by another program while it was read (" + result.Reason + ")";
    }
}

DocumentReplacement::DocumentReplacement(std::unique_ptr<HeldFile> document, std::uint64_t heldOrder, FileResult result,
                                         const StopRequest* stop)
    : document_(std::move(document)), heldOrder_(heldOrder), stop_(stop), result_(std::move(result)) {}

DocumentReplacement::~DocumentReplacement() {
    // The new file refers to the document's descriptor: it goes first.
    destination_.reset();
    backup_.reset();
}

template <typename Step> bool DocumentReplacement::advance(State from, State to, Step&& step) {
    if (state_ == State::Dropped)
        return false;
    assert(state_ == from && "a step of a document's replacement out of order");
    if (state_ != from) {
        dropWith(FileOutcome::Failed, "internal error: a step of the replacement out of order");
        return false;
    }
    try {
        step();
        state_ = to;
        return true;
    } catch (const ECDStorageError& error) {
        FileResult failed = result_;
        // Once swapped, the document was moved by the swap itself: its moved change time says
        // nothing of another program, and a failure to settle stays a failure.
        RecordFailure(error, from == State::Swapped ? nullptr : document_.get(), stop_, failed);
        dropWith(failed.Outcome, failed.Reason);
    } catch (const std::exception& error) {
        dropWith(FileOutcome::Failed, error.what());
    }
    return false;
}

void DocumentReplacement::dropWith(FileOutcome outcome, const std::string& reason) {
    const State was = state_;
    state_ = State::Dropped;
    result_.Outcome = outcome;
    result_.Reason = reason;
    result_.SizeAfter = result_.SizeBefore;
    destination_.reset();
    // Swapped, and failed only after (the folder's flush or the old content's removal): the new
    // content is in place, and the backup is what it replaced.
    if (was == State::Swapped && outcome != FileOutcome::ChangedDuringCompaction && backup_)
        backup_->keep();
    backup_.reset();
    original_.reset();
    // Read but not touched: its last-access time goes back to what it was.
    if (was == State::Held || was == State::Copied)
        document_->restoreAccessTime();
}

bool DocumentReplacement::copy(bool verify, const std::u16string& backupName) {
    bool identical = false;
    const bool copied = advance(State::Held, State::Copied, [&] {
        cfb::Clsid classId{};
        TRootStorage source(*document_, ReadWriteAccess, ShareExclusive, false, false, stop_);
        source.GetClassId(classId);
        if (source.MatchesOwnCopy()) {
            identical = true;
            return;
        }
        destination_ = std::make_unique<TRootStorage>(*document_, ReadWriteAccess, ShareExclusive, false, true, stop_);
        destination_->SetClassId(classId);
        // The digest of the original is taken from its bytes on their way into the new file: no
        // second read and no second copy. The new file is read back by verify.
        if (verify)
            original_ = std::make_unique<cfb::TreeDigest>();
        source.CopyTo(*destination_, original_.get());
        // The backup is made while the document is still held: it is exactly what was compacted.
        // It goes again unless the document is replaced.
        if (!backupName.empty())
            backup_ = source.Backup(backupName);
        result_.SizeAfter = destination_->Size();
    });
    if (!copied)
        return false;
    if (identical) {
        // Nothing written: the document keeps its file.
        state_ = State::Settled;
        result_.Outcome = FileOutcome::AlreadyMinimal;
        result_.SizeAfter = result_.SizeBefore;
        document_->restoreAccessTime();
        return false;
    }
    result_.Outcome = result_.SizeAfter == result_.SizeBefore ? FileOutcome::AlreadyMinimal : FileOutcome::Compacted;
    return true;
}

bool DocumentReplacement::verify() {
    return advance(State::Copied, State::Verified, [&] {
        if (original_)
            destination_->Verify(*original_);
        original_.reset();
    });
}

bool DocumentReplacement::finish() {
    // After verify: reading the new file back after its times are set would move its access time.
    return advance(State::Verified, State::Finished, [&] { destination_->Finish(); });
}

bool DocumentReplacement::makeDurable() {
    return advance(State::Finished, State::Durable, [&] {
        try {
            if (flushHookInstalled())
                notifyBeforeFlush({result_.Name});
        } catch (const cfb::CfbError& error) {
            throw ECDStorageError("root storage release failed: " + SysErrorText(error.code()), error.code(),
                                  error.what());
        }
        destination_->MakeDurable();
    });
}

void DocumentReplacement::markDurable() {
    advance(State::Finished, State::Durable, [&] { destination_->MarkDurable(); });
}

bool DocumentReplacement::swap() {
    return advance(State::Durable, State::Swapped, [&] { destination_->Swap(); });
}

bool DocumentReplacement::settle() {
    const bool settled = advance(State::Swapped, State::Settled, [&] { destination_->Settle(); });
    if (!settled)
        return false;
    if (backup_)
        backup_->keep();
    destination_.reset();
    backup_.reset();
    ReplacedFileRelease::hand(std::move(document_));
    return true;
}

void DocumentReplacement::drop(const ECDStorageError& error) {
    if (state_ == State::Dropped)
        return;
    FileResult failed = result_;
    RecordFailure(error, document_.get(), stop_, failed);
    dropWith(failed.Outcome, failed.Reason);
}

void DocumentReplacement::leaveInUse(const std::string& reason) {
    if (state_ == State::Dropped)
        return;
    assert(state_ != State::Swapped && state_ != State::Settled && "a document in place is not left");
    dropWith(FileOutcome::SkippedLocked, reason);
    document_->restoreAccessTime(); // read, never touched
}

void DocumentReplacement::giveUp() {
    if (state_ == State::Dropped || state_ == State::Settled)
        return;
    assert(state_ != State::Swapped && "a swapped document is settled, not given up");
    dropWith(FileOutcome::Failed, StopRequest::GivenUpReason);
}

} // namespace kelvamor
