// The replacement seam on Windows: share-mode holds, ReplaceFileW swaps, and what is left behind.
#include "support/FileError.h"
#include "support/HeldFile.h"
#include "support/LeftoverFiles.h"
#include "support/ReplacementFile.h"
#include "support/ReplacementTestSeams.h"
#include "support/ScratchFile.h"
#include "support/TemporaryNames.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;
using test::TempDir;
using test::writeFileBytes;

// Views the string's characters as unsigned bytes and writes them all at offset 0 of the new file.
// The span covers exactly text.size() bytes, so no terminating zero is written.
void writeContent(ReplacementFile& replacement, const std::string& text) {
    replacement.writeAt(0, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Names in the folder, sorted: shows that no temporary file was left behind.
std::vector<std::string> folderNames(const fs::path& folder) {
    // Sorting makes each check a comparison with one fixed vector, whatever order the directory
    // listing comes in.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Another program's handle on a file.
HANDLE openAs(const fs::path& file, DWORD access, DWORD share) {
    // OPEN_EXISTING never creates a file. A refused open returns INVALID_HANDLE_VALUE and leaves
    // its reason in GetLastError, which tests then read.
    return ::CreateFileW(file.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Closes the handle when it leaves scope, so an early ASSERT return cannot leak it. A failed open
// is stored as INVALID_HANDLE_VALUE and skipped.
struct Handle {
    HANDLE handle;
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void.
// When the open or the query fails, the zero-filled structure is returned.
FILE_BASIC_INFO basicOf(const fs::path& file) {
    Handle handle{openAs(file, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)};
    FILE_BASIC_INFO basic{};
    EXPECT_NE(handle.handle, INVALID_HANDLE_VALUE) << file;
    EXPECT_TRUE(::GetFileInformationByHandleEx(handle.handle, FileBasicInfo, &basic, sizeof basic)) << file;
    return basic;
}

// Opens with attribute-writing access only and shares everything, so it succeeds even while the
// document is open elsewhere.
void setBasic(const fs::path& file, FILE_BASIC_INFO basic) {
    Handle handle{openAs(file, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)};
    ASSERT_NE(handle.handle, INVALID_HANDLE_VALUE) << file;
    ASSERT_TRUE(::SetFileInformationByHandle(handle.handle, FileBasicInfo, &basic, sizeof basic)) << file;
}

// Returns the ErrorNumber of a thrown EFileError, or 0 when the action throws nothing. Any other
// exception passes through to the test.
int errorOf(const auto& action) {
    try {
        action();
    } catch (const EFileError& error) {
        return error.ErrorNumber;
    }
    return 0;
}

// For each way another program can hold the document, checks two things. The lock HeldFile reports
// must match the case. Building a replacement, from the held file or from the path, must be
// refused with EWOULDBLOCK.
TEST(WindowsReplacement, AnotherProgramsShareModeIsALock) {
    struct Case {
        const char* name;
        DWORD access;
        DWORD share;
        HeldFile::Lock lock;
    };
    // Office programs hold their documents for writing and deny writing to others; some deny reading too.
    const Case cases[] = {
        {"deny-write writer", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, HeldFile::Lock::Shared},
        {"deny-none writer", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, HeldFile::Lock::Shared},
        {"exclusive reader", GENERIC_READ, 0, HeldFile::Lock::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path doc = dir / "report.doc";
        writeFileBytes(doc, "old content");
        {
            Handle other{openAs(doc, c.access, c.share)};
            ASSERT_NE(other.handle, INVALID_HANDLE_VALUE);
            HeldFile held = HeldFile::open(doc);
            EXPECT_EQ(held.lock(), c.lock);
            // 11 is the length of "old content".
            EXPECT_EQ(held.openedSize(), 11u);
            EXPECT_EQ(errorOf([&] { ReplacementFile replacement(held); }), EWOULDBLOCK);
            // A settings file is refused the same way.
            EXPECT_EQ(errorOf([&] { ReplacementFile replacement(doc); }), EWOULDBLOCK);
        }
        // The scope above has closed every handle. The document must still hold its old bytes,
        // with no temporary file beside it.
        EXPECT_EQ(readFileBytes(doc), "old content");
        EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"report.doc"});
    }
}

// When nobody else has the document open, HeldFile takes it exclusively. Others may then open it
// for reading but not for writing, and can neither delete nor rename it.
TEST(WindowsReplacement, HeldDocumentMayBeReadButNotWrittenOrRemoved) {
    TempDir dir;
    const fs::path doc = dir / "report.doc";
    writeFileBytes(doc, "old content");
    HeldFile held = HeldFile::open(doc);
    EXPECT_EQ(held.lock(), HeldFile::Lock::Exclusive);
    EXPECT_TRUE(held.writable());
    Handle reader{openAs(doc, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE)};
    EXPECT_NE(reader.handle, INVALID_HANDLE_VALUE);
    Handle writer{openAs(doc, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)};
    EXPECT_EQ(writer.handle, INVALID_HANDLE_VALUE);
    // The writer shares everything, so the refusal comes from the held handle's share mode. It
    // does not come from the writer's own request.
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(::DeleteFileW(doc.c_str()));
    EXPECT_FALSE(::MoveFileW(doc.c_str(), (dir / "moved.doc").c_str()));
    // The reads and refused attempts above do not count as a change of the document.
    EXPECT_FALSE(held.changedSinceOpened());
}

// Gives the document distinctive times, down to the 100 ns digit, and the hidden and archive
// attributes. It then replaces the content and checks that all of these survive the swap. It also
// checks that only report.doc remains.
TEST(WindowsReplacement, SwapKeepsAttributesAndTimesAndLeavesNothing) {
    TempDir dir;
    const fs::path doc = dir / "report.doc";
    writeFileBytes(doc, "old content, longer than the new");
    FILE_BASIC_INFO before = basicOf(doc);
    before.CreationTime.QuadPart = 130000000001234567LL; // 2012, with 100 ns digits
    before.LastWriteTime.QuadPart = 131000000007654321LL;
    before.LastAccessTime.QuadPart = 131000000009999999LL;
    before.ChangeTime.QuadPart = 0;
    before.FileAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    // A zero ChangeTime in FILE_BASIC_INFO asks the system to leave that time alone, so only the
    // other three times and the attributes are set.
    setBasic(doc, before);
    // Wine keeps no creation time of its own on Linux file systems (it reports another time): what
    // cannot be set cannot be kept either.
    const bool creationTimesKept = basicOf(doc).CreationTime.QuadPart == before.CreationTime.QuadPart;
    if (!creationTimesKept)
        std::cout << "this file system does not keep creation times: their carrying over is not checked\n";

    FileTimes seen;
    {
        HeldFile held = HeldFile::open(doc);
        ASSERT_EQ(held.lock(), HeldFile::Lock::Exclusive);
        // The times are captured at opening, before the replacement exists. The check further down
        // compares against what was seen then.
        seen = held.times();
        ReplacementFile replacement(held);
        writeContent(replacement, "new content");
        const fs::path temporary = replacement.temporaryPath();
        // The temporary name must be recognisable as one and carry report.doc's mark. This lets a
        // later sweep tie it to its document.
        EXPECT_TRUE(IsTemporaryName(temporary.filename().string()));
        EXPECT_EQ(MarkInTemporaryName(temporary.filename().string()), MarkOfName("report.doc"));
        replacement.keepTimes(held.times());
        replacement.commit();
        EXPECT_TRUE(replacement.committed());
    }
    // Looked at before reading it, which moves its last-access time.
    const FILE_BASIC_INFO after = basicOf(doc);
    if (creationTimesKept) {
        EXPECT_EQ(after.CreationTime.QuadPart, before.CreationTime.QuadPart);
    }
    EXPECT_EQ(after.LastWriteTime.QuadPart, before.LastWriteTime.QuadPart);
    // Under Wine the last-access time a held document reports may already be that of its opening:
    // the new file carries what was seen, to the 100 ns.
    const auto ticks = [](const FileTime& time) {
        // Converts seconds and nanoseconds since 1970 into Windows' 100 ns ticks since 1601. For
        // example, seconds 1 and nanoseconds 250 give 10000000 + 2 + 116444736000000000. The
        // division drops the last 50 ns.
        return time.seconds * 10000000LL + time.nanoseconds / 100 + 116444736000000000LL;
    };
    EXPECT_EQ(ticks(seen.modified), before.LastWriteTime.QuadPart);
    EXPECT_EQ(after.LastAccessTime.QuadPart, ticks(seen.accessed));
    // FILE_ATTRIBUTE_TEMPORARY is in the mask so that the test also fails if the new file's
    // temporary marking reached the document.
    EXPECT_EQ(after.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(readFileBytes(doc), "new content");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"report.doc"});
}

// The hook changes the document just before the rename. Commit must then refuse with
// FileFailure::Changed and leave the other program's bytes in place.
TEST(WindowsReplacement, ChangedOriginalIsLeftAsTheOtherProgramLeftIt) {
    struct Case {
        const char* name;
        void (*change)(const fs::path& doc);
        std::string expected;
    };
    const Case cases[] = {
        {"written", [](const fs::path& doc) { writeFileBytes(doc, "their content"); }, "their content"},
        {"replaced by another file",
         [](const fs::path& doc) {
             // Deleting first and writing again gives a different file under the same name. This
             // is unlike the "written" case, which rewrites the same file.
             ASSERT_TRUE(::DeleteFileW(doc.c_str()));
             writeFileBytes(doc, "their file");
         },
         "their file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path doc = dir / "report.doc";
        writeFileBytes(doc, "old content");
        {
            HeldFile held = HeldFile::open(doc);
            ReplacementFile replacement(held);
            writeContent(replacement, "new content");
            // The hook lives until the end of this scope, so it covers only this commit.
            ScopedBeforeRenameHook hook([&](const fs::path&) { c.change(doc); });
            try {
                replacement.commit();
                ADD_FAILURE() << "a changed document was replaced";
            } catch (const EFileError& error) {
                EXPECT_EQ(error.Failure, FileFailure::Changed) << error.what();
            }
            EXPECT_FALSE(replacement.committed());
        }
        EXPECT_EQ(readFileBytes(doc), c.expected);
        EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"report.doc"});
    }
}

// A handle opened at the swap shares reading only, which denies deletion to others. Commit then
// fails with EBUSY, and the old content stays.
TEST(WindowsReplacement, DocumentOpenedAtTheSwapIsLeftInUse) {
    TempDir dir;
    const fs::path doc = dir / "report.doc";
    writeFileBytes(doc, "old content");
    HANDLE other = INVALID_HANDLE_VALUE;
    {
        HeldFile held = HeldFile::open(doc);
        ReplacementFile replacement(held);
        writeContent(replacement, "new content");
        // Another program opens it, keeping others from removing it, in the instant it is let go.
        ScopedBeforeRenameHook hook([&](const fs::path&) { other = openAs(doc, GENERIC_READ, FILE_SHARE_READ); });
        try {
            replacement.commit();
            ADD_FAILURE() << "a document another program opened was replaced";
        } catch (const EFileError& error) {
            EXPECT_EQ(error.ErrorNumber, EBUSY) << error.what();
        }
        // After the failed swap the held file reports a change, because it could not be reopened.
        EXPECT_TRUE(held.changedSinceOpened()); // it could not be held again
    }
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    ::CloseHandle(other);
    EXPECT_EQ(readFileBytes(doc), "old content");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"report.doc"});
}

TEST(WindowsReplacement, AbandonedNewFileLeavesNothing) {
    TempDir dir;
    const fs::path doc = dir / "report.doc";
    writeFileBytes(doc, "old content");
    // Step 0 abandons the new file once written, step 1 after finish, and step 2 after
    // makeDurable. Each must vanish when the ReplacementFile goes.
    for (int steps = 0; steps < 3; ++steps) {
        SCOPED_TRACE(steps);
        // A fresh HeldFile is opened on each pass. The previous one is destroyed at the end of the
        // loop body.
        HeldFile held = HeldFile::open(doc);
        {
            ReplacementFile replacement(held);
            writeContent(replacement, "new content");
            if (steps >= 1)
                replacement.finish();
            if (steps >= 2)
                replacement.makeDurable();
            // Marked to go with its handle: nobody else can open it meanwhile.
            Handle other{openAs(replacement.temporaryPath(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)};
            EXPECT_EQ(other.handle, INVALID_HANDLE_VALUE);
        }
        EXPECT_EQ(readFileBytes(doc), "old content");
        EXPECT_FALSE(held.changedSinceOpened());
        EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"report.doc"});
    }
}

