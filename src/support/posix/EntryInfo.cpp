/*
 * Fills a Windows-style find record from statx for an entry named relative to an open folder
 * descriptor. ReadEntryInfo stats the entry itself first, then follows a link to its target when
 * it can, and derives attributes through AttributesFromMode. On failure it returns false with
 * errno mapped to a Windows error code. statEntry retries calls cut short by a signal.
 */
#include "support/posix/EntryInfo.h"

#include "support/ReadOnlyMode.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "support/FileTime.h"
#include "support/WideFiles.h"

namespace kelvamor {

namespace {

std::uint64_t fileTimeOf(const struct statx_timestamp& time) {
    return FileTimeFromUnix(time.tv_sec, time.tv_nsec);
}

bool statEntry(int folderFd, const char* path, bool follow, struct statx& info) {
    const int flags = AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT | (follow ? 0 : AT_SYMLINK_NOFOLLOW);
    for (;;) {
        if (statx(folderFd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &info) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

} // namespace

std::uint32_t AttributesFromMode(unsigned mode, const std::u16string& name) {
    std::uint32_t attributes = 0;
    if (S_ISDIR(mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    } else {
        if (IsReadOnlyMode(mode)) {
            attributes |= FILE_ATTRIBUTE_READONLY;
        }
        if (!S_ISREG(mode)) {
            attributes |= FILE_ATTRIBUTE_DEVICE; // pipes, sockets and devices: not documents
        }
    }
    // Dot-names count as hidden, but not the "." and ".." entries themselves.
    if (!name.empty() && name.front() == u'.' && name != u"." && name != u"..") {
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    }
    // A regular, writable, unhidden file sets no flag, so it is reported as NORMAL alone.
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

bool ReadEntryInfo(int folderFd, const char* path, std::u16string name, TFindData& data, std::uint32_t& error) {
    struct statx info {};
    if (!statEntry(folderFd, path, false, info)) {
        error = WindowsErrorFromErrno(errno);
        return false;
    }
    bool isLink = S_ISLNK(info.stx_mode);
    if (isLink) {
        struct statx target {};
        if (statEntry(folderFd, path, true, target)) {
            info = target;
        }
    }
    data = TFindData{};
    data.FileName = std::move(name);
    data.Attributes = AttributesFromMode(info.stx_mode, data.FileName);
    if (S_ISLNK(info.stx_mode)) {
        // A dangling link: only the link itself is there.
        data.Attributes = (data.Attributes & FILE_ATTRIBUTE_HIDDEN) | FILE_ATTRIBUTE_REPARSE_POINT;
    } else if (isLink) {
        // A followed link keeps its target's attributes plus the reparse flag; NORMAL is dropped
        // because another flag is now set.
        data.Attributes = (data.Attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_REPARSE_POINT;
    }
    data.LastAccessTime = fileTimeOf(info.stx_atime);
    data.LastWriteTime = fileTimeOf(info.stx_mtime);
    // Without a birth time (older file systems) the last write is the earliest time known.
    data.CreationTime = (info.stx_mask & STATX_BTIME) != 0 ? fileTimeOf(info.stx_btime) : data.LastWriteTime;
    // Folders report size zero, whatever statx gives.
    data.FileSize = S_ISDIR(info.stx_mode) ? 0 : info.stx_size;
    error = ERROR_SUCCESS;
    return true;
}

} // namespace kelvamor
