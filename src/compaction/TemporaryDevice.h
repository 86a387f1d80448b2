#pragma once

#include "compaction/cfb/ByteDevice.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace kelvamor {

class ScratchFile;

// The engine's device for a temporary compound file: held in memory while it is small, moved to
// an unnamed temporary file (which no name leads to, so nothing can remain of it) once it grows
// past the threshold. Nothing is left behind when the device goes, whatever happened.
class TemporaryDevice : public cfb::ByteDevice {
public:
    // Measured (copy of a document into the temporary storage, 200 rounds, ext4, page cache warm):
    // 64 KiB 0.42 ms in memory against 0.67 ms in a file, 1 MiB 2.60 against 2.62 ms, 4 MiB 63 ms
    // against 8.8 ms, 64 MiB 0.97 s against 0.26 s. Memory only wins for small documents (no file
    // to create), and growing one buffer gets costly past a few MiB, so the switch is at 1 MiB.
    static constexpr std::uint64_t DefaultMemoryLimit = 1ull << 20;

    // folder: where the file goes once the content outgrows memoryLimit (the system's temporary
    // folder when empty).
    explicit TemporaryDevice(std::uint64_t memoryLimit = DefaultMemoryLimit, std::filesystem::path folder = {});
    ~TemporaryDevice() override;

    std::uint64_t size() const override;
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override;
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    void flush() override {}

    bool inMemory() const { return file_ == nullptr; }

private:
    void moveToFile();

    std::uint64_t memoryLimit_;
    std::filesystem::path folder_;
    cfb::MemoryDevice memory_;
    std::unique_ptr<ScratchFile> file_;
};

} // namespace kelvamor
