// What the replacement of a document does when another program touches the document meanwhile,
// when the run is killed at any moment, and when there is nothing to replace.
#include "compaction/DocumentCompactor.h"
#include "compaction/DocumentReplacement.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/FolderScan.h"
#include "compaction/Storage.h"
#include "compaction/cfb/ByteDevice.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "support/HeldFile.h"
#include "support/NativePath.h"
#include "support/ReplacementTestSeams.h"

#include "FixtureDocument.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::FixtureDocument;
using test::folderNames;
using test::readBytes;
using test::writeBytes;

std::u16string wide(const fs::path& path) {
    return FromFilesystemPath(path);
}

struct stat statOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info;
}

bool readsStrictly(const std::vector<std::uint8_t>& bytes) {
    try {
        cfb::MemoryDevice device(bytes);
        cfb::CompoundFileReader reader(device, cfb::Validation::Strict);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// What another program does to the document once its new file is on disk, right before the swap.
struct ChangeCase {
    const char* name;
    std::function<void(const fs::path& document)> change;
};

std::vector<ChangeCase> changeCases() {
    return {
        {"written in place (dd conv=notrunc)",
         [](const fs::path& file) {
             std::FILE* f = std::fopen(file.c_str(), "r+b");
             ASSERT_NE(f, nullptr);
             std::fseek(f, 600, SEEK_SET);
             std::fputs("edit", f);
             std::fclose(f);
         }},
        {"appended to",
         [](const fs::path& file) {
             std::FILE* f = std::fopen(file.c_str(), "ab");
             ASSERT_NE(f, nullptr);
             std::fputs("more", f);
             std::fclose(f);
         }},
        {"another document renamed over it (how editors save)",
         [](const fs::path& file) {
             writeBytes(file.parent_path() / "saved.tmp~", FixtureDocument::withFreeSectors(3, 7));
             fs::rename(file.parent_path() / "saved.tmp~", file);
         }},
        {"deleted", [](const fs::path& file) { fs::remove(file); }},
        {"permissions changed",
         [](const fs::path& file) { fs::permissions(file, fs::perms::others_read, fs::perm_options::add); }},
    };
}

TEST(ConcurrentChange, ADocumentChangedBeforeTheSwapIsLeftAsTheOtherProgramLeftIt) {
    for (const ChangeCase& c : changeCases()) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir / "doc.doc";
        writeBytes(file, FixtureDocument::withFreeSectors(6));
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        int swaps = 0;
        std::optional<std::vector<std::uint8_t>> made; // what the other program left; nullopt: no file
        ScopedSwapHook hook([&](const std::u16string& name) {
            ++swaps;
            EXPECT_EQ(name, wide(fs::canonical(file)));
            c.change(file);
            if (fs::exists(file))
                made = readBytes(file);
        });
        ScanState state;
        const FileResult result = ProcessFile(wide(file), state);
        EXPECT_EQ(swaps, 1);
        EXPECT_EQ(result.Outcome, FileOutcome::ChangedDuringCompaction) << result.Reason;
        EXPECT_TRUE(result.NotCompacted()) << "the run ends with exit status 1";
        EXPECT_NE(result.Reason.find("by another program"), std::string::npos) << result.Reason;
        EXPECT_EQ(state.CompoundFound, 1);
        EXPECT_EQ(state.BytesSaved, 0);
        EXPECT_EQ(result.SizeAfter, result.SizeBefore);
        if (made) {
            EXPECT_EQ(readBytes(file), *made);
            EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"}) << "nothing left behind";
        } else {
            EXPECT_FALSE(fs::exists(file));
            EXPECT_TRUE(folderNames(dir.path()).empty()) << "nothing left behind";
        }
    }
}

// The same changes made at the last moment, after the last check and right before the rename that
// puts the new file in place, on both paths: with the atomic exchange, and on a file system with
// neither unnamed files nor the exchange, where the document is renamed aside and checked there
// first. The change always survives and is reported as such.
TEST(ConcurrentChange, AChangeRightBeforeTheRenameSurvivesOnBothPaths) {
    for (const bool fallback : {false, true}) {
        for (const ChangeCase& c : changeCases()) {
            SCOPED_TRACE(std::string(fallback ? "named fallback, " : "exchange, ") + c.name);
            test::TempDir dir;
            const fs::path file = dir / "doc.doc";
            writeBytes(file, FixtureDocument::withFreeSectors(6));
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
            const ScopedReplacementFeatures features({!fallback, !fallback});
            int renames = 0;
            std::optional<std::vector<std::uint8_t>> made;
            std::optional<fs::perms> permissions;
            const ScopedBeforeRenameHook hook([&](const fs::path& target) {
                ++renames;
                EXPECT_EQ(target, fs::canonical(file));
                c.change(file);
                if (fs::exists(file)) {
                    made = readBytes(file);
                    permissions = fs::status(file).permissions();
                }
            });
            ScanState state;
            const FileResult result = ProcessFile(wide(file), state);
            EXPECT_EQ(renames, 1);
            EXPECT_EQ(result.Outcome, FileOutcome::ChangedDuringCompaction) << result.Reason;
            if (made) {
                EXPECT_EQ(readBytes(file), *made);
                EXPECT_EQ(fs::status(file).permissions(), *permissions);
                EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"}) << "nothing left behind";
            } else {
                EXPECT_FALSE(fs::exists(file)) << "a deleted document is not made again";
                EXPECT_TRUE(folderNames(dir.path()).empty()) << "nothing left behind";
            }
        }
    }
}

// A program that holds a document open (and may save through its descriptor after the run, into
// the replaced file) keeps its document untouched, reported as open in another program; the other
// documents of the batch go on. Once it has closed it, the next run compacts it.
TEST(ConcurrentChange, ADocumentAnotherProcessHoldsOpenIsLeftUntouched) {
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        test::TempDir dir;
        const fs::path held = dir / "held.doc";
        writeBytes(held, FixtureDocument::withFreeSectors(3, 1));
        writeBytes(dir / "free.doc", FixtureDocument::withFreeSectors(3, 2));
        int opened[2];
        int release[2];
        ASSERT_EQ(::pipe(opened), 0);
        ASSERT_EQ(::pipe(release), 0);
        const pid_t holder = ::fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            ::alarm(60); // never outlives a test that went wrong
            ::close(opened[0]);
            ::close(release[1]);
            const int fd = ::open(held.c_str(), O_RDWR);
            char byte = fd >= 0 ? '1' : '0';
            (void)!::write(opened[1], &byte, 1);
            (void)!::read(release[0], &byte, 1); // until the parent closes its end
            ::_exit(0);
        }
        ::close(opened[1]);
        ::close(release[0]);
        char byte = 0;
        ASSERT_EQ(::read(opened[0], &byte, 1), 1);
        ASSERT_EQ(byte, '1');

        std::map<std::string, FileResult> results;
        FolderScan scan;
        scan.Jobs = jobs;
        scan.Hooks.FileProcessed = [&](const FileResult& r) { results[fs::path(r.Name).filename().string()] = r; };
        scan.RunScan(wide(dir.path()), u"*.doc", false);
        EXPECT_EQ(results["held.doc"].Outcome, FileOutcome::SkippedLocked);
        EXPECT_NE(results["held.doc"].Reason.find("open in another program"), std::string::npos)
            << results["held.doc"].Reason;
        EXPECT_NE(results["held.doc"].Reason.find(std::to_string(holder)), std::string::npos);
        EXPECT_EQ(readBytes(held), FixtureDocument::withFreeSectors(3, 1));
        EXPECT_EQ(results["free.doc"].Outcome, FileOutcome::Compacted);
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"free.doc", "held.doc"}));

        ::close(release[1]);
        ::close(opened[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(holder, &status, 0), holder);
        ScanState state;
        EXPECT_EQ(ProcessFile(wide(held), state).Outcome, FileOutcome::Compacted);
        EXPECT_EQ(readBytes(held), FixtureDocument::minimal(1));
    }
}

