#include "support/Drives.h"

#include "support/windows/ExtendedPath.h"

#include "support/windows/Win32.h"

namespace kelvamor {

namespace {

// Drives that can hold documents; the rest (no medium, unknown) are not listed.
bool isDocumentDrive(unsigned type) {
    return type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR;
}

} // namespace

std::vector<TDrive> WideDriveList() {
    std::vector<TDrive> drives;
    const DWORD letters = ::GetLogicalDrives();
    for (int number = 0; number < 26; ++number) {
        if ((letters & (1u << number)) == 0)
            continue;
        const std::u16string root = DriveRootPath(number);
        const unsigned type = WideGetDriveType(root);
        if (isDocumentDrive(type))
            drives.push_back(TDrive{root, type, {}, {}});
    }
    return drives;
}

unsigned WideGetDriveType(const std::u16string& rootPath) {
    if (rootPath.empty())
        return DRIVE_NO_ROOT_DIR;
    // The root of a drive ("C:\") or share ("\\server\share\"); asking it touches no medium.
    std::u16string root = rootPath;
    if (root.back() != u'\\' && root.back() != u'/')
        root.push_back(u'\\');
    return ::GetDriveTypeW(ToWindowsText(root).c_str());
}

} // namespace kelvamor
