#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kelvamor {

// One open POSIX file descriptor, closed exactly once: the program's only owner of descriptors
// (TFileHandle wraps one for the UTF-16 file layer). Reads and writes, positional or at the file's
// own position, retry after signals and short transfers, so callers see either the whole transfer
// or an EFileError naming the operation (`what` plus the failing call) and the system's error
// number.
class FileDescriptor {
public:
    FileDescriptor() = default;
    // Takes ownership of fd (which may be -1 for "none"); `what` names the file in error messages.
    FileDescriptor(int fd, std::string what) : fd_(fd), what_(std::move(what)) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    const std::string& what() const { return what_; }

    std::uint64_t size() const;
    // Reads up to data.size() bytes; fewer only at the end of the file.
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) const;
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data);
    // Copies up to length bytes of source, from sourceOffset, to offset of this file inside the
    // system (copy_file_range), so that they never pass through the program; returns the bytes
    // copied, fewer only where source ends. Empty, with nothing copied, where the system cannot
    // copy between these two files (another file system, a file system or kernel without it): the
    // caller reads and writes instead.
    std::optional<std::uint64_t> copyFrom(const FileDescriptor& source, std::uint64_t sourceOffset,
                                          std::uint64_t offset, std::uint64_t length);
    // The same at the file's own position, which moves on.
    std::size_t read(std::span<std::uint8_t> data);
    void write(std::span<const std::uint8_t> data);
    void seek(std::uint64_t offset);
    void truncate(std::uint64_t size);
    void sync();
    // Flushes every file of the descriptor's file system to disk with one call (syncfs) and fails
    // (EFileError) on any write error the file system met since the descriptor was opened, so one
    // call stands for the flush of every file written on it since. False, with nothing done, where
    // the system has no such call.
    bool syncFileSystem() const;
    // Whether syncFileSystem() can be trusted to do both: kernels before 5.8 report no write errors
    // through it, and a file system other than the local ones this knows may not flush anything.
    bool fileSystemSyncReliable() const;
    // Starts writing the file's data to disk without waiting; a later sync() waits for less.
    void startWriteback() noexcept;
    // The same for length bytes from offset.
    void startWriteback(std::uint64_t offset, std::uint64_t length) noexcept;
    // Closes now and reports a failing close (on some file systems the last write error shows there).
    void close();
    // Closes without reporting; for paths that are already failing.
    void closeQuietly() noexcept;

private:
    template <typename Step> std::size_t transferAll(std::size_t count, bool writing, Step step) const;

    int fd_ = -1;
    std::string what_;
};

// Copies the whole content of source over destination (from offset 0) and cuts destination to the
// same length.
void copyContent(const FileDescriptor& source, FileDescriptor& destination);

} // namespace kelvamor
