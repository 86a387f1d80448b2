/*
 * Looks up a UTF-16 name's device and inode, following links, and its canonical path. Either part
 * stays default when its call fails, so callers must handle a missing key or path.
 */
#include "support/FileKey.h"

#include "support/NativePath.h"

#include <cstdlib>
#include <memory>

#include <sys/stat.h>

namespace kelvamor {

NamedFile LookUpNamedFile(const std::u16string& fileName) {
    const std::string name = ToNativePath(fileName);
    NamedFile named;
    struct stat info {};
    if (::stat(name.c_str(), &info) == 0)
        named.key = FileKey(static_cast<std::uint64_t>(info.st_dev), 0, static_cast<std::uint64_t>(info.st_ino));
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name.c_str(), nullptr), &std::free);
    if (resolved)
        named.resolvedPath = resolved.get();
    return named;
}

} // namespace kelvamor
