/*
 * Builds FileIdentity snapshots from fstat or fstatat and compares them, so callers can tell
 * whether a file was replaced or touched between two looks. WaitPastChangeTime polls the coarse
 * real-time clock until it has passed a snapshot's change and modification times.
 */
#include "support/posix/FileIdentity.h"

#include "support/FileError.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <time.h>

namespace kelvamor {

namespace {

// Nanosecond times are kept whole; seconds alone would miss changes made within the same second.
FileIdentity fromStat(const struct stat& info) {
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::uint64_t>(info.st_size);
    identity.links = static_cast<std::uint64_t>(info.st_nlink);
    identity.accessed = info.st_atim;
    identity.modified = info.st_mtim;
    identity.changed = info.st_ctim;
    identity.mode = info.st_mode;
    return identity;
}

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

} // namespace

// timespec has no == of its own, and unchangedSince and HeldFile compare times with it.
bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Describes the open file itself, so a later rename or replacement of its name does not change the
// answer.
FileIdentity FileIdentity::of(const FileDescriptor& file) {
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throw EFileError("cannot read the attributes of " + file.what(), errno);
    return fromStat(info);
}

std::optional<FileIdentity> FileIdentity::ofEntry(const FileDescriptor& folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        // A missing entry is an answer rather than an error; other failures, such as EACCES, still
        // throw.
        if (errno == ENOENT)
            return std::nullopt;
        throw EFileError("cannot read the attributes of " + name + " in " + folder.what(), errno);
    }
    return fromStat(info);
}

bool FileIdentity::unchangedSince(const FileIdentity& other) const {
    // Access time and link count are left out, so reading the file does not count as a change; a
    // change of links still moves the change time.
    return sameFile(other) && size == other.size && modified == other.modified && changed == other.changed;
}

void WaitPastChangeTime(const FileIdentity& identity) {
    // A change time far ahead of the clock (a skewed network server) cannot be waited out; 20 ms
    // covers the coarsest tick in use (10 ms) twice.
    for (int waited = 0; waited < 20; ++waited) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        // Strictly before: a stamp equal to now could be given again to a write in this tick.
        if (before(identity.changed, now) && before(identity.modified, now))
            return;
        // At most 20 sleeps of 1 ms each, and then it returns without complaint.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace kelvamor
