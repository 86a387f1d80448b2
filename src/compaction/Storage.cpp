/*
 * Wraps a compound storage so that its calls raise errors. Each method keeps the call's result
 * code in lastResult_, and Check turns any code other than Ok into an ECDStorageError naming the
 * operation and the code's trimmed text. TRootStorage opens or creates the root storage, either by
 * name or over a held file with an optional stop request, and tests that an existing file is a
 * compound file before opening it.
 */
#include "compaction/Storage.h"

#include "compaction/CompoundStorage.h"
#include "compaction/DocumentBackup.h"
#include "compaction/HeldFileDevice.h"
#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/CompoundFile.h"
#include "support/HeldFile.h"
#include "support/NativePath.h"

namespace kelvamor {

std::uint32_t MakeStorageMode(std::uint8_t access, std::uint8_t share, bool transacted, bool create) {
    // Access and share are each cut to seven bits; share is stored plus one from bit 4, and
    // transacted at bit 16. Example: access 2, share 1, transacted gives 0x2 | 0x20 | 0x10000 =
    // 0x10022.
    std::uint32_t mode = access & 0x7Fu;
    mode |= ((share & 0x7Fu) + 1u) << 4;
    mode |= std::uint32_t{static_cast<std::uint8_t>(transacted)} << 16;
    if (create)
        mode |= storage_mode::Create;
    return mode;
}

std::string SysErrorText(cfb::HResult code) {
    // The system's message buffer held 255 characters and a terminating zero.
    std::string text(cfb::resultText(code).substr(0, 255));
    // The text is first cut to 255 characters, then trailing spaces, control characters and dots
    // are dropped, so "Access is denied.\r\n" becomes "Access is denied".
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 0x20 || text.back() == '.'))
        text.pop_back();
    return text;
}

TStorage::TStorage() = default;

// Destroying the storage drops it: a created document that was not released is abandoned.
TStorage::~TStorage() {
    name_.clear();
}

void TStorage::Check(const std::string& operation) {
    if (lastResult_ != cfb::result::Ok)
        throw ECDStorageError(operation + ": " + SysErrorText(lastResult_), lastResult_, StorageErrorDetail());
}

void TStorage::CopyTo(TStorage& destination, cfb::TreeDigest* sourceDigest) {
    lastResult_ = storage_->CopyTo(*destination.storage_, sourceDigest);
    Check("failed copyto operation");
}

void TStorage::Verify(const cfb::TreeDigest& expected) {
    lastResult_ = storage_->Verify(expected);
    // The difference itself says more than the code's text could.
    if (lastResult_ != cfb::result::Ok)
        throw ECDStorageError("new file differs from the original", lastResult_, StorageErrorDetail());
}

std::unique_ptr<DocumentBackup> TStorage::Backup(const std::u16string& backupName) {
    std::unique_ptr<DocumentBackup> backup;
    lastResult_ = storage_->Backup(name_, backupName, backup);
    Check("backup failed");
    return backup;
}

void TStorage::GetClassId(cfb::Clsid& clsid) {
    // Reads into a local so that clsid is left untouched when Check throws.
    cfb::Clsid read{};
    lastResult_ = storage_->GetClassId(read);
    Check("fail to get CLSID");
    clsid = read;
}

void TStorage::SetClassId(const cfb::Clsid& clsid) {
    lastResult_ = storage_->SetClass(clsid);
    Check("failed to set CLSID");
}

void TStorage::Release() {
    lastResult_ = storage_->Release();
    Check("root storage release failed");
}

void TStorage::Finish() {
    lastResult_ = storage_->Finish();
    Check("root storage release failed");
}

void TStorage::MakeDurable() {
    lastResult_ = storage_->MakeDurable();
    Check("root storage release failed");
}

void TStorage::MarkDurable() {
    // No result code comes back, so nothing is checked and lastResult_ keeps its previous value.
    storage_->MarkDurable();
}

void TStorage::Swap() {
    lastResult_ = storage_->Swap();
    Check("root storage release failed");
}

void TStorage::Settle() {
    lastResult_ = storage_->Settle();
    Check("root storage release failed");
}

bool TStorage::MatchesOwnCopy() {
    bool matches = false;
    lastResult_ = storage_->MatchesOwnCopy(matches);
    Check("failed copyto operation");
    return matches;
}

std::uint64_t TStorage::MeasureCopy() {
    std::uint64_t size = 0;
    lastResult_ = storage_->MeasureCopy(size);
    Check("failed copyto operation");
    return size;
}

std::uint64_t TStorage::Size() const {
    return storage_->Size();
}

TRootStorage::TRootStorage(const std::u16string& name, std::uint8_t access, std::uint8_t share, bool transacted,
                           bool create) {
    std::uint32_t mode = MakeStorageMode(access, share, transacted, create);
    if (create) {
        if (name.empty())
            mode |= storage_mode::DeleteOnRelease;
        lastResult_ = StgCreateDocfile(name, mode, storage_);
        Check("root storage create failed");
    } else {
        // An empty name becomes a Fail result so that Check throws the same error type and text
        // form as the other failures.
        lastResult_ = name.empty() ? cfb::result::Fail : cfb::result::Ok;
        Check("no storage name given");
        // The file is opened only after it proves to be a storage file, so a plain file fails as
        // "not a storage file" rather than as an open failure.
        lastResult_ = StgIsStorageFile(name);
        Check("not a storage file");
        lastResult_ = StgOpenStorage(name, mode, storage_);
        Check("root storage open failed");
    }
    // name_ is set only once every step has succeeded; a throw leaves it as it was.
    name_ = name;
}

TRootStorage::TRootStorage(HeldFile& file, std::uint8_t access, std::uint8_t share, bool transacted, bool create,
                           const StopRequest* stop) {
    const std::uint32_t mode = MakeStorageMode(access, share, transacted, create);
    if (create) {
        lastResult_ = StgCreateReplacement(file, mode, storage_, stop);
        Check("root storage create failed");
    } else {
        try {
            // The device lives only for the test, inside this block. A CfbError raised while
            // testing becomes the result code, so Check reports it like any other failure.
            HeldFileDevice device(file, false, stop);
            lastResult_ = cfb::CompoundFile::test(device);
        } catch (const cfb::CfbError& error) {
            lastResult_ = error.code();
        }
        Check("not a storage file");
        lastResult_ = StgOpenHeldStorage(file, mode, storage_, stop);
        Check("root storage open failed");
    }
    name_ = FromFilesystemPath(file.path());
}

} // namespace kelvamor
