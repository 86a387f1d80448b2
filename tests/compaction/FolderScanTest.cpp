/*
 * Runs FolderScan end to end on temporary trees of fixture documents. The tests cover the counting
 * and work passes, the mask and subfolder switch, stops requested from the ShowResult hook, links,
 * duplicate roots, and how replacements are flushed in batches. They observe the scan through its
 * State counters, the FileProcessed hook, a file-access hook that sees every open, and a flush
 * hook that logs or fails each flush. A compacted fixture must equal FixtureDocument::minimal with
 * the same seed, since compaction drops exactly the appended free sectors.
 */
#include "compaction/FolderScan.h"
#include "compaction/DocumentTypes.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/ScanResult.h"
#include "compaction/cfb/CfbError.h"
#include "support/FileSystemFlush.h"
#include "support/HeldFile.h"
#include "support/NativePath.h"

#include "FixtureDocument.h"
#include "testsupport/FileFacts.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::FixtureDocument;
using test::readBytes;
using test::writeBytes;

std::u16string wide(const fs::path& path) {
    return FromFilesystemPath(path);
}
std::string narrow(const std::u16string& text) {
    return ToNativePath(text);
}

// root/a.doc (4 free sectors), root/b.doc (minimal), root/notes.txt, root/report.doc/ (a folder
// named like the mask) holding c.doc (2 free sectors), root/sub/deeper/d.doc (1 free sector),
// root/sub/e.xls (text).
struct Tree {
    test::TempDir dir;
    // Under *.doc with subfolders, four files match: a, b, c (inside the folder report.doc) and d.
    // Together they hold 4 + 2 + 1 free sectors, since b has none.
    Tree() {
        writeBytes(dir / "a.doc", FixtureDocument::withFreeSectors(4));
        writeBytes(dir / "b.doc", FixtureDocument::minimal());
        writeBytes(dir / "notes.txt", {'x'});
        fs::create_directories(dir / "report.doc");
        writeBytes(dir / "report.doc" / "c.doc", FixtureDocument::withFreeSectors(2));
        fs::create_directories(dir / "sub" / "deeper");
        writeBytes(dir / "sub" / "deeper" / "d.doc", FixtureDocument::withFreeSectors(1));
        writeBytes(dir / "sub" / "e.xls", {'y'});
    }
    std::u16string root() const { return wide(dir.path()); }
};

TEST(FolderScan, CountsThenCompactsEveryMatchingFileInTheTree) {
    Tree tree;
    FolderScan scan;
    std::vector<std::string> handled;
    int shown = 0;
    scan.Hooks.ShowResult = [&] { ++shown; };
    scan.Hooks.FileProcessed = [&](const FileResult& r) { handled.push_back(narrow(r.Name)); };
    scan.RunScan(tree.root(), u"*.doc", true);

    EXPECT_EQ(scan.State.FilesCounted, 4);
    EXPECT_EQ(scan.State.FilesExamined, 4);
    EXPECT_EQ(scan.State.CompoundFound, 4);
    // (4 + 2 + 1) * 512 = 3584; b.doc is already minimal and adds nothing.
    EXPECT_EQ(scan.State.BytesSaved, (4 + 2 + 1) * 512);
    EXPECT_EQ(handled.size(), 4u);
    // Files of a folder before its subfolders; the folder named report.doc only as a folder.
    const std::string a = narrow(wide(tree.dir / "a.doc"));
    const std::string b = narrow(wide(tree.dir / "b.doc"));
    ASSERT_EQ(handled.size(), 4u);
    // The order of a and b between themselves is not fixed, only that both come before the
    // subfolders' files.
    EXPECT_TRUE(handled[0] == a || handled[0] == b) << handled[0];
    EXPECT_TRUE(handled[1] == a || handled[1] == b) << handled[1];
    EXPECT_EQ(readBytes(tree.dir / "report.doc" / "c.doc"), FixtureDocument::minimal());
    EXPECT_EQ(readBytes(tree.dir / "sub" / "deeper" / "d.doc"), FixtureDocument::minimal());
    // 4 files and 3 folders in each pass, and once more when the replacements are in place.
    EXPECT_EQ(shown, 2 * (4 + 3) + 1);
    const auto lines = ResultLines(scan.State, ResultPrefixes{});
    EXPECT_EQ(narrow(lines[0]), "Files examined: 4");
    EXPECT_EQ(narrow(lines[1]), "Compound documents found: 4");
    // Digits are grouped by threes with a space, so 3584 shows as "3 584".
    EXPECT_EQ(narrow(lines[2]), "Bytes saved: 3 584");
    EXPECT_EQ(ProgressPosition(scan.State), 100);
}

