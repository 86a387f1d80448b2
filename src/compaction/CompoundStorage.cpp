/*
 * Turns the compound-file engine's exceptions into result codes: each call runs inside resultOf,
 * which keeps the failure's text per thread for StorageErrorDetail. The Stg functions check the
 * mode word, build a CompoundFile over a device suited to the case (named file, temporary file,
 * held descriptor, or replacement beside a held file) and wrap it in a CompoundStorage. A storage
 * over a ReplacementDevice drives it through Release or its steps. Release and Swap share
 * released_, so after one succeeds the other does nothing.
 */
#include "compaction/CompoundStorage.h"

#include "compaction/DocumentBackup.h"
#include "compaction/FileDevice.h"
#include "compaction/HeldFileDevice.h"
#include "compaction/ReplacementDevice.h"
#include "compaction/StopRequest.h"
#include "compaction/TemporaryDevice.h"
#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/TreeDigest.h"
#include "support/WideFiles.h"

#include <new>
#include <optional>
#include <vector>

namespace kelvamor {

namespace {

thread_local std::string lastDetail;

// Runs one call of the engine and answers with its result code.
template <typename Call> cfb::HResult resultOf(Call&& call) {
    // Cleared first, so that after a successful call StorageErrorDetail answers with nothing.
    lastDetail.clear();
    try {
        call();
        return cfb::result::Ok;
    } catch (const cfb::CfbError& error) {
        // The engine's own code and text pass through unchanged, and a failed allocation anywhere
        // in the call becomes OutOfMemory.
        lastDetail = error.what();
        return error.code();
    } catch (const std::bad_alloc&) {
        lastDetail = "out of memory";
        return cfb::result::OutOfMemory;
    }
}

// Only the access bits count. Write (1) and read/write (2) both open for reading and writing; for
// example, mode 0x12 has access 2 and gets GENERIC_READ | GENERIC_WRITE.
std::uint32_t fileAccess(std::uint32_t mode) {
    const std::uint32_t access = mode & storage_mode::AccessMask;
    return access == 0 ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
}

// The system's share flags name what others may still do, so deny write (0x20) leaves them
// FILE_SHARE_READ. Deny none and any other value, 0 included, share both ways.
std::uint32_t fileShare(std::uint32_t mode) {
    switch (mode & storage_mode::ShareMask) {
    case storage_mode::ShareExclusive:
        return 0;
    case storage_mode::ShareDenyWrite:
        return FILE_SHARE_READ;
    case storage_mode::ShareDenyRead:
        return FILE_SHARE_WRITE;
    default:
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
}

} // namespace

const std::string& StorageErrorDetail() {
    return lastDetail;
}

CompoundStorage::CompoundStorage(std::unique_ptr<cfb::CompoundFile> file, ReplacementDevice* replacement,
                                 const StopRequest* stop)
    : file_(std::move(file)), replacement_(replacement), stop_(stop) {}

CompoundStorage::~CompoundStorage() = default;

cfb::HResult CompoundStorage::CopyTo(CompoundStorage& destination, cfb::TreeDigest* sourceDigest) {
    return resultOf([&] { file_->copyTo(*destination.file_, sourceDigest); });
}

cfb::HResult CompoundStorage::Verify(const cfb::TreeDigest& expected) {
    return resultOf([&] {
        std::string difference;
        try {
            // A small file is read back whole with one call and checked from memory; a large one
            // piece by piece, so that memory stays small.
            cfb::ByteDevice& device = file_->device();
            std::optional<cfb::MemoryDevice> whole;
            if (const std::uint64_t size = device.size(); size <= HeldFileDevice::WholeFileLimit) {
                std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
                // Trimmed to what readAt returned, so a short read gives the strict reader a
                // shorter file rather than trailing zeros.
                bytes.resize(device.readAt(0, bytes));
                whole.emplace(std::move(bytes));
            }
            cfb::CompoundFileReader reader(whole ? static_cast<cfb::ByteDevice&>(*whole) : device,
                                           cfb::Validation::Strict);
            // A new file of ours is read by position through its own descriptor (or from memory),
            // which serves two threads at once.
            difference = expected.differenceFrom(
                cfb::TreeDigest::read(reader.root(), reader, replacement_ != nullptr, expected.kind()));
        } catch (const cfb::CfbError& error) {
            // A failure caused by giving up the run is passed on as it is, not reported as a fault
            // of the new file.
            if (stop_ && stop_->givenUp())
                throw;
            // Our own file that our reader refuses is a writer fault, not a damaged document.
            difference = std::string("the new file cannot be read back: ") + error.what();
        }
        // Bytes copied by the system are read from the document a second time: one that another
        // program changed in between differs for that reason, which the user is told.
        if (!difference.empty() && replacement_ && replacement_->documentChanged())
            throw cfb::CfbError(cfb::result::NotCurrent,
                                "changed by another program while it was compacted (" + difference + ")");
        // Any other difference, or a file that could not be read back, fails the call with the
        // difference as its text.
        if (!difference.empty())
            throw cfb::CfbError(cfb::result::Fail, difference);
    });
}

// The backup is copied from this storage's own device, so it holds the very bytes being compacted;
// stop_ is null for storages opened by name.
cfb::HResult CompoundStorage::Backup(const std::u16string& documentName, const std::u16string& backupName,
                                     std::unique_ptr<DocumentBackup>& backup) {
    return resultOf([&] { backup = DocumentBackup::create(file_->device(), documentName, backupName, stop_); });
}

cfb::HResult CompoundStorage::GetClassId(cfb::Clsid& clsid) {
    return resultOf([&] { clsid = file_->classId(); });
}

cfb::HResult CompoundStorage::SetClass(const cfb::Clsid& clsid) {
    return resultOf([&] { file_->setClassId(clsid); });
}

// A Release after one that succeeded answers Ok without closing again. A failed one leaves
// released_ false, so it may be called again.
cfb::HResult CompoundStorage::Release() {
    if (released_)
        return cfb::result::Ok;
    const cfb::HResult result = resultOf([&] {
        file_->close();
        if (replacement_)
            replacement_->commit();
    });
    released_ = !cfb::failed(result);
    return result;
}

cfb::HResult CompoundStorage::Finish() {
    return resultOf([&] {
        file_->complete();
        if (replacement_)
            replacement_->finish();
    });
}

cfb::HResult CompoundStorage::MakeDurable() {
    return resultOf([&] {
        if (replacement_)
            replacement_->makeDurable();
    });
}

void CompoundStorage::MarkDurable() {
    if (replacement_)
        replacement_->markDurable();
}

// Swap sets the same released_ as Release, so a Release after a successful Swap does nothing more.
// Without a replacement it succeeds at once and counts as released.
cfb::HResult CompoundStorage::Swap() {
    if (released_)
        return cfb::result::Ok;
    const cfb::HResult result = resultOf([&] {
        if (replacement_)
            replacement_->swap();
    });
    released_ = !cfb::failed(result);
    return result;
}

cfb::HResult CompoundStorage::Settle() {
    return resultOf([&] {
        if (replacement_)
            replacement_->settle();
    });
}

std::uint64_t CompoundStorage::Size() {
    return file_->device().size();
}

cfb::HResult CompoundStorage::MatchesOwnCopy(bool& matches) {
    return resultOf([&] { matches = file_->matchesOwnCopy(); });
}

cfb::HResult CompoundStorage::MeasureCopy(std::uint64_t& size) {
    return resultOf([&] { size = file_->measureCopy(); });
}

// answer stays Fail unless the test runs; when the file cannot be opened, the opening's failure
// code is returned instead.
cfb::HResult StgIsStorageFile(const std::u16string& name) {
    cfb::HResult answer = cfb::result::Fail;
    const cfb::HResult result = resultOf([&] {
        auto device = FileDevice::open(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        answer = cfb::CompoundFile::test(*device);
    });
    return cfb::failed(result) ? result : answer;
}

cfb::HResult StgOpenStorage(const std::u16string& name, std::uint32_t mode, std::unique_ptr<CompoundStorage>& storage) {
    // The out parameter is emptied first, so after any failure it holds no storage.
    storage.reset();
    lastDetail.clear();
    if (mode & storage_mode::Transacted)
        return cfb::result::InvalidFunction;
    return resultOf([&] {
        auto file = cfb::CompoundFile::open(FileDevice::open(name, fileAccess(mode), fileShare(mode)));
        // No replacement, so Release of an opened file never puts it in place of another.
        storage.reset(new CompoundStorage(std::move(file), nullptr));
    });
}

cfb::HResult StgCreateDocfile(const std::u16string& name, std::uint32_t mode,
                              std::unique_ptr<CompoundStorage>& storage) {
    storage.reset();
    lastDetail.clear();
    if (mode & storage_mode::Transacted)
        return cfb::result::InvalidFunction;
    if ((mode & storage_mode::AccessMask) == 0)
        return cfb::result::AccessDenied; // a new file that may not be written stays empty
    // An empty name gives a TemporaryDevice and no replacement, so Release only closes the file.
    if (name.empty()) {
        return resultOf([&] {
            auto file = cfb::CompoundFile::create(std::make_unique<TemporaryDevice>());
            storage.reset(new CompoundStorage(std::move(file), nullptr));
        });
    }
    // Without the create flag, any name whose attributes can be read is refused as existing. With
    // the flag, the old file is left for Release to replace.
    if (!(mode & storage_mode::Create) && WideFileAttributes(name) != INVALID_FILE_ATTRIBUTES)
        return cfb::result::FileAlreadyExists;
    return resultOf([&] {
        auto device = ReplacementDevice::create(name);
        // The pointer is taken before the device moves into the compound file, which owns it from
        // then on; the storage keeps it only to drive the replacement steps.
        ReplacementDevice* replacement = device.get();
        auto file = cfb::CompoundFile::create(std::move(device));
        storage.reset(new CompoundStorage(std::move(file), replacement));
    });
}

cfb::HResult StgOpenHeldStorage(HeldFile& file, std::uint32_t mode, std::unique_ptr<CompoundStorage>& storage,
                                const StopRequest* stop) {
    storage.reset();
    lastDetail.clear();
    if (mode & storage_mode::Transacted)
        return cfb::result::InvalidFunction;
    return resultOf([&] {
        auto compound = cfb::CompoundFile::open(std::make_unique<HeldFileDevice>(file, true, stop));
        storage.reset(new CompoundStorage(std::move(compound), nullptr, stop));
    });
}

cfb::HResult StgCreateReplacement(const HeldFile& file, std::uint32_t mode, std::unique_ptr<CompoundStorage>& storage,
                                  const StopRequest* stop) {
    storage.reset();
    lastDetail.clear();
    if (mode & storage_mode::Transacted)
        return cfb::result::InvalidFunction;
    if ((mode & storage_mode::AccessMask) == 0)
        return cfb::result::AccessDenied;
    return resultOf([&] {
        auto device = ReplacementDevice::create(file, stop);
        ReplacementDevice* replacement = device.get();
        auto compound = cfb::CompoundFile::create(std::move(device));
        storage.reset(new CompoundStorage(std::move(compound), replacement, stop));
    });
}

} // namespace kelvamor
