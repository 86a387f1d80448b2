#include "compaction/cfb/SequentialOutput.h"

#include "compaction/cfb/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace kelvamor::cfb {

SequentialOutput::SequentialOutput(ByteDevice& device, std::optional<std::uint64_t> skippedSectorOffset,
                                   std::uint32_t skippedSectorSize, std::uint64_t expectedSize)
    : device_(device), buffer_(static_cast<std::size_t>(std::clamp<std::uint64_t>(expectedSize, 4096, BufferSize))),
      skipped_(skippedSectorOffset), skippedSize_(skippedSectorSize) {}

std::span<std::uint8_t> SequentialOutput::space() {
    if (used_ == buffer_.size())
        flush();
    if (skipped_ && position() == *skipped_) {
        skipped_.reset();
        putZeros(skippedSize_);
        if (used_ == buffer_.size())
            flush();
    }
    std::size_t n = buffer_.size() - used_;
    if (skipped_ && *skipped_ > position())
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, *skipped_ - position()));
    return {buffer_.data() + used_, n};
}

void SequentialOutput::commit(std::size_t count) {
    used_ += count;
}

void SequentialOutput::put32(std::uint32_t value) {
    std::uint8_t bytes[4];
    le::store32(bytes, value);
    put(bytes);
}

void SequentialOutput::put(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::span<std::uint8_t> target = space();
        const std::size_t n = std::min(target.size(), bytes.size());
        std::memcpy(target.data(), bytes.data(), n);
        commit(n);
        bytes = bytes.subspan(n);
    }
}

void SequentialOutput::putZeros(std::uint64_t count) {
    while (count > 0) {
        const std::span<std::uint8_t> target = space();
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(target.size(), count));
        std::memset(target.data(), 0, n);
        commit(n);
        count -= n;
    }
}

void SequentialOutput::flush() {
    if (used_ == 0)
        return;
    device_.writeAt(flushed_, std::span<const std::uint8_t>(buffer_.data(), used_));
    flushed_ += used_;
    used_ = 0;
}

} // namespace kelvamor::cfb