// A large stream is copied by the system from the document itself, after its bytes were read for
// the check: a change that falls between the two is caught (with a second thread hashing the
// document, whichever of the two sees the change first).
TEST(ConcurrentChange, ADocumentChangedWhileTheSystemCopiesItIsLeftAsTheOtherProgramLeftIt) {
    for (const std::size_t streamBytes : {std::size_t{2} << 20, std::size_t{20} << 20}) {
        SCOPED_TRACE(streamBytes);
        test::TempDir dir;
        const fs::path file = dir / "big.doc";
        writeBytes(file, FixtureDocument::large(streamBytes));
        std::optional<std::vector<std::uint8_t>> made;
        ScopedFileAccessHooks hooks({.opened = {}, .written = [&](const DeviceWrite& write) {
                                         // Writes of ours go through a buffer of 1 MiB: more is a copy.
                                         if (write.role != DeviceRole::Replacement || write.size <= (1u << 20) || made)
                                             return;
                                         std::FILE* f = std::fopen(file.c_str(), "r+b");
                                         ASSERT_NE(f, nullptr);
                                         std::fseek(f, static_cast<long>(streamBytes / 2), SEEK_SET);
                                         std::fputs("edit", f);
                                         std::fclose(f);
                                         made = readBytes(file);
                                     }});
        ScanState state;
        const FileResult result = ProcessFile(wide(file), state);
        ASSERT_TRUE(made) << "the stream was not copied by the system";
        EXPECT_EQ(result.Outcome, FileOutcome::ChangedDuringCompaction) << result.Reason;
        EXPECT_EQ(readBytes(file), *made);
        EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"big.doc"}) << "nothing left behind";
    }
}

