/*
 * Serves reads of a file on disk through one shared ifstream. A mutex guards it because each read
 * moves the stream's single position. Every write is refused with AccessDenied.
 */
#include "compaction/cfb/ReadOnlyFileDevice.h"

#include "compaction/cfb/CfbError.h"

#include <string>

namespace kelvamor::test {

ReadOnlyFileDevice::ReadOnlyFileDevice(const std::filesystem::path& path) : file_(path, std::ios::binary) {
    if (!file_)
        throw cfb::CfbError(cfb::result::FileNotFound, "Cannot open " + path.string());
    size_ = std::filesystem::file_size(path);
}

std::size_t ReadOnlyFileDevice::readAt(std::uint64_t offset, std::span<std::uint8_t> data) {
    const std::lock_guard lock(mutex_);
    // Every call is counted, including those that return 0 just below without touching the stream.
    ++reads_;
    if (offset >= size_ || data.empty())
        return 0;
    // Clears the eof or fail state left by an earlier short read, which would otherwise make seekg
    // and read do nothing.
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A read cut short by the end of the file sets both eof and fail, and it is accepted; gcount
    // then gives its length. Asking for 10 bytes at size_ - 4 returns 4.
    if (file_.bad() || (file_.fail() && !file_.eof()))
        throw cfb::CfbError(cfb::result::ReadFault, "Read fault at offset " + std::to_string(offset));
    return static_cast<std::size_t>(file_.gcount());
}

void ReadOnlyFileDevice::writeAt(std::uint64_t, std::span<const std::uint8_t>) {
    throw cfb::CfbError(cfb::result::AccessDenied, "Read-only test device");
}

} // namespace kelvamor::test
