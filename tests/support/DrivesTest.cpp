#include "support/Drives.h"

#include <gtest/gtest.h>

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
        EXPECT_NE(drive.DriveType, DRIVE_UNKNOWN);
        EXPECT_NE(drive.FileSystemType, "proc");
        EXPECT_EQ(drive.RootPath.back(), u'/');
        EXPECT_EQ(WideGetDriveType(drive.RootPath), drive.DriveType);
        sawRoot = sawRoot || drive.RootPath == u"/";
    }
    EXPECT_TRUE(sawRoot);
}

TEST(Drives, DriveTypeOfOtherPaths) {
    EXPECT_EQ(WideGetDriveType(u"/proc"), DRIVE_UNKNOWN);
    EXPECT_EQ(WideGetDriveType(u"/proc/"), DRIVE_UNKNOWN);
    test::TempDir dir;
    EXPECT_EQ(WideGetDriveType(FromFilesystemPath(dir.path())), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(WideGetDriveType(u""), DRIVE_NO_ROOT_DIR);
}

} // namespace
} // namespace kelvamor
