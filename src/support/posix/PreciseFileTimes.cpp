/*
 * Reads and sets a file's access and modification times to the nanosecond through its native path,
 * following symbolic links.
 */
#include "support/PreciseFileTimes.h"

#include "support/NativePath.h"
#include "support/posix/PosixTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace kelvamor {

std::optional<FileTimes> ReadPreciseFileTimes(const std::u16string& name) {
    struct stat info {};
    if (::stat(ToNativePath(name).c_str(), &info) != 0)
        return std::nullopt;
    return FileTimes{FileTimeOf(info.st_atim), FileTimeOf(info.st_mtim)};
}

bool SetPreciseFileTimes(const std::u16string& name, const FileTimes& times) {
    // utimensat takes the access time first and the modification time second.
    const timespec both[2] = {TimespecOf(times.accessed), TimespecOf(times.modified)};
    return ::utimensat(AT_FDCWD, ToNativePath(name).c_str(), both, 0) == 0;
}

} // namespace kelvamor