// The suite started again as a run that a kill ends: with KELVAMOR_KILLED_RUN_FOLDER set, it
// writes the new file of a replacement of report.doc in that folder to the step asked for, says so
// with a file named "ready", and waits to be killed (a minute at most).
const bool killedRunStarted = [] {
    // These globals are initialised in every run of the test program, before main. The parent sets
    // neither variable, so it gets false and carries on to the tests.
    wchar_t folder[MAX_PATH];
    // Only the first character of the step is read: "0", "1" or "2".
    wchar_t step[8];
    if (::GetEnvironmentVariableW(L"KELVAMOR_KILLED_RUN_FOLDER", folder, MAX_PATH) == 0 ||
        ::GetEnvironmentVariableW(L"KELVAMOR_KILLED_RUN_STEP", step, 8) == 0)
        return false;
    const fs::path dir(folder);
    HeldFile held = HeldFile::open(dir / "report.doc");
    ReplacementFile replacement(held);
    // Writes 1 << 20 bytes, one mebibyte, so that the new file has real content when the kill
    // arrives.
    writeContent(replacement, std::string(1 << 20, 'n'));
    // Mirrors the steps of AbandonedNewFileLeavesNothing. "1" also finishes the file, and "2" also
    // makes it durable.
    if (step[0] >= L'1')
        replacement.finish();
    if (step[0] >= L'2')
        replacement.makeDurable();
    // "ready" is written only after the new file exists. The parent polls for it before killing.
    writeFileBytes(dir / "ready", "");
    ::Sleep(60000);
    ::ExitProcess(3);
}();

