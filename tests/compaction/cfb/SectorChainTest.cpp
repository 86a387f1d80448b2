// The one chain walk every table shares, on hand-made next-link tables.
#include "compaction/cfb/SectorChain.h"
#include "compaction/cfb/CfbError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvamor::cfb {
namespace {

// Short names keep the tables readable: E ends a chain and F marks a free sector.
constexpr SectorId E = EndOfChain, F = FreeSector;

// One walk over a next-link table, with either the sectors it should visit in order or a fragment
// of the message it should fail with.
struct ChainCase {
    const char* what;
    std::vector<SectorId> next;
    SectorId start;
    // Written as a lower and an upper bound; {1, ChainLength{}.max} leaves the upper bound open.
    ChainLength length;
    Validation validation;
    std::vector<SectorId> walked; // expected visits when it succeeds
    const char* error;            // part of the message when it fails, else nullptr
};

TEST(SectorChain, WalkVisitsEachSectorOnceAndNamesWhatIsWrong) {
    // For the scattered chain, the walk from 0 follows 0, 2, 3, 1 and stops at E in slot 1: four
    // sectors, as asked. In the strict-end case, length 2 ends at sector 1, whose link is 2 rather
    // than E, so Strict fails where Permissive simply stops after 0 and 1.
    const ChainCase cases[] = {
        {"scattered chain", {2, E, 3, 1}, 0, {4, 4}, Validation::Strict, {0, 2, 3, 1}, nullptr},
        {"open length stops at the end",
         {1, 2, E, F},
         0,
         {1, ChainLength{}.max},
         Validation::Strict,
         {0, 1, 2},
         nullptr},
        {"empty chain", {F}, E, {0, 0}, Validation::Strict, {}, nullptr},
        {"permissive stops at the length", {1, 2, 3, E}, 0, {2, 2}, Validation::Permissive, {0, 1}, nullptr},
        {"strict wants the end right there",
         {1, 2, 3, E},
         0,
         {2, 2},
         Validation::Strict,
         {},
         "Malformed FAT (chain of stream entry 7 goes on past its 2 sectors to 2)"},
        {"loop",
         {1, 2, 0},
         0,
         {5, 5},
         Validation::Permissive,
         {},
         "Malformed FAT (sector 0 reached twice, again by stream entry 7)"},
        {"self loop",
         {0},
         0,
         {1, ChainLength{}.max},
         Validation::Permissive,
         {},
         "sector 0 reached twice, again by stream entry 7"},
        {"too short",
         {1, E, F},
         0,
         {3, 3},
         Validation::Permissive,
         {},
         "chain of stream entry 7 ends after 2 of 3 sectors"},
        {"marker inside",
         {1, DifatSectorMark},
         0,
         {3, 3},
         Validation::Permissive,
         {},
         "meets 0xFFFFFFFC (DIFAT sector mark) after 2 sectors"},
        {"reserved value", {0xFFFFFFFBu}, 0, {2, 2}, Validation::Permissive, {}, "0xFFFFFFFB (reserved value)"},
        {"past the table",
         {7},
         0,
         {2, 2},
         Validation::Permissive,
         {},
         "chain of stream entry 7 reaches sector 7, past the 1 sectors the FAT describes"},
        {"start past the table", {E}, 9, {1, 1}, Validation::Permissive, {}, "reaches sector 9"},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh map of 4 sectors for each case. The bound in the past-the-table message is 1,
        // the size of the next table, not this count.
        SectorUsage usage(4, "FAT");
        std::vector<SectorId> visited;
        try {
            // The callback checks that each visit's index is its position in the walk, counted
            // from 0.
            const std::uint64_t n = walkChain(c.next, usage, c.start, c.length, c.validation, "stream entry 7",
                                              [&](SectorId id, std::uint64_t index) {
                                                  EXPECT_EQ(index, visited.size());
                                                  visited.push_back(id);
                                              });
            EXPECT_EQ(c.error, nullptr) << "accepted";
            EXPECT_EQ(visited, c.walked);
            EXPECT_EQ(n, visited.size());
            // Every visited sector stays claimed, and that is what makes a second walk over it
            // fail.
            for (const SectorId id : visited)
                EXPECT_TRUE(usage.isClaimed(id));
        } catch (const CfbError& e) {
            // An error from a case meant to succeed stops the case here and shows its message.
            ASSERT_NE(c.error, nullptr) << e.what();
            // Every chain fault is reported as a corrupt file.
            EXPECT_EQ(e.code(), result::DocfileCorrupt);
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// Two chains share one map: 0 to 1, and 2 to 1, both reaching sector 1.
TEST(SectorChain, ChainsSharingASectorFailOnTheSecondClaim) {
    const std::vector<SectorId> next{1, E, 1};
    SectorUsage usage(3, "MiniFAT");
    const auto ignore = [](SectorId, std::uint64_t) {};
    // The first walk claims sectors 0 and 1 and succeeds.
    walkChain(next, usage, 0, ChainLength::exactly(2), Validation::Strict, "stream entry 1", ignore);
    try {
        // The second claims sector 2, then fails on sector 1.
        walkChain(next, usage, 2, ChainLength::exactly(2), Validation::Strict, "stream entry 2", ignore);
        ADD_FAILURE() << "accepted";
    } catch (const CfbError& e) {
        // The message names the table from the usage map and the later claimant.
        EXPECT_STREQ(e.what(), "Malformed MiniFAT (sector 1 reached twice, again by stream entry 2)");
    }
}

} // namespace
} // namespace kelvamor::cfb
