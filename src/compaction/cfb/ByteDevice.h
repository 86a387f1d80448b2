#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kelvamor::cfb {

// Positional byte I/O under the engine: a file, memory, or a test device that fails on purpose.
// Failures are thrown as CfbError with the matching result code (ReadFault, WriteFault, DiskFull...).
class ByteDevice {
public:
    virtual ~ByteDevice() = default;

    virtual std::uint64_t size() const = 0;
    // Reads up to data.size() bytes at offset; returns how many were read. Fewer only at the end
    // of the device (0 at or past it).
    virtual std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) = 0;
    // Writes all of data at offset, growing the device as needed.
    virtual void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) = 0;
    // Makes what was written durable.
    virtual void flush() = 0;

    // Whether copyFrom() can move bytes of source into this device without their passing through
    // the caller (a copy the operating system makes between two files). Where it cannot, a copy is
    // no cheaper than reading and writing, and callers are better off writing what they read.
    virtual bool copiesFrom(const ByteDevice& source) const;
    // Which open file of the layer above stands behind this device, as an opaque key: a device
    // that copies from files compares it with the file it was made to copy from. Null for a device
    // that is no such file.
    virtual const void* openFile() const { return nullptr; }
    // Writes length bytes of source, read at sourceOffset, at offset of this device, as writeAt()
    // would. Throws ReadFault when source ends first.
    virtual void copyFrom(ByteDevice& source, std::uint64_t sourceOffset, std::uint64_t offset, std::uint64_t length);
};

// A device held in memory: fixtures, fuzzing and small temporary storages.
class MemoryDevice : public ByteDevice {
public:
    MemoryDevice() = default;
    explicit MemoryDevice(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override;
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    void flush() override {}

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace kelvamor::cfb
