/*
 * Tests ReplacementFile, which lets a caller write new content for a document and then put it in
 * the document's place. Each test makes a file in a TempDir and constructs ReplacementFile on its
 * path. It writes through writeContent and then calls commit, or calls finish, makeDurable, swap
 * and settle one at a time. It then checks content, inode, mode, owner, attributes and the folder
 * listing. Every test ends by listing the folder, so a temporary file left behind by a successful,
 * failed or abandoned replacement shows up as an extra name. Tests that need root, user
 * attributes, ACLs or the immutable flag skip or narrow their checks where the system lacks them.
 */
#include "support/ReplacementFile.h"
#include "support/FileError.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;
using test::TempDir;
using test::writeFileBytes;

// Views the string's bytes as an unsigned byte span and writes them at offset 0 of the
// replacement; no terminating NUL is written.
void writeContent(ReplacementFile& replacement, const std::string& text) {
    replacement.writeAt(0, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Names in the folder, sorted: shows that no temporary file was left behind.
std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration order is unspecified, so sorting makes the result comparable with a
    // fixed vector.
    std::sort(names.begin(), names.end());
    return names;
}

struct stat statOf(const fs::path& file) {
    struct stat info {};
    // EXPECT rather than ASSERT: a failed stat records a failure and the zero-filled struct is
    // still returned, so the test goes on.
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info;
}

std::string attribute(const fs::path& file, const char* name) {
    char value[256];
    const ssize_t n = ::getxattr(file.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("<none>") : std::string(value, static_cast<std::size_t>(n));
}

TEST(ReplacementFile, KeepsPermissionsOwnerAndExtendedAttributes) {
    TempDir dir;
    const fs::path doc = dir / "report.doc";
    writeFileBytes(doc, "old content");
    // 02640 sets the set-group-id bit plus read-write for the owner and read for the group, a mode
    // the replacement must carry over exactly.
    ASSERT_EQ(::chmod(doc.c_str(), 02640), 0);
    const bool asRoot = ::geteuid() == 0;
    // Only the superuser may give a file another owner; otherwise the owner and group checks
    // compare the test user's own ids.
    if (asRoot) {
        ASSERT_EQ(::chown(doc.c_str(), 1234, 5678), 0);
    }
    if (::setxattr(doc.c_str(), "user.test", "kept", 4, 0) != 0)
        GTEST_SKIP() << "this file system has no user attributes";
    // An access ACL is an attribute too; setfacl is the ordinary way to give one.
    const bool haveAcl = std::system(("setfacl -m u:4321:r " + doc.string() + " 2>/dev/null").c_str()) == 0;
    const std::string aclBefore = attribute(doc, "system.posix_acl_access");
    const struct stat before = statOf(doc);

    ReplacementFile replacement(doc);
    writeContent(replacement, "new");
    replacement.commit();

    EXPECT_EQ(readFileBytes(doc), "new");
    const struct stat after = statOf(doc);
    // A new inode shows the name now points at a different file, so the matching mode, owner and
    // attributes below must have been carried onto that new file.
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by rename, not rewritten";
    EXPECT_EQ(after.st_mode, before.st_mode) << "set-group-id bit and permissions";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(attribute(doc, "user.test"), "kept");
    if (haveAcl) {
        EXPECT_EQ(attribute(doc, "system.posix_acl_access"), aclBefore);
    }
    // After a successful commit only the document's own name remains.
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"report.doc"});
}

TEST(ReplacementFile, ASymbolicLinkStaysALinkAndItsTargetIsReplaced) {
    TempDir dir;
    fs::create_directory(dir / "real");
    writeFileBytes(dir / "real" / "doc.xls", "old");
    fs::create_symlink("real/doc.xls", dir / "link.xls");
    fs::create_symlink("link.xls", dir / "link-to-link.xls");

    ReplacementFile replacement(dir / "link-to-link.xls");
    // The whole chain of two links is followed to the canonical path of the real file.
    EXPECT_EQ(replacement.target(), fs::canonical(dir / "real" / "doc.xls"));
    writeContent(replacement, "new");
    replacement.commit();

    // Both links survive as links; only the file at the end of the chain gets the new content.
    EXPECT_TRUE(fs::is_symlink(dir / "link.xls"));
    EXPECT_TRUE(fs::is_symlink(dir / "link-to-link.xls"));
    EXPECT_EQ(fs::read_symlink(dir / "link.xls"), "real/doc.xls");
    EXPECT_EQ(readFileBytes(dir / "real" / "doc.xls"), "new");
    // The real folder holds only the document, so nothing was left beside the target.
    EXPECT_EQ(folderNames(dir / "real"), std::vector<std::string>{"doc.xls"});
}