// Starts this program again as a child that stops at a step of writing a new file, then kills it.
// Afterwards only the old document and "ready" may remain.
TEST(WindowsReplacement, KilledRunLeavesTheDocumentAndNothingBesideIt) {
    wchar_t self[MAX_PATH];
    ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    for (const wchar_t* step : {L"0", L"1", L"2"}) {
        // Turns L"0", L"1", L"2" into the numbers 0, 1 and 2 for the trace.
        SCOPED_TRACE(static_cast<int>(step[0] - L'0'));
        TempDir dir;
        const fs::path doc = dir / "report.doc";
        writeFileBytes(doc, "old content");
        // CreateProcessW below passes a null environment, so the child inherits these variables.
        // That is how it learns its folder and step.
        ASSERT_TRUE(::SetEnvironmentVariableW(L"KELVAMOR_KILLED_RUN_FOLDER", dir.path().c_str()));
        ASSERT_TRUE(::SetEnvironmentVariableW(L"KELVAMOR_KILLED_RUN_STEP", step));
        // The filter "-*" excludes every test. The child does only what the initialiser of
        // killedRunStarted does.
        std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --gtest_filter=-*";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // Under Wine a process start fails now and then while other suites start theirs: a few
        // tries, each failure's code said.
        BOOL started = FALSE;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            started = ::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                       &process);
            if (!started) {
                std::printf("starting the killed run failed with error %lu\n", ::GetLastError());
                ::Sleep(200);
            }
        }
        ::SetEnvironmentVariableW(L"KELVAMOR_KILLED_RUN_FOLDER", nullptr);
        ::SetEnvironmentVariableW(L"KELVAMOR_KILLED_RUN_STEP", nullptr);
        // The variables are removed before this assertion can end the test, so later children do
        // not inherit them.
        ASSERT_TRUE(started);
        // Closes the child's process and thread handles at the end of each iteration.
        const Handle processHandle{process.hProcess};
        const Handle thread{process.hThread};
        bool ready = false;
        // At most 300 rounds of 100 ms, which is the 30 s in the message below. The loop stops
        // early if the child exits without writing "ready".
        for (int waited = 0; waited < 300 && !ready; ++waited) {
            ready = fs::exists(dir / "ready");
            if (!ready && ::WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0)
                break;
        }
        ASSERT_TRUE(ready) << "the run to be killed did not get to its new file within 30 s";
        // Three names: report.doc, ready, and the new file being written.
        ASSERT_EQ(folderNames(dir.path()).size(), 3u) << "the new file is in the folder while it is written";
        // Exit code 9 marks the kill. TerminateProcess gives the child no chance to clean up, so
        // any removal must come from how the new file was opened.
        ASSERT_TRUE(::TerminateProcess(process.hProcess, 9));
        ASSERT_EQ(::WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0) << "the killed run did not end";
        // The system may close the ended process's handles a moment later.
        std::vector<std::string> names;
        // Retries for up to 100 × 50 ms = 5 s until only two names remain.
        for (int waited = 0; waited < 100; ++waited) {
            names = folderNames(dir.path());
            if (names.size() == 2)
                break;
            ::Sleep(50);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"ready", "report.doc"}));
        EXPECT_EQ(readFileBytes(doc), "old content");
    }
}

