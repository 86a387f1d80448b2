/*
 * Compacts a writable copy of the shared corpus of real compound documents with one FolderScan and
 * checks the result three ways. First, each file's outcome, size and digest must match the fixed
 * table. Second, on Linux with the checker tools, each compacted file must match its original
 * logically, times included, and be exactly the size the minimizing tool reports. Third, a second
 * scan must change nothing. A second untouched copy of the corpus stays beside the work copy as
 * the reference. The FileProcessed hook collects every result into a map keyed by path, which each
 * later pass walks in path order.
 */
#include "compaction/FolderScan.h"
#include "support/NativePath.h"

#include "FixtureDocument.h"
#include "testsupport/Command.h"
#include "testsupport/FileFacts.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;

// Single-quotes a path for a POSIX shell. Each quote inside it becomes '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s' and the shell reads it back as one argument.
std::string quoted(const fs::path& path) {
    std::string text = "'";
    for (const char c : path.string())
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// Runs the tool on the original and reads its output as "key value" pairs. It returns the value of
// min-v4 for version 4 and of min-v3 for any other version. A failing command is recorded as a
// failure, but parsing still goes on. When no key matches it returns 0, which also fails the size
// comparison at the caller.
std::uint64_t minimumSize(const fs::path& tool, const fs::path& file, int version) {
    std::string output;
    EXPECT_EQ(test::runCommand(quoted(tool) + " " + quoted(file), output), 0) << output;
    std::istringstream lines(output);
    std::string key;
    std::uint64_t value = 0;
    // Reading stops at the first pair whose second token is not an unsigned number, so later pairs
    // are never seen.
    while (lines >> key >> value)
        if (key == (version == 4 ? "min-v4" : "min-v3"))
            return value;
    ADD_FAILURE() << "no minimum in: " << output;
    return 0;
}

// What each file of the shared corpus comes out as, on every system: its status, and its size and
// digest after the run (a file left as it was keeps its own; for a file that is no compound
// document only the status counts, its content being the corpus's own). Taken from the Linux build, whose
// results the checkers below prove sound; the writer is deterministic, so the Windows build must
// give the very same files.
struct CorpusResult {
    // Matched against the path relative to the work copy in generic form, so the same key serves
    // Windows and Linux.
    const char* file; // relative to the corpus, '/' between folders
    FileOutcome outcome;
    std::uint64_t size;
    std::uint64_t digest;
};

// A file the table lacks or gets wrong is printed in exactly this line format, so the line can be
// pasted in. NotCompound entries hold 0, 0 because the scan loop zeroes size and digest for them
// before comparing.
const CorpusResult CorpusResults[] = {
    {"MANIFEST.tsv", FileOutcome::NotCompound, 0, 0},
    {"README.md", FileOutcome::NotCompound, 0, 0},
    {"damaged/libolecf_file_header.cfb", FileOutcome::Damaged, 512, 0x00EB07706E1F675D},
    {"damaged/poi_47950_normal.doc", FileOutcome::AlreadyMinimal, 27136, 0x8EE4479FA47A320C},
    {"damaged/poi_clusterfuzz-testcase-minimized-POIHSLFFuzzer-5306877435838464.ppt", FileOutcome::Damaged, 116224,
     0xCEB5B666664B146E},
    {"damaged/rustcfb_loop_in_chain.cfb", FileOutcome::Damaged, 16959, 0x12A7DF1BB2E35D93},
    {"damaged/rustcfb_loop_in_directory.cfb", FileOutcome::Damaged, 13954, 0xFA554E97A4023529},
    {"deb-libgdata-tests_test.doc", FileOutcome::Compacted, 7168, 0x98B58E74A6B6166A},
    {"deb-libsystemc-doc_at_1_phase_example.ppt", FileOutcome::AlreadyMinimal, 264704, 0x531430E3A89867E1},
    {"deb-python3-drslib_CMIP5_archive_size_template.xls", FileOutcome::Compacted, 1755648, 0x41EC50E180233100},
    {"deb-r-cran-gdata_iris.xls", FileOutcome::AlreadyMinimal, 50176, 0xF3AD129894B70465},
    {"lessmsi_msi_with_external_cab.msi", FileOutcome::Compacted, 16384, 0xD4058D1CA700C612},
    {"libgsf_vba-in-word.doc", FileOutcome::AlreadyMinimal, 30720, 0xD9E8EEF06FB7FB09},
    {"mpxj_DurationTest8.mpp", FileOutcome::Compacted, 65536, 0xDD65D631C1F15ABC},
    {"msgreader_200_recipients.msg", FileOutcome::AlreadyMinimal, 591360, 0xE5AAD91020D794BC},
    {"msgreader_contactUnicode.msg", FileOutcome::Compacted, 29696, 0x584FDDFF3C30F642},
    {"msgreader_msgInMsgInMsg.msg", FileOutcome::AlreadyMinimal, 73216, 0x653A182389A77E2B},
    {"msoffcrypto_ecma376standard_password.docx", FileOutcome::Compacted, 6656, 0xCE42F5BE7C50942B},
    {"olefile_test-ole-file.doc", FileOutcome::AlreadyMinimal, 22016, 0xE1E72242CBC3EB5F},
    {"oletools_encrypted.xls", FileOutcome::AlreadyMinimal, 23040, 0x878D0C150A58EACB},
    {"otioaaf_keyframed_properties.aaf", FileOutcome::AlreadyMinimal, 1302528, 0x0B0418709DDABA38},
    {"otioaaf_one_clip.aaf", FileOutcome::Compacted, 427520, 0x4348CDA0AA0BEDCF},
    {"poi_1900DateWindowing.xls", FileOutcome::AlreadyMinimal, 6144, 0xD8422CE20F1AEA85},
    {"poi_28772.xls", FileOutcome::Compacted, 15360, 0x25930529F4674AB4},
    {"poi_Bug50955.doc", FileOutcome::Compacted, 583168, 0xF956347F8FAAD135},
    {"poi_Bug60942.doc", FileOutcome::Compacted, 10240, 0xE808A9D8B6463859},
    {"poi_Notes.ole2", FileOutcome::Compacted, 4608, 0xE5E9D5956853B3F6},
    {"poi_Sample.pub", FileOutcome::AlreadyMinimal, 72192, 0x7900800BA54FDD47},
    {"poi_Sample98.pub", FileOutcome::AlreadyMinimal, 61440, 0xF679A5769F5047E0},
    {"poi_TestSolidWorks.sldprt", FileOutcome::Compacted, 98816, 0xB63323405121010F},
    {"poi_TestZeroLengthCodePage.mpp", FileOutcome::AlreadyMinimal, 77824, 0xAEC29C32F2F20287},
    {"poi_Test_Visio-Some_Random_Text.vsd", FileOutcome::Compacted, 44544, 0xDE191B122F10E433},
    {"poi_customGeo.ppt", FileOutcome::AlreadyMinimal, 3333632, 0xACF7B77D59F32084},
    {"poi_only-zero-byte-streams.ole2", FileOutcome::AlreadyMinimal, 1536, 0xA1C0B6AD9FC688C3},
    {"poi_pictures.ppt", FileOutcome::AlreadyMinimal, 75776, 0xCDF04A6BA3898975},
    {"poi_quick.msg", FileOutcome::Compacted, 16896, 0x4E53C44D2DEB23B8},
    {"poi_test.doc", FileOutcome::Compacted, 11264, 0xF3B5B814EFF6B769},
    {"poi_v5_Connection_Types.vsd", FileOutcome::AlreadyMinimal, 12800, 0x478AE87284881DEB},
    {"pyaaf2_empty.aaf", FileOutcome::Compacted, 171008, 0x6AEBA71877378A7E},
    {"pyaaf2_sector_size_512.aaf", FileOutcome::AlreadyMinimal, 327168, 0x6852BABDE573E2AD},
    {"pyhwp_facename.hwp", FileOutcome::Compacted, 9728, 0xF67D095A81582C7D},
    {"pymsi_example.msi", FileOutcome::AlreadyMinimal, 12288, 0xA324EB2A3F0249AC},
    {"rubyole_oleWithDirs.ole", FileOutcome::AlreadyMinimal, 4096, 0x1235B728A9764F65},
    {"rubyole_test_word_6.doc", FileOutcome::Compacted, 60928, 0x439FE864F7C44CCE},
    {"sheetjs_merge_cells.xls", FileOutcome::AlreadyMinimal, 24576, 0xCC2B31B93450668F},
    {"sumoselect_Thumbs.db", FileOutcome::AlreadyMinimal, 44544, 0x4631B92FB298303A},
    {"xlrd_profiles.xls", FileOutcome::Compacted, 33280, 0xC543C0737A017408},
};

// The outcome as the table spells it.
std::string outcomeName(FileOutcome outcome) {
    static const std::map<FileOutcome, const char*> names = {
        {FileOutcome::NotCompound, "NotCompound"},
        {FileOutcome::Compacted, "Compacted"},
        {FileOutcome::AlreadyMinimal, "AlreadyMinimal"},
        {FileOutcome::Damaged, "Damaged"},
        {FileOutcome::Failed, "Failed"},
        {FileOutcome::SkippedReadOnly, "SkippedReadOnly"},
        {FileOutcome::SkippedLocked, "SkippedLocked"},
        {FileOutcome::Unreadable, "Unreadable"},
    };
    const auto found = names.find(outcome);
    // An outcome missing from the map is printed as its numeric value, which still gives a line
    // that shows the mismatch.
    return found == names.end() ? std::to_string(static_cast<int>(outcome)) : found->second;
}

// Every readable document of the shared corpus, compacted in a copy: logically identical to its
// original (times included), exactly as small as the format allows; damaged ones either untouched
// or, where the reader's tolerance accepted the damage (a harmless stray FAT entry), rewritten
// into a sound file with the very same content. Every file's status, size and digest are those of
// the table above. The checkers run on Linux only (the table stands for them on Windows).
TEST(CompactionCorpus, EveryDocumentIsCompactedToTheMinimumAndDamagedOnesStayAsTheyWere) {
    const fs::path shared = test::sharedDir();
    // Without a shared directory or its corpus folder the whole test is skipped, not failed.
    if (shared.empty() || !fs::exists(shared / "corpus"))
        GTEST_SKIP() << "no shared corpus on this machine";
    const fs::path cfbcmp = shared / "tools" / "cfbcmp";
    const fs::path cfbmin = shared / "tools" / "cfbmin";
    // Without the checkers the test still runs the table comparison and the fixed-point pass; only
    // the logical and minimum-size checks drop out.
    const bool checkers = test::linuxCheckersRun();
    if (!checkers)
        std::printf("checkers skipped: %s\n", test::noLinuxCheckers);

    test::TempDir dir;
    const fs::path originals = dir / "originals";
    const fs::path work = dir / "work";
    fs::copy(shared / "corpus", originals, fs::copy_options::recursive);
    fs::copy(shared / "corpus", work, fs::copy_options::recursive);
    // Copies may carry the corpus's read-only permissions; adding owner write lets the scan write
    // every copied file.
    for (const auto& entry : fs::recursive_directory_iterator(work))
        if (entry.is_regular_file())
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);

    std::map<fs::path, FileResult> results;
    FolderScan scan;
    scan.Hooks.FileProcessed = [&](const FileResult& r) { results[ToFilesystemPath(r.Name)] = r; };
    const auto start = std::chrono::steady_clock::now();
    // Every file matching *.* is scanned, including those that are not compound documents, which
    // is why the table lists them as NotCompound.
    scan.RunScan(FromFilesystemPath(work), u"*.*", true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Each matched entry is erased below, so whatever is left after the loop is a table line with
    // no file in the corpus.
    std::map<std::string, const CorpusResult*> table;
    for (const CorpusResult& expected : CorpusResults)
        table[expected.file] = &expected;
    std::string missing; // table lines for the files the table lacks or gets wrong
    for (const auto& [file, result] : results) {
        // generic_string uses '/' separators on every system, giving the same key as the table on
        // Windows.
        const std::string name = fs::relative(file, work).generic_string();
        const auto bytes = test::readBytes(file);
        CorpusResult seen{nullptr, result.Outcome, bytes.size(), test::digestOf(bytes)};
        // For a non-compound file only the status is compared; zeroing size and digest matches the
        // 0, 0 the table stores for such files.
        if (seen.outcome == FileOutcome::NotCompound)
            seen.size = seen.digest = 0;
        const auto expected = table.find(name);
        // A file counts as wrong if it is absent from the table or differs in any of outcome, size
        // or digest.
        if (expected == table.end() || expected->second->outcome != seen.outcome ||
            expected->second->size != seen.size || expected->second->digest != seen.digest) {
            char line[512];
            std::snprintf(line, sizeof line, "{\"%s\", FileOutcome::%s, %" PRIu64 ", 0x%016" PRIX64 "},\n",
                          name.c_str(), outcomeName(seen.outcome).c_str(), seen.size, seen.digest);
            missing += line;
        }
        if (expected != table.end())
            table.erase(expected);
    }
    // An empty string means every scanned file matched. Otherwise the message shows all corrected
    // lines at once.
    EXPECT_EQ(missing, "") << "these files came out otherwise than the table says";
    for (const auto& [name, expected] : table)
        ADD_FAILURE() << name << " is in the table but not in the corpus";

    std::uint64_t before = 0, after = 0;
    int compacted = 0;
    for (const auto& [file, result] : results) {
        const fs::path original = originals / fs::relative(file, work);
        SCOPED_TRACE(file.string() + ": " + result.Reason);
        const auto head = test::readBytes(original);
        // A file whose first bytes are not the compound-document signature is skipped here; the
        // table alone covers it.
        const bool compound =
            head.size() >= 8 && std::equal(cfb::Signature.begin(), cfb::Signature.end(), head.begin());
        if (!compound)
            continue;
        // Only files in a folder named damaged may be left uncompacted; anywhere else that is a
        // failure.
        const bool damaged = file.parent_path().filename() == "damaged";
        // A document left uncompacted must keep the exact bytes of its original copy.
        if (result.NotCompacted()) {
            EXPECT_TRUE(damaged) << "not compacted";
            EXPECT_EQ(test::readBytes(file), head) << "a document that was not compacted was changed";
            std::printf("left as it was: %s (%s)\n", file.filename().string().c_str(), result.Reason.c_str());
            continue;
        }
        EXPECT_TRUE(result.Outcome == FileOutcome::Compacted || result.Outcome == FileOutcome::AlreadyMinimal);
        if (checkers) {
            std::string output;
            EXPECT_EQ(test::runCommand(quoted(cfbcmp) + " --times " + quoted(original) + " " + quoted(file), output), 0)
                << output;
            const auto bytes = test::readBytes(file);
            // Byte 26 of the compacted file is taken as the version; a value of 4 selects min-v4.
            // A file of 27 bytes or fewer gives 0 and so selects min-v3.
            const int version = bytes.size() > 27 ? bytes[26] : 0;
            EXPECT_EQ(fs::file_size(file), minimumSize(cfbmin, original, version));
        }
        // Only compacted and already-minimal documents add to the totals, so before minus after is
        // the saving the scan must report.
        before += result.SizeBefore;
        after += result.SizeAfter;
        ++compacted;
    }
    // With 47 table entries, of which at least 31 must pass, this catches a corpus that shrank or
    // a scan that gave up on most files.
    EXPECT_GT(compacted, 30);
    std::printf("corpus: %d documents compacted, %llu bytes before, %llu after (%llu saved), %d found in all, "
                "%d examined, %.2f s for the scan\n",
                compacted, static_cast<unsigned long long>(before), static_cast<unsigned long long>(after),
                static_cast<unsigned long long>(before - after), scan.State.CompoundFound, scan.State.FilesExamined,
                seconds);
    // The sum is taken in unsigned arithmetic and then cast. It relies on no counted document
    // having grown.
    EXPECT_EQ(scan.State.BytesSaved, static_cast<std::int64_t>(before - after));
    // An equal number of names in both copies shows that no temporary file of the scan remained.
    EXPECT_EQ(test::folderNames(work).size(), test::folderNames(originals).size()) << "temporary files left";

    // Compacted again, every document is a fixed point: the same bytes in the same file.
    struct Kept {
        std::vector<std::uint8_t> bytes;
        test::FileFacts facts;
    };
    // The bytes and file facts are recorded before the second scan so that both content and
    // identity can be compared after it.
    std::map<fs::path, Kept> once;
    for (const auto& [file, result] : results)
        once[file] = {test::readBytes(file), test::factsOf(file)};
    std::map<fs::path, FileResult> again;
    FolderScan second;
    second.Hooks.FileProcessed = [&](const FileResult& r) { again[ToFilesystemPath(r.Name)] = r; };
    second.RunScan(FromFilesystemPath(work), u"*.*", true);
    EXPECT_EQ(again.size(), results.size());
    for (const auto& [file, kept] : once) {
        SCOPED_TRACE(file.string() + ": " + again[file].Reason);
        // Only documents that the first scan compacted or found minimal must now report
        // AlreadyMinimal. Damaged and non-compound files need only keep their bytes and identity.
        if (results[file].Compound && !results[file].NotCompacted()) {
            EXPECT_EQ(again[file].Outcome, FileOutcome::AlreadyMinimal);
        }
        EXPECT_EQ(test::readBytes(file), kept.bytes) << "changed by a second compaction";
        // Identical bytes are not enough: sameFileAs also rules out the file having been swapped
        // for a rewritten copy with the same content.
        EXPECT_TRUE(test::factsOf(file).sameFileAs(kept.facts)) << "replaced by a second compaction";
    }
    // A fixed point saves nothing, so the second scan's total must be exactly zero.
    EXPECT_EQ(second.State.BytesSaved, 0);
}

} // namespace
} // namespace kelvamor
