#pragma once

#include "compaction/cfb/ByteDevice.h"

#include <mutex>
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
//
// Two threads may read through one device at once (the copy and the reader that hashes the
// source beside it).
class HeldFileDevice : public cfb::ByteDevice {
public:
    static constexpr std::uint64_t WholeFileLimit = std::uint64_t{4} << 20;

    // readWhole false: every read goes to the file (for a glance at a few bytes).
    explicit HeldFileDevice(HeldFile& file, bool readWhole = true, const StopRequest* stop = nullptr)
        : file_(file), wholeWanted_(readWhole), stop_(stop) {}

    std::uint64_t size() const override;
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override;
    // Refused (AccessDenied): a document is replaced, never written over.
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    void flush() override {}
    const void* openFile() const override { return &file_; }

    HeldFile& file() const { return file_; }

private:
    // Reads the whole file into whole_ when it is small enough; run once, by the first read.
    void loadWhole();

    HeldFile& file_;
    const bool wholeWanted_;
    const StopRequest* stop_;
    // Written once, by the first read (the header's), under loadOnce_, and never again: every
    // read passes loadOnce_ first, so threads that read later see them complete and only read
    // them. Nothing else of the device changes after construction.
    std::once_flag loadOnce_;
    bool servedFromMemory_ = false;
    std::vector<std::uint8_t> whole_;
};

} // namespace kelvamor
