// Every document of the shared corpus reads with our reader exactly as python3-olefile reads it;
// every damaged one either fails cleanly or, when olefile reads it, reads the same.
#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/ReadOnlyFileDevice.h"
#include "compaction/cfb/TreeDump.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <vector>

namespace kelvamor::cfb {
namespace {

namespace fs = std::filesystem;

// Lists only the regular files directly inside folder, sorted, leaving out .md and .tsv notes.
// Subfolders such as damaged are neither entered nor listed.
std::vector<fs::path> documentsIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(folder))
        if (item.is_regular_file() && item.path().extension() != ".md" && item.path().extension() != ".tsv")
            files.push_back(item.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(CorpusRead, EveryDocumentReadsAsOlefileReadsIt) {
    const fs::path shared = test::sharedDir();
    if (shared.empty())
        GTEST_SKIP() << "no shared corpus on this machine";
    // olefile supplies the expected dump, so this test is skipped without it.
    if (!test::linuxCheckersRun())
        GTEST_SKIP() << "olefile, the oracle: " << test::noLinuxCheckers;
    const auto files = documentsIn(shared / "corpus");
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        bool oracleOk = false;
        // olefile must read every undamaged document; its dump is what our reader's dump must
        // equal.
        const std::string expected = test::runOracle("olefile '" + file.string() + "'", oracleOk);
        ASSERT_TRUE(oracleOk) << expected;
        test::ReadOnlyFileDevice device(file);
        try {
            CompoundFileReader reader(device);
            // The default buffer size is used first, then a 100-byte one.
            EXPECT_EQ(test::dumpTree(reader), expected);
            // Tiny buffers take the other path through the run-gathering code.
            EXPECT_EQ(test::dumpTree(reader, 100), expected);
        } catch (const CfbError& e) {
            // A refusal is a failure here, because olefile read the same file.
            ADD_FAILURE() << "refused: " << e.what();
        }
    }
}

// Without the oracle (the Windows build under Wine), each damaged document is still read or refused
// cleanly and quickly; only the comparison with olefile is left out.
TEST(CorpusRead, DamagedDocumentsFailCleanlyOrReadAsOlefileReadsThem) {
    const fs::path shared = test::sharedDir();
    if (shared.empty())
        GTEST_SKIP() << "no shared corpus on this machine";
    // Unlike the previous test, this one runs without the oracle too; only the comparison is
    // dropped.
    const bool oracle = test::linuxCheckersRun();
    if (!oracle)
        std::cout << "[ damaged ] not compared with olefile: " << test::noLinuxCheckers << "\n";
    for (const fs::path& file : documentsIn(shared / "corpus" / "damaged")) {
        SCOPED_TRACE(file.filename().string());
        bool oracleOk = false;
        // With no oracle, expected stays empty and oracleOk stays false; neither is used in that
        // case.
        const std::string expected = oracle ? test::runOracle("olefile '" + file.string() + "'", oracleOk) : "";
        test::ReadOnlyFileDevice device(file);
        const auto start = std::chrono::steady_clock::now();
        // The clock starts after olefile has run, so only our reader's time counts; the limit is
        // checked after a read and after a refusal alike.
        const auto quickly = [&] { EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)); };
        try {
            CompoundFileReader reader(device);
            const std::string ours = test::dumpTree(reader);
            quickly();
            if (oracle) {
                // Reading a file that olefile refuses counts as a failure; the dumps are compared
                // only when olefile read the file.
                EXPECT_TRUE(oracleOk) << "we read a file olefile refuses (" << expected << ")";
                if (oracleOk) {
                    EXPECT_EQ(ours, expected);
                }
            }
            std::cout << "[ damaged ] " << file.filename().string()
                      << (oracle ? ": read, same as olefile\n" : ": read\n");
        } catch (const CfbError& e) {
            quickly();
            // A refusal must carry a failure code, not a success code thrown as an error.
            EXPECT_TRUE(failed(e.code()));
            // std::dec restores decimal output after the hex code, so later numbers on the stream
            // print normally.
            std::cout << "[ damaged ] " << file.filename().string() << ": refused, 0x" << std::hex
                      << static_cast<std::uint32_t>(e.code()) << std::dec << " " << e.what()
                      << (!oracle    ? ""
                          : oracleOk ? " (olefile reads it)"
                                     : " (olefile refuses it too)")
                      << "\n";
        }
    }
}

} // namespace
} // namespace kelvamor::cfb
