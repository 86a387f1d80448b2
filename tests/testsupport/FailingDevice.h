#pragma once

#include "compaction/cfb/ByteDevice.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace kelvamor::test {

// A device in memory that runs out of space on purpose: after a number of bytes written in total,
// or on the k-th write call (counted from 1), it throws CfbError DiskFull the way a full disk
// does. What fits before the limit is stored, as a real disk keeps a partial write.
class FailingDevice : public cfb::MemoryDevice {
public:
    struct Limits {
        std::uint64_t bytes = std::numeric_limits<std::uint64_t>::max();
        std::optional<std::uint64_t> failingWrite; // 1 = the first write call fails
        bool failFlush = false;
    };

    explicit FailingDevice(Limits limits) : limits_(limits) {}

    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    void flush() override;

    std::uint64_t writeCalls() const { return writeCalls_; }
    std::uint64_t bytesWritten() const { return bytesWritten_; }

private:
    Limits limits_;
    std::uint64_t writeCalls_ = 0;
    std::uint64_t bytesWritten_ = 0;
};

} // namespace kelvamor::test