TEST(FolderScan, SubfoldersOffAndAllFiles) {
    Tree tree;
    FolderScan scan;
    // Without subfolders only a.doc, b.doc and notes.txt are seen, and the folder report.doc is
    // not entered.
    scan.RunScan(tree.root(), std::u16string(DocumentMask(42)), false); // out of range: all files
    EXPECT_EQ(scan.State.FilesCounted, 3);
    EXPECT_EQ(scan.State.FilesExamined, 3);
    // a.doc and b.doc are compound, and only a.doc has free sectors to give.
    EXPECT_EQ(scan.State.CompoundFound, 2);
    EXPECT_EQ(scan.State.BytesSaved, 4 * 512);
    EXPECT_EQ(readBytes(tree.dir / "report.doc" / "c.doc"), FixtureDocument::withFreeSectors(2));
}

TEST(FolderScan, AStopDuringTheCountingPassOpensNoFile) {
    Tree tree;
    FolderScan scan;
    int opened = 0;
    ScopedFileAccessHooks hooks({[&](const std::u16string&) { ++opened; }, {}});
    scan.Hooks.ShowResult = [&] {
        // ShowResult runs for each counted entry, so the stop lands on the second counted file,
        // and the work pass, which opens files, never starts.
        if (scan.State.FilesCounted == 2)
            scan.RequestStop();
    };
    scan.RunScan(tree.root(), u"*.doc", true);
    EXPECT_EQ(scan.State.FilesCounted, 2);
    EXPECT_EQ(scan.State.FilesExamined, 0);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(readBytes(tree.dir / "a.doc"), FixtureDocument::withFreeSectors(4));
    // The result lines are joined by CRLF.
    EXPECT_EQ(narrow(ResultText(scan.State, ResultPrefixes{})),
              "Files examined: 0\r\nCompound documents found: 0\r\nBytes saved: 0");
}

TEST(FolderScan, TheCountingPassOpensNoFileAtAll) {
    Tree tree;
    FolderScan scan;
    int openedWhileCounting = 0;
    // Counting converts to 1 while the counting pass runs, so only opens during counting add to
    // the total.
    ScopedFileAccessHooks hooks({[&](const std::u16string&) { openedWhileCounting += scan.State.Counting; }, {}});
    scan.RunScan(tree.root(), u"*.*", true);
    // *.* with subfolders matches all six files of the tree, text files included.
    EXPECT_EQ(scan.State.FilesCounted, 6);
    EXPECT_EQ(openedWhileCounting, 0);
}

TEST(FolderScan, AStopDuringTheWorkPassEndsAfterTheFileInHand) {
    Tree tree;
    FolderScan scan;
    scan.Hooks.ShowResult = [&] {
        // Counting is checked so that the stop comes in the work pass, after the third document.
        if (!scan.State.Counting && scan.State.FilesExamined == 3)
            scan.RequestStop();
    };
    scan.RunScan(tree.root(), u"*.doc", true);
    EXPECT_EQ(scan.State.FilesCounted, 4);
    EXPECT_EQ(scan.State.FilesExamined, 3);
    // 3 of 4 files examined gives 75.
    EXPECT_EQ(ProgressPosition(scan.State), 75);
    EXPECT_EQ(readBytes(tree.dir / "sub" / "deeper" / "d.doc"), FixtureDocument::withFreeSectors(1));
}