// A folder scan flushes and swaps its documents in batches: a change to one of them leaves that one
// to the other program and the others compacted.
TEST(ConcurrentChange, InABatchOnlyTheChangedDocumentIsLeft) {
    test::TempDir dir;
    for (const char* name : {"a.doc", "b.doc", "c.doc"})
        writeBytes(dir / name, FixtureDocument::withFreeSectors(4));
    ScopedSwapHook hook([&](const std::u16string& name) {
        if (name.ends_with(u"b.doc")) {
            std::FILE* f = std::fopen((dir / "b.doc").c_str(), "ab");
            ASSERT_NE(f, nullptr);
            std::fputs("more", f);
            std::fclose(f);
        }
    });
    FolderScan scan;
    std::map<std::string, FileOutcome> outcomes;
    scan.Hooks.FileProcessed = [&](const FileResult& r) {
        outcomes[ToFilesystemPath(r.Name).filename().string()] = r.Outcome;
    };
    scan.RunScan(wide(dir.path()), u"*.doc", false);
    EXPECT_EQ(outcomes, (std::map<std::string, FileOutcome>{{"a.doc", FileOutcome::Compacted},
                                                            {"b.doc", FileOutcome::ChangedDuringCompaction},
                                                            {"c.doc", FileOutcome::Compacted}}));
    EXPECT_EQ(scan.State.FilesExamined, 3);
    EXPECT_EQ(scan.State.BytesSaved, 2 * 4 * 512);
    EXPECT_EQ(readBytes(dir / "a.doc"), FixtureDocument::minimal());
    EXPECT_EQ(fs::file_size(dir / "b.doc"), FixtureDocument::withFreeSectors(4).size() + 4);
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"a.doc", "b.doc", "c.doc"}));
}

// Another program writes the document while it is read, at any of its reads (its header included,
// which the first reads check): the document is reported changed, never damaged or failed, and is
// left as the other program left it.
TEST(ConcurrentChange, AWriteAtAnyReadIsReportedAsAChange) {
    const std::vector<std::uint8_t> original = FixtureDocument::withFreeSectors(4);
    std::size_t reads = 0;
    {
        test::TempDir dir;
        writeBytes(dir / "doc.doc", original);
        ScopedReadHook count([&](const DeviceRead& read) {
            if (read.role == DeviceRole::Document)
                ++reads;
        });
        ScanState state;
        EXPECT_EQ(ProcessFile(wide(dir / "doc.doc"), state).Outcome, FileOutcome::Compacted);
    }
    ASSERT_GT(reads, 1u);
    for (std::size_t at = 0; at < reads; ++at) {
        for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{48}, std::uint64_t{512}}) {
            SCOPED_TRACE("at read " + std::to_string(at) + ", offset " + std::to_string(offset));
            test::TempDir dir;
            const fs::path file = dir / "doc.doc";
            writeBytes(file, original);
            std::size_t seen = 0;
            std::optional<std::vector<std::uint8_t>> made;
            ScopedReadHook hook([&](const DeviceRead& read) {
                if (read.role != DeviceRole::Document || seen++ != at)
                    return;
                const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                const char garbage[8] = {'g', 'a', 'r', 'b', 'a', 'g', 'e', '!'};
                EXPECT_EQ(::pwrite(fd, garbage, sizeof garbage, static_cast<off_t>(offset)), 8);
                ::close(fd);
                made = readBytes(file);
            });
            ScanState state;
            const FileResult result = ProcessFile(wide(file), state);
            ASSERT_TRUE(made);
            EXPECT_EQ(result.Outcome, FileOutcome::ChangedDuringCompaction) << result.Reason;
            EXPECT_EQ(readBytes(file), *made);
            EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"}) << "nothing left behind";
        }
    }
}

