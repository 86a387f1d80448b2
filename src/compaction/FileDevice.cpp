/*
 * Presents an existing file as the compaction engine's byte device through the platform layer's
 * file handle. open makes the device; size, readAt, writeAt and flush pass straight to the handle
 * and turn a failure into cfb::CfbError through fail, which maps the handle's system error and
 * names the file. writeAt marks the device written, so flush reaches the disk only after a write.
 */
#include "compaction/FileDevice.h"

#include "compaction/FileAccessHooks.h"
#include "compaction/cfb/CfbError.h"
#include "support/NativePath.h"

namespace kelvamor {

std::unique_ptr<FileDevice> FileDevice::open(const std::u16string& name, std::uint32_t access,
                                             std::uint32_t shareMode) {
    // Called before the attempt, so it runs even for a file that then fails to open.
    notifyFileOpened(name);
    TFileHandle handle = WideCreateFile(name, access, shareMode, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (!handle.valid())
        throw cfb::CfbError(StorageResultFromSystemError(handle.error(), FileOperation::Open),
                            "Cannot open " + ToNativePath(name));
    return std::unique_ptr<FileDevice>(new FileDevice(std::move(handle), name));
}

void FileDevice::fail(FileOperation operation, const std::string& what) const {
    throw cfb::CfbError(StorageResultFromSystemError(handle_.error(), operation), what + " " + ToNativePath(name_));
}

std::uint64_t FileDevice::size() const {
    const std::int64_t size = handle_.size();
    // A negative size is the handle's failure signal, reported as a read failure.
    if (size < 0)
        fail(FileOperation::Read, "Cannot read the size of");
    return static_cast<std::uint64_t>(size);
}

std::size_t FileDevice::readAt(std::uint64_t offset, std::span<std::uint8_t> data) {
    const std::int64_t got = handle_.readAt(offset, data.data(), data.size());
    if (got < 0)
        fail(FileOperation::Read, "Cannot read");
    // May be fewer bytes than asked for.
    return static_cast<std::size_t>(got);
}

void FileDevice::writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    notifyDeviceWrite({DeviceRole::Document, offset, data.size()});
    // Set before the write, so a write that fails part-way still makes flush go to the disk.
    written_ = true;
    if (!handle_.writeAt(offset, data.data(), data.size()))
        fail(FileOperation::Write, "Cannot write");
}

void FileDevice::flush() {
    if (written_ && !handle_.flush())
        fail(FileOperation::Write, "Cannot flush");
}

} // namespace kelvamor
