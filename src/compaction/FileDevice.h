#pragma once

#include "compaction/SystemResult.h"
#include "compaction/cfb/ByteDevice.h"
#include "support/WideFiles.h"

#include <memory>
#include <string>

namespace kelvamor {

// An existing document as the engine's byte device, through the platform layer's file handle, so
// that its sharing lock lasts exactly as long as the device. Failures throw cfb::CfbError.
class FileDevice : public cfb::ByteDevice {
public:
    // Opens an existing file with the platform layer's access and share values (GENERIC_READ...,
    // FILE_SHARE_READ...; share 0 locks everyone else out). A refusal throws cfb::CfbError with
    // FileNotFound, AccessDenied (also for a read-only file asked for writing), ShareViolation...
    static std::unique_ptr<FileDevice> open(const std::u16string& name, std::uint32_t access, std::uint32_t shareMode);

    std::uint64_t size() const override;
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override;
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    void flush() override;

private:
    FileDevice(TFileHandle handle, std::u16string name) : handle_(std::move(handle)), name_(std::move(name)) {}
    [[noreturn]] void fail(FileOperation operation, const std::string& what) const;

    mutable TFileHandle handle_;
    std::u16string name_;
    bool written_ = false; // a document that was only read needs no trip to the disk on flush
};

} // namespace kelvamor
