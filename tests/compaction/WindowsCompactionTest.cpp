// Compaction on Windows: what the system's share modes, ReplaceFileW, attributes, creation times
// and hard links make of a run, and what a run terminated at any moment leaves. The Windows
// counterparts of the tests that need POSIX facts (OtherProcessesTest, and the tests that skip
// on Windows with their reason).
#include "compaction/DocumentCompactor.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/FolderScan.h"
#include "compaction/cfb/ByteDevice.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "support/NativePath.h"
#include "support/ReplacementTestSeams.h"
#include "support/TemporaryNames.h"

#include "FixtureDocument.h"
#include "testsupport/FileFacts.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <windows.h>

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

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool open() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    void close() {
        if (open())
            ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// Another program's handle on a file.
HANDLE openAs(const fs::path& file, DWORD access, DWORD share) {
    return ::CreateFileW(file.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

FILE_BASIC_INFO basicOf(const fs::path& file) {
    const Handle handle(openAs(file, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    FILE_BASIC_INFO basic{};
    EXPECT_TRUE(handle.open()) << file;
    EXPECT_TRUE(::GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &basic, sizeof basic)) << file;
    return basic;
}

void setBasic(const fs::path& file, FILE_BASIC_INFO basic) {
    const Handle handle(openAs(file, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    ASSERT_TRUE(handle.open()) << file;
    ASSERT_TRUE(::SetFileInformationByHandle(handle.get(), FileBasicInfo, &basic, sizeof basic)) << file;
}

// Every name in the folder, hidden and system files included, as the system's search gives them.
std::vector<std::string> everyName(const fs::path& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((folder / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(fs::path(name).string());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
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

// A document another program holds with a share mode that keeps others from writing or removing
// it (as office programs hold the documents they have open) is reported in use at once, whatever
// else that program allows, and left untouched; one that keeps others from reading it is not even
// read. The other documents of the run go on, and once the program lets go the next run compacts it.
TEST(WindowsCompaction, ADocumentAnotherProgramHoldsIsReportedInUseAtOnceAndLeftUntouched) {
    struct Case {
        const char* name;
        DWORD access;
        DWORD share;
        FileOutcome outcome;
    };
    const Case cases[] = {
        {"writer sharing reading (an office program)", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
         FileOutcome::SkippedLocked},
        {"writer sharing reading and writing", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
         FileOutcome::SkippedLocked},
        {"reader sharing reading and writing, not removal", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
         FileOutcome::SkippedLocked},
        {"reader sharing nothing", GENERIC_READ, 0, FileOutcome::LockedUnread},
    };
    for (const Case& c : cases) {
        for (const int jobs : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + ", jobs " + std::to_string(jobs));
            test::TempDir dir;
            const fs::path held = dir / "held.doc";
            writeBytes(held, FixtureDocument::withFreeSectors(3, 1));
            writeBytes(dir / "free.doc", FixtureDocument::withFreeSectors(3, 2));
            test::setFileTimes(held, {1500000000, 1234500}, {1400000000, 7654300});
            const test::FileFacts before = test::factsOf(held);

            std::map<std::string, FileResult> results;
            Handle other(openAs(held, c.access, c.share));
            ASSERT_TRUE(other.open());
            FolderScan scan;
            scan.Jobs = jobs;
            scan.Hooks.FileProcessed = [&](const FileResult& r) {
                results[ToFilesystemPath(r.Name).filename().string()] = r;
            };
            const auto start = std::chrono::steady_clock::now();
            scan.RunScan(wide(dir.path()), u"*.doc", false);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "the run waited";
            other.close();

            EXPECT_EQ(results["held.doc"].Outcome, c.outcome) << results["held.doc"].Reason;
            EXPECT_TRUE(results["held.doc"].NotCompacted());
            EXPECT_EQ(results["free.doc"].Outcome, FileOutcome::Compacted) << results["free.doc"].Reason;
            const test::FileFacts after = test::factsOf(held); // before the test's own read moves a time
            EXPECT_EQ(readBytes(held), FixtureDocument::withFreeSectors(3, 1));
            EXPECT_TRUE(after.sameFileAs(before));
            EXPECT_EQ(after.modified, before.modified);
            EXPECT_EQ(after.accessed, before.accessed);
            EXPECT_EQ(everyName(dir.path()), (std::vector<std::string>{"free.doc", "held.doc"}));

            ScanState state;
            EXPECT_EQ(ProcessFile(wide(held), state).Outcome, FileOutcome::Compacted);
            EXPECT_EQ(readBytes(held), FixtureDocument::minimal(1));
        }
    }
}

// The new file takes the document's creation time, its three times to the system's 100 ns, and
// its hidden, system and archive attributes; it is a new file (ReplaceFileW put it in place) and
// nothing else is left in the folder, hidden or not.
TEST(WindowsCompaction, ACompactedDocumentKeepsItsCreationTimeAttributesAndTimes) {
    for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_ARCHIVE}, DWORD{FILE_ATTRIBUTE_NORMAL},
                                   DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE}}) {
        SCOPED_TRACE(attributes);
        test::TempDir dir;
        const fs::path file = dir / "report.doc";
        writeBytes(file, FixtureDocument::withFreeSectors(6));
        FILE_BASIC_INFO set = basicOf(file);
        set.CreationTime.QuadPart = 130000000001234567LL; // 2012, with 100 ns digits
        set.LastAccessTime.QuadPart = 131000000009999999LL;
        set.LastWriteTime.QuadPart = 131000000007654321LL;
        set.ChangeTime.QuadPart = 0;
        set.FileAttributes = attributes;
        setBasic(file, set);
        const FILE_BASIC_INFO before = basicOf(file);
        const test::FileFacts identity = test::factsOf(file);

        ScanState state;
        const FileResult result = ProcessFile(wide(file), state);
        EXPECT_EQ(result.Outcome, FileOutcome::Compacted) << result.Reason;
        const FILE_BASIC_INFO after = basicOf(file); // before the test's own read moves a time
        EXPECT_EQ(readBytes(file), FixtureDocument::minimal());
        EXPECT_EQ(after.CreationTime.QuadPart, before.CreationTime.QuadPart);
        EXPECT_EQ(after.LastAccessTime.QuadPart, before.LastAccessTime.QuadPart);
        EXPECT_EQ(after.LastWriteTime.QuadPart, before.LastWriteTime.QuadPart);
        const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_TEMPORARY;
        EXPECT_EQ(after.FileAttributes & kept, before.FileAttributes & kept);
        EXPECT_FALSE(test::factsOf(file).sameFileAs(identity)) << "replaced by a new file";
        EXPECT_EQ(everyName(dir.path()), std::vector<std::string>{"report.doc"});
    }
}

// A document with the read-only attribute (also hidden, or with times of its own) is left exactly
// as it is: content, attributes and times.
TEST(WindowsCompaction, AReadOnlyDocumentIsLeftAsItIs) {
    for (const DWORD attributes :
         {DWORD{FILE_ATTRIBUTE_READONLY}, DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN}}) {
        SCOPED_TRACE(attributes);
        test::TempDir dir;
        const fs::path file = dir / "report.doc";
        writeBytes(file, FixtureDocument::withFreeSectors(4));
        FILE_BASIC_INFO set = basicOf(file);
        set.LastAccessTime.QuadPart = 131000000009999999LL;
        set.LastWriteTime.QuadPart = 131000000007654321LL;
        set.ChangeTime.QuadPart = 0;
        set.FileAttributes = attributes;
        setBasic(file, set);
        const FILE_BASIC_INFO before = basicOf(file);

        ScanState state;
        const FileResult result = ProcessFile(wide(file), state);
        EXPECT_EQ(result.Outcome, FileOutcome::SkippedReadOnly) << result.Reason;
        EXPECT_EQ(state.CompoundFound, 1);
        EXPECT_EQ(state.BytesSaved, 0);
        const FILE_BASIC_INFO after = basicOf(file); // before the test's own read moves a time
        EXPECT_EQ(readBytes(file), FixtureDocument::withFreeSectors(4));
        EXPECT_EQ(after.FileAttributes, before.FileAttributes);
        EXPECT_EQ(after.LastWriteTime.QuadPart, before.LastWriteTime.QuadPart);
        EXPECT_EQ(after.LastAccessTime.QuadPart, before.LastAccessTime.QuadPart);
        EXPECT_EQ(everyName(dir.path()), std::vector<std::string>{"report.doc"});
        set.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        setBasic(file, set);
    }
}

// A document with a second name made by CreateHardLinkW is left untouched under both names (and
// examined once: the run knows the two names lead to one file).
TEST(WindowsCompaction, AHardLinkedDocumentIsLeftUntouched) {
    test::TempDir dir;
    writeBytes(dir / "a.doc", FixtureDocument::withFreeSectors(5));
    ASSERT_TRUE(::CreateHardLinkW((dir / "b.doc").c_str(), (dir / "a.doc").c_str(), nullptr));
    const test::FileFacts before = test::factsOf(dir / "a.doc");
    FolderScan scan;
    std::vector<FileResult> results;
    scan.Hooks.FileProcessed = [&](const FileResult& r) { results.push_back(r); };
    scan.RunScan(wide(dir.path()), u"*.doc", false);
    ASSERT_EQ(results.size(), 1u);
    for (const FileResult& result : results)
        EXPECT_EQ(result.Outcome, FileOutcome::SkippedHardLinked) << result.Reason;
    const test::FileFacts after = test::factsOf(dir / "b.doc");
    EXPECT_TRUE(after.sameFileAs(before));
    EXPECT_EQ(after.links, 2u);
    EXPECT_EQ(after.modified, before.modified);
    EXPECT_EQ(readBytes(dir / "a.doc"), FixtureDocument::withFreeSectors(5));
    EXPECT_EQ(everyName(dir.path()), (std::vector<std::string>{"a.doc", "b.doc"}));
}

// In a batch, a document another program replaced in the instant of its swap (ReplaceFileW's
// backup is then not the file that was read) is left as that program left it; the others are
// compacted and nothing is left behind.
TEST(WindowsCompaction, InABatchADocumentReplacedAtItsSwapIsLeftAsTheOtherProgramLeftIt) {
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        test::TempDir dir;
        for (const char* name : {"a.doc", "b.doc", "c.doc"})
            writeBytes(dir / name, FixtureDocument::withFreeSectors(4));
        const std::vector<std::uint8_t> theirs = FixtureDocument::withFreeSectors(2, 9);
        const ScopedBeforeRenameHook hook([&](const fs::path& target) {
            if (target.filename() == "b.doc") {
                writeBytes(dir / "saved.tmp", theirs);
                ASSERT_TRUE(::MoveFileExW((dir / "saved.tmp").c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING));
            }
        });
        FolderScan scan;
        scan.Jobs = jobs;
        std::map<std::string, FileResult> results;
        scan.Hooks.FileProcessed = [&](const FileResult& r) {
            results[ToFilesystemPath(r.Name).filename().string()] = r;
        };
        scan.RunScan(wide(dir.path()), u"*.doc", false);
        EXPECT_EQ(results["a.doc"].Outcome, FileOutcome::Compacted) << results["a.doc"].Reason;
        EXPECT_EQ(results["b.doc"].Outcome, FileOutcome::ChangedDuringCompaction) << results["b.doc"].Reason;
        EXPECT_EQ(results["c.doc"].Outcome, FileOutcome::Compacted) << results["c.doc"].Reason;
        EXPECT_EQ(readBytes(dir / "b.doc"), theirs);
        EXPECT_EQ(readBytes(dir / "a.doc"), FixtureDocument::minimal());
        EXPECT_EQ(scan.State.BytesSaved, 2 * 4 * 512);
        EXPECT_EQ(everyName(dir.path()), (std::vector<std::string>{"a.doc", "b.doc", "c.doc"}));
    }
}

// The suite started again as a run to be terminated: with KELVAMOR_TERMINATED_RUN set to
// "write <n> <file>" it compacts file and ends itself (as TerminateProcess ends a program: nothing
// cleaned up) at the n-th write of the new file or, past the last, right before the swap; with
// "removal <folder>" it compacts the folder and ends itself right after the first swap, before the
// old content's name goes. It never outlives a minute.
[[noreturn]] void terminateThisRun() {
    ::TerminateProcess(::GetCurrentProcess(), 9);
    ::ExitProcess(9);
}

const bool terminatedRunStarted = [] {
    wchar_t buffer[2048];
    const DWORD length = ::GetEnvironmentVariableW(L"KELVAMOR_TERMINATED_RUN", buffer, 2048);
    if (length == 0 || length >= 2048)
        return false;
    const std::wstring task(buffer, length);
    if (task.rfind(L"write ", 0) == 0) {
        const std::size_t space = task.find(L' ', 6);
        const int killAt = std::stoi(task.substr(6, space - 6));
        const fs::path file = task.substr(space + 1);
        int seen = 0;
        ScopedFileAccessHooks hooks({{}, [&](const DeviceWrite&) {
                                         if (++seen == killAt)
                                             terminateThisRun();
                                     }});
        const ScopedBeforeRenameHook hook([](const fs::path&) { terminateThisRun(); });
        ScanState state;
        ProcessFile(wide(file), state);
        ::ExitProcess(0);
    }
    if (task.rfind(L"removal ", 0) == 0) {
        const fs::path folder = task.substr(8);
        const ScopedReplacementFault fault([](ReplacementStep step, const fs::path&) {
            if (step == ReplacementStep::OldContentRemoval)
                terminateThisRun();
            return 0;
        });
        FolderScan scan;
        scan.RunScan(wide(folder), u"*.*", false);
        ::ExitProcess(0);
    }
    return false;
}();

// Starts this suite as a run with the task above; its exit code once it has ended, or -1 when it
// could not be started or did not end within a minute (then it is terminated).
int runTerminated(const std::wstring& task) {
    wchar_t self[MAX_PATH];
    if (::GetModuleFileNameW(nullptr, self, MAX_PATH) == 0)
        return -1;
    ::SetEnvironmentVariableW(L"KELVAMOR_TERMINATED_RUN", task.c_str());
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --gtest_filter=-*";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started =
        ::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    ::SetEnvironmentVariableW(L"KELVAMOR_TERMINATED_RUN", nullptr);
    if (!started)
        return -1;
    const Handle processHandle(process.hProcess);
    const Handle thread(process.hThread);
    if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 1);
        ::WaitForSingleObject(process.hProcess, 10000);
        return -1;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}

// The names in the folder once the system has closed an ended process's handles (which a file
// marked to be removed with its handle waits for).
std::vector<std::string> settledNames(const fs::path& folder, std::size_t expected) {
    std::vector<std::string> names;
    for (int waited = 0; waited < 100; ++waited) {
        names = everyName(folder);
        if (names.size() == expected)
            break;
        ::Sleep(50);
    }
    return names;
}

// The run is terminated at every write of the new file and right before the swap: the document is
// always whole (the original or its complete new version) and nothing else, not even a hidden
// file, is left in its folder.
TEST(WindowsCompaction, ARunTerminatedAtAnyMomentLeavesTheDocumentWholeAndNothingBehind) {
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

    for (int killAt = 1; killAt <= writes + 1; ++killAt) { // writes + 1: right before the swap
        SCOPED_TRACE("terminated at " + std::to_string(killAt));
        writeBytes(file, original);
        ASSERT_EQ(runTerminated(L"write " + std::to_wstring(killAt) + L" " + file.wstring()), 9);
        EXPECT_EQ(settledNames(dir.path(), 1), std::vector<std::string>{"doc.doc"});
        const auto now = readBytes(file);
        EXPECT_TRUE(now == original || now == compacted);
        EXPECT_TRUE(readsStrictly(now));
    }
}

// A run terminated right after a swap, before the old content's name went, leaves the old content
// under our name beside the whole new document; the next run proves it not needed, removes it and
// reports it, as on Linux.
TEST(WindowsCompaction, ARunTerminatedAfterASwapLeavesLeftoversThatTheNextRunRemoves) {
    test::TempDir dir;
    writeBytes(dir / "a.doc", FixtureDocument::withFreeSectors(4, 1));
    writeBytes(dir / "b.doc", FixtureDocument::withFreeSectors(4, 2));
    ASSERT_EQ(runTerminated(L"removal " + dir.path().wstring()), 9);

    std::vector<std::string> left;
    for (const std::string& name : settledNames(dir.path(), 3))
        if (IsTemporaryName(name))
            left.push_back(name);
    ASSERT_FALSE(left.empty()) << "the old content was not left under our name";
    std::vector<FileResult> results;
    FolderScan scan;
    scan.Hooks.FileProcessed = [&](const FileResult& r) { results.push_back(r); };
    scan.RunScan(wide(dir.path()), u"*.*", false);
    for (const std::string& name : left) {
        SCOPED_TRACE(name);
        const auto found = std::find_if(results.begin(), results.end(),
                                        [&](const FileResult& r) { return r.Name == wide(dir / name); });
        ASSERT_NE(found, results.end());
        EXPECT_EQ(found->Outcome, FileOutcome::LeftoverRemoved) << found->Reason;
    }
    EXPECT_EQ(everyName(dir.path()), (std::vector<std::string>{"a.doc", "b.doc"}));
    EXPECT_EQ(readBytes(dir / "a.doc"), FixtureDocument::minimal(1));
    EXPECT_EQ(readBytes(dir / "b.doc"), FixtureDocument::minimal(2));
}

} // namespace
} // namespace kelvamor
