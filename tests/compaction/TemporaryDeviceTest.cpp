#include "compaction/TemporaryDevice.h"
#include "support/TemporaryNames.h"

#include "FixtureDocument.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <vector>

namespace kelvamor {
namespace {

// The file has no name where the system makes unnamed files; elsewhere (Windows) it has one of our
// temporary names, which no other open reaches, and goes with its handle.
TEST(TemporaryDevice, MovesToAPrivateFilePastItsLimitAndLeavesNothing) {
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
        const std::vector<std::string> names = test::folderNames(dir.path());
        EXPECT_LE(names.size(), 1u);
        for (const std::string& name : names) {
            EXPECT_TRUE(IsTemporaryName(name)) << name;
            EXPECT_FALSE(std::ifstream(dir / name).is_open()) << "another open reaches " << name;
        }
    }
    EXPECT_TRUE(test::folderNames(dir.path()).empty());
}

} // namespace
} // namespace kelvamor
