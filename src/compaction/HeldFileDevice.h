#pragma once

#include "compaction/cfb/ByteDevice.h"

#include <vector>

namespace kelvamor {

class HeldFile;
class StopRequest;

// A document the compaction holds open (see HeldFile) as the engine's byte device, for reading:
// the document itself is never written; its replacement is a file of its own. Failures throw
// cfb::CfbError. Every read checks stop (when given) first: a document given up raises at its next
// read, on whichever thread reads.
//
// A small file (up to WholeFileLimit) is read whole with its first read and served from memory:
// a compound file is read in many small pieces (tables, directory, each small stream), and for
// small documents those calls would cost more than the bytes.
class HeldFileDevice : public cfb::ByteDevice {
public:
    static constexpr std::uint64_t WholeFileLimit = std::uint64_t{4} << 20;

    // readWhole false: every read goes to the file (for a glance at a few bytes).
    explicit HeldFileDevice(HeldFile& file, bool readWhole = true, const StopRequest* stop = nullptr)
        : file_(file), readWhole_(readWhole), stop_(stop) {}

    std::uint64_t size() const override;
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override;
    // Refused (AccessDenied): a document is replaced, never written over.
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    void flush() override {}
    const void* openFile() const override { return &file_; }

    HeldFile& file() const { return file_; }

private:
    HeldFile& file_;
    bool readWhole_;
    const StopRequest* stop_;
    bool loaded_ = false;
    std::vector<std::uint8_t> whole_;
};

} // namespace kelvamor
