/*
 * Backs a temporary compound file with a memory buffer until a write would reach past the memory
 * limit, and with a scratch file in the chosen folder after that. Size, read and write calls go to
 * whichever of the two holds the bytes. A platform EFileError from the file comes back out as the
 * engine's CfbError.
 */
#include "compaction/TemporaryDevice.h"

#include "compaction/FileAccessHooks.h"
#include "compaction/SystemResult.h"
#include "compaction/cfb/CfbError.h"
#include "support/FileError.h"
#include "support/ScratchFile.h"

#include <system_error>

namespace kelvamor {

namespace {

std::filesystem::path systemTemporaryFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    // When the system names no temporary folder, /tmp is used rather than failing.
    return error ? std::filesystem::path("/tmp") : folder;
}

} // namespace

TemporaryDevice::TemporaryDevice(std::uint64_t memoryLimit, std::filesystem::path folder)
    : memoryLimit_(memoryLimit), folder_(folder.empty() ? systemTemporaryFolder() : std::move(folder)) {}

TemporaryDevice::~TemporaryDevice() = default;

std::uint64_t TemporaryDevice::size() const {
    if (!file_)
        return memory_.size();
    try {
        return file_->size();
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Read);
    }
}

std::size_t TemporaryDevice::readAt(std::uint64_t offset, std::span<std::uint8_t> data) {
    if (!file_)
        return memory_.readAt(offset, data);
    try {
        return file_->readAt(offset, data);
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Read);
    }
}

void TemporaryDevice::writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    notifyDeviceWrite({DeviceRole::Temporary, offset, data.size()});
    // The test looks at where this write ends. With a 1 MiB limit, 4096 bytes at offset 1,046,528
    // end at 1,050,624, so the content moves to a file; a write that ends exactly at the limit
    // stays in memory.
    if (!file_ && offset + data.size() > memoryLimit_)
        moveToFile();
    if (!file_)
        return memory_.writeAt(offset, data);
    try {
        file_->writeAt(offset, data);
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Write);
    }
}

void TemporaryDevice::moveToFile() {
    try {
        auto file = std::make_unique<ScratchFile>(ScratchFile::create(folder_));
        file->writeAt(0, memory_.bytes());
        // file_ is set only after the copy succeeded, so a failure leaves the device in memory
        // with its bytes intact.
        file_ = std::move(file);
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Write);
    }
    memory_ = cfb::MemoryDevice();
}

} // namespace kelvamor
