#include "compaction/ReplacementDevice.h"

#include "compaction/AbandonFlag.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/SystemResult.h"
#include "compaction/cfb/CfbError.h"
#include "support/FileError.h"
#include "support/NativePath.h"
#include "support/ReplacementFile.h"

#include <vector>

namespace kelvamor {

namespace {

cfb::CfbError storageError(const EFileError& error, FileOperation operation) {
    return cfb::CfbError(StorageResultFromErrno(error.ErrorNumber, operation), error.Message);
}

} // namespace

std::unique_ptr<ReplacementDevice> ReplacementDevice::create(const std::u16string& name) {
    notifyFileOpened(name);
    try {
        return std::unique_ptr<ReplacementDevice>(
            new ReplacementDevice(std::make_unique<ReplacementFile>(ToFilesystemPath(name))));
    } catch (const EFileError& error) {
        throw storageError(error, FileOperation::Open);
    }
}

ReplacementDevice::ReplacementDevice(std::unique_ptr<ReplacementFile> file) : file_(std::move(file)) {}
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
            return;
        }
        file_->file().writeAt(offset, data);
    } catch (const EFileError& error) {
        throw storageError(error, FileOperation::Write);
    }
}

void ReplacementDevice::flush() {
    // The data reaches the disk in commit(), right before the rename; flushing here as well
    // would only double the cost.
}

void ReplacementDevice::commit() {
    try {
        file_->commit();
    } catch (const EFileError& error) {
        throw storageError(error, FileOperation::Write);
    }
}

} // namespace kelvamor