// A read or a swap that fails (a file that vanished under the rename, a header gone) is a change
// when the document changed since it was held, and a failure only when it did not.
TEST(ConcurrentChange, AFailureOfAChangedDocumentIsReportedAsAChange) {
    const ECDStorageError failure("root storage release failed: Unspecified error", cfb::result::Fail);
    std::vector<ChangeCase> cases = changeCases();
    cases.push_back({"left alone", [](const fs::path&) {}});
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        writeBytes(dir / "doc.doc", FixtureDocument::withFreeSectors(1));
        const HeldFile held = HeldFile::open(dir / "doc.doc");
        c.change(dir / "doc.doc");
        FileResult result;
        RecordFailure(failure, &held, nullptr, result);
        EXPECT_EQ(result.Outcome,
                  std::string(c.name) == "left alone" ? FileOutcome::Failed : FileOutcome::ChangedDuringCompaction)
            << result.Reason;
        EXPECT_NE(result.Reason.find("root storage release failed"), std::string::npos) << result.Reason;
    }
}

TEST(ConcurrentChange, AnUntouchedDocumentIsReplacedAndKeepsItsTimesAndPermissions) {
    test::TempDir dir;
    const fs::path file = dir / "doc.doc";
    writeBytes(file, FixtureDocument::withFreeSectors(6));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const timespec times[2] = {{1500000000, 123456700}, {1400000000, 765432100}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    const struct stat before = statOf(file);
    int swaps = 0;
    ScopedSwapHook hook([&](const std::u16string&) { ++swaps; });
    ScanState state;
    EXPECT_EQ(ProcessFile(wide(file), state).Outcome, FileOutcome::Compacted);
    EXPECT_EQ(swaps, 1);
    const struct stat after = statOf(file);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_sec, 1400000000);
    EXPECT_EQ(after.st_mtim.tv_nsec, 765432100);
    EXPECT_EQ(after.st_atim.tv_sec, 1500000000);
    EXPECT_EQ(readBytes(file), FixtureDocument::minimal());
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"});
}

// A document that is its own copy, byte for byte, keeps its file: no new inode, no write, no
// change time moved.
TEST(ConcurrentChange, ADocumentThatIsItsOwnCopyIsNotReplaced) {
    test::TempDir dir;
    const fs::path file = dir / "minimal.doc";
    writeBytes(file, FixtureDocument::large(3u << 20));
    // Make it minimal first (the large fixture has free sectors), then look again.
    ScanState first;
    ASSERT_EQ(ProcessFile(wide(file), first).Outcome, FileOutcome::Compacted);
    const auto minimal = readBytes(file);
    const struct stat before = statOf(file);
    int writes = 0;
    int swaps = 0;
    ScopedFileAccessHooks hooks({{}, [&](const DeviceWrite&) { ++writes; }});
    ScopedSwapHook hook([&](const std::u16string&) { ++swaps; });
    ScanState state;
    const FileResult result = ProcessFile(wide(file), state);
    EXPECT_EQ(result.Outcome, FileOutcome::AlreadyMinimal) << result.Reason;
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(swaps, 0);
    const struct stat after = statOf(file);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    EXPECT_EQ(after.st_atim.tv_nsec, before.st_atim.tv_nsec);
    EXPECT_EQ(readBytes(file), minimal);

    // A stream byte changed in place keeps the file its own copy.
    auto changed = minimal;
    changed[changed.size() / 2] ^= 0x5A; // inside the large stream
    writeBytes(file, changed);
    ScanState again;
    EXPECT_EQ(ProcessFile(wide(file), again).Outcome, FileOutcome::AlreadyMinimal);
    EXPECT_EQ(swaps, 0);
    EXPECT_EQ(readBytes(file), changed);

    // The same size but bytes our writer would not write (an old minor version in the header):
    // replaced after all.
    auto older = minimal;
    older[cfb::header_offset::MinorVersion] = 0x3B;
    writeBytes(file, older);
    ScanState last;
    EXPECT_EQ(ProcessFile(wide(file), last).Outcome, FileOutcome::AlreadyMinimal);
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(readBytes(file), minimal);
}

