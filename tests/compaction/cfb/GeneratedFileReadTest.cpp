// Files made by the independent generator (mkcfb) read exactly as its plan says: both versions,
// fragmented and contiguous layouts, every kind of waste, big streams, DIFAT sectors, class ids,
// state bits and times.
#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/ReadOnlyFileDevice.h"
#include "compaction/cfb/TreeDump.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kelvamor::cfb {
namespace {

namespace fs = std::filesystem;

// One mkcfb run per value: what names the test instance, and options is passed to the generator as
// given.
struct Generated {
    const char* what;
    const char* options;
    bool strictValid; // no waste: our strict reader must accept the file too
};

class GeneratedFileRead : public ::testing::TestWithParam<Generated> {};

TEST_P(GeneratedFileRead, TreeEqualsThePlan) {
    const fs::path shared = test::sharedDir();
    if (shared.empty())
        GTEST_SKIP() << "no shared tools on this machine";
    if (!test::linuxCheckersRun())
        GTEST_SKIP() << "mkcfb and the oracle: " << test::noLinuxCheckers;
    const Generated& g = GetParam();
    test::TempDir dir;
    const fs::path file = dir / "doc.cfb", plan = dir / "plan.json";
    // mkcfb writes the file and prints its plan, which is redirected into plan.json; the paths are
    // single-quoted for the shell.
    const std::string command = (shared / "tools" / "mkcfb").string() + " '" + file.string() + "' " + g.options +
                                " --print-plan -q > '" + plan.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    bool ok = false;
    // The oracle turns the plan into the dump that our reader must reproduce.
    const std::string expected = test::runOracle("plan '" + plan.string() + "'", ok);
    ASSERT_TRUE(ok) << expected;

    test::ReadOnlyFileDevice device(file);
    CompoundFileReader reader(device);
    // The dump is taken with a 1 MiB read buffer.
    EXPECT_EQ(test::dumpTree(reader, 1 << 20), expected);
    if (g.strictValid) {
        // The strict reader reads the same device again; only the number of root children is
        // compared, since the permissive dump has already been checked.
        CompoundFileReader strict(device, Validation::Strict);
        EXPECT_EQ(strict.root().children.size(), reader.root().children.size());
    } else {
        // Files with waste must be refused in strict mode.
        EXPECT_THROW(CompoundFileReader(device, Validation::Strict), CfbError); // the waste is found
    }
}

// Fixed seeds make every generated file the same on each run. Waste of free mini sectors or blank
// unused slots keeps strictValid true, while the other kinds and interleaved layouts with waste
// set it false.
INSTANTIATE_TEST_SUITE_P(
    Mkcfb, GeneratedFileRead,
    ::testing::Values(
        Generated{"v3_all_waste_interleaved",
                  "--seed 11 --version 3 --total-bytes 400000 --streams 30 --storages 6 --depth 4 "
                  "--dead-kinds free,orphans,slots,mini --layout interleaved --clsids --state-bits --times",
                  false},
        Generated{"v4_all_waste_interleaved",
                  "--seed 11 --version 4 --total-bytes 400000 --streams 30 --storages 6 --depth 4 "
                  "--dead-kinds free,orphans,slots,mini --layout interleaved --clsids --state-bits --times",
                  false},
        Generated{"v3_sequential_no_waste",
                  "--seed 12 --version 3 --total-bytes 200000 --dead-fraction 0 "
                  "--layout sequential --clsids --state-bits --times",
                  true},
        Generated{"v4_sequential_no_waste",
                  "--seed 12 --version 4 --total-bytes 200000 --dead-fraction 0 "
                  "--layout sequential",
                  true},
        Generated{"v3_one_sector_runs", "--seed 13 --version 3 --total-bytes 300000 --run-length 1 --streams 10",
                  false},
        Generated{"v3_only_orphans", "--seed 14 --version 3 --total-bytes 100000 --dead-kinds orphans", false},
        Generated{"v3_only_unused_mini_sectors", "--seed 15 --version 3 --total-bytes 100000 --dead-kinds mini",
                  true}, // free mini sectors are no fault
        Generated{"v3_only_unused_slots", "--seed 16 --version 3 --total-bytes 100000 --dead-kinds slots",
                  true}, // neither are blank unused slots
        Generated{"v3_big_streams",
                  "--seed 17 --version 3 --streams 4 --total-bytes 50000 "
                  "--big-streams 2:3000000 --dead-fraction 0.1",
                  false},
        Generated{"v3_difat_sectors",
                  "--seed 18 --version 3 --streams 6 --big-streams 1:9000000 "
                  "--dead-fraction 0 --layout sequential",
                  true},
        Generated{"v3_difat_interleaved_waste",
                  "--seed 19 --version 3 --streams 6 --big-streams 1:8000000 "
                  "--dead-fraction 0.3 --run-length 2",
                  false}),
    [](const ::testing::TestParamInfo<Generated>& info) { return std::string(info.param.what); });

} // namespace
} // namespace kelvamor::cfb
