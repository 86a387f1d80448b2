#include "support/ScratchFile.h"

#include "support/windows/HandleTransfers.h"
#include "support/windows/SystemPaths.h"
#include "support/windows/TemporaryFiles.h"

namespace kelvamor {

// A temporary name of ours (without a document's mark), hidden, shared with nobody and removed when
// its handle closes, which the system does for a killed process too. After a power loss the name
// may remain; the sweep leaves a file without a mark as it is.
class ScratchFile::Platform {
public:
    explicit Platform(NewTemporaryFile file) : file(std::move(file)), what("scratch file " + Utf8Of(this->file.path)) {}
    NewTemporaryFile file;
    std::string what;
};

ScratchFile ScratchFile::create(const std::filesystem::path& folder) {
    return ScratchFile(std::make_unique<Platform>(
        CreateTemporaryFile(folder, {}, GENERIC_READ | GENERIC_WRITE | DELETE, 0, FILE_FLAG_DELETE_ON_CLOSE)));
}

ScratchFile::ScratchFile(std::unique_ptr<Platform> platform) : platform_(std::move(platform)) {}
ScratchFile::~ScratchFile() = default;
ScratchFile::ScratchFile(ScratchFile&&) noexcept = default;
ScratchFile& ScratchFile::operator=(ScratchFile&&) noexcept = default;

std::uint64_t ScratchFile::size() const {
    return HandleSize(platform_->file.handle.get(), platform_->what);
}

std::size_t ScratchFile::readAt(std::uint64_t offset, std::span<std::uint8_t> data) const {
    return HandleReadAt(platform_->file.handle.get(), platform_->what, offset, data);
}

void ScratchFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    HandleWriteAt(platform_->file.handle.get(), platform_->what, offset, data);
}

} // namespace kelvamor