TEST(ReplacementFile, AHardLinkedFileIsRewrittenInPlaceForEveryLink) {
    TempDir dir;
    // The old content is longer than "new", so reading exactly "new" through the other link also
    // shows the file was cut to the new length.
    writeFileBytes(dir / "a.doc", "a longer old content");
    fs::create_hard_link(dir / "a.doc", dir / "b.doc");
    const struct stat before = statOf(dir / "a.doc");

    ReplacementFile replacement(dir / "a.doc");
    writeContent(replacement, "new");
    replacement.commit();

    const struct stat after = statOf(dir / "a.doc");
    // Same inode and still two links: a rename would leave b.doc on the old content, so the test
    // expects the existing file to be rewritten in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(readFileBytes(dir / "b.doc"), "new");
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"a.doc", "b.doc"}));
}

TEST(ReplacementFile, WithoutCommitTheOriginalStaysAndNoTemporaryRemains) {
    TempDir dir;
    writeFileBytes(dir / "doc.ppt", "original");
    {
        ReplacementFile replacement(dir / "doc.ppt");
        writeContent(replacement, "half-written");
        // The new file has no name until it takes the original's place.
        EXPECT_TRUE(replacement.temporaryPath().empty());
        EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.ppt"});
    }
    // Leaving the scope without commit discards the new content and the document keeps its
    // original bytes.
    EXPECT_EQ(readFileBytes(dir / "doc.ppt"), "original");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.ppt"});
}

