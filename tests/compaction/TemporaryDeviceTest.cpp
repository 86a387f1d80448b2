#include "compaction/TemporaryDevice.h"

#include "FixtureDocument.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace kelvamor {
namespace {

TEST(TemporaryDevice, MovesToAnUnnamedFilePastItsLimitAndLeavesNothing) {
    test::TempDir dir;
    std::vector<std::uint8_t> bytes(5000);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    {
        TemporaryDevice device(4096, dir.path());
        device.writeAt(0, std::span(bytes).first(4000));
        EXPECT_TRUE(device.inMemory());
        device.writeAt(4000, std::span(bytes).subspan(4000));
        EXPECT_FALSE(device.inMemory());
        EXPECT_EQ(device.size(), 5000u);
        std::vector<std::uint8_t> back(5000);
        EXPECT_EQ(device.readAt(0, back), 5000u);
        EXPECT_EQ(back, bytes);
        EXPECT_TRUE(test::folderNames(dir.path()).empty()) << "the file has no name";
    }
    EXPECT_TRUE(test::folderNames(dir.path()).empty());
}

} // namespace
} // namespace kelvamor
