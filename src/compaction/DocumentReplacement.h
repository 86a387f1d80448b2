#pragma once

#include "compaction/FileResult.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelvamor {

namespace cfb {
class TreeDigest;
}
class DocumentBackup;
class ECDStorageError;
class HeldFile;
class StopRequest;
class TRootStorage;

// The trip of one compound document from its held original to its new file in the original's
// place, as a visible state machine. Each step is one method, taken in this order:
//
//   Held --copy--> Copied --verify--> Verified --finish--> Finished
//        --makeDurable (or markDurable)--> Durable --swap--> Swapped --settle--> Settled
//
// - copy: the tree straight into a new file without a name beside the document (the document's
//   digest taken on the way, for verify), and the backup, if asked for, made from the held bytes;
//   a copy that would be the document byte for byte writes nothing and goes to Settled at once.
// - verify: the new file read back and compared with the digest (passes when not asked for).
// - finish: the new file given the document's owner, permissions, attributes and times, its data
//   on its way to disk.
// - makeDurable: the new file on disk by its own flush; markDurable instead when the caller
//   flushed its whole file system since (see MakeDurable in ReplacementBatch.h).
// - swap: compare and swap: put in place only if the document is still the file that was read.
// - settle: the folder flushed (the swap durable), the file that moved out checked once more and
//   its name removed; the backup kept, the old document's handle released. A failure of the flush
//   or of the removal drops the replacement as failed although the new content is in place: the
//   result says what may not survive a power loss or what was left behind.
//
// A step that fails drops the replacement (state Dropped): the document stays as it was (or as
// another program left it), the new file and the backup go, and result() says why. A step on a
// dropped replacement does nothing and answers false. A step out of order is a programming error
// (asserted in debug builds). The document stays open and locked from the first step to the last;
// destroying the object before swap drops the new file and leaves the document as it was.
// Steps raise nothing: what happened is in result().
class DocumentReplacement {
public:
    enum class State { Held, Copied, Verified, Finished, Durable, Swapped, Settled, Dropped };

    // result: what is known of the document so far (its name and size). heldOrder: when the
    // document was opened relative to the others (a larger number was opened later). stop: the
    // run's request (may be null), checked by every read and write for this document.
    DocumentReplacement(std::unique_ptr<HeldFile> document, std::uint64_t heldOrder, FileResult result,
                        const StopRequest* stop);
    ~DocumentReplacement();
    DocumentReplacement(const DocumentReplacement&) = delete;
    DocumentReplacement& operator=(const DocumentReplacement&) = delete;

    bool copy(bool verify, const std::u16string& backupName);
    bool verify();
    bool finish();
    bool makeDurable();
    void markDurable();
    bool swap();
    bool settle();
    // Ends the replacement for a failure found outside it (a failed flush of the file system that
    // stood for its own); the result says why.
    void drop(const ECDStorageError& error);
    // Ends it because the user gave the documents in hand up.
    void giveUp();
    // Ends it before the swap because another program has the document open (SkippedLocked), for
    // the reason given.
    void leaveInUse(const std::string& reason);

    State state() const { return state_; }
    bool dropped() const { return state_ == State::Dropped; }
    // What became of the document, or, until it is settled or dropped, what becomes of it once it
    // is (Compacted, or AlreadyMinimal for a new file of the same size).
    const FileResult& result() const { return result_; }
    HeldFile& document() { return *document_; }
    std::uint64_t heldOrder() const { return heldOrder_; }

private:
    // Runs one step from state `from` to state `to`; a failure drops the replacement.
    template <typename Step> bool advance(State from, State to, Step&& step);
    void dropWith(FileOutcome outcome, const std::string& reason);

    std::unique_ptr<HeldFile> document_; // at a fixed address: the storages below refer to it
    std::uint64_t heldOrder_;
    const StopRequest* stop_;
    FileResult result_;
    State state_ = State::Held;
    std::unique_ptr<TRootStorage> destination_;
    std::unique_ptr<DocumentBackup> backup_;
    std::unique_ptr<cfb::TreeDigest> original_; // the document's digest, until verify
};

// The one place where a failure of the storage layer becomes what the user is told: its outcome
// (Damaged, SkippedLocked, ChangedDuringCompaction...) and reason go into result. document (may be
// null): a document another program changed while it was read is reported changed, not damaged
// or failed.
// A document given up at the user's request says so, whatever failed.
void RecordFailure(const ECDStorageError& error, const HeldFile* document, const StopRequest* stop, FileResult& result);

} // namespace kelvamor
