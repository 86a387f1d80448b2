#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace kelvamor {

// A private file without a name for bytes the program needs for a while and then drops (the
// compaction's scratch space when memory is not enough): nobody else can open it, and it vanishes
// with the object, or with the process when that is killed. Reads and writes by position are whole
// (a read is short only at the end) or raise EFileError.
class ScratchFile {
public:
    // A new, empty file in folder. Throws EFileError.
    static ScratchFile create(const std::filesystem::path& folder);

    ~ScratchFile();
    ScratchFile(ScratchFile&&) noexcept;
    ScratchFile& operator=(ScratchFile&&) noexcept;

    std::uint64_t size() const;
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) const;
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data);

    // The platform's file (a TemporaryFile on POSIX systems).
    class Platform;

private:
    explicit ScratchFile(std::unique_ptr<Platform> platform);

    std::unique_ptr<Platform> platform_;
};

} // namespace kelvamor
