/*
 * Writes a file strictly front to back. Bytes are placed into a buffer with space() and commit();
 * put() and putZeros() loop over that pair. space() also handles the skipped sector: it writes
 * zeros when the output stands at that sector and caps each span so no write crosses into it.
 * commitAsCopy() queues copies that the device performs from another device. A pending copy always
 * precedes the buffered bytes in the file, so commit() and flush() run it first. flushed_ is the
 * file offset of the next device write.
 */
#include "compaction/cfb/SequentialOutput.h"

#include "compaction/cfb/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace kelvamor::cfb {

SequentialOutput::SequentialOutput(ByteDevice& device, std::optional<std::uint64_t> skippedSectorOffset,
                                   std::uint32_t skippedSectorSize, std::uint64_t expectedSize)
    : device_(device), buffer_(static_cast<std::size_t>(std::clamp<std::uint64_t>(expectedSize, 4096, BufferSize))),
      skipped_(skippedSectorOffset), skippedSize_(skippedSectorSize) {}

std::span<std::uint8_t> SequentialOutput::space() {
    if (used_ == buffer_.size())
        writeBuffer();
    if (skipped_ && position() == *skipped_) {
        // skipped_ is cleared before putZeros() runs, because putZeros() calls space() again. With
        // the position still at the skipped sector, that inner call would take this branch again
        // without end.
        skipped_.reset();
        putZeros(skippedSize_);
        // The zeros may have filled the buffer; writing it out keeps the returned span from being
        // empty.
        if (used_ == buffer_.size())
            writeBuffer();
    }
    std::size_t n = buffer_.size() - used_;
    // Capping the span at the skipped offset keeps a caller filling it from writing into that
    // sector.
    if (skipped_ && *skipped_ > position())
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, *skipped_ - position()));
    return {buffer_.data() + used_, n};
}

std::uint64_t SequentialOutput::room() {
    space(); // passes the skipped sector when the output stands at it
    return skipped_ && *skipped_ > position() ? *skipped_ - position() : std::numeric_limits<std::uint64_t>::max();
}

void SequentialOutput::commit(std::size_t count) {
    // The bytes in the buffer follow the copy in the file; it goes first.
    if (copy_.length > 0)
        runCopy();
    used_ += count;
}

// Consecutive pieces merge into one pending copy only if they share a source, continue exactly
// where it ended, and keep the total within CopyStep. For example, a pending copy at source offset
// 1000 of length 4096 is extended by a piece at offset 5096.
bool SequentialOutput::commitAsCopy(std::size_t count, ByteDevice& source, std::uint64_t sourceOffset) {
    if (!device_.copiesFrom(source))
        return false;
    // A zero count changes no state.
    if (count == 0)
        return true;
    const bool continues = copy_.length > 0 && copy_.source == &source &&
                           copy_.sourceOffset + copy_.length == sourceOffset && copy_.length + count <= CopyStep;
    if (!continues) {
        if (copy_.length > 0)
            runCopy();
        // What the buffer holds comes before; the bytes just placed behind it are dropped, since
        // the copy brings them.
        writeBuffer();
        copy_ = {&source, sourceOffset, 0};
    }
    copy_.length += count;
    // Because merging stops at CopyStep, only a single first piece larger than CopyStep makes one
    // copy exceed that length.
    if (copy_.length >= CopyStep)
        runCopy();
    return true;
}

// The value is written as 4 little-endian bytes. Like any put, they may be split around a buffer
// end or the skipped sector.
void SequentialOutput::put32(std::uint32_t value) {
    std::uint8_t bytes[4];
    le::store32(bytes, value);
    put(bytes);
}

// space() may return less than is left, at the end of the buffer or just before the skipped
// sector, so the loop continues over the remainder.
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

// The copy is run before the buffer is written, since in the file the copied bytes come before the
// buffered ones.
void SequentialOutput::flush() {
    if (copy_.length > 0)
        runCopy();
    writeBuffer();
}

void SequentialOutput::writeBuffer() {
    if (used_ == 0)
        return;
    device_.writeAt(flushed_, std::span<const std::uint8_t>(buffer_.data(), used_));
    flushed_ += used_;
    used_ = 0;
}

void SequentialOutput::runCopy() {
    // copy_ is emptied as the copy is run. position() does not change, because flushed_ gains
    // exactly the length that copy_ loses.
    const PendingCopy copy = std::exchange(copy_, {});
    device_.copyFrom(*copy.source, copy.sourceOffset, flushed_, copy.length);
    flushed_ += copy.length;
}

} // namespace kelvamor::cfb
