#pragma once

#include "compaction/cfb/ByteDevice.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelvamor::cfb {

// Writes a file front to back through one large buffer, so the device sees few, big, sequential
// writes whatever the pieces the writer produces. Memory is the buffer, whatever the file's size.
//
// A sector that must hold nothing (the range-lock sector) can be named: when the output reaches
// it with more to write, it is filled with zeros and the output goes on behind it, so callers
// write their content as if the sector were not there.
class SequentialOutput {
public:
    static constexpr std::size_t BufferSize = 1u << 20;

    // expectedSize: the bytes the file will have, when known; a smaller file gets a smaller buffer
    // (a small document would otherwise pay for a whole buffer it never fills).
    SequentialOutput(ByteDevice& device, std::optional<std::uint64_t> skippedSectorOffset,
                     std::uint32_t skippedSectorSize, std::uint64_t expectedSize = BufferSize);

    // A piece of the buffer to fill in place (never empty); commit() says how much was filled.
    std::span<std::uint8_t> space();
    void commit(std::size_t count);
    // Instead of commit(count): the count bytes just placed in space() are to come from source at
    // sourceOffset, copied there by the device (see ByteDevice::copyFrom); consecutive pieces of
    // one source make one copy. False, with nothing done, where the device cannot copy from
    // source; the caller commits then.
    bool commitAsCopy(std::size_t count, ByteDevice& source, std::uint64_t sourceOffset);
    // Bytes that can follow at once in one stretch of the file: up to the skipped sector, if it is
    // ahead (when the output stands at it, it is passed first).
    std::uint64_t room();

    void put32(std::uint32_t value);
    void put(std::span<const std::uint8_t> bytes);
    void putZeros(std::uint64_t count);

    // Bytes produced so far, the skipped sector included: the file offset of the next byte.
    std::uint64_t position() const { return flushed_ + used_ + copy_.length; }

    // Hands what is buffered to the device. Write errors of the device pass through as CfbError.
    void flush();

    // A copy is handed to the device once it is this long, so that a large file goes to the device
    // in steps as it would with writes.
    static constexpr std::uint64_t CopyStep = std::uint64_t{8} << 20;

private:
    // Bytes to be copied from a source into the file at flushed_; while there are any, the buffer
    // is empty, since they come first.
    struct PendingCopy {
        ByteDevice* source = nullptr;
        std::uint64_t sourceOffset = 0;
        std::uint64_t length = 0;
    };

    void writeBuffer();
    void runCopy();

    ByteDevice& device_;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
    std::uint64_t flushed_ = 0;
    PendingCopy copy_;
    std::optional<std::uint64_t> skipped_;
    std::uint32_t skippedSize_;
};

} // namespace kelvamor::cfb
