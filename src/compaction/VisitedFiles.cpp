#include "compaction/VisitedFiles.h"

#include "support/NativePath.h"

#include <climits>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>

namespace kelvamor {

namespace {

// The absolute path with every link, "." and ".." resolved; empty when it cannot be resolved.
std::string resolvedPath(const std::string& name) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

} // namespace

bool VisitedFiles::firstVisit(const std::u16string& fileName) {
    const std::string name = ToNativePath(fileName);
    struct stat info {};
    const bool known = ::stat(name.c_str(), &info) == 0;
    const std::string path = resolvedPath(name);
    const std::pair<std::uint64_t, std::uint64_t> identity{static_cast<std::uint64_t>(info.st_dev),
                                                           static_cast<std::uint64_t>(info.st_ino)};
    if ((known && identities_.count(identity) != 0) || (!path.empty() && paths_.count(path) != 0))
        return false;
    if (known)
        identities_.insert(identity);
    if (!path.empty())
        paths_.insert(path);
    return true;
}

void VisitedFiles::clear() {
    identities_.clear();
    paths_.clear();
}

} // namespace kelvamor
