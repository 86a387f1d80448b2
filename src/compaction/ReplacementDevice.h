#pragma once

#include "compaction/cfb/ByteDevice.h"

#include <filesystem>
#include <memory>

namespace kelvamor {

class HeldFile;
class ReplacementFile;

// The engine's device for a compound file that is to take an existing file's place: everything is
// written to a new file without a name beside the document (see ReplacementFile), which takes the
// document's place only through commit(). A device destroyed without commit() leaves the document
// as it was and nothing behind. Failures throw cfb::CfbError; a document that another program
// changed meanwhile is NotCurrent.
class ReplacementDevice : public cfb::ByteDevice {
public:
    // Throws cfb::CfbError: AccessDenied for a read-only document, ShareViolation for one that
    // another handle of the program holds, ...
    static std::unique_ptr<ReplacementDevice> create(const std::u16string& name);
    // The replacement of a document held open since before it was read; it keeps the document's
    // last-access and modification times. AccessDenied when it is read-only, ShareViolation when
    // another handle holds it, InvalidFunction when it has several hard links.
    static std::unique_ptr<ReplacementDevice> create(const HeldFile& document);
    ~ReplacementDevice() override;

    std::uint64_t size() const override;
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override;
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    void flush() override;
    // From the document being replaced (or any held document), the system copies the bytes, on
    // file systems that can.
    bool copiesFrom(const cfb::ByteDevice& source) const override;
    void copyFrom(cfb::ByteDevice& source, std::uint64_t sourceOffset, std::uint64_t offset,
                  std::uint64_t length) override;

    // Puts the written file in the document's place (flushed first, owner, permissions and
    // attributes kept, links kept), if the document is still the file that was read.
    void commit();
    // commit() in two steps: the new file complete and on disk; then the compare and swap, with
    // or without flushing the folder (a caller that swaps many files flushes each folder once).
    void prepare();
    void makeDurable();
    // Instead of makeDurable(), after prepare(): the caller flushed the whole file system since,
    // through a descriptor opened before the new file was written (see
    // ReplacementFile::flushedWithFileSystem).
    void flushedWithFileSystem();
    void swap(bool syncFolder);
    // After swap(false) and the folder's flush: the last check of the file that moved out.
    void settle();
    // The file the device replaces (links resolved).
    std::u16string targetName() const;
    // Whether the held document this device replaces was changed by someone since it was opened.
    bool documentChanged() const;

    // Bytes written before the disk is asked to take what came so far: a large file goes to disk
    // while it is still being written, so that the flush before the swap waits for little.
    static constexpr std::uint64_t WritebackStep = std::uint64_t{8} << 20;

private:
    ReplacementDevice(std::unique_ptr<ReplacementFile> file, const HeldFile* document);
    void startWriteback(std::uint64_t end);

    std::unique_ptr<ReplacementFile> file_;
    const HeldFile* document_;        // null for a file replaced by name
    bool systemCopies_ = true;        // until the file system refuses a copy
    std::uint64_t writebackFrom_ = 0; // the new file's bytes before it are on their way to disk
};

} // namespace kelvamor