// A read-only document is refused with EACCES, whether reached through the held file or the path.
// A document with a second hard link is refused with EMLINK. Neither is changed.
TEST(WindowsReplacement, ReadOnlyAndHardLinkedDocumentsAreRefused) {
    TempDir dir;
    const fs::path readOnly = dir / "read-only.doc";
    writeFileBytes(readOnly, "content");
    ASSERT_TRUE(::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const fs::path linked = dir / "linked.doc";
    writeFileBytes(linked, "content");
    // Making a hard link can fail on some file systems. When it does, the EMLINK check below is
    // skipped.
    const bool linksMade = ::CreateHardLinkW((dir / "other name.doc").c_str(), linked.c_str(), nullptr);
    {
        HeldFile held = HeldFile::open(readOnly);
        EXPECT_FALSE(held.writable());
        EXPECT_EQ(errorOf([&] { ReplacementFile replacement(held); }), EACCES);
    }
    EXPECT_EQ(errorOf([&] { ReplacementFile replacement(readOnly); }), EACCES);
    if (linksMade) {
        HeldFile held = HeldFile::open(linked);
        EXPECT_EQ(held.links(), 2u);
        EXPECT_EQ(errorOf([&] { ReplacementFile replacement(held); }), EMLINK);
    }
    EXPECT_EQ(readFileBytes(readOnly), "content");
    EXPECT_EQ(readFileBytes(linked), "content");
    EXPECT_EQ(::GetFileAttributesW(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    ::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// With no file at the path, commit creates it. A file that appears between construction and commit
// is left alone, and commit reports FileFailure::Changed.
TEST(WindowsReplacement, MissingSettingsFileIsCreatedAndNeverOverOneThatAppeared) {
    TempDir dir;
    const fs::path settings = dir / "settings.ini";
    {
        ReplacementFile replacement(settings);
        writeContent(replacement, "mine");
        replacement.commit();
    }
    EXPECT_EQ(readFileBytes(settings), "mine");
    const fs::path other = dir / "other.ini";
    {
        ReplacementFile replacement(other);
        writeContent(replacement, "mine");
        // Another writer creates the file after the replacement was made and before commit.
        writeFileBytes(other, "theirs");
        try {
            replacement.commit();
            ADD_FAILURE() << "a file created meanwhile was replaced";
        } catch (const EFileError& error) {
            EXPECT_EQ(error.Failure, FileFailure::Changed) << error.what();
        }
    }
    EXPECT_EQ(readFileBytes(other), "theirs");
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"other.ini", "settings.ini"}));
}

TEST(WindowsReplacement, SweepRemovesOnlyLeftoversBesideWholeDocuments) {
    TempDir dir;
    const fs::path doc = dir / "report.doc";
    writeFileBytes(doc, "document");
    // Two temporary names are made. One is tied to an existing document. The other, "orphan", is
    // tied to gone.doc, which does not exist and which only the temporary file's bytes stand in
    // for.
    const std::string leftover = FreshTemporaryName("report.doc");
    writeFileBytes(dir / leftover, "old content");
    const std::string orphan = FreshTemporaryName("gone.doc");
    writeFileBytes(dir / orphan, "the only copy");

    // Not proven whole: everything stays.
    std::vector<LeftoverFile> found = SweepLeftovers(dir.path(), [](const fs::path&) { return false; });
    ASSERT_EQ(found.size(), 2u);
    for (const LeftoverFile& file : found)
        EXPECT_FALSE(file.removed) << file.path.string();
    EXPECT_EQ(folderNames(dir.path()).size(), 3u);

    // One of a run at work, held by it, is passed over.
    {
        Handle running{openAs(dir / leftover, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ)};
        // With the leftover held open, sharing reading only, and the extra "report.doc" argument,
        // the sweep reports nothing at all.
        found = SweepLeftovers(
            dir.path(), [](const fs::path&) { return true; }, "report.doc");
        EXPECT_TRUE(found.empty());
    }
    // Only report.doc is whole. Its leftover is removed, while the orphan of gone.doc is reported
    // and kept.
    found = SweepLeftovers(dir.path(), [&](const fs::path& document) { return document == doc; });
    ASSERT_EQ(found.size(), 2u);
    for (const LeftoverFile& file : found)
        EXPECT_EQ(file.removed, file.path.filename().string() == leftover) << file.path.string() << file.reason;
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{orphan, "report.doc"}));
}

