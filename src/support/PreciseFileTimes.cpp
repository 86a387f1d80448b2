/*
 * Reads and sets a file's access and modification times as nanosecond timestamps through stat and
 * utimensat, both following symbolic links; a failure gives nothing or false.
 */
#include "support/PreciseFileTimes.h"

#include "support/NativePath.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace kelvamor {

std::optional<PreciseFileTimes> ReadPreciseFileTimes(const std::u16string& name) {
    struct stat info {};
    if (::stat(ToNativePath(name).c_str(), &info) != 0)
        return std::nullopt;
    return PreciseFileTimes{info.st_atim, info.st_mtim};
}

bool SetPreciseFileTimes(const std::u16string& name, const PreciseFileTimes& times) {
    const timespec both[2] = {times.Accessed, times.Modified};
    return ::utimensat(AT_FDCWD, ToNativePath(name).c_str(), both, 0) == 0;
}

} // namespace kelvamor
