#pragma once

#include "compaction/cfb/ByteDevice.h"

namespace kelvamor {

class HeldFile;

// A document the compaction holds open (see HeldFile) as the engine's byte device, for reading:
// the document itself is never written; its replacement is a file of its own. Failures throw
// cfb::CfbError.
class HeldFileDevice : public cfb::ByteDevice {
public:
    explicit HeldFileDevice(HeldFile& file) : file_(file) {}

    std::uint64_t size() const override;
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override;
    // Refused (AccessDenied): a document is replaced, never written over.
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    void flush() override {}

private:
    HeldFile& file_;
};

} // namespace kelvamor
