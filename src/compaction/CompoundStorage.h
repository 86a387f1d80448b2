#pragma once

#include "compaction/cfb/CompoundFile.h"
#include "compaction/cfb/ResultCode.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelvamor {

namespace cfb {
class TreeDigest;
}
class DocumentBackup;
class HeldFile;
class ReplacementDevice;
class StopRequest;

// The structured-storage service on this system: root storages over our compound-file engine,
// with the calls and result codes the storage wrapper relies on. Nothing here throws; every call
// answers with a result code, as the service's callers expect.
//
// Mode words (the STGM values): access in bits 0-1 (read 0, write 1, read/write 2), sharing in
// bits 4-6 (exclusive 0x10, deny write 0x20, deny read 0x30, deny none 0x40), 0x1000 create,
// 0x10000 transacted (not offered: every storage works in direct mode), 0x4000000 delete on
// release.
namespace storage_mode {
inline constexpr std::uint32_t AccessMask = 0x3;
inline constexpr std::uint32_t Write = 0x1;
inline constexpr std::uint32_t ReadWrite = 0x2;
inline constexpr std::uint32_t ShareMask = 0x70;
inline constexpr std::uint32_t ShareExclusive = 0x10;
inline constexpr std::uint32_t ShareDenyWrite = 0x20;
inline constexpr std::uint32_t ShareDenyRead = 0x30;
inline constexpr std::uint32_t ShareDenyNone = 0x40;
inline constexpr std::uint32_t Create = 0x1000;
inline constexpr std::uint32_t Transacted = 0x10000;
inline constexpr std::uint32_t DeleteOnRelease = 0x4000000;
} // namespace storage_mode

// One open root storage.
class CompoundStorage {
public:
    ~CompoundStorage();
    CompoundStorage(const CompoundStorage&) = delete;
    CompoundStorage& operator=(const CompoundStorage&) = delete;

    // Copies the whole content into destination, which must be a newly created storage; with
    // sourceDigest, takes the digest of the content as it passes.
    cfb::HResult CopyTo(CompoundStorage& destination, cfb::TreeDigest* sourceDigest = nullptr);
    // Reads the whole file back as it stands (every stream's bytes, through a fresh, strict
    // reader) and compares it with expected; a difference or a file that cannot be read back
    // fails with the difference in words.
    cfb::HResult Verify(const cfb::TreeDigest& expected);
    // Copies the file's bytes as they are to backupName (see DocumentBackup).
    cfb::HResult Backup(const std::u16string& documentName, const std::u16string& backupName,
                        std::unique_ptr<DocumentBackup>& backup);
    cfb::HResult GetClassId(cfb::Clsid& clsid);
    cfb::HResult SetClass(const cfb::Clsid& clsid);
    // Finishes the storage: writes what is pending, flushes, and for a storage created under a
    // name puts the new file in place of the old one. Without Release a created file never
    // replaces anything, and a temporary one vanishes in any case.
    cfb::HResult Release();
    // Release() step by step, for a storage created as a replacement (see ReplacementDevice):
    // everything written, the new file's owner, permissions and times given, on its way to disk;
    cfb::HResult Finish();
    // on disk by its own flush;
    cfb::HResult MakeDurable();
    // or on disk because its whole file system was flushed after Finish(), through a descriptor
    // opened before the new file was written;
    void MarkDurable();
    // the compare and swap, without the folder's flush;
    cfb::HResult Swap();
    // after the folder's flush, the last check of the file that moved out.
    cfb::HResult Settle();
    // Bytes the compound file takes now.
    std::uint64_t Size();
    // Whether a copy of this opened file would be byte for byte the file itself.
    cfb::HResult MatchesOwnCopy(bool& matches);
    // The size a copy of this opened file would have, found without writing anything.
    cfb::HResult MeasureCopy(std::uint64_t& size);

private:
    friend cfb::HResult StgOpenStorage(const std::u16string&, std::uint32_t, std::unique_ptr<CompoundStorage>&);
    friend cfb::HResult StgCreateDocfile(const std::u16string&, std::uint32_t, std::unique_ptr<CompoundStorage>&);
    friend cfb::HResult StgOpenHeldStorage(HeldFile&, std::uint32_t, std::unique_ptr<CompoundStorage>&,
                                           const StopRequest*);
    friend cfb::HResult StgCreateReplacement(const HeldFile&, std::uint32_t, std::unique_ptr<CompoundStorage>&,
                                             const StopRequest*);
    CompoundStorage(std::unique_ptr<cfb::CompoundFile> file, ReplacementDevice* replacement,
                    const StopRequest* stop = nullptr);

    std::unique_ptr<cfb::CompoundFile> file_;
    ReplacementDevice* replacement_; // the file's device when created under a name; owned by file_
    const StopRequest* stop_;        // the run's, for a document's storages; else null
    bool released_ = false;
};

// The engine's own account of the most recent failed call on this thread ("Malformed FAT
// (sector 12 pointed to twice)"), beside the result code; empty after a call that succeeded.
const std::string& StorageErrorDetail();

// S_OK for a compound file, S_FALSE for another file, a failure code when the file cannot be read
// (not found, access denied, held exclusively by another handle).
cfb::HResult StgIsStorageFile(const std::u16string& name);
// Opens an existing compound file in direct mode; damaged files are refused here, as a whole.
cfb::HResult StgOpenStorage(const std::u16string& name, std::uint32_t mode, std::unique_ptr<CompoundStorage>& storage);
// An empty name makes a temporary storage that leaves nothing behind. A name with the create flag
// prepares the replacement of that file (see Release); without the flag an existing file is
// refused.
cfb::HResult StgCreateDocfile(const std::u16string& name, std::uint32_t mode,
                              std::unique_ptr<CompoundStorage>& storage);

// The compound file in a file the caller holds open (see HeldFile), read from that very descriptor;
// the file is never written through it. Damaged files are refused here, as a whole. stop (may be
// null) is checked by every read, on every thread.
cfb::HResult StgOpenHeldStorage(HeldFile& file, std::uint32_t mode, std::unique_ptr<CompoundStorage>& storage,
                                const StopRequest* stop);
// A new compound file that is to take the held file's place: written beside it without a name,
// swapped in by Release() (or its steps) only if the held file is still as it was when it was
// opened. stop as above.
cfb::HResult StgCreateReplacement(const HeldFile& file, std::uint32_t mode, std::unique_ptr<CompoundStorage>& storage,
                                  const StopRequest* stop);

} // namespace kelvamor
