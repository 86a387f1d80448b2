/*
 * Tests how mounts become drive kinds and how the drive list is built from the kernel's mount
 * table. ClassifyMount maps a file-system type, mount folder and device to a DRIVE_ value.
 * DriveListFromMountInfo and DriveTypeFromMountInfo read text in mountinfo format, and
 * WideDriveList and WideGetDriveType apply the same rules to the running system. The cases require
 * the root folder to appear exactly once, pseudo file systems to be left out, and a path that is
 * not a mount point to get DRIVE_NO_ROOT_DIR.
 */
#include "support/Drives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/NativePath.h"
#include "testsupport/TempDir.h"

namespace kelvamor {
namespace {

TEST(Drives, MountsAreClassifiedByTypeFolderAndDevice) {
    struct Case {
        const char* type;
        const char* mountPoint;
        const char* device;
        unsigned expected;
    };
    // Prefix rules apply only at a folder boundary and below: /media itself and /mediathek stay
    // fixed, and /devices is not taken for /dev. tmpfs counts as a ramdisk at /tmp but as unknown
    // under /dev, /sys and /run.
    const Case cases[] = {
        {"ext4", "/", "/dev/sda1", DRIVE_FIXED},
        {"btrfs", "/home", "/dev/nvme0n1p2", DRIVE_FIXED},
        {"overlay", "/", "overlay", DRIVE_FIXED},
        {"ext4", "/mnt/data", "/dev/sdb1", DRIVE_FIXED},
        {"vfat", "/media/anna/STICK", "/dev/sdc1", DRIVE_REMOVABLE},
        {"exfat", "/run/media/anna/CARD", "/dev/mmcblk0p1", DRIVE_REMOVABLE},
        {"ext4", "/media", "/dev/sda3", DRIVE_FIXED},
        {"ext4", "/mediathek", "/dev/sda4", DRIVE_FIXED},
        {"nfs4", "/srv/share", "fileserver:/export", DRIVE_REMOTE},
        {"cifs", "/mnt/win", "//server/share", DRIVE_REMOTE},
        {"fuse.sshfs", "/home/anna/remote", "anna@host:", DRIVE_REMOTE},
        {"iso9660", "/media/anna/DISC", "/dev/sr0", DRIVE_CDROM},
        {"udf", "/media/cdrom", "/dev/sr1", DRIVE_CDROM},
        {"tmpfs", "/tmp", "tmpfs", DRIVE_RAMDISK},
        {"ramfs", "/mnt/ram", "ramfs", DRIVE_RAMDISK},
        {"proc", "/proc", "proc", DRIVE_UNKNOWN},
        {"sysfs", "/sys", "sysfs", DRIVE_UNKNOWN},
        {"cgroup2", "/sys/fs/cgroup", "cgroup2", DRIVE_UNKNOWN},
        {"devpts", "/dev/pts", "devpts", DRIVE_UNKNOWN},
        {"mqueue", "/dev/mqueue", "mqueue", DRIVE_UNKNOWN},
        {"squashfs", "/snap/core/1", "/dev/loop0", DRIVE_UNKNOWN},
        {"tmpfs", "/dev/shm", "tmpfs", DRIVE_UNKNOWN},
        {"tmpfs", "/sys/fs/cgroup", "tmpfs", DRIVE_UNKNOWN},
        {"tmpfs", "/run", "tmpfs", DRIVE_UNKNOWN},
        {"tmpfs", "/run/user/1000", "tmpfs", DRIVE_UNKNOWN},
        {"ext4", "/devices", "/dev/sdd1", DRIVE_FIXED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.mountPoint);
        EXPECT_EQ(ClassifyMount(c.type, c.mountPoint, c.device), c.expected);
    }
}

TEST(Drives, ListHoldsTheRootAndNoPseudoFileSystems) {
    const std::vector<TDrive> drives = WideDriveList();
    bool sawRoot = false;
    for (const TDrive& drive : drives) {
        SCOPED_TRACE(ToNativePath(drive.RootPath) + " " + drive.FileSystemType);
        // Every listed drive must be of a kind the list keeps and must have a trailing slash. The
        // single-path query must agree with the list.
        EXPECT_NE(drive.DriveType, DRIVE_UNKNOWN);
        EXPECT_NE(drive.FileSystemType, "proc");
        EXPECT_EQ(drive.RootPath.back(), u'/');
        EXPECT_EQ(WideGetDriveType(drive.RootPath), drive.DriveType);
        sawRoot = sawRoot || drive.RootPath == u"/";
    }
    EXPECT_TRUE(sawRoot);
}

// The root folder is a drive whatever the kernel lists: in a chroot the mounts made for it are
// there but "/" is not, without /proc nothing is, and a container's root may be of a type no
// rule knows.
TEST(Drives, RootIsAlwaysADrive) {
    struct Case {
        const char* what;
        const char* mountInfo;
        std::string rootType;
        unsigned rootDriveType;
        std::size_t count;
    };
    // The count includes the root. In the chroot case only /tmp is kept besides the root that is
    // added, giving 2; proc, devtmpfs and sysfs are dropped. A root added that way, or one of a
    // type no rule knows, has an empty type and is fixed. When / is mounted twice, the later line
    // (overlay) wins. Lines without the "-" separator are skipped.
    const Case cases[] = {
        {"nothing listed", "", "", DRIVE_FIXED, 1},
        {"chroot",
         "40 25 0:5 / /proc rw,relatime - proc proc rw\n"
         "41 25 0:6 / /dev rw,nosuid - devtmpfs udev rw\n"
         "42 25 0:7 / /sys rw,relatime - sysfs sys rw\n"
         "43 25 0:8 / /tmp rw - tmpfs tmpfs rw\n",
         "", DRIVE_FIXED, 2},
        {"root listed", "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n", "ext4", DRIVE_FIXED, 1},
        {"ram root", "22 1 0:30 / / rw - tmpfs none rw\n", "tmpfs", DRIVE_RAMDISK, 1},
        {"unknown root type", "22 1 0:31 / / rw - autofs systemd-1 rw\n", "", DRIVE_FIXED, 1},
        {"root mounted over",
         "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "90 22 0:40 / / rw - overlay overlay rw,lowerdir=/a\n",
         "overlay", DRIVE_FIXED, 1},
        {"damaged lines", "garbage\n22 1 8:1 / / rw\n\n- - -\n", "", DRIVE_FIXED, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream listText(c.mountInfo);
        const std::vector<TDrive> drives = DriveListFromMountInfo(listText);
        ASSERT_EQ(drives.size(), c.count);
        // Exactly one entry is the root, whether / was listed once, listed twice or not listed at
        // all.
        EXPECT_EQ(std::count_if(drives.begin(), drives.end(), [](const TDrive& d) { return d.RootPath == u"/"; }), 1);
        const auto root =
            std::find_if(drives.begin(), drives.end(), [](const TDrive& d) { return d.RootPath == u"/"; });
        EXPECT_EQ(root->FileSystemType, c.rootType);
        EXPECT_EQ(root->DriveType, c.rootDriveType);
        // A fresh stream is needed because reading listText consumed it.
        std::istringstream typeText(c.mountInfo);
        EXPECT_EQ(DriveTypeFromMountInfo(typeText, u"/"), c.rootDriveType);
    }
}

TEST(Drives, DriveTypeOfOtherPaths) {
    // /proc with or without the trailing slash is a pseudo file system.
    EXPECT_EQ(WideGetDriveType(u"/proc"), DRIVE_UNKNOWN);
    EXPECT_EQ(WideGetDriveType(u"/proc/"), DRIVE_UNKNOWN);
    test::TempDir dir;
    // A temporary folder is not itself a mount point, so it gets DRIVE_NO_ROOT_DIR, the same as
    // the empty path.
    EXPECT_EQ(WideGetDriveType(FromFilesystemPath(dir.path())), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(WideGetDriveType(u""), DRIVE_NO_ROOT_DIR);
}

} // namespace
} // namespace kelvamor
