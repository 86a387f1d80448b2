// The fixture files kept in tests/fixtures/cfb: each is decided (read or refused cleanly)
// quickly, and the ones with a known content read as recorded.
#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/ReadOnlyFileDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

namespace kelvamor::cfb {
namespace {

namespace fs = std::filesystem;
// KELVAMOR_SOURCE_DIR is a definition given at build time; fixtures are found relative to the
// source tree, not the working directory.
const fs::path fixtures = fs::path(KELVAMOR_SOURCE_DIR) / "tests" / "fixtures" / "cfb";

// Walks the tree depth-first and reads every stream to its end through 4096-byte reads. The sum
// must equal the size in the entry, so chain faults that the constructor lets through still
// surface here.
void readEverything(CompoundFileReader& reader, const TreeNode& node) {
    std::vector<std::uint8_t> buffer(4096);
    if (node.type == ObjectType::Stream) {
        auto stream = reader.openStream(node);
        std::uint64_t total = 0;
        for (std::size_t n; (n = stream->read(buffer)) > 0;)
            total += n;
        EXPECT_EQ(total, node.size);
    }
    for (const TreeNode& child : node.children)
        readEverything(reader, child);
}

// Each .cfb file is tried in both validation modes, each time with a fresh device. The one-second
// limit covers construction and the full read, and a refusal must carry a failure code.
TEST(FixtureFiles, EveryFileIsDecidedWithinASecond) {
    int files = 0;
    for (const auto& item : fs::directory_iterator(fixtures)) {
        if (item.path().extension() != ".cfb")
            continue;
        SCOPED_TRACE(item.path().filename().string());
        ++files;
        for (const Validation validation : {Validation::Permissive, Validation::Strict}) {
            test::ReadOnlyFileDevice device(item.path());
            const auto start = std::chrono::steady_clock::now();
            try {
                CompoundFileReader reader(device, validation);
                readEverything(reader, reader.root());
            } catch (const CfbError& e) {
                EXPECT_TRUE(failed(e.code()));
            }
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        }
    }
    // Guards against the test passing with nothing checked when no .cfb files are found.
    EXPECT_GT(files, 0);
}

// Two sibling streams with the same empty name must both appear under the root and both read
// fully, not be merged or dropped.
TEST(FixtureFiles, EqualEmptySiblingNamesAreBothKept) {
    const fs::path file = fixtures / "fuzz-equal-empty-sibling-names.cfb";
    test::ReadOnlyFileDevice device(file);
    CompoundFileReader reader(device);
    int empty = 0;
    for (const TreeNode& child : reader.root().children)
        if (child.name.empty() && child.type == ObjectType::Stream)
            ++empty;
    EXPECT_EQ(empty, 2);
    readEverything(reader, reader.root());
}

} // namespace
} // namespace kelvamor::cfb
