#pragma once

#include "compaction/cfb/ByteDevice.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace kelvamor::test {

// A file opened for reading as a ByteDevice, counting the reads it serves, so tests can read
// large generated files without loading them and see how the reader batches its reads.
class ReadOnlyFileDevice : public cfb::ByteDevice {
public:
    explicit ReadOnlyFileDevice(const std::filesystem::path& path);
    ReadOnlyFileDevice(const ReadOnlyFileDevice&) = delete;
    ReadOnlyFileDevice& operator=(const ReadOnlyFileDevice&) = delete;

    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override;
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    void flush() override {}

    std::uint64_t readCount() const { return reads_; }

private:
    std::mutex mutex_; // reads may come from several threads; the stream has one position
    std::ifstream file_;
    std::uint64_t size_ = 0;
    std::uint64_t reads_ = 0;
};

} // namespace kelvamor::test