TEST(ConcurrentChange, NamesOfTheLongestLengthWork) {
    test::TempDir dir;
    const fs::path file = dir / (std::string(251, 'n') + ".doc");
    writeBytes(file, FixtureDocument::withFreeSectors(2));
    ScanState state;
    EXPECT_EQ(ProcessFile(wide(file), state).Outcome, FileOutcome::Compacted);
    EXPECT_EQ(readBytes(file), FixtureDocument::minimal());
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{file.filename().string()});
}

// A temporary file of ours left by a run killed at the instant of a swap (the old or the new
// document under a temporary name) is never taken for a document.
TEST(ConcurrentChange, ALeftoverTemporaryIsNeverTakenForADocument) {
    test::TempDir dir;
    writeBytes(dir / ".kelvamor-Ab12Cd.tmp", FixtureDocument::withFreeSectors(5));
    writeBytes(dir / "doc.doc", FixtureDocument::withFreeSectors(1));
    FolderScan scan;
    scan.RunScan(wide(dir.path()), u"*.*", false);
    EXPECT_EQ(scan.State.FilesCounted, 1);
    EXPECT_EQ(scan.State.FilesExamined, 1);
    EXPECT_EQ(scan.State.BytesSaved, 512);
    EXPECT_EQ(readBytes(dir / ".kelvamor-Ab12Cd.tmp"), FixtureDocument::withFreeSectors(5));
}

// The run is killed (SIGKILL, nothing to clean up) at every write of the new file and right before
// the swap: the document is always whole (the original or its complete new version) and nothing
// else is left in its folder. A hard-linked document is never written at all, so every link keeps
// the original, wherever the run dies.
TEST(ConcurrentChange, AKillAtAnyMomentLeavesTheDocumentWholeAndNothingBehind) {
    const auto original = FixtureDocument::large(3u << 20);
    test::TempDir dir;
    const fs::path file = dir / "doc.doc";
    writeBytes(file, original);
    int writes = 0;
    {
        ScopedFileAccessHooks hooks({{}, [&](const DeviceWrite&) { ++writes; }});
        CompactDocument(wide(file));
    }
    const auto compacted = readBytes(file);
    ASSERT_NE(compacted, original);
    ASSERT_GE(writes, 3);

    for (const bool hardLinked : {false, true}) {
        for (int killAt = 1; killAt <= writes + 1; ++killAt) { // writes + 1: right before the swap
            SCOPED_TRACE((hardLinked ? "hard-linked, kill at " : "kill at ") + std::to_string(killAt));
            writeBytes(file, original);
            if (hardLinked)
                fs::create_hard_link(file, dir / "other.doc");
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int seen = 0;
                ScopedFileAccessHooks hooks({{}, [&](const DeviceWrite&) {
                                                 if (++seen == killAt)
                                                     ::raise(SIGKILL);
                                             }});
                ScopedSwapHook hook([&](const std::u16string&) { ::raise(SIGKILL); });
                ScanState state;
                ProcessFile(wide(file), state);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            const auto now = readBytes(file);
            if (hardLinked) {
                EXPECT_TRUE(WIFEXITED(status)) << "a hard-linked document is never written, so never killed";
                EXPECT_EQ(now, original);
                EXPECT_EQ(readBytes(dir / "other.doc"), original);
                EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"doc.doc", "other.doc"}));
                fs::remove(dir / "other.doc");
            } else {
                EXPECT_TRUE(WIFSIGNALED(status));
                EXPECT_TRUE(now == original || now == compacted);
                EXPECT_TRUE(readsStrictly(now) || now == original);
                EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"});
            }
        }
    }
}

} // namespace
} // namespace kelvamor
