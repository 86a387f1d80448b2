/*
 * Reports a file's device, inode, link count and access, modification and change times from stat,
 * and sets its access and modification times to the nanosecond. openInThisProcess compares that
 * device and inode with every descriptor this process has open. The last four functions give this
 * platform's fixed answers to what tests may expect.
 */
#include "testsupport/FileFacts.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>

namespace kelvamor::test {

namespace {

FileTime timeOf(const timespec& time) {
    // A valid timespec keeps tv_nsec in 0 to 999999999, so it fits the unsigned 32-bit field.
    return {time.tv_sec, static_cast<std::uint32_t>(time.tv_nsec)};
}

} // namespace

FileFacts factsOf(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        throw std::runtime_error("cannot look at " + file.string() + ": " + std::strerror(errno));
    FileFacts facts;
    facts.volume = info.st_dev;
    facts.fileLow = info.st_ino;
    facts.links = info.st_nlink;
    facts.accessed = timeOf(info.st_atim);
    facts.modified = timeOf(info.st_mtim);
    facts.changed = timeOf(info.st_ctim);
    return facts;
}

void setFileTimes(const std::filesystem::path& file, const FileTime& accessed, const FileTime& modified) {
    const timespec times[2] = {{static_cast<time_t>(accessed.seconds), static_cast<long>(accessed.nanoseconds)},
                               {static_cast<time_t>(modified.seconds), static_cast<long>(modified.nanoseconds)}};
    // With flags 0, a symbolic link is followed and its target's times are set.
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot set the times of " + file.string() + ": " + std::strerror(errno));
}

bool openInThisProcess(const std::filesystem::path& file) {
    const FileFacts facts = factsOf(file);
    // Each entry is a link to one open descriptor; stat follows it to the file, so a matching
    // device and inode means the file is open here under whatever name it was opened by. Entries
    // that cannot be looked at are skipped.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) == 0 && info.st_dev == facts.volume && info.st_ino == facts.fileLow)
            return true;
    }
    return false;
}

bool heldDocumentsCanBeChangedByOthers() {
    return true;
}

// Tests here expect reads to leave the access time alone.
bool readsStampAccessTime() {
    return false;
}

bool filesHavePermissionBits() {
    return true;
}

bool symbolicLinksCanBeMade() {
    return true;
}

} // namespace kelvamor::test
