/*
 * Gives the base device a plain copy through a bounded buffer, and implements the in-memory device
 * over a byte vector that grows on write.
 */
#include "compaction/cfb/ByteDevice.h"

#include "compaction/cfb/CfbError.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace kelvamor::cfb {

// The base device makes no system-level copies, so callers read and write the bytes themselves.
bool ByteDevice::copiesFrom(const ByteDevice&) const {
    return false;
}

void ByteDevice::copyFrom(ByteDevice& source, std::uint64_t sourceOffset, std::uint64_t offset, std::uint64_t length) {
    // The buffer holds at most 1 MiB. A 3 MiB copy runs in three pieces, a 100-byte copy gets a
    // 100-byte buffer, and a zero length reads nothing.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 20)));
    while (length > 0) {
        const std::span<std::uint8_t> piece =
            std::span(buffer).first(static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size())));
        const std::size_t got = source.readAt(sourceOffset, piece);
        // A short read is written as it is, and the loop asks for the rest. Only a read of zero
        // bytes means the source has ended.
        if (got == 0)
            throw CfbError(result::ReadFault, "Copy source ends at byte " + std::to_string(sourceOffset));
        writeAt(offset, piece.first(got));
        sourceOffset += got;
        offset += got;
        length -= got;
    }
}

std::size_t MemoryDevice::readAt(std::uint64_t offset, std::span<std::uint8_t> data) {
    if (offset >= bytes_.size())
        return 0;
    const std::size_t n = std::min<std::uint64_t>(data.size(), bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, data.begin());
    return n;
}

void MemoryDevice::writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    // The bound is tested before adding, so offset plus size cannot wrap.
    if (offset > std::numeric_limits<std::size_t>::max() - data.size())
        throw CfbError(result::DiskFull, "Memory device cannot grow past the address space");
    const std::size_t end = static_cast<std::size_t>(offset) + data.size();
    try {
        // Growing fills any gap between the old end and offset with zero bytes. The vector never
        // shrinks.
        if (end > bytes_.size())
            bytes_.resize(end);
    } catch (const std::bad_alloc&) {
        throw CfbError(result::OutOfMemory, "Memory device cannot grow to " + std::to_string(end) + " bytes");
    }
    std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
}

} // namespace kelvamor::cfb
