#include "compaction/HeldFileDevice.h"

#include "compaction/AbandonFlag.h"
#include "compaction/SystemResult.h"
#include "compaction/cfb/CfbError.h"
#include "support/FileError.h"
#include "support/HeldFile.h"

namespace kelvamor {

std::uint64_t HeldFileDevice::size() const {
    try {
        return file_.file().size();
    } catch (const EFileError& error) {
        throw cfb::CfbError(StorageResultFromErrno(error.ErrorNumber, FileOperation::Read), error.Message);
    }
}

std::size_t HeldFileDevice::readAt(std::uint64_t offset, std::span<std::uint8_t> data) {
    ThrowIfAbandoned();
    try {
        return file_.file().readAt(offset, data);
    } catch (const EFileError& error) {
        throw cfb::CfbError(StorageResultFromErrno(error.ErrorNumber, FileOperation::Read), error.Message);
    }
}

void HeldFileDevice::writeAt(std::uint64_t, std::span<const std::uint8_t>) {
    throw cfb::CfbError(cfb::result::AccessDenied, "A document is replaced, never written over: " + file_.file().what());
}

} // namespace kelvamor
