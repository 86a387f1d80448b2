/*
 * Tests CompoundFileWriter on made-up trees. Each parameterised case is written with PatternSource
 * content and read back by the strict reader, which must see the same tree and bytes in a file of
 * minimumFileSize with major version 3. Other tests fix the exact layout of an empty file and show
 * that the order of children, including names equal under the name order, never changes the bytes.
 * They also show that a 32-unit name is refused before anything is written. A stream shorter than
 * its size, or any failing device write, must surface as a CfbError with the matching code.
 */
#include "compaction/cfb/CompoundFileWriter.h"

#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/DirectoryEntry.h"
#include "compaction/cfb/Header.h"
#include "compaction/cfb/LittleEndian.h"
#include "compaction/cfb/WriterTestSupport.h"
#include "testsupport/FailingDevice.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace kelvamor::cfb {
namespace {

using test::PatternSource;

// Every call gets a fresh PatternSource, so the same tree always yields the same stream content.
MinimalLayout writeTo(MemoryDevice& device, const TreeNode& tree) {
    PatternSource source;
    return CompoundFileWriter(device).write(tree, source);
}

// ---------------------------------------------------------------- round trips of made-up trees

struct TreeCase {
    const char* name;
    std::function<TreeNode()> make;
};

// Each level adds a stream "Data" and a storage "Level", then nests the next level inside that
// storage, giving 2 * depth entries under the root with distinct sourceEntry ids. Stream sizes i *
// 37 % 5000 mix mini and regular streams; level 120 gets 4440 bytes.
TreeNode deepChain(std::size_t depth) {
    TreeNode root = test::makeFlatTree({});
    TreeNode* at = &root;
    for (std::size_t i = 0; i < depth; ++i) {
        TreeNode storage;
        storage.type = ObjectType::Storage;
        storage.name = u"Level";
        storage.sourceEntry = static_cast<EntryId>(2 * i + 1);
        TreeNode stream;
        stream.name = u"Data";
        stream.size = i * 37 % 5000;
        stream.sourceEntry = static_cast<EntryId>(2 * i + 2);
        at->children.push_back(std::move(stream));
        // The storage goes in last so back() is it. The pointer is taken only after both
        // push_backs, since a push_back can reallocate and move the children.
        at->children.push_back(std::move(storage));
        at = &at->children.back();
    }
    return root;
}

const TreeCase treeCases[] = {
    {"root only", [] { return test::makeFlatTree({}); }},
    {"sizes around the cutoff",
     [] {
         // The sizes straddle the 64-byte mini sector and the 4096-byte cutoff of the format, and
         // 0 appears twice so empty streams with equal content are covered.
         return test::makeFlatTree({0, 1, 63, 64, 65, 4095, 4096, 4097, 0, 8191});
     }},
    {"random 1", [] { return test::makeRandomTree({.seed = 1, .elements = 150}); }},
    {"random 2", [] { return test::makeRandomTree({.seed = 2, .elements = 300, .maxDepth = 6}); }},
    {"random 3 mini only", [] { return test::makeRandomTree({.seed = 3, .elements = 200, .maxStreamSize = 4095}); }},
    {"deep nesting", [] { return deepChain(250); }},
    {"thousands of entries",
     [] { return test::makeRandomTree({.seed = 4, .elements = 6000, .maxDepth = 3, .maxStreamSize = 6000}); }},
    // 16 MiB of 512-byte sectors need about 260 FAT sectors: 109 in the header, the rest in 2 DIFAT sectors.
    {"DIFAT sectors",
     [] {
         return test::makeFlatTree({16u << 20, 100, 5000});
     }},
};

class WriterRoundTrip : public testing::TestWithParam<TreeCase> {};

TEST_P(WriterRoundTrip, StrictReaderSeesTheSameTreeInAMinimalFile) {
    const TreeNode tree = GetParam().make();
    MemoryDevice device;
    const MinimalLayout layout = writeTo(device, tree);

    EXPECT_EQ(device.size(), layout.fileSize());
    EXPECT_EQ(device.size(), minimumFileSize(tree));
    // Every case here is small enough for version 3.
    EXPECT_EQ(layout.majorVersion(), 3);

    CompoundFileReader reader(device, Validation::Strict);
    test::expectSameTree(tree, reader.root());
    test::expectPatternBytes(tree, reader.root(), reader);

    // The external minimum is checked only where the cfbmin tool exists.
    if (const auto cfbmin = test::sharedTool("cfbmin")) {
        test::TempDir dir;
        test::writeFile(dir / "out.cfb", device.bytes());
        EXPECT_EQ(test::cfbminSizes(dir / "out.cfb").first, device.size()) << "olefile's minimum";
    }
}

// Each case name becomes the test name with spaces replaced, since gtest names cannot contain
// spaces.
INSTANTIATE_TEST_SUITE_P(Trees, WriterRoundTrip, testing::ValuesIn(treeCases), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

TEST(CompoundFileWriter, EmptyFileIsHeaderFatAndDirectory) {
    MemoryDevice device;
    writeTo(device, test::makeFlatTree({}));
    // Three 512-byte sectors: the header, one FAT sector and one directory sector.
    ASSERT_EQ(device.size(), 512u + 512 + 512);
    const Header h = Header::decode(std::span<const std::uint8_t, HeaderSize>(device.bytes().data(), HeaderSize));
    EXPECT_EQ(h.majorVersion, 3);
    EXPECT_EQ(h.fatSectorCount, 1u);
    // The FAT sector is sector 0 and the directory is sector 1.
    EXPECT_EQ(h.difat[0], 0u);
    EXPECT_EQ(h.difat[1], FreeSector);
    EXPECT_EQ(h.firstDirectorySector, 1u);
    EXPECT_EQ(h.firstMiniFatSector, EndOfChain);
    EXPECT_EQ(h.firstDifatSector, EndOfChain);
    const std::uint8_t* fat = device.bytes().data() + 512;
    // FAT entry 0 marks the FAT's own sector and entry 1 ends the one-sector directory chain;
    // entries 2 to 127 stay free.
    EXPECT_EQ(le::load32(fat), FatSectorMark);
    EXPECT_EQ(le::load32(fat + 4), EndOfChain);
    for (int i = 2; i < 128; ++i)
        ASSERT_EQ(le::load32(fat + 4 * i), FreeSector) << i;
}

// The output depends on the content only: the order the children come in (which follows the
// source's directory) must not show in the bytes.
TEST(CompoundFileWriter, ChildOrderOfTheSourceDoesNotChangeTheBytes) {
    TreeNode tree = test::makeRandomTree({.seed = 7, .elements = 400, .maxDepth = 5});
    MemoryDevice first;
    writeTo(first, tree);

    // A fixed seed keeps the shuffle, and so any failure, reproducible.
    std::mt19937 rng(99);
    // The shuffle recurses through a std::function so that every level's children are reordered,
    // not just the root's.
    std::function<void(TreeNode&)> shuffle = [&](TreeNode& node) {
        std::shuffle(node.children.begin(), node.children.end(), rng);
        for (TreeNode& child : node.children)
            shuffle(child);
    };
    shuffle(tree);
    MemoryDevice second;
    writeTo(second, tree);
    EXPECT_TRUE(first.bytes() == second.bytes());
}

// ---------------------------------------------------------------- names

TEST(CompoundFileWriter, NamesTheFormatCannotHoldAreRefused) {
    struct Case {
        const char* what;
        std::u16string name;
        bool accepted;
    } const cases[] = {
        {"31 units", std::u16string(31, u'x'), true},
        {"32 units", std::u16string(32, u'x'), false},
        {"empty, as real documents have", u"", true},
        {"zero unit inside, read back by its length", std::u16string(u"ab\0cd", 5), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeNode tree = test::makeFlatTree({10});
        TreeNode storage;
        storage.type = ObjectType::Storage;
        storage.name = u"Inner";
        TreeNode stream;
        stream.name = c.name;
        stream.size = 5;
        storage.children.push_back(stream);
        tree.children.push_back(storage);
        MemoryDevice device;
        // For accepted names the storage is found at either index, without relying on the order
        // the reader lists the root's two children.
        if (c.accepted) {
            EXPECT_NO_THROW(writeTo(device, tree));
            const CompoundFileReader reader(device);
            const TreeNode& inner = reader.root().children.at(1).type == ObjectType::Storage
                                        ? reader.root().children.at(1)
                                        : reader.root().children.at(0);
            ASSERT_EQ(inner.children.size(), 1u);
            EXPECT_TRUE(inner.children[0].name == c.name) << "the name reads back as written";
        } else {
            try {
                writeTo(device, tree);
                ADD_FAILURE() << "no error";
            } catch (const CfbError& e) {
                EXPECT_EQ(e.code(), result::InvalidName) << e.what();
            }
            // A refused name must stop the writer before its first device write.
            EXPECT_EQ(device.size(), 0u) << "nothing is written for a refused tree";
        }
    }
}

// Real files can hold siblings whose names are equal under the name order; they are written in a
// fixed order (exact units, then attributes) rather than refused.
TEST(CompoundFileWriter, SiblingsWithEqualNamesAreKeptInAFixedOrder) {
    TreeNode tree = test::makeFlatTree({100, 200, 300});
    tree.children[0].name = u"Data";
    tree.children[1].name = u"DATA";
    tree.children[2].name = u"data";
    MemoryDevice first;
    writeTo(first, tree);
    // Reversing the siblings must give identical bytes, so the tie between equal names is settled
    // by the names' units and attributes, not by input order.
    std::reverse(tree.children.begin(), tree.children.end());
    MemoryDevice second;
    writeTo(second, tree);
    EXPECT_TRUE(first.bytes() == second.bytes());

    CompoundFileReader reader(first, Validation::Permissive);
    test::expectSameTree(tree, reader.root());
    test::expectPatternBytes(tree, reader.root(), reader);
}

// ---------------------------------------------------------------- failures

TEST(CompoundFileWriter, StreamShorterThanItsSizeIsAReadFault) {
    // Every stream this source opens yields 3000 bytes of value 1 and then returns 0, so a
    // 6000-byte stream runs dry halfway.
    class ShortSource : public StreamSource {
    public:
        std::unique_ptr<StreamReader> openStream(const TreeNode&) override {
            struct Half : StreamReader {
                std::size_t left = 3000;
                std::size_t read(std::span<std::uint8_t> data) override {
                    const std::size_t n = std::min(left, data.size());
                    std::fill_n(data.begin(), n, std::uint8_t{1});
                    left -= n;
                    return n;
                }
            };
            return std::make_unique<Half>();
        }
    } source;
    MemoryDevice device;
    try {
        CompoundFileWriter(device).write(test::makeFlatTree({6000}), source);
        ADD_FAILURE() << "no error";
    } catch (const CfbError& e) {
        EXPECT_EQ(e.code(), result::ReadFault);
        // The message must report how many bytes arrived out of how many were expected.
        EXPECT_NE(std::string(e.what()).find("3000 of 6000"), std::string::npos) << e.what();
    }
}

// Every write of a copy fails in turn, and a full disk at several points: each failure comes out
// as the device's error, none is lost.
TEST(CompoundFileWriter, EveryFailingWriteSurfaces) {
    const TreeNode tree = test::makeRandomTree({.seed = 5, .elements = 300, .maxStreamSize = 200000});
    // A device without limits is used first to count the write calls a complete copy makes.
    test::FailingDevice clean({});
    PatternSource source;
    CompoundFileWriter(clean).write(tree, source);
    ASSERT_GT(clean.writeCalls(), 3u);

    std::vector<test::FailingDevice::Limits> limits;
    // One case makes write k fail, for every k from 1 up to that count.
    for (std::uint64_t k = 1; k <= clean.writeCalls(); ++k) {
        limits.emplace_back();
        limits.back().failingWrite = k;
    }
    // Byte limits of nothing, one byte, less than a sector, half the file and one byte short of
    // the whole file.
    for (std::uint64_t bytes :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{511}, clean.size() / 2, clean.size() - 1}) {
        limits.emplace_back();
        limits.back().bytes = bytes;
    }
    for (const auto& limit : limits) {
        SCOPED_TRACE(testing::Message() << "write " << limit.failingWrite.value_or(0) << ", bytes " << limit.bytes);
        test::FailingDevice device(limit);
        try {
            CompoundFileWriter(device).write(tree, source);
            ADD_FAILURE() << "no error";
        } catch (const CfbError& e) {
            // A failing write and a full disk both come out as DiskFull.
            EXPECT_EQ(e.code(), result::DiskFull) << e.what();
        }
    }
}

} // namespace
} // namespace kelvamor::cfb
