/*
 * Tests the storage wrapper. They check that MakeStorageMode packs access, share, transacted and
 * create into one mode word and that SysErrorText turns a result code into text. They check which
 * message TRootStorage gives for each way an open fails, that a created root storage replaces the
 * named file only on Release, and that a copy into a nameless temporary storage leaves no file.
 * Each test builds its files in a TempDir and checks the folder's names afterwards.
 */
#include "compaction/Storage.h"
#include "support/NativePath.h"
#include "support/WideFiles.h"

#include "FixtureDocument.h"
#include "testsupport/Environment.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::FixtureDocument;
using test::folderNames;
using test::readBytes;
using test::writeBytes;

std::u16string wide(const fs::path& path) {
    return FromFilesystemPath(path);
}

TEST(MakeStorageMode, ComposesTheModeWords) {
    // By these rows, share s adds (s + 1) * 0x10, create adds 0x1000 and transacted adds 0x10000.
    // For example, write 1, deny write 1 and transacted give 0x1 + 0x20 + 0x10000 = 0x10021.
    const struct {
        std::uint8_t access, share;
        bool transacted, create;
        std::uint32_t mode;
    } cases[] = {
        {2, 0, false, false, 0x12},       // open the document
        {2, 0, false, true, 0x1012},      // new document (the wrapper adds delete-on-release without a name)
        {0, 3, false, false, 0x40},       // read, deny none
        {1, 1, true, false, 0x10021},     // write, deny write, transacted
        {0x82, 0x80, false, false, 0x12}, // masked to 7 bits, no range test
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(MakeStorageMode(c.access, c.share, c.transacted, c.create), c.mode);
    }
}

TEST(SysErrorText, GivesTheCodesTextOrNothing) {
    EXPECT_EQ(SysErrorText(cfb::result::DiskFull), "There is not enough space on the disk");
    EXPECT_EQ(SysErrorText(cfb::result::False), "The file exists but is not a compound file");
    // A code with no known text gives an empty string, not an error.
    EXPECT_EQ(SysErrorText(0x12345678), "");
}

// Every message of the wrapper, with the code's text after ": ".
TEST(TRootStorage, ReportsEachFailureWithItsOperationAndCode) {
    test::TempDir dir;
    writeBytes(dir / "text.doc", {'p', 'l', 'a', 'i', 'n'});
    writeBytes(dir / "doc.doc", FixtureDocument::minimal());
    writeBytes(dir / "readonly.doc", FixtureDocument::minimal());
    fs::permissions(dir / "readonly.doc", fs::perms::owner_read);
    auto damaged = FixtureDocument::minimal();
    damaged[cfb::header_offset::FirstDirectorySector] = 0x77;
    writeBytes(dir / "damaged.doc", damaged);

    // The message's prefix names the step that failed. A holder that shares nothing fails the
    // first check ("not a storage file"), while one that lets readers in fails later, at "root
    // storage open failed".
    const struct {
        const char* what;
        std::u16string name;
        std::uint32_t holderShare; // another handle holds the file: 0 nobody else, 1 readers only; 99 none
        std::string message;
    } cases[] = {
        {"empty name", u"", 99, "no storage name given: Unspecified failure"},
        {"not compound", wide(dir / "text.doc"), 99, "not a storage file: The file exists but is not a compound file"},
        {"missing", wide(dir / "missing.doc"), 99, "not a storage file: The file could not be found"},
        {"held exclusively", wide(dir / "doc.doc"), 0,
         "not a storage file: The file is in use: a sharing violation occurred"},
        {"held, others may read", wide(dir / "doc.doc"), FILE_SHARE_READ,
         "root storage open failed: The file is in use: a sharing violation occurred"},
        {"read-only", wide(dir / "readonly.doc"), 99, "root storage open failed: Access denied"},
        {"damaged", wide(dir / "damaged.doc"), 99, "root storage open failed: The compound file is corrupt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop so each case's holding handle is closed before the next case
        // opens the same file.
        TFileHandle holder;
        if (c.holderShare != 99)
            holder = WideCreateFile(c.name, GENERIC_READ, c.holderShare, OPEN_EXISTING, 0);
        try {
            // Access 2 and share 0 are the words of the "open the document" mode row. Every case
            // here is expected to throw.
            TRootStorage storage(c.name, 2, 0, false, false);
            ADD_FAILURE() << "opened";
        } catch (const ECDStorageError& error) {
            EXPECT_EQ(error.Message, c.message);
        }
    }
}

TEST(TRootStorage, ACreatedDocumentReplacesTheOldOneOnlyWhenReleased) {
    test::TempDir dir;
    const fs::path file = dir / "doc.doc";
    const auto original = FixtureDocument::withFreeSectors(6);
    writeBytes(file, original);
    cfb::Clsid classId{};
    {
        TRootStorage source(wide(file), 2, 0, false, false);
        source.GetClassId(classId);
        EXPECT_EQ(classId, FixtureDocument::ClassId);
    }
    {
        // An exception between create and release: the old file stays.
        TRootStorage destination(wide(file), 2, 0, false, true);
        // The destination is never released, so leaving this scope must drop the new file and keep
        // the original.
        destination.SetClassId(classId);
        EXPECT_EQ(readBytes(file), original);
    }
    EXPECT_EQ(readBytes(file), original);
    // No temporary of the abandoned create is left next to the document.
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"});

    {
        TRootStorage destination(wide(file), 2, 0, false, true);
        destination.SetClassId(classId);
        // Release is the step that puts the new file in the document's place.
        destination.Release();
    }
    // Replaced by an empty compound file that keeps the class identifier.
    TRootStorage reopened(wide(file), 2, 0, false, false);
    cfb::Clsid reread{};
    reopened.GetClassId(reread);
    EXPECT_EQ(reread, classId);
    // Smaller than the original, because the fixture's six free sectors are not carried into the
    // empty file.
    EXPECT_LT(fs::file_size(file), original.size());
}

TEST(TRootStorage, CopyAndTemporaryStorageLeaveNothingBehind) {
    test::TempDir dir;
    test::TempDir temporaryFolder;
    // Temporaries go to their own folder for this scope, so the test can check that folder is
    // empty at the end.
    const test::ScopedTemporaryFolder temporaries(temporaryFolder.path());

    writeBytes(dir / "doc.doc", FixtureDocument::withFreeSectors(3));
    {
        TRootStorage source(wide(dir / "doc.doc"), 2, 0, false, false);
        // An empty name makes a storage with no name of its own.
        TRootStorage temporary(u"", 2, 0, false, true);
        EXPECT_TRUE(temporary.Name().empty());
        source.CopyTo(temporary);
        // The copy drops free sectors, so its size is exactly that of the fixture's minimal form.
        EXPECT_EQ(temporary.Size(), FixtureDocument::minimal().size());
        try {
            source.CopyTo(temporary); // a second copy into a written storage is refused
            ADD_FAILURE();
        } catch (const ECDStorageError& error) {
            // rfind with position 0 only matches at the start, so this checks that the message
            // begins with the copy prefix.
            EXPECT_EQ(error.Message.rfind("failed copyto operation: ", 0), 0u) << error.Message;
        }
    }
    // Both storages have gone out of scope here, so the nameless temporary must have left no file
    // behind.
    EXPECT_TRUE(folderNames(temporaryFolder.path()).empty());
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"});
}

} // namespace
} // namespace kelvamor
