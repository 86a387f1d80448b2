/*
 * Wraps an in-memory device so that writes fail on purpose, and flushes too if asked. Each writeAt
 * call is counted first. The call whose number matches failingWrite throws without storing
 * anything. Otherwise a write longer than the room left stores the part that fits, then throws
 * DiskFull.
 */
#include "testsupport/FailingDevice.h"

#include "compaction/cfb/CfbError.h"

#include <algorithm>
#include <string>

namespace kelvamor::test {

void FailingDevice::writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    ++writeCalls_;
    if (limits_.failingWrite && writeCalls_ == *limits_.failingWrite)
        throw cfb::CfbError(cfb::result::DiskFull, "Test device: write " + std::to_string(writeCalls_) + " fails");
    // The min keeps this from wrapping below zero. For example, with limit 10, 8 written and 5
    // asked, room is 2. Two bytes are stored, the total reaches 10, and every later write stores
    // nothing and throws.
    const std::uint64_t room = limits_.bytes - std::min(limits_.bytes, bytesWritten_);
    if (data.size() > room) {
        MemoryDevice::writeAt(offset, data.first(static_cast<std::size_t>(room)));
        bytesWritten_ += room;
        throw cfb::CfbError(cfb::result::DiskFull,
                            "Test device: full after " + std::to_string(limits_.bytes) + " bytes");
    }
    MemoryDevice::writeAt(offset, data);
    bytesWritten_ += data.size();
}

void FailingDevice::flush() {
    if (limits_.failFlush)
        throw cfb::CfbError(cfb::result::WriteFault, "Test device: flush fails");
}

} // namespace kelvamor::test
