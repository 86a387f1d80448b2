// kelvamor-compact.exe as a Windows user starts it: through CreateProcessW with a UTF-16 command
// line and environment, its output read from a pipe. The counterpart of CliRunTest (shell, signals
// and POSIX files) on Windows.
#include "cli/EscapedText.h"

#include "../compaction/FixtureDocument.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::FixtureDocument;

// One handle, closed once.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    HANDLE* put() { return &handle_; }
    void close() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

struct Result {
    DWORD status;
    std::string output; // standard output and standard error, as the bytes written
};

std::wstring programFromEnvironment(const char* variable) {
    const char* program = std::getenv(variable);
    if (!program)
        throw std::runtime_error(std::string(variable) + " is not set");
    return fs::path(program).make_preferred().wstring();
}

// This process's environment without the variables that name a language, with `extra` added
// ("NAME=value" each): a UTF-16 environment block.
std::wstring environmentBlock(const std::vector<std::wstring>& extra) {
    std::wstring block;
    const wchar_t* strings = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry != 0; entry += std::wcslen(entry) + 1) {
        const std::wstring text = entry;
        const std::wstring name = text.substr(0, text.find(L'=', 1));
        if (name == L"LANGUAGE" || name == L"LC_ALL" || name == L"LC_MESSAGES" || name == L"LANG" ||
            name == L"KELVAMOR_LATCH_EVENTS")
            continue;
        block += text;
        block += L'\0';
    }
    ::FreeEnvironmentStringsW(const_cast<wchar_t*>(strings));
    for (const std::wstring& entry : extra) {
        block += entry;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

// An argument as CommandLineToArgvW reads it back.
std::wstring quotedArgument(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// Runs the program with the arguments in English (LANGUAGE=en), unless `environment` names
// other variables; its standard input is empty. A run that takes more than a minute is ended and fails.
Result run(const std::wstring& program, const std::vector<std::wstring>& arguments,
           const std::vector<std::wstring>& environment = {L"LANGUAGE=en"}) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd, writeEnd;
    if (!::CreatePipe(readEnd.put(), writeEnd.put(), &inheritable, 0))
        throw std::runtime_error("CreatePipe failed");
    ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    Handle input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                               nullptr));

    std::wstring commandLine = quotedArgument(program);
    for (const std::wstring& argument : arguments)
        commandLine += L" " + quotedArgument(argument);
    std::wstring block = environmentBlock(environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = writeEnd.get();
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                          block.data(), nullptr, &startup, &started))
        throw std::runtime_error("CreateProcessW failed: " + std::to_string(::GetLastError()));
    const Handle process(started.hProcess), thread(started.hThread);
    // Only the child holds the pipe's write end now: the reader sees its end when the child ends.
    writeEnd.close();

    Result result{0, {}};
    std::thread reader([&] {
        char buffer[4096];
        DWORD count = 0;
        while (::ReadFile(readEnd.get(), buffer, sizeof buffer, &count, nullptr) && count > 0)
            result.output.append(buffer, count);
    });
    if (::WaitForSingleObject(process.get(), 60'000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.get(), 9999);
        ::WaitForSingleObject(process.get(), 10'000);
        ADD_FAILURE() << "the run did not end within a minute";
    }
    reader.join();
    ::GetExitCodeProcess(process.get(), &result.status);
    return result;
}

Result compact(const std::vector<std::wstring>& arguments,
               const std::vector<std::wstring>& environment = {L"LANGUAGE=en"}) {
    return run(programFromEnvironment("KELVAMOR_COMPACT"), arguments, environment);
}

std::string bytesOf(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

// The UTF-8 form of a name, as the program writes it.
std::string utf8(const fs::path& path) {
    return bytesOf(path.u8string());
}

// The name as the program shows it in its messages.
std::string shown(const fs::path& path) {
    return EscapeForMessage(utf8(path));
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(WindowsCompact, CompactsCountsAndSetsTheExitStatus) {
    test::TempDir dir;
    test::writeBytes(dir / "a.doc", FixtureDocument::withFreeSectors(3));
    test::writeBytes(dir / "b.xls", FixtureDocument::withFreeSectors(3));
    fs::create_directory(dir / "sub");
    test::writeBytes(dir / "sub" / "c.doc", FixtureDocument::withFreeSectors(1));

    // "\n" line ends into a pipe, as on every system.
    const Result dry = compact({L"--dry-run", dir.path().wstring()});
    EXPECT_EQ(dry.status, 0u) << dry.output;
    EXPECT_EQ(dry.output, "Files examined: 3\nCompound documents found: 3\nBytes saved: 3,584\n"
                          "Dry run: no document was changed.\n");
    EXPECT_EQ(test::readBytes(dir / "a.doc"), FixtureDocument::withFreeSectors(3));

    const Result some = compact({L"-t", L"doc", L"-n", dir.path().wstring()});
    EXPECT_EQ(some.status, 0u) << some.output;
    EXPECT_EQ(some.output, "Files examined: 1\nCompound documents found: 1\nBytes saved: 1,536\n");
    EXPECT_LT(fs::file_size(dir / "a.doc"), FixtureDocument::withFreeSectors(3).size());
    EXPECT_EQ(test::folderNames(dir.path()), (std::vector<std::string>{"a.doc", "b.xls", "sub"}))
        << "a temporary file was left behind";

    test::writeBytes(dir / "broken.bin", std::vector<std::uint8_t>(cfb::Signature.begin(), cfb::Signature.end()));
    const Result failed = compact({L"-v", (dir / "broken.bin").wstring(), (dir / "sub").wstring()});
    EXPECT_EQ(failed.status, 1u) << failed.output;
    EXPECT_TRUE(contains(failed.output, "Files examined: 2\nCompound documents found: 2\nBytes saved: 512\n"))
        << failed.output;
    EXPECT_TRUE(contains(failed.output, "not compacted (damaged): " + shown(dir / "broken.bin"))) << failed.output;

    for (const std::vector<std::wstring>& wrong :
         {std::vector<std::wstring>{}, {L"--no-such-option", L"x"}, {(dir / "no such folder").wstring()}}) {
        const Result result = compact(wrong);
        EXPECT_EQ(result.status, 2u) << result.output;
        EXPECT_TRUE(contains(result.output, "kelvamor-compact: ")) << result.output;
    }
}

// Names the ANSI code page cannot hold reach the program whole from the UTF-16 command line and
// come out as UTF-8; the texts of a language in another script too.
TEST(WindowsCompact, NonAsciiNamesAndTextsTravelWhole) {
    test::TempDir dir;
    const fs::path folder = dir.path() / fs::path(u8"Документы 日本語");
    fs::create_directory(folder);
    const fs::path document = folder / fs::path(u8"отчёт 報告書.doc");
    const fs::path damaged = folder / fs::path(u8"壊れた.doc");
    test::writeBytes(document, FixtureDocument::withFreeSectors(2));
    test::writeBytes(damaged, std::vector<std::uint8_t>(cfb::Signature.begin(), cfb::Signature.end()));
    const fs::path report = dir.path() / fs::path(u8"отчёт-レポート.tsv");

    const Result result = compact({L"-v", L"--report", report.wstring(), folder.wstring()});
    EXPECT_EQ(result.status, 1u) << result.output;
    EXPECT_TRUE(contains(result.output, "not compacted (damaged): " + shown(damaged))) << result.output;
    EXPECT_LT(fs::file_size(document), FixtureDocument::withFreeSectors(2).size());
    ASSERT_TRUE(fs::exists(report));
    const auto bytes = test::readBytes(report);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_TRUE(contains(text, bytesOf(u8"Документы 日本語")) && contains(text, bytesOf(u8"отчёт 報告書.doc"))) << text;

    const Result russian = compact({L"-n", folder.wstring()}, {L"LANGUAGE=ru"});
    EXPECT_TRUE(contains(russian.output, bytesOf(u8"Проверено файлов: 2"))) << russian.output;
}

// Windows file systems ignore case: a report or a backup folder inside the folder being compacted
// is refused whatever case the two paths are written in.
TEST(WindowsCompact, OutputPlacesInsideTheRunAreRefusedInAnyCase) {
    test::TempDir dir;
    fs::create_directory(dir / "Docs");
    test::writeBytes(dir / "Docs" / "a.doc", FixtureDocument::withFreeSectors(1));
    const std::wstring folder = (dir / "Docs").wstring();
    const std::wstring otherCase = (dir / "DOCS").wstring();
    for (const std::vector<std::wstring>& arguments :
         {std::vector<std::wstring>{L"--report", otherCase + L"\\report.doc", folder},
          {L"--report", otherCase + L"\\A.DOC", folder},
          {L"--backup", otherCase + L"\\backups", folder}}) {
        SCOPED_TRACE(arguments[1]);
        const Result result = compact(arguments);
        EXPECT_EQ(result.status, 2u) << result.output;
    }
    EXPECT_EQ(test::folderNames(dir / "Docs"), std::vector<std::string>{"a.doc"});
    EXPECT_EQ(test::readBytes(dir / "Docs" / "a.doc"), FixtureDocument::withFreeSectors(1));
}

// A list as Windows tools write it (Notepad, PowerShell's UTF-8): a byte order mark, "\r\n" line
// ends, names in any script.
TEST(WindowsCompact, TakesListsWithWindowsLineEnds) {
    test::TempDir dir;
    const fs::path first = dir.path() / fs::path(u8"первый.doc");
    const fs::path second = dir.path() / fs::path(u8"二番目.doc");
    test::writeBytes(first, FixtureDocument::withFreeSectors(2));
    test::writeBytes(second, FixtureDocument::withFreeSectors(1));
    const fs::path list = dir / "list.txt";
    const std::string lines = "\xEF\xBB\xBF" + utf8(first) + "\r\n" + utf8(second) + "\r\n";
    test::writeBytes(list, std::vector<std::uint8_t>(lines.begin(), lines.end()));

    const Result result = compact({L"--files-from", list.wstring()});
    EXPECT_EQ(result.status, 0u) << result.output;
    EXPECT_EQ(result.output, "Files examined: 2\nCompound documents found: 2\nBytes saved: 1,536\n");
}

// Without a variable that names a language, the program speaks the user's language of the system's
// settings (GetUserDefaultUILanguage), or English where it has no texts for it.
TEST(WindowsCompact, SpeaksTheLanguageOfTheSystemsSettings) {
    test::TempDir dir;
    const Result result = compact({L"-n", dir.path().wstring()}, {});
    EXPECT_EQ(result.status, 0u) << result.output;
    const std::map<LANGID, std::string> firstLines = {
        {LANG_ENGLISH, "Files examined: 0\n"},
        {LANG_GERMAN, "Untersuchte Dateien: 0\n"},
        {LANG_RUSSIAN, bytesOf(u8"Проверено файлов: 0\n")},
    };
    const auto known = firstLines.find(PRIMARYLANGID(::GetUserDefaultUILanguage()));
    if (known == firstLines.end())
        GTEST_SKIP() << "no text of this test for the system's language " << ::GetUserDefaultUILanguage();
    EXPECT_EQ(result.output.substr(0, known->second.size()), known->second) << result.output;
}

// The console's control events, delivered to the program's handler while the run is held at the
// first write of a new file (WindowsStopLatch.cpp): Ctrl+C stops after the document in hand; a
// second Ctrl+C, Ctrl+Break, the console window closed and the end of the session give it up at
// once. Every way the documents are whole, no temporary file remains, the report says the run
// stopped, and the exit status is 130.
TEST(WindowsCompact, ConsoleEventsStopTheRunAndExitWith130) {
    test::TempDir dir;
    std::map<std::string, std::vector<std::uint8_t>> originals;
    for (unsigned i = 0; i < 3; ++i)
        originals["doc" + std::to_string(i) + ".doc"] = FixtureDocument::large((256u << 10) + 4096 * i, i + 1);
    const struct {
        const wchar_t* events;
        const char* name;
        int compacted;
    } cases[] = {
        {L"0", "Ctrl+C", 1},         {L"0,0", "Ctrl+C twice", 0}, {L"1", "Ctrl+Break", 0},
        {L"2", "console closed", 0}, {L"5", "logoff", 0},         {L"6", "shutdown", 0},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path documents = dir / ("run" + std::to_string(index++));
        const fs::path out = documents.parent_path() / (documents.filename().string() + "-out");
        fs::create_directories(documents);
        fs::create_directories(out);
        for (const auto& [name, bytes] : originals)
            test::writeBytes(documents / name, bytes);
        const Result result = run(programFromEnvironment("KELVAMOR_COMPACT_HELD"),
                                  {L"--jobs", L"1", L"--report", (out / "report.tsv").wstring(), documents.wstring()},
                                  {L"LANGUAGE=en", std::wstring(L"KELVAMOR_LATCH_EVENTS=") + c.events});
        EXPECT_EQ(result.status, 130u) << result.output;
        EXPECT_TRUE(contains(result.output, "Stopped before the end.")) << result.output;
        int compacted = 0;
        for (const auto& [name, bytes] : originals) {
            const auto now = test::readBytes(documents / name);
            if (now != bytes) {
                ++compacted;
                EXPECT_LT(now.size(), bytes.size()) << name << " is neither its original nor compacted";
            }
        }
        EXPECT_EQ(compacted, c.compacted);
        EXPECT_EQ(test::folderNames(documents).size(), originals.size()) << "a temporary file was left behind";
        EXPECT_EQ(test::folderNames(out), std::vector<std::string>{"report.tsv"});
        const auto report = test::readBytes(out / "report.tsv");
        EXPECT_TRUE(contains(std::string(report.begin(), report.end()), "\tstopped=yes"));
    }
}

} // namespace
} // namespace kelvamor
