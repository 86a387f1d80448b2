#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "support/WidePaths.h"

namespace kelvamor {

// Drive types, Windows numbering.
inline constexpr unsigned DRIVE_UNKNOWN = 0;
inline constexpr unsigned DRIVE_NO_ROOT_DIR = 1;
inline constexpr unsigned DRIVE_REMOVABLE = 2;
inline constexpr unsigned DRIVE_FIXED = 3;
inline constexpr unsigned DRIVE_REMOTE = 4;
inline constexpr unsigned DRIVE_CDROM = 5;
inline constexpr unsigned DRIVE_RAMDISK = 6;

// On this system a drive is the mount point of a real file system. Pseudo file systems (proc,
// sysfs, cgroup, devpts ...) and mounts inside /proc, /sys, /dev and /run (except /run/media)
// are DRIVE_UNKNOWN and never listed. A pure function, so that the
// rules can be checked against a table.
unsigned ClassifyMount(std::string_view fileSystemType, std::string_view mountPoint, std::string_view device);

// On Windows the drives are the drive letters the system reports (GetLogicalDrives), with
// GetDriveTypeW's type; the mount-table functions above are the POSIX side's alone.
struct TDrive {
    std::u16string RootPath; // the mount point with a trailing separator ("/", "/home/")
    unsigned DriveType = DRIVE_UNKNOWN;
    std::string FileSystemType;
    std::string Device;
};

// The mounted drives, in mount order, from /proc/self/mountinfo (bind mounts of single files are
// not drives). The root folder is always one: inside a chroot (or a container whose root is not
// a mount of its own) the kernel lists no mount for "/", and without /proc nothing is listed at
// all; "/" is then a fixed drive of unknown file system, first in the list.
std::vector<TDrive> WideDriveList();
// The same from the text of a mountinfo file.
std::vector<TDrive> DriveListFromMountInfo(std::istream& mountInfo);

// The type of the drive whose root is that path (with or without a trailing separator);
// DRIVE_NO_ROOT_DIR when the path is no mount point. "/" is always a drive (see WideDriveList).
unsigned WideGetDriveType(const std::u16string& rootPath);
// The same from the text of a mountinfo file.
unsigned DriveTypeFromMountInfo(std::istream& mountInfo, const std::u16string& rootPath);

} // namespace kelvamor
