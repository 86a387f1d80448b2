#include "compaction/cfb/ReadOnlyFileDevice.h"

#include "compaction/cfb/CfbError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvamor::test {

ReadOnlyFileDevice::ReadOnlyFileDevice(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw cfb::CfbError(cfb::result::FileNotFound, "Cannot open " + path.string());
    struct stat st {};
    ::fstat(fd_, &st);
    size_ = static_cast<std::uint64_t>(st.st_size);
}

ReadOnlyFileDevice::~ReadOnlyFileDevice() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t ReadOnlyFileDevice::readAt(std::uint64_t offset, std::span<std::uint8_t> data) {
    ++reads_;
    const ssize_t n = ::pread(fd_, data.data(), data.size(), static_cast<off_t>(offset));
    if (n < 0)
        throw cfb::CfbError(cfb::result::ReadFault, "Read fault at offset " + std::to_string(offset));
    return static_cast<std::size_t>(n);
}

void ReadOnlyFileDevice::writeAt(std::uint64_t, std::span<const std::uint8_t>) {
    throw cfb::CfbError(cfb::result::AccessDenied, "Read-only test device");
}

} // namespace kelvamor::test
