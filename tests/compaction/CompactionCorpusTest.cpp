#include "compaction/FolderScan.h"
#include "support/NativePath.h"

#include "FixtureDocument.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include <sys/stat.h>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) {
    std::string text = "'";
    for (const char c : path.string())
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

int run(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::uint64_t minimumSize(const fs::path& tool, const fs::path& file, int version) {
    std::string output;
    EXPECT_EQ(run(quoted(tool) + " " + quoted(file), output), 0) << output;
    std::istringstream lines(output);
    std::string key;
    std::uint64_t value = 0;
    while (lines >> key >> value)
        if (key == (version == 4 ? "min-v4" : "min-v3"))
            return value;
    ADD_FAILURE() << "no minimum in: " << output;
    return 0;
}

// Every readable document of the shared corpus, compacted in a copy: logically identical to its
// original (times included), exactly as small as the format allows; damaged ones either untouched
// or, where the reader's tolerance accepted the damage (a harmless stray FAT entry), rewritten
// into a sound file with the very same content.
TEST(CompactionCorpus, EveryDocumentIsCompactedToTheMinimumAndDamagedOnesStayAsTheyWere) {
    const fs::path shared = test::sharedDir();
    if (shared.empty() || !fs::exists(shared / "corpus"))
        GTEST_SKIP() << "no shared corpus on this machine";
    const fs::path cfbcmp = shared / "tools" / "cfbcmp";
    const fs::path cfbmin = shared / "tools" / "cfbmin";

    test::TempDir dir;
    const fs::path originals = dir / "originals";
    const fs::path work = dir / "work";
    fs::copy(shared / "corpus", originals, fs::copy_options::recursive);
    fs::copy(shared / "corpus", work, fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(work))
        if (entry.is_regular_file())
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);

    std::map<fs::path, FileResult> results;
    FolderScan scan;
    scan.Hooks.FileProcessed = [&](const FileResult& r) { results[ToFilesystemPath(r.Name)] = r; };
    const auto start = std::chrono::steady_clock::now();
    scan.RunScan(FromFilesystemPath(work), u"*.*", true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::uint64_t before = 0, after = 0;
    int compacted = 0;
    for (const auto& [file, result] : results) {
        const fs::path original = originals / fs::relative(file, work);
        SCOPED_TRACE(file.string() + ": " + result.Reason);
        const auto head = test::readBytes(original);
        const bool compound =
            head.size() >= 8 && std::equal(cfb::Signature.begin(), cfb::Signature.end(), head.begin());
        if (!compound)
            continue;
        const bool damaged = file.parent_path().filename() == "damaged";
        if (result.NotCompacted()) {
            EXPECT_TRUE(damaged) << "not compacted";
            EXPECT_EQ(test::readBytes(file), head) << "a document that was not compacted was changed";
            std::printf("left as it was: %s (%s)\n", file.filename().string().c_str(), result.Reason.c_str());
            continue;
        }
        EXPECT_TRUE(result.Outcome == FileOutcome::Compacted || result.Outcome == FileOutcome::AlreadyMinimal);
        std::string output;
        EXPECT_EQ(run(quoted(cfbcmp) + " --times " + quoted(original) + " " + quoted(file), output), 0) << output;
        const auto bytes = test::readBytes(file);
        const int version = bytes.size() > 27 ? bytes[26] : 0;
        EXPECT_EQ(fs::file_size(file), minimumSize(cfbmin, original, version));
        before += result.SizeBefore;
        after += result.SizeAfter;
        ++compacted;
    }
    EXPECT_GT(compacted, 30);
    std::printf("corpus: %d documents compacted, %llu bytes before, %llu after (%llu saved), %d found in all, "
                "%d examined, %.2f s for the scan\n",
                compacted, static_cast<unsigned long long>(before), static_cast<unsigned long long>(after),
                static_cast<unsigned long long>(before - after), scan.State.CompoundFound, scan.State.FilesExamined,
                seconds);
    EXPECT_EQ(scan.State.BytesSaved, static_cast<std::int64_t>(before - after));
    EXPECT_EQ(test::folderNames(work).size(), test::folderNames(originals).size()) << "temporary files left";

    // Compacted again, every document is a fixed point: the same bytes in the same file.
    struct Kept {
        std::vector<std::uint8_t> bytes;
        ino_t inode;
    };
    std::map<fs::path, Kept> once;
    for (const auto& [file, result] : results) {
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
        once[file] = {test::readBytes(file), info.st_ino};
    }
    std::map<fs::path, FileResult> again;
    FolderScan second;
    second.Hooks.FileProcessed = [&](const FileResult& r) { again[ToFilesystemPath(r.Name)] = r; };
    second.RunScan(FromFilesystemPath(work), u"*.*", true);
    EXPECT_EQ(again.size(), results.size());
    for (const auto& [file, kept] : once) {
        SCOPED_TRACE(file.string() + ": " + again[file].Reason);
        if (results[file].Compound && !results[file].NotCompacted()) {
            EXPECT_EQ(again[file].Outcome, FileOutcome::AlreadyMinimal);
        }
        EXPECT_EQ(test::readBytes(file), kept.bytes) << "changed by a second compaction";
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_ino, kept.inode) << "replaced by a second compaction";
    }
    EXPECT_EQ(second.State.BytesSaved, 0);
}

} // namespace
} // namespace kelvamor
