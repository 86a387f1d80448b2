#include "../compaction/FixtureDocument.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::FixtureDocument;

struct Result {
    int status;
    std::string output;
};

// Runs kelvamor-compact with the arguments (standard error joins standard output).
Result compact(const std::string& arguments) {
    const char* program = std::getenv("KELVAMOR_COMPACT");
    if (!program)
        throw std::runtime_error("KELVAMOR_COMPACT is not set");
    Result result{-1, {}};
    FILE* pipe = ::popen((std::string(program) + " " + arguments + " 2>&1 </dev/null").c_str(), "r");
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

TEST(KelvamorCompact, CompactsReportsAndSetsTheExitStatus) {
    test::TempDir dir;
    test::writeBytes(dir / "a.doc", FixtureDocument::withFreeSectors(3));
    test::writeBytes(dir / "b.xls", FixtureDocument::withFreeSectors(3));
    fs::create_directory(dir / "sub");
    test::writeBytes(dir / "sub" / "c.doc", FixtureDocument::withFreeSectors(1));

    // A dry run changes nothing and reports what would be saved.
    Result dry = compact("--dry-run " + quoted(dir.path()));
    EXPECT_EQ(dry.status, 0) << dry.output;
    EXPECT_EQ(dry.output, "Files examined: 3\nCompound documents found: 3\nBytes saved: 3 584\n"
                          "Dry run: no document was changed.\n");
    EXPECT_EQ(test::readBytes(dir / "a.doc"), FixtureDocument::withFreeSectors(3));

    Result some = compact("-t doc -n " + quoted(dir.path()));
    EXPECT_EQ(some.status, 0) << some.output;
    EXPECT_EQ(some.output, "Files examined: 1\nCompound documents found: 1\nBytes saved: 1 536\n");

    // A damaged document named directly, whatever its extension: exit 1, listed with its reason.
    test::writeBytes(dir / "broken.bin", std::vector<std::uint8_t>(cfb::Signature.begin(), cfb::Signature.end()));
    Result failed = compact("-v " + quoted(dir / "broken.bin") + " " + quoted(dir / "sub"));
    EXPECT_EQ(failed.status, 1) << failed.output;
    EXPECT_NE(failed.output.find("Files examined: 2\nCompound documents found: 2\nBytes saved: 512\n"), std::string::npos)
        << failed.output;
    EXPECT_NE(failed.output.find("not compacted (damaged): " + (dir / "broken.bin").string() + ": root storage open failed"),
              std::string::npos)
        << failed.output;

    Result quiet = compact("-q " + quoted(dir.path()));
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.output, "");
}

TEST(KelvamorCompact, WrongUsageExitsWithTwo) {
    for (const char* arguments : {"", "--no-such-option x", "-t 12 x", "/no/such/folder"}) {
        SCOPED_TRACE(arguments);
        Result result = compact(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.output.find("kelvamor-compact: "), std::string::npos) << result.output;
    }
    Result help = compact("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--dry-run"), std::string::npos);
}

} // namespace
} // namespace kelvamor
