// Every document of the shared corpus copies into a minimal file that reads back, strictly, with
// the same content; the shared checkers agree (same content with times, smallest size).
#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/CompoundFileWriter.h"
#include "compaction/cfb/WriterTestSupport.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace kelvamor::cfb {
namespace {

namespace fs = std::filesystem;

// Skipped when there is no shared corpus. The documents are the regular files of the folder except
// the .md and .tsv notes, sorted so the order, and with it the output, is stable.
TEST(CorpusCopy, EveryDocumentCopiesMinimalAndIdentical) {
    const fs::path shared = test::sharedDir();
    if (shared.empty())
        GTEST_SKIP() << "no shared corpus on this machine";
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(shared / "corpus"))
        if (item.is_regular_file() && item.path().extension() != ".md" && item.path().extension() != ".tsv")
            files.push_back(item.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    // The external checks run only when both cfbcmp and cfbmin are present; otherwise only the
    // in-process checks below run.
    const bool tools = test::sharedTool("cfbcmp") && test::sharedTool("cfbmin");
    if (!tools)
        std::cout << "[ corpus ] not checked with cfbcmp and cfbmin: " << test::noLinuxCheckers << "\n";
    test::TempDir dir;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        MemoryDevice source(test::toBytes(test::readFileBytes(file)));
        CompoundFileReader reader(source);
        MemoryDevice output;
        // The reader itself is the stream source, so the copy's bytes stream straight from the
        // parsed original.
        CompoundFileWriter(output).write(reader.root(), reader);
        // The copy must be exactly the smallest size its tree allows, as minimumFileSize computes
        // it.
        EXPECT_EQ(output.size(), minimumFileSize(reader.root()));
        // The copy is read back in strict mode, so it must carry none of the deviations that
        // permissive reading tolerates.
        CompoundFileReader check(output, Validation::Strict);
        test::expectSameTree(reader.root(), check.root());
        test::expectSameBytes(reader.root(), reader, check.root(), check);

        if (tools) {
            const fs::path out = dir / (name + ".out");
            test::writeFile(out, output.bytes());
            std::string verdict;
            // cfbcmp compares the original and the copy, times included. Its combined output is
            // captured in verdict and shown if the exit status is not 0.
            EXPECT_EQ(test::runCommand("/usr/bin/python3 " + test::quoted(*test::sharedTool("cfbcmp")) +
                                           " --times -q " + test::quoted(file) + " " + test::quoted(out) + " 2>&1",
                                       verdict),
                      0)
                << verdict;
            // The first size cfbmin reports for the copy must equal the size the writer produced.
            EXPECT_EQ(test::cfbminSizes(out).first, output.size());
        }
    }
}

} // namespace
} // namespace kelvamor::cfb