// A scratch file lives in the given folder under a temporary name. Other handles cannot open it,
// and it is gone once the object is destroyed.
TEST(WindowsReplacement, ScratchFileIsPrivateAndGoesWithTheObject) {
    TempDir dir;
    {
        ScratchFile scratch = ScratchFile::create(dir.path());
        const std::string text = "scratch bytes";
        scratch.writeAt(4, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        // Writing 13 bytes at offset 4 makes the size 17; the first four bytes are a gap before
        // the text.
        EXPECT_EQ(scratch.size(), 4 + text.size());
        std::vector<std::uint8_t> back(text.size() + 10);
        // The buffer has room for 23 bytes, but only the 13 written bytes lie beyond offset 4, so
        // 13 come back.
        EXPECT_EQ(scratch.readAt(4, back), text.size());
        const std::vector<std::string> names = folderNames(dir.path());
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(IsTemporaryName(names[0]));
        Handle other{openAs(dir / names[0], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)};
        EXPECT_EQ(other.handle, INVALID_HANDLE_VALUE);
    }
    EXPECT_TRUE(folderNames(dir.path()).empty());
}

TEST(WindowsReplacement, PathsLongerThanTheOldLimit) {
    TempDir dir;
    fs::path folder = dir.path();
    for (int i = 0; i < 6; ++i)
        folder /= std::string(50, static_cast<char>('a' + i));
    std::error_code error;
    fs::create_directories(L"\\\\?\\" + folder.wstring(), error);
    ASSERT_FALSE(error) << error.message();
    const fs::path doc = folder / "report.doc";
    ASSERT_GT(doc.wstring().size(), 300u);
    {
        Handle created{::CreateFileW((L"\\\\?\\" + doc.wstring()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr)};
        ASSERT_NE(created.handle, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(created.handle, "old", 3, &written, nullptr));
    }
    HeldFile held = HeldFile::open(doc);
    ReplacementFile replacement(held);
    writeContent(replacement, "new content");
    replacement.commit();
    std::vector<std::uint8_t> back(20);
    HeldFile again = HeldFile::open(doc);
    // "new content" is 11 bytes, so a 20-byte buffer gets exactly those.
    EXPECT_EQ(again.readAt(0, back), 11u);
    // Removes from the first 50-letter folder down, again through the prefix, so that the long
    // paths can be reached.
    fs::remove_all(L"\\\\?\\" + (dir.path() / std::string(50, 'a')).wstring(), error);
}

} // namespace
} // namespace kelvamor
