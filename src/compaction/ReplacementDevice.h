#pragma once

#include "compaction/cfb/ByteDevice.h"

#include <filesystem>
#include <memory>

namespace kelvamor {

class ReplacementFile;

// The engine's device for a compound file created under an existing name: everything is written to
// a private temporary file beside the document, which takes the document's place only through
// commit(). A device destroyed without commit() leaves the document as it was and removes the
// temporary file. Failures throw cfb::CfbError.
class ReplacementDevice : public cfb::ByteDevice {
public:
    // Throws cfb::CfbError: AccessDenied for a read-only document, ShareViolation for one that
    // another handle of the program holds, ...
    static std::unique_ptr<ReplacementDevice> create(const std::u16string& name);
    ~ReplacementDevice() override;

    std::uint64_t size() const override;
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override;
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    void flush() override;

    // Puts the written file in the document's place (flushed first, owner, permissions and
    // attributes kept, links kept).
    void commit();

private:
    explicit ReplacementDevice(std::unique_ptr<ReplacementFile> file);

    std::unique_ptr<ReplacementFile> file_;
};

} // namespace kelvamor