TEST(FolderScan, FolderLinksAreNotEnteredFileLinksAreCompacted) {
    if (!test::symbolicLinksCanBeMade())
        GTEST_SKIP() << test::noSymbolicLinks;
    Tree tree;
    // The relative target "." resolves against the link's own folder, so sub/loop points back at
    // sub and would be a cycle if followed.
    fs::create_directory_symlink(".", tree.dir / "sub" / "loop");
    test::TempDir outside;
    writeBytes(outside / "far.doc", FixtureDocument::withFreeSectors(3));
    fs::create_directory_symlink(outside.path(), tree.dir / "away");
    fs::create_symlink(outside / "far.doc", tree.dir / "sub" / "near.doc");

    FolderScan scan;
    scan.RunScan(tree.root(), u"*.doc", true);
    // Five files: the four of the tree and near.doc. The folder links loop and away contribute
    // nothing.
    EXPECT_EQ(scan.State.FilesExamined, 5);
    EXPECT_EQ(scan.State.BytesSaved, (4 + 2 + 1 + 3) * 512);
    // The document is compacted through the link, and the link itself stays a link.
    EXPECT_TRUE(fs::is_symlink(tree.dir / "sub" / "near.doc"));
    EXPECT_EQ(readBytes(outside / "far.doc"), FixtureDocument::minimal());
}

TEST(FolderScan, NamedDocumentsAreHandledWhateverTheirNameAndMissingFoldersGiveNothing) {
    Tree tree;
    writeBytes(tree.dir / "letter.odd", FixtureDocument::withFreeSectors(5));
    FolderScan scan;
    // A file named directly is examined even though its name fails the mask. "missing" gives
    // nothing, and sub yields only d.doc.
    scan.Run({wide(tree.dir / "letter.odd"), wide(tree.dir / "missing"), wide(tree.dir / "sub")}, u"*.doc", true);
    EXPECT_EQ(scan.State.FilesCounted, 2);
    EXPECT_EQ(scan.State.FilesExamined, 2);
    EXPECT_EQ(scan.State.BytesSaved, (5 + 1) * 512);
}

// A document reached by several ways in one run is counted, examined and compacted once, whatever
// the way, with one job and with several, and nothing is left undone.
TEST(FolderScan, AFileReachedSeveralWaysIsVisitedOnce) {
    struct Case {
        const char* what;
        std::vector<std::string> roots; // relative to the tree; "" is the tree itself
        int files;
        std::int64_t saved;
        // Only the hard-link case sets hardLink; the other cases take the default.
        bool hardLink = false; // hard.doc, a second name of a.doc (left as it is: it has two links)
    };
    // The tree root "" gives all four documents, and spellings that reach the same file or folder
    // again add nothing. In the hard-link case, hard.doc and a.doc are one file, reported once and
    // left unchanged, so nothing is saved.
    const Case cases[] = {
        {"the same document twice", {"a.doc", "a.doc"}, 1, 4 * 512},
        {"a folder and a document in it", {"", "a.doc"}, 4, (4 + 2 + 1) * 512},
        {"a document, then its folder", {"sub/deeper/d.doc", ""}, 4, (4 + 2 + 1) * 512},
        {"dot and dot-dot spellings", {"./a.doc", "sub/../a.doc", "sub/deeper/../../a.doc"}, 1, 4 * 512},
        {"a link in the same folder", {"", "link.doc"}, 4, (4 + 2 + 1) * 512},
        {"the same folder twice", {"sub", "sub/", "sub/deeper/.."}, 1, 1 * 512},
        {"a hard link and its first name", {"hard.doc", "a.doc"}, 1, 0, true},
    };
    for (const Case& c : cases) {
        // Only cases whose roots name link.doc need a symbolic link made.
        const bool needsLink = std::find(c.roots.begin(), c.roots.end(), "link.doc") != c.roots.end();
        if (needsLink && !test::symbolicLinksCanBeMade()) {
            std::printf("case skipped: %s (%s)\n", c.what, test::noSymbolicLinks);
            continue;
        }
        for (const int jobs : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", jobs " + std::to_string(jobs));
            Tree tree;
            if (needsLink)
                fs::create_symlink("a.doc", tree.dir / "link.doc");
            if (c.hardLink)
                fs::create_hard_link(tree.dir / "a.doc", tree.dir / "hard.doc");
            std::vector<std::u16string> roots;
            for (const std::string& root : c.roots)
                roots.push_back(wide(tree.dir.path().string() + "/" + root));
            FolderScan scan;
            scan.Jobs = jobs;
            std::vector<FileResult> results;
            scan.Hooks.FileProcessed = [&](const FileResult& r) { results.push_back(r); };
            scan.Run(roots, u"*.doc", true);
            EXPECT_EQ(scan.State.FilesCounted, c.files);
            EXPECT_EQ(scan.State.FilesExamined, c.files);
            EXPECT_EQ(scan.State.BytesSaved, c.saved);
            EXPECT_EQ(results.size(), static_cast<std::size_t>(c.files));
            for (const FileResult& r : results) {
                // b.doc reports AlreadyMinimal because its size does not change. With the hard
                // link, the single result is the skipped one.
                const FileOutcome expected = c.hardLink                    ? FileOutcome::SkippedHardLinked
                                             : r.SizeBefore == r.SizeAfter ? FileOutcome::AlreadyMinimal
                                                                           : FileOutcome::Compacted;
                EXPECT_EQ(r.Outcome, expected) << narrow(r.Name) << ": " << r.Reason;
            }
        }
    }
}

