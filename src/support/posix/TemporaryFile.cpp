#include "support/posix/TemporaryFile.h"

#include "support/FileError.h"
#include "support/ReplacementTestSeams.h"
#include "support/TemporaryNames.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kelvamor {

namespace {

// The pattern of mkostemps for a name of TemporaryNames.h: its random part is the X's.
constexpr std::string_view NamePrefix = ".kelvamor-";
constexpr std::string_view NameSuffix = ".tmp";

// mkostemp: O_EXCL and mode 0600 are part of its contract; O_CLOEXEC keeps the file from leaking
// into programs started meanwhile.
FileDescriptor makeNamed(const std::filesystem::path& folder, std::string_view mark, std::filesystem::path& created) {
    const std::string markPart = mark.empty() ? std::string() : std::string(mark) + "-";
    const std::string name =
        (folder / (std::string(NamePrefix) + markPart + "XXXXXX" + std::string(NameSuffix))).string();
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = ::mkostemps(buffer.data(), static_cast<int>(NameSuffix.size()), O_CLOEXEC);
    if (fd < 0)
        throw EFileError("cannot create a temporary file in " + folder.string(), errno);
    created = std::filesystem::path(buffer.data());
    return FileDescriptor(fd, "temporary file " + created.string());
}

// Older kernels and some file systems (network, FUSE) lack O_TMPFILE; anything else is a real
// failure (no such folder, no access, disk full).
bool lacksUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Links the open file without a name under name in the folder. /proc/self/fd serves every user;
// AT_EMPTY_PATH needs a privilege, but works without /proc.
int linkUnnamed(const FileDescriptor& file, const FileDescriptor& folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(file.get());
    if (::linkat(AT_FDCWD, self.c_str(), folder.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return -1;
    return ::linkat(file.get(), "", folder.get(), name.c_str(), AT_EMPTY_PATH);
}

// Locks a new file of ours for as long as it is open: a later run leaves a locked one alone.
void lockAsOurs(const FileDescriptor& file) {
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        throw EFileError("cannot lock " + file.what(), errno);
}

} // namespace

TemporaryFile TemporaryFile::createUnnamed(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return TemporaryFile(FileDescriptor(fd, "temporary file in " + folder.string()), {});
    if (!lacksUnnamedFiles(errno))
        throw EFileError("cannot create a temporary file in " + folder.string(), errno);
    std::filesystem::path created;
    FileDescriptor file = makeNamed(folder, {}, created);
    if (::unlink(created.c_str()) != 0) {
        const int error = errno;
        throw EFileError("cannot unlink the temporary file " + created.string(), error);
    }
    return TemporaryFile(std::move(file), {});
}

TemporaryFile TemporaryFile::createLinkable(const std::filesystem::path& folder, std::string_view replacing) {
    if (UsedReplacementFeatures().unnamedFiles) {
        // Without O_EXCL the file may be linked into the folder later.
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) {
            TemporaryFile created(FileDescriptor(fd, "new file in " + folder.string()), {}, true,
                                  std::string(replacing));
            lockAsOurs(created.file());
            return created;
        }
        if (!lacksUnnamedFiles(errno))
            throw EFileError("cannot create a temporary file in " + folder.string(), errno);
    }
    std::filesystem::path name;
    FileDescriptor file = makeNamed(folder, replacing.empty() ? std::string() : MarkOfName(replacing), name);
    TemporaryFile created(std::move(file), name, false, std::string(replacing));
    lockAsOurs(created.file());
    return created;
}

TemporaryFile::~TemporaryFile() {
    discard();
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : file_(std::move(other.file_)), path_(std::move(other.path_)), linkable_(other.linkable_),
      replacing_(std::move(other.replacing_)) {
    other.path_.clear();
    other.linkable_ = false;
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        discard();
        file_ = std::move(other.file_);
        path_ = std::move(other.path_);
        linkable_ = other.linkable_;
        replacing_ = std::move(other.replacing_);
        other.path_.clear();
        other.linkable_ = false;
    }
    return *this;
}

std::string TemporaryFile::linkInto(const FileDescriptor& folderFile, const std::filesystem::path& folder) {
    if (!path_.empty())
        return path_.filename().string();
    if (!linkable_)
        throw EFileError("cannot give an unnamed temporary file a name in " + folder.string(), EINVAL);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = FreshTemporaryName(replacing_);
        if (linkUnnamed(file_, folderFile, name) == 0) {
            path_ = folder / name;
            linkable_ = false;
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    throw EFileError("cannot give " + file_.what() + " a temporary name", errno);
}

void TemporaryFile::linkAs(const FileDescriptor& folderFile, const std::string& name) {
    if (!linkable_ || !path_.empty())
        throw EFileError("cannot link " + file_.what() + " as " + name, EINVAL);
    if (linkUnnamed(file_, folderFile, name) != 0)
        throw EFileError("cannot link " + file_.what() + " as " + name, errno);
    linkable_ = false;
}

void TemporaryFile::forgetName() noexcept {
    path_.clear();
}

void TemporaryFile::discard() noexcept {
    file_.closeQuietly();
    if (!path_.empty())
        ::unlink(path_.c_str());
    path_.clear();
    linkable_ = false;
}

void syncFolder(const std::filesystem::path& folder) {
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), "folder " + folder.string());
    if (!directory.isOpen())
        throw EFileError("cannot open the folder " + folder.string(), errno);
    directory.sync();
}

} // namespace kelvamor
