// The compaction's output is the same on every system: generated documents, compacted by a run,
// give files whose sizes and digests are those of the table below, which both builds check. A
// difference means that a build writes other bytes for the same content.
#include "compaction/FolderScan.h"
#include "compaction/cfb/Constants.h"
#include "support/NativePath.h"

#include "FixtureDocument.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::FixtureDocument;

struct Fixture {
    const char* name;
    std::function<std::vector<std::uint8_t>()> make;
    FileOutcome outcome;
    std::uint64_t size;   // after the run
    std::uint64_t digest; // of the file after the run
};

std::vector<std::uint8_t> withMinorVersion(std::vector<std::uint8_t> bytes) {
    bytes[cfb::header_offset::MinorVersion] = 0x3B;
    return bytes;
}

const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> all = {
        {"minimal.doc", [] { return FixtureDocument::minimal(1); }, FileOutcome::AlreadyMinimal, 9728,
         0x0E42E455F18D396E},
        {"free-1.doc", [] { return FixtureDocument::withFreeSectors(1, 2); }, FileOutcome::Compacted, 9728,
         0xC24FB4BA87142455},
        {"free-20.xls", [] { return FixtureDocument::withFreeSectors(20, 3); }, FileOutcome::Compacted, 9728,
         0x9D948C6FB30B161A},
        {"old-minor-version.ppt", [] { return withMinorVersion(FixtureDocument::minimal(4)); },
         FileOutcome::AlreadyMinimal, 10240, 0x8BE199079C689DCE},
        {"large-1MiB.doc", [] { return FixtureDocument::large(1u << 20, 5); }, FileOutcome::Compacted, 1060352,
         0x82BEF790036D5834},
        {"large-odd.doc", [] { return FixtureDocument::large(3000001, 6); }, FileOutcome::Compacted, 3027456,
         0x1D357EAE53C7E421},
        {"fragmented.doc", [] { return FixtureDocument::fragmented(600000, 7); }, FileOutcome::Compacted, 608256,
         0x3BBDB45E198E6B0C},
        {"fragmented-large.vsd", [] { return FixtureDocument::fragmented(5u << 20, 8); }, FileOutcome::Compacted,
         5287424, 0xF26A086DAE187A1C},
    };
    return all;
}

TEST(CompactedFixtures, EveryBuildWritesTheSameBytes) {
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        test::TempDir dir;
        for (const Fixture& fixture : fixtures())
            test::writeBytes(dir / fixture.name, fixture.make());
        std::map<std::string, FileResult> results;
        FolderScan scan;
        scan.Jobs = jobs;
        scan.Hooks.FileProcessed = [&](const FileResult& r) {
            results[ToFilesystemPath(r.Name).filename().string()] = r;
        };
        scan.RunScan(FromFilesystemPath(dir.path()), u"*.*", false);

        std::string table; // the lines of the table as this build makes it, shown on a difference
        bool same = true;
        for (const Fixture& fixture : fixtures()) {
            const auto bytes = test::readBytes(dir / fixture.name);
            const FileResult& result = results[fixture.name];
            const std::uint64_t digest = test::digestOf(bytes);
            EXPECT_EQ(result.Outcome, fixture.outcome) << fixture.name << ": " << result.Reason;
            same = same && bytes.size() == fixture.size && digest == fixture.digest;
            char line[256];
            std::snprintf(line, sizeof line, "%s: %" PRIu64 ", 0x%016" PRIX64 "\n", fixture.name,
                          static_cast<std::uint64_t>(bytes.size()), digest);
            table += line;
        }
        EXPECT_TRUE(same) << "sizes and digests of this build:\n" << table;
        EXPECT_EQ(test::folderNames(dir.path()).size(), fixtures().size()) << "something was left behind";
    }
}

} // namespace
} // namespace kelvamor
