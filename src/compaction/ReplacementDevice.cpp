#include "compaction/ReplacementDevice.h"

#include "compaction/AbandonFlag.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/HeldFileDevice.h"
#include "compaction/SystemResult.h"
#include "compaction/cfb/CfbError.h"
#include "support/FileError.h"
#include "support/HeldFile.h"
#include "support/NativePath.h"
#include "support/ReplacementFile.h"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>

namespace kelvamor {

namespace {

cfb::CfbError storageError(const EFileError& error, FileOperation operation) {
    if (dynamic_cast<const EFileChanged*>(&error))
        return cfb::CfbError(cfb::result::NotCurrent, error.Message);
    if (dynamic_cast<const EOwnerNotKept*>(&error))
        return cfb::CfbError(cfb::result::InvalidOwner, error.Message);
    if (error.ErrorNumber == EMLINK)
        return cfb::CfbError(cfb::result::InvalidFunction, error.Message);
    return cfb::CfbError(StorageResultFromErrno(error.ErrorNumber, operation), error.Message);
}

} // namespace

std::unique_ptr<ReplacementDevice> ReplacementDevice::create(const std::u16string& name) {
    notifyFileOpened(name);
    try {
        return std::unique_ptr<ReplacementDevice>(
            new ReplacementDevice(std::make_unique<ReplacementFile>(ToFilesystemPath(name)), nullptr));
    } catch (const EFileError& error) {
        throw storageError(error, FileOperation::Open);
    }
}

std::unique_ptr<ReplacementDevice> ReplacementDevice::create(const HeldFile& document) {
    try {
        auto file = std::make_unique<ReplacementFile>(document);
        file->keepTimes(document.identity().accessed, document.identity().modified);
        return std::unique_ptr<ReplacementDevice>(new ReplacementDevice(std::move(file), &document));
    } catch (const EFileError& error) {
        throw storageError(error, FileOperation::Open);
    }
}

ReplacementDevice::ReplacementDevice(std::unique_ptr<ReplacementFile> file, const HeldFile* document)
    : file_(std::move(file)), document_(document) {}
ReplacementDevice::~ReplacementDevice() = default;

std::uint64_t ReplacementDevice::size() const {
    try {
        return file_->file().size();
    } catch (const EFileError& error) {
        throw storageError(error, FileOperation::Read);
    }
}

std::size_t ReplacementDevice::readAt(std::uint64_t offset, std::span<std::uint8_t> data) {
    ThrowIfAbandoned();
    try {
        return file_->file().readAt(offset, data);
    } catch (const EFileError& error) {
        throw storageError(error, FileOperation::Read);
    }
}

void ReplacementDevice::writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    ThrowIfAbandoned();
    notifyDeviceWrite({DeviceRole::Replacement, offset, data.size()});
    try {
        if (writeAlterationInstalled()) {
            std::vector<std::uint8_t> altered(data.begin(), data.end());
            alterDeviceWrite({DeviceRole::Replacement, offset, data.size()}, altered);
            file_->file().writeAt(offset, altered);
        } else {
            file_->file().writeAt(offset, data);
        }
    } catch (const EFileError& error) {
        throw storageError(error, FileOperation::Write);
    }
    // The writer goes front to back; a jump back (a patched class id) needs nothing here.
    if (offset + data.size() >= writebackFrom_ + WritebackStep)
        startWriteback(offset + data.size());
}

bool ReplacementDevice::documentChanged() const {
    return document_ && document_->changedSinceOpened();
}

bool ReplacementDevice::copiesFrom(const cfb::ByteDevice& source) const {
    // A test's alteration of the written bytes needs the bytes to pass through here.
    return systemCopies_ && !writeAlterationInstalled() && dynamic_cast<const HeldFileDevice*>(&source) != nullptr;
}

void ReplacementDevice::copyFrom(cfb::ByteDevice& source, std::uint64_t sourceOffset, std::uint64_t offset,
                                 std::uint64_t length) {
    auto* held = dynamic_cast<HeldFileDevice*>(&source);
    if (!held || !copiesFrom(source)) {
        ByteDevice::copyFrom(source, sourceOffset, offset, length);
        return;
    }
    ThrowIfAbandoned();
    // Told as one write, before it happens: a hook that fails it fails the copy as it would a write.
    notifyDeviceWrite({DeviceRole::Replacement, offset, static_cast<std::size_t>(length)});
    const FileDescriptor& document = held->file().file();
    std::optional<std::uint64_t> copied;
    try {
        copied = file_->file().copyFrom(document, sourceOffset, offset, length);
    } catch (const EFileError& error) {
        throw storageError(error, FileOperation::Write);
    }
    if (!copied) {
        // This file system cannot (nothing was copied): read and write, here and for the rest of
        // the file.
        systemCopies_ = false;
        ByteDevice::copyFrom(source, sourceOffset, offset, length);
        return;
    }
    if (*copied < length)
        throw cfb::CfbError(cfb::result::ReadFault, "The document " + document.what() + " ends at byte " +
                                                        std::to_string(sourceOffset + *copied) + " while it is copied");
    if (offset + length >= writebackFrom_ + WritebackStep)
        startWriteback(offset + length);
}

void ReplacementDevice::startWriteback(std::uint64_t end) {
    // Advice only: the flush before the swap still decides that the content is on disk.
    ::sync_file_range(file_->file().get(), static_cast<off64_t>(writebackFrom_),
                      static_cast<off64_t>(end - writebackFrom_), SYNC_FILE_RANGE_WRITE);
    writebackFrom_ = end;
}

void ReplacementDevice::flush() {
    // The data reaches the disk in commit(), right before the rename; flushing here as well
    // would only double the cost.
}

void ReplacementDevice::commit() {
    makeDurable();
    swap(true);
}

void ReplacementDevice::prepare() {
    try {
        file_->prepare();
    } catch (const EFileError& error) {
        throw storageError(error, FileOperation::Write);
    }
}

void ReplacementDevice::makeDurable() {
    try {
        file_->prepare();
        file_->flush();
    } catch (const EFileError& error) {
        throw storageError(error, FileOperation::Write);
    }
}

void ReplacementDevice::flushedWithFileSystem() {
    file_->flushedWithFileSystem();
}

void ReplacementDevice::swap(bool syncFolder) {
    notifyBeforeSwap(targetName());
    try {
        file_->swap(syncFolder);
    } catch (const EFileError& error) {
        throw storageError(error, FileOperation::Write);
    }
}

void ReplacementDevice::settle() {
    try {
        file_->settle();
    } catch (const EFileError& error) {
        throw storageError(error, FileOperation::Write);
    }
}

std::u16string ReplacementDevice::targetName() const {
    return FromFilesystemPath(file_->target());
}

} // namespace kelvamor
