#pragma once

#include "compaction/cfb/ByteDevice.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace kelvamor {

class HeldFile;
class ReplacementFile;
class StopRequest;

// The engine's device for a compound file that is to take an existing file's place: everything is
// written to a new file without a name beside the document (see ReplacementFile), which takes the
// document's place only through commit() or its steps, in this order: finish(), makeDurable() (or
// markDurable()), swap(), settle() (see ReplacementFile). A device destroyed before swap() leaves
// the document as it was and nothing behind. Failures throw cfb::CfbError; a document that another
// program changed meanwhile is NotCurrent. Reads, writes and copies check the give-up request (when
// given) at least every StopRequest::CheckStep bytes, on whichever thread does them.
class ReplacementDevice : public cfb::ByteDevice {
public:
    // Throws cfb::CfbError: AccessDenied for a read-only document, ShareViolation for one that
    // another handle of the program holds, ...
    static std::unique_ptr<ReplacementDevice> create(const std::u16string& name);
    // The replacement of a document held open since before it was read; it keeps the document's
    // last-access and modification times. AccessDenied when it is read-only, ShareViolation when
    // another handle holds it, InvalidFunction when it has several hard links. stop may be null.
    static std::unique_ptr<ReplacementDevice> create(const HeldFile& document, const StopRequest* stop);
    ~ReplacementDevice() override;

    std::uint64_t size() const override;
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override;
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    // finish() and makeDurable(): what was written is on disk.
    void flush() override;
    // From the document being replaced, the system copies the bytes, on file systems that can.
    bool copiesFrom(const cfb::ByteDevice& source) const override;
    void copyFrom(cfb::ByteDevice& source, std::uint64_t sourceOffset, std::uint64_t offset,
                  std::uint64_t length) override;

    // Puts the written file in the document's place (made durable first, owner, permissions and
    // attributes kept, links kept), if the document is still the file that was read: all the
    // steps below, the folder's flush included.
    void commit();
    // The steps of commit(), for a caller that makes many new files durable before swapping them
    // and flushes each folder once (see ReplacementFile for each):
    // owner, permissions, attributes and times given, the data on its way to disk;
    void finish();
    // the new file on disk, by its own flush;
    void makeDurable();
    // or instead, the caller flushed the new file's whole file system after finish() (see
    // FileSystemFlush), through a document held open before the new file was written;
    void markDurable();
    // the compare and swap, without the folder's flush;
    void swap();
    // after the folder's flush, the last check of the file that moved out.
    void settle();
    // The file the device replaces (links resolved).
    std::u16string targetName() const;
    // Whether the held document this device replaces was changed by someone since it was opened.
    bool documentChanged() const;

    // Bytes written before the disk is asked to take what came so far: a large file goes to disk
    // while it is still being written, so that the flush before the swap waits for little. Bytes
    // scattered over a span wait until they fill most of it (see noteWritten()).
    static constexpr std::uint64_t WritebackStep = std::uint64_t{8} << 20;

private:
    ReplacementDevice(std::unique_ptr<ReplacementFile> file, const HeldFile* document, const StopRequest* stop);
    // Counts a write; every WritebackStep bytes, starts the span written since on its way to disk.
    void noteWritten(std::uint64_t offset, std::uint64_t length);
    void throwIfGivenUp() const;

    std::unique_ptr<ReplacementFile> file_;
    const HeldFile* document_; // null for a file replaced by name
    const StopRequest* stop_;  // may be null
    bool systemCopies_ = true; // until the file system refuses a copy
    // What was written since the disk was last asked to take it: the span and the bytes.
    std::uint64_t unsentFrom_ = UINT64_MAX;
    std::uint64_t unsentTo_ = 0;
    std::uint64_t unsentBytes_ = 0;
};

} // namespace kelvamor
