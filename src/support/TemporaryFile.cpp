#include "support/TemporaryFile.h"

#include "support/FileError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace kelvamor {

namespace {

std::filesystem::path folderOf(const std::filesystem::path& file) {
    const std::filesystem::path parent = file.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

// mkostemp: O_EXCL and mode 0600 are part of its contract; O_CLOEXEC keeps the file from leaking
// into programs started meanwhile.
FileDescriptor makeNamed(const std::filesystem::path& pattern, std::filesystem::path& created) {
    std::string name = pattern.string();
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int suffixLength = 4; // ".tmp"
    const int fd = ::mkostemps(buffer.data(), suffixLength, O_CLOEXEC);
    if (fd < 0)
        throw EFileError("cannot create a temporary file in " + folderOf(pattern).string(), errno);
    created = std::filesystem::path(buffer.data());
    return FileDescriptor(fd, "temporary file " + created.string());
}

} // namespace

TemporaryFile TemporaryFile::createBeside(const std::filesystem::path& target) {
    std::filesystem::path created;
    const auto pattern = folderOf(target) / ("." + target.filename().string() + ".XXXXXX.tmp");
    FileDescriptor file = makeNamed(pattern, created);
    return TemporaryFile(std::move(file), created);
}

TemporaryFile TemporaryFile::createUnnamed(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return TemporaryFile(FileDescriptor(fd, "temporary file in " + folder.string()), {});
    // Older kernels and some file systems (network, FUSE) lack O_TMPFILE; anything else is a real
    // failure (no such folder, no access, disk full).
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        throw EFileError("cannot create a temporary file in " + folder.string(), errno);
    std::filesystem::path created;
    FileDescriptor file = makeNamed(folder / ".kelvamor.XXXXXX.tmp", created);
    if (::unlink(created.c_str()) != 0) {
        const int error = errno;
        throw EFileError("cannot unlink the temporary file " + created.string(), error);
    }
    return TemporaryFile(std::move(file), {});
}

TemporaryFile::~TemporaryFile() { discard(); }

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : file_(std::move(other.file_)), path_(std::move(other.path_)) {
    other.path_.clear();
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        discard();
        file_ = std::move(other.file_);
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

void TemporaryFile::renameOver(const std::filesystem::path& target) {
    if (path_.empty())
        throw EFileError("cannot give an unnamed temporary file the name " + target.string(), EINVAL);
    if (::rename(path_.c_str(), target.c_str()) != 0)
        throw EFileError("cannot rename " + path_.string() + " to " + target.string(), errno);
    path_.clear();
    // The new content is complete and on disk and the rename has happened: a folder that cannot be
    // flushed no longer puts the document at risk, so this is not reported as a failed replacement.
    try {
        syncFolder(folderOf(target));
    } catch (const EFileError&) {
    }
}

void TemporaryFile::discard() noexcept {
    file_.closeQuietly();
    if (!path_.empty())
        ::unlink(path_.c_str());
    path_.clear();
}

void syncFolder(const std::filesystem::path& folder) {
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), "folder " + folder.string());
    if (!directory.isOpen())
        throw EFileError("cannot open the folder " + folder.string(), errno);
    directory.sync();
}

} // namespace kelvamor
