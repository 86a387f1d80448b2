#include "compaction/OfficeLock.h"

#include <filesystem>
#include <system_error>

#include "support/NativePath.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"

namespace kelvamor {

namespace {

bool HasLockFileBeside(const std::u16string& fileName) {
    const std::u16string folder = WideExtractFilePath(fileName);
    const std::u16string name = WideExtractFileName(fileName);
    if (name.empty())
        return false;
    if (WideFileExists(folder + u".~lock." + name + u"#"))
        return true;
    // Short names keep all their characters; from about seven characters before the extension on,
    // one (seven) or two (more) are cut.
    const std::size_t dot = name.rfind(u'.');
    const std::size_t baseLength = dot == std::u16string::npos ? name.size() : dot;
    const std::size_t mostDropped = baseLength >= 7 ? 2 : 0;
    for (std::size_t dropped = 0; dropped <= mostDropped; ++dropped)
        if (WideFileExists(folder + u"~$" + name.substr(dropped)))
            return true;
    return false;
}

} // namespace

bool IsOpenInOfficeProgram(const std::u16string& fileName) {
    if (HasLockFileBeside(fileName))
        return true;
    // Opened through a link or under its own name: the lock file may stand beside either.
    std::error_code error;
    if (!std::filesystem::is_symlink(ToFilesystemPath(fileName), error))
        return false;
    const std::filesystem::path target = std::filesystem::canonical(ToFilesystemPath(fileName), error);
    return !error && HasLockFileBeside(FromFilesystemPath(target));
}

} // namespace kelvamor
