#include "compaction/cfb/MinimalLayout.h"

#include "compaction/cfb/CompoundFileWriter.h"
#include "compaction/cfb/WriterTestSupport.h"

#include <gtest/gtest.h>

namespace kelvamor::cfb {
namespace {

// Sizes worked out by hand from the format's rules, so that the layout is not only checked
// against itself: header 512, then FAT, DIFAT, directory, mini FAT, mini stream, streams.
TEST(MinimalLayout, SizesWorkedOutByHand) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> streams;
        std::uint64_t fileSize;
        std::uint64_t fat;
        std::uint64_t difat;
    } const cases[] = {
        {"root only: FAT and directory", {}, 512 + 2 * 512, 1, 0},
        {"empty streams own no sector", {0, 0, 0}, 512 + 2 * 512, 1, 0},
        // 4 entries fit one directory sector; 5 need two.
        {"four entries", {0, 0, 0, 0}, 512 + 3 * 512, 1, 0},
        {"4096 bytes: 8 regular sectors", {4096}, 512 + (1 + 1 + 8) * 512, 1, 0},
        {"4095 bytes: 64 mini sectors, mini FAT 256 bytes", {4095}, 512 + (1 + 1 + 1 + 8) * 512, 1, 0},
        {"4097 bytes: 9 sectors", {4097}, 512 + (1 + 1 + 9) * 512, 1, 0},
        {"two 1-byte streams: two mini sectors in one sector", {1, 1}, 512 + (1 + 1 + 1 + 1) * 512, 1, 0},
        // 109 FAT sectors cover 13952 sectors: 13843 of content plus themselves.
        {"last file without DIFAT", {13842ull * 512}, 512 + (13843 + 109) * 512, 109, 0},
        {"first file with a DIFAT sector", {13843ull * 512}, 512 + (13844 + 110 + 1) * 512, 110, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TreeNode tree = test::makeFlatTree(c.streams);
        const MinimalLayout layout = MinimalLayout::forContent(c.streams, c.streams.size() + 1);
        EXPECT_EQ(layout.majorVersion(), 3);
        EXPECT_EQ(layout.fileSize(), c.fileSize);
        EXPECT_EQ(layout.fatSectors(), c.fat);
        EXPECT_EQ(layout.difatSectors(), c.difat);
        EXPECT_EQ(minimumFileSize(tree), c.fileSize);
    }
}

// Version 4: the header takes the whole first 4096-byte sector, and once the file reaches the
// range-lock bytes one more sector is taken and kept out of every chain.
TEST(MinimalLayout, VersionFourAndTheRangeLockSector) {
    const std::vector<std::uint64_t> small = {100};
    const MinimalLayout v4(small, 2, 4);
    EXPECT_EQ(v4.fileSize(), 4096u + 4 * 4096); // FAT, directory, mini FAT, mini stream

    // Content sectors that end exactly before the lock sector (id 524286) need no lock sector.
    const std::uint64_t lock = (RangeLockOffset - 4096) / 4096;
    EXPECT_EQ(v4.rangeLockSector(), lock);
    // Content + directory + 512 FAT sectors + 1 DIFAT sector (513 FAT sectors exceed the header's 109).
    const std::vector<std::uint64_t> below = {(lock - 1 - 513) * 4096};
    const MinimalLayout justBelow(below, 2, 4);
    EXPECT_EQ(justBelow.fatSectors(), 512u);
    EXPECT_EQ(justBelow.difatSectors(), 1u);
    EXPECT_EQ(justBelow.physicalSectors(), lock);
    EXPECT_FALSE(justBelow.hasRangeLockSector());

    const std::vector<std::uint64_t> reaching = {(lock - 513) * 4096};
    const MinimalLayout over(reaching, 2, 4);
    EXPECT_TRUE(over.hasRangeLockSector());
    EXPECT_EQ(over.physicalSectors(), lock + 2); // the content's last sector comes after the lock
    EXPECT_EQ(over.physical(lock - 1), lock - 1);
    EXPECT_EQ(over.physical(lock), lock + 1);
}

} // namespace
} // namespace kelvamor::cfb