// Documents in two folders, each with free sectors to drop, for the batch of a run.
struct Batch {
    // Ten documents: x/i.doc and y/i.doc get 2 + i free sectors and seed i + 1.
    test::TempDir dir;
    std::map<std::string, std::vector<std::uint8_t>> originals; // by path
    Batch() {
        for (const char* folder : {"x", "y"}) {
            fs::create_directories(dir / folder);
            for (unsigned i = 0; i < 5; ++i) {
                const fs::path file = dir / folder / (std::to_string(i) + ".doc");
                originals[file.string()] = FixtureDocument::withFreeSectors(2 + i, i + 1);
                writeBytes(file, originals[file.string()]);
            }
        }
    }
    // Whether the folder's file system can be flushed whole, so that a batch needs one flush.
    bool flushedWhole() const {
        // Opens one document of the batch as a witness for its file system.
        const HeldFile witness = HeldFile::open(dir / "x" / "0.doc");
        return FileSystemFlush(witness).reliable();
    }
};

// The flushes that make new files durable before they take their documents' places, as the names
// of the documents each stood for.
struct FlushLog {
    std::mutex lock;
    std::vector<std::vector<std::string>> flushes;
    bool fail = false;
    // Jobs may flush concurrently, hence the lock. Each flush's names are sorted so that
    // comparisons do not depend on order. A failure is thrown after logging, so a failed flush
    // still appears in the log.
    ScopedFlushHook hook{[this](const std::vector<std::u16string>& documents) {
        const std::lock_guard guard(lock);
        std::vector<std::string> names;
        for (const std::u16string& name : documents)
            names.push_back(narrow(name));
        std::sort(names.begin(), names.end());
        flushes.push_back(names);
        if (fail)
            throw cfb::CfbError(cfb::result::WriteFault, "the disk lost the batch");
    }};
};

TEST(FolderScan, ABatchGoesToDiskByOneFlushOfItsFileSystem) {
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        Batch batch;
        FlushLog log;
        FolderScan scan;
        scan.Jobs = jobs;
        std::vector<FileResult> results;
        scan.Hooks.FileProcessed = [&](const FileResult& r) { results.push_back(r); };
        scan.RunScan(wide(batch.dir.path()), u"*.doc", true);

        ASSERT_EQ(results.size(), batch.originals.size());
        for (const FileResult& result : results)
            EXPECT_EQ(result.Outcome, FileOutcome::Compacted) << narrow(result.Name) << ": " << result.Reason;
        std::vector<std::string> all;
        for (const auto& [name, bytes] : batch.originals)
            all.push_back(name);
        if (batch.flushedWhole()) {
            // The map's keys come out in sorted order, just as the hook sorts each flush's names,
            // so a single flush of every document compares equal.
            EXPECT_EQ(log.flushes, std::vector<std::vector<std::string>>{all});
        } else {
            // One flush per new file where the file system cannot be flushed whole.
            EXPECT_EQ(log.flushes.size(), all.size());
        }
    }
}

