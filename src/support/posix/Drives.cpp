#include "support/Drives.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "support/NativePath.h"

#include <sys/stat.h>

namespace kelvamor {

namespace {

// Kernel and helper file systems that hold no user files.
// Read-only package images (squashfs under /snap) are not places for documents either.
constexpr std::array<std::string_view, 26> PseudoFileSystems = {
    "proc",    "sysfs",           "cgroup",      "cgroup2",    "devpts",  "devtmpfs",   "securityfs",
    "debugfs", "tracefs",         "pstore",      "bpf",        "mqueue",  "hugetlbfs",  "configfs",
    "fusectl", "autofs",          "binfmt_misc", "efivarfs",   "nsfs",    "rpc_pipefs", "selinuxfs",
    "nfsd",    "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs", "squashfs"};
constexpr std::array<std::string_view, 16> RemoteFileSystems = {
    "nfs", "nfs4", "cifs",      "smb3",           "smbfs", "sshfs",       "fuse.sshfs",  "9p",
    "afs", "ceph", "glusterfs", "fuse.glusterfs", "davfs", "fuse.davfs2", "fuse.rclone", "ncpfs"};

template <std::size_t N> bool contains(const std::array<std::string_view, N>& list, std::string_view value) {
    for (const std::string_view item : list) {
        if (item == value) {
            return true;
        }
    }
    return false;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Under a folder (or that folder itself).
bool isAtOrBelow(std::string_view path, std::string_view folder) {
    return path == folder || (startsWith(path, folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

// mountinfo writes blanks, tabs, new lines and backslashes in paths as three octal digits.
std::string unescapeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out.push_back(
                static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

struct TMountLine {
    std::string Root;
    std::string MountPoint;
    std::string FileSystemType;
    std::string Device;
};

// One line of /proc/self/mountinfo: "id parent major:minor root mount-point options [optional
// fields] - type source super-options". False for a line that does not have that shape.
bool parseMountLine(const std::string& line, TMountLine& mount) {
    std::istringstream fields(line);
    std::string id, parent, numbers, root, mountPoint, options, word;
    if (!(fields >> id >> parent >> numbers >> root >> mountPoint >> options)) {
        return false;
    }
    while (fields >> word && word != "-") {
    }
    std::string type, source;
    if (word != "-" || !(fields >> type >> source)) {
        return false;
    }
    mount.Root = unescapeMountField(root);
    mount.MountPoint = unescapeMountField(mountPoint);
    mount.FileSystemType = type;
    mount.Device = unescapeMountField(source);
    return true;
}

std::u16string rootPathOf(const std::string& mountPoint) {
    std::u16string path = FromNativePath(mountPoint);
    if (path.empty() || path.back() != u'/') {
        path.push_back(u'/');
    }
    return path;
}

} // namespace

unsigned ClassifyMount(std::string_view fileSystemType, std::string_view mountPoint, std::string_view device) {
    if (contains(PseudoFileSystems, fileSystemType) || fileSystemType.empty()) {
        return DRIVE_UNKNOWN;
    }
    // The system's own trees (shared memory, cgroup and run-time folders are tmpfs mounts there)
    // hold no documents; only the removable-media folder below /run counts.
    if (isAtOrBelow(mountPoint, "/proc") || isAtOrBelow(mountPoint, "/sys") || isAtOrBelow(mountPoint, "/dev") ||
        (isAtOrBelow(mountPoint, "/run") && !isAtOrBelow(mountPoint, "/run/media"))) {
        return DRIVE_UNKNOWN;
    }
    if (contains(RemoteFileSystems, fileSystemType) || startsWith(device, "//") ||
        (device.find(":/") != std::string_view::npos && !startsWith(device, "/"))) {
        return DRIVE_REMOTE;
    }
    if (fileSystemType == "iso9660" || fileSystemType == "udf" || startsWith(device, "/dev/sr") ||
        startsWith(device, "/dev/cdrom")) {
        return DRIVE_CDROM;
    }
    if (fileSystemType == "tmpfs" || fileSystemType == "ramfs") {
        return DRIVE_RAMDISK;
    }
    // Desktop systems mount sticks and cards below these folders.
    if (isAtOrBelow(mountPoint, "/media") || isAtOrBelow(mountPoint, "/run/media")) {
        return mountPoint == "/media" || mountPoint == "/run/media" ? DRIVE_FIXED : DRIVE_REMOVABLE;
    }
    return DRIVE_FIXED;
}

std::vector<TDrive> DriveListFromMountInfo(std::istream& mountInfo) {
    std::vector<TDrive> drives;
    std::string line;
    while (std::getline(mountInfo, line)) {
        TMountLine mount;
        if (!parseMountLine(line, mount)) {
            continue;
        }
        // A bind mount of a single file (containers get /etc/hosts that way) is no drive; one of
        // a folder is a place to look for documents like any other mount.
        struct stat info {};
        if (mount.Root != "/" && (::stat(mount.MountPoint.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
            continue;
        }
        const unsigned type = ClassifyMount(mount.FileSystemType, mount.MountPoint, mount.Device);
        if (type == DRIVE_UNKNOWN) {
            continue;
        }
        TDrive drive{rootPathOf(mount.MountPoint), type, mount.FileSystemType, mount.Device};
        // A later mount on the same folder hides the earlier one.
        std::erase_if(drives, [&](const TDrive& known) { return known.RootPath == drive.RootPath; });
        drives.push_back(std::move(drive));
    }
    if (std::none_of(drives.begin(), drives.end(), [](const TDrive& drive) { return drive.RootPath == u"/"; })) {
        drives.insert(drives.begin(), TDrive{u"/", DRIVE_FIXED, {}, {}});
    }
    return drives;
}

std::vector<TDrive> WideDriveList() {
    std::ifstream mountInfo("/proc/self/mountinfo");
    return DriveListFromMountInfo(mountInfo);
}

unsigned DriveTypeFromMountInfo(std::istream& mountInfo, const std::u16string& rootPath) {
    if (rootPath.empty()) {
        return DRIVE_NO_ROOT_DIR;
    }
    const std::u16string wanted = IncludeTrailingBackslash(rootPath);
    std::string line;
    unsigned type = DRIVE_NO_ROOT_DIR;
    while (std::getline(mountInfo, line)) {
        TMountLine mount;
        if (parseMountLine(line, mount) && rootPathOf(mount.MountPoint) == wanted) {
            type = ClassifyMount(mount.FileSystemType, mount.MountPoint, mount.Device); // the last one counts
        }
    }
    if (wanted == u"/" && (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN)) {
        return DRIVE_FIXED;
    }
    return type;
}

unsigned WideGetDriveType(const std::u16string& rootPath) {
    std::ifstream mountInfo("/proc/self/mountinfo");
    return DriveTypeFromMountInfo(mountInfo, rootPath);
}

} // namespace kelvamor
