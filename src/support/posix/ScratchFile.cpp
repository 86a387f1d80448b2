/*
 * Gives the program scratch storage with no name: create() makes an unnamed file in a folder
 * through TemporaryFile::createUnnamed. size, readAt and writeAt then pass straight to that file's
 * descriptor, at byte offsets.
 */
#include "support/ScratchFile.h"

#include "support/posix/TemporaryFile.h"

namespace kelvamor {

class ScratchFile::Platform {
public:
    explicit Platform(TemporaryFile file) : file(std::move(file)) {}
    TemporaryFile file;
};

ScratchFile ScratchFile::create(const std::filesystem::path& folder) {
    return ScratchFile(std::make_unique<Platform>(TemporaryFile::createUnnamed(folder)));
}

ScratchFile::ScratchFile(std::unique_ptr<Platform> platform) : platform_(std::move(platform)) {}
// These are defaulted here, where Platform is complete, so that unique_ptr can destroy it. The
// TemporaryFile destructor then closes the file.
ScratchFile::~ScratchFile() = default;
ScratchFile::ScratchFile(ScratchFile&&) noexcept = default;
ScratchFile& ScratchFile::operator=(ScratchFile&&) noexcept = default;

std::uint64_t ScratchFile::size() const {
    return platform_->file.file().size();
}

std::size_t ScratchFile::readAt(std::uint64_t offset, std::span<std::uint8_t> data) const {
    return platform_->file.file().readAt(offset, data);
}

void ScratchFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    platform_->file.file().writeAt(offset, data);
}

} // namespace kelvamor