TEST(FolderScan, AFailedFlushLeavesEveryDocumentItStoodForAsItWas) {
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        Batch batch;
        FlushLog log;
        log.fail = true;
        FolderScan scan;
        scan.Jobs = jobs;
        std::vector<FileResult> results;
        scan.Hooks.FileProcessed = [&](const FileResult& r) { results.push_back(r); };
        scan.RunScan(wide(batch.dir.path()), u"*.doc", true);

        ASSERT_EQ(results.size(), batch.originals.size());
        for (const FileResult& result : results) {
            EXPECT_EQ(result.Outcome, FileOutcome::Failed) << narrow(result.Name);
            // Each document's reason carries the text of the error the hook threw.
            EXPECT_NE(result.Reason.find(cfb::resultText(cfb::result::WriteFault)), std::string::npos) << result.Reason;
            EXPECT_EQ(result.SizeAfter, result.SizeBefore);
        }
        // All ten documents were still found compound; only the placement failed.
        EXPECT_EQ(scan.State.CompoundFound, 10);
        EXPECT_EQ(scan.State.BytesSaved, 0);
        for (const auto& [name, bytes] : batch.originals)
            EXPECT_EQ(readBytes(name), bytes) << name;
        // Only the five documents remain in each folder, so no new file was left behind.
        for (const char* folder : {"x", "y"})
            EXPECT_EQ(test::folderNames(batch.dir / folder),
                      (std::vector<std::string>{"0.doc", "1.doc", "2.doc", "3.doc", "4.doc"}));
    }
}

// A hook that raises ends the run with its exception; the documents waiting in the batch are let go
// on the way out, left as they were and no longer held: a second run, the first scan still alive,
// compacts them all.
TEST(FolderScan, AnExceptionFromAHookLeavesTheDocumentsInHandAsTheyWereAndReleased) {
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        Batch batch;
        FolderScan failing;
        failing.Jobs = jobs;
        failing.Hooks.ShowResult = [&] {
            // The hook throws in the work pass once three documents are examined, while they may
            // still be waiting in a batch.
            if (!failing.State.Counting && failing.State.FilesExamined >= 3)
                throw std::runtime_error("the window went away");
        };
        EXPECT_THROW(failing.RunScan(wide(batch.dir.path()), u"*.doc", true), std::runtime_error);
        // Nothing was saved, so no replacement took a document's place before the exception.
        EXPECT_EQ(failing.State.BytesSaved, 0);
        for (const auto& [name, bytes] : batch.originals)
            EXPECT_EQ(readBytes(name), bytes) << name;
        for (const char* folder : {"x", "y"})
            EXPECT_EQ(test::folderNames(batch.dir / folder),
                      (std::vector<std::string>{"0.doc", "1.doc", "2.doc", "3.doc", "4.doc"}));

        // This scan runs while failing is still alive, so it succeeds only if failing holds none
        // of the documents any more.
        FolderScan second;
        second.Jobs = jobs;
        std::vector<FileResult> results;
        second.Hooks.FileProcessed = [&](const FileResult& r) { results.push_back(r); };
        second.RunScan(wide(batch.dir.path()), u"*.doc", true);
        ASSERT_EQ(results.size(), batch.originals.size());
        for (const FileResult& result : results)
            EXPECT_EQ(result.Outcome, FileOutcome::Compacted) << narrow(result.Name) << ": " << result.Reason;
    }
}