TEST(ReplacementFile, AFailedCommitLeavesTheOriginalAndNoTemporary) {
    // The immutable flag makes the rename fail for every user, the superuser included.
    TempDir dir;
    const fs::path doc = dir / "doc.vsd";
    writeFileBytes(doc, "original");
    // The replacement is made and filled before the flag is set, so only commit meets the
    // immutable file.
    ReplacementFile replacement(doc);
    writeContent(replacement, "new");
    if (std::system(("chattr +i " + doc.string() + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot set the immutable flag here";
    EXPECT_THROW(replacement.commit(), EFileError);
    // The flag is cleared again so the TempDir can delete the file afterwards.
    std::system(("chattr -i " + doc.string()).c_str());
    // The failed commit leaves the object in its uncommitted state.
    EXPECT_FALSE(replacement.committed());
    EXPECT_EQ(readFileBytes(doc), "original");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.vsd"});
}

TEST(ReplacementFile, AFileSwappedInMeanwhileIsNotOverwritten) {
    TempDir dir;
    const fs::path doc = dir / "doc.vsd";
    writeFileBytes(doc, "original");
    ReplacementFile replacement(doc);
    writeContent(replacement, "new");
    // Renaming another file over the document after construction gives the name a different file
    // than the one the replacement was made for.
    writeFileBytes(dir / "other", "someone else's");
    fs::rename(dir / "other", doc);
    try {
        replacement.commit();
        FAIL() << "commit over a swapped file";
    } catch (const EFileError& error) {
        // EBUSY marks a document that is no longer the file the replacement was opened on.
        EXPECT_EQ(error.ErrorNumber, EBUSY);
    }
    // The swapped-in file keeps its content; the replacement did not write over it.
    EXPECT_EQ(readFileBytes(doc), "someone else's");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.vsd"});
}

// A program that opened the file just before the swap and writes just after it writes into the file
// that moved out; the check after the folder's flush sees that and puts that file back.
TEST(ReplacementFile, AWriteRightAfterTheSwapThroughAnEarlierOpenIsPutBack) {
    TempDir dir;
    const fs::path doc = dir / "doc.xls";
    writeFileBytes(doc, "original");
    ReplacementFile replacement(doc);
    writeContent(replacement, "new");
    // This descriptor refers to the original file and keeps doing so after the swap moves that
    // file away from the name.
    const int writer = ::open(doc.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    replacement.finish();
    replacement.makeDurable();
    // The steps are called one at a time so a write can land between swap and settle.
    replacement.swap(false);
    EXPECT_EQ(readFileBytes(doc), "new");
    // Written through the old descriptor, so it lands in the moved-out original, not in the new
    // file now at the name.
    ASSERT_EQ(::pwrite(writer, "ORIG", 4, 0), 4);
    ::close(writer);
    try {
        replacement.settle();
        ADD_FAILURE() << "a file changed after the swap was not noticed";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.Failure, FileFailure::Changed) << error.Message;
    }
    // The changed original is back at the name: "ORIG" written over the first 4 bytes of
    // "original" gives "ORIGinal", and the new content is gone.
    EXPECT_EQ(readFileBytes(doc), "ORIGinal");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.xls"});
}

// Without a later write the file that moved out goes, and nothing else is left.
TEST(ReplacementFile, ASettledSwapLeavesOnlyTheNewFile) {
    TempDir dir;
    const fs::path doc = dir / "doc.xls";
    writeFileBytes(doc, "original");
    const ino_t before = statOf(doc).st_ino;
    ReplacementFile replacement(doc);
    writeContent(replacement, "new");
    // Here swap runs without finish or makeDurable being called first.
    replacement.swap(false);
    // Two names: the document and the moved-out original under a temporary name.
    EXPECT_EQ(folderNames(dir.path()).size(), 2u) << "the old file under a temporary name until settled";
    replacement.settle();
    // settle removes the moved-out original, and the name keeps the new inode.
    EXPECT_NE(statOf(doc).st_ino, before);
    EXPECT_EQ(readFileBytes(doc), "new");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.xls"});
}

TEST(ReplacementFile, RefusesReadOnlyLockedAndNonRegularFilesBeforeMakingATemporary) {
    TempDir dir;
    writeFileBytes(dir / "readonly.doc", "x");
    fs::permissions(dir / "readonly.doc", fs::perms::owner_read | fs::perms::group_read);
    writeFileBytes(dir / "locked.doc", "x");
    const int holder = ::open((dir / "locked.doc").c_str(), O_RDONLY);
    // A shared lock held through another descriptor is what makes the constructor fail with
    // EWOULDBLOCK for locked.doc.
    ASSERT_EQ(::flock(holder, LOCK_SH), 0);
    fs::create_directory(dir / "folder.doc");
    ASSERT_EQ(::mkfifo((dir / "fifo.doc").c_str(), 0600), 0);

    const struct {
        const char* name;
        int errorNumber;
    } cases[] = {{"readonly.doc", EACCES}, {"locked.doc", EWOULDBLOCK}, {"folder.doc", EISDIR}, {"fifo.doc", EINVAL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReplacementFile replacement(dir / c.name);
            // Reached only if the constructor did not throw for this case.
            ADD_FAILURE() << "accepted";
        } catch (const EFileError& error) {
            EXPECT_EQ(error.ErrorNumber, c.errorNumber) << error.Message;
        }
    }
    ::close(holder);
    // Every refused file is still there and no extra name appeared, so refusal happens before any
    // temporary exists.
    EXPECT_EQ(folderNames(dir.path()),
              (std::vector<std::string>{"fifo.doc", "folder.doc", "locked.doc", "readonly.doc"}));
}

TEST(ReplacementFile, CreatesAMissingFileWithTheUsualPermissions) {
    TempDir dir;
    // The expected 0644 is the usual 0666 with the 022 bits of this mask cleared; the old mask is
    // restored after the scope.
    const mode_t oldMask = ::umask(022);
    {
        ReplacementFile replacement(dir / "new.doc");
        writeContent(replacement, "content");
        replacement.commit();
    }
    ::umask(oldMask);
    EXPECT_EQ(readFileBytes(dir / "new.doc"), "content");
    // Only permission and special bits are compared; the file-type bits are masked off.
    EXPECT_EQ(statOf(dir / "new.doc").st_mode & 07777, 0644u);
}

} // namespace
} // namespace kelvamor
