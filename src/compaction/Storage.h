#pragma once

#include "compaction/cfb/Constants.h"
#include "compaction/cfb/ResultCode.h"
#include "runtime/Exception.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelvamor {

namespace cfb {
class TreeDigest;
}
class CompoundStorage;
class DocumentBackup;
class HeldFile;
class StopRequest;

// Base of the compound-document layer's exceptions.
class ECompDocError : public Exception {
public:
    using Exception::Exception;
};

// A storage call that failed: "<operation>: <text of the result code>". The code travels along so
// that callers can tell a locked or read-only document from a damaged one without reading text.
// Detail is the engine's own account of the failure, for reports (the message stays as it is).
class ECDStorageError : public ECompDocError {
public:
    ECDStorageError(const std::string& message, cfb::HResult code, std::string detail = {})
        : ECompDocError(message), Code(code), Detail(std::move(detail)) {}
    cfb::HResult Code;
    std::string Detail;
};

// The storage mode word: access (0 read, 1 write, 2 read/write) and share (0 exclusive, 1 deny
// write, 2 deny read, 3 deny none) masked to 7 bits without a range test, transacted and create.
std::uint32_t MakeStorageMode(std::uint8_t access, std::uint8_t share, bool transacted, bool create);

// Read/write, exclusive, direct: the only way the compaction opens documents and their new files
// (nothing is written through the document's own handle).
inline constexpr std::uint8_t ReadWriteAccess = 2;
inline constexpr std::uint8_t ShareExclusive = 0;

// The message text of a result code, without trailing blanks, control characters or full stops;
// empty for a code without a text.
std::string SysErrorText(cfb::HResult code);

// One open storage. Every storage call keeps its result code and is checked at once: the first
// non-zero result raises ECDStorageError and nothing after it runs.
//
// A storage written to (a created one) keeps its work private until Release(): destroying it
// without Release() abandons what was written and leaves any file of that name as it was, so
// that an exception passing through never leaves a half-written document.
class TStorage {
public:
    virtual ~TStorage();
    TStorage(const TStorage&) = delete;
    TStorage& operator=(const TStorage&) = delete;

    // With sourceDigest, the digest of what was copied is taken on the way (for Verify).
    void CopyTo(TStorage& destination, cfb::TreeDigest* sourceDigest = nullptr);
    // Reads the storage's file back and compares it with expected; raises ECDStorageError("new
    // file differs from the original: ...") on any difference.
    void Verify(const cfb::TreeDigest& expected);
    // Keeps a copy of the storage's file under backupName; raises ECDStorageError("backup
    // failed: ...") when it cannot be made, for instance because backupName exists.
    std::unique_ptr<DocumentBackup> Backup(const std::u16string& backupName);
    void GetClassId(cfb::Clsid& clsid);
    void SetClassId(const cfb::Clsid& clsid);
    // Finishes the storage: a created document takes the place of the file of its name, with
    // everything written flushed to disk first. Raises ECDStorageError("root storage release
    // failed: ...") when that cannot be done; the old file then stays as it was.
    void Release();
    // Release() step by step, for callers that make many replacements durable before swapping
    // them (see ReplacementFile for each step); each raises "root storage release failed: ...":
    // everything written, the new file's owner, permissions and times given, on its way to disk;
    void Finish();
    // on disk by its own flush;
    void MakeDurable();
    // or on disk because its whole file system was flushed after Finish(), through a descriptor
    // opened before it was written;
    void MarkDurable();
    // the compare and swap, without the folder's flush (NotCurrent when the document changed);
    void Swap();
    // after a flush of the document's folder, the last check of the document that moved out,
    // which is swapped back if it changed after all (NotCurrent).
    void Settle();
    // True when a copy of this (opened) storage would be byte for byte the file it is in.
    bool MatchesOwnCopy();
    // The size a copy of this (opened) storage would have ("failed copyto operation: ...").
    std::uint64_t MeasureCopy();
    // Raises ECDStorageError(operation + ": " + SysErrorText(last result)) for any non-zero last
    // result, S_FALSE included.
    void Check(const std::string& operation);

    const std::u16string& Name() const { return name_; }
    cfb::HResult LastResult() const { return lastResult_; }
    // Bytes the compound file behind the storage takes now.
    std::uint64_t Size() const;

protected:
    TStorage();

    std::u16string name_;
    std::unique_ptr<CompoundStorage> storage_;
    cfb::HResult lastResult_ = cfb::result::Ok;
};

// A root storage: a compound file, opened or created by name, or a temporary one (create with an
// empty name) that leaves nothing behind.
class TRootStorage : public TStorage {
public:
    TRootStorage(const std::u16string& name, std::uint8_t access, std::uint8_t share, bool transacted, bool create);
    // The same over a file the caller holds open, so that the test, the copy and the replacement
    // all concern the one file that was opened: open reads the compound file from it; create makes
    // its replacement, which Release() swaps in only if the held file is still as it was opened.
    // stop (may be null): the run's request, checked by every read and write of either file.
    TRootStorage(HeldFile& file, std::uint8_t access, std::uint8_t share, bool transacted, bool create,
                 const StopRequest* stop = nullptr);
};

} // namespace kelvamor