TEST(FolderScan, ResultsOfManyBatchesArriveOnceEachAndInOrderWithOneJob) {
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        // More than two batches' worth of documents, and three times as many files that are no
        // documents, whose results wait for those of the documents visited before them (most
        // likely one comes right after a batch is full, while it is placed).
        test::TempDir dir;
        std::map<std::string, std::vector<std::uint8_t>> expected; // by path
        // Every fourth file is a document, giving 2 * BatchDocuments + 20 documents, more than two
        // full batches, among three times as many text files.
        for (unsigned i = 0; i < 4 * (2 * FolderScan::BatchDocuments + 20); ++i) {
            const fs::path file = dir / ("f" + std::to_string(i) + ".doc");
            const bool document = i % 4 == 0;
            // Seeds cycle through 1 to 7, and each document must end up as minimal with its seed.
            const unsigned seed = i % 7 + 1;
            writeBytes(file,
                       document ? FixtureDocument::withFreeSectors(1, seed) : std::vector<std::uint8_t>{'t', 'x', 't'});
            // Files that are not documents must come out unchanged.
            expected[file.string()] = document ? FixtureDocument::minimal(seed) : readBytes(file);
        }
        std::mutex lock;
        std::vector<std::string> visited; // in the order the files were opened
        // Records the order of opens; jobs may open files concurrently, hence the lock.
        ScopedFileAccessHooks hooks({[&](const std::u16string& name) {
                                         const std::lock_guard guard(lock);
                                         visited.push_back(narrow(name));
                                     },
                                     {}});
        FlushLog log;
        FolderScan scan;
        scan.Jobs = jobs;
        std::vector<std::string> reported;
        scan.Hooks.FileProcessed = [&](const FileResult& r) {
            reported.push_back(narrow(r.Name));
            EXPECT_EQ(r.Outcome, r.Compound ? FileOutcome::Compacted : FileOutcome::NotCompound) << r.Reason;
        };
        // Without subfolders; every file in the folder matches *.doc.
        scan.RunScan(wide(dir.path()), u"*.doc", false);

        ASSERT_EQ(visited.size(), expected.size());
        if (jobs == 1) {
            // With one job, results must arrive in the exact order the files were opened; with
            // several jobs, only the same set is required.
            EXPECT_EQ(reported, visited);
        } else {
            std::sort(reported.begin(), reported.end());
            std::sort(visited.begin(), visited.end());
            EXPECT_EQ(reported, visited);
        }
        for (const auto& [name, bytes] : expected)
            EXPECT_EQ(readBytes(name), bytes) << name;
        // Every document went to disk once, in batches of bounded size.
        std::vector<std::string> flushed;
        for (const std::vector<std::string>& flush : log.flushes) {
            // A flush may hold a full batch plus the documents the jobs still had in hand when it
            // filled.
            EXPECT_LE(flush.size(), FolderScan::BatchDocuments + jobs);
            flushed.insert(flushed.end(), flush.begin(), flush.end());
        }
        std::sort(flushed.begin(), flushed.end());
        // Equal counts and no adjacent duplicates after sorting mean every compound document was
        // flushed exactly once.
        EXPECT_EQ(flushed.size(), static_cast<std::size_t>(scan.State.CompoundFound));
        EXPECT_EQ(std::adjacent_find(flushed.begin(), flushed.end()), flushed.end());
    }
}

TEST(ScanResult, GroupsDigitsAndRoundsTheProgress) {
    ScanState state;
    // With nothing counted there is no progress to show.
    EXPECT_EQ(ProgressPosition(state), std::nullopt);
    state.FilesExamined = 1234567;
    state.CompoundFound = 1000;
    state.BytesSaved = -5000000000;
    state.FilesCounted = 3;
    // 2 of 3 is 66.7%, which rounds to 67.
    state.FilesExamined = 2;
    EXPECT_EQ(ProgressPosition(state), 67);
    state.FilesExamined = 4; // files added between the passes
    // The position is not capped at 100 when more files are examined than were counted.
    EXPECT_EQ(ProgressPosition(state), 133);
    state.FilesExamined = 1234567;
    ResultPrefixes german{u"Dateien: ", u"Gefunden: ", u"Gespart: "};
    // The prefixes replace the labels, and negative values keep their sign before the grouped
    // digits.
    EXPECT_EQ(narrow(ResultText(state, german)), "Dateien: 1 234 567\r\nGefunden: 1 000\r\nGespart: -5 000 000 000");
}

} // namespace
} // namespace kelvamor
