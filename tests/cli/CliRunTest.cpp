#include "../compaction/FixtureDocument.h"
#include "runtime/Version.h"
#include "testsupport/TempDir.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::FixtureDocument;

struct Result {
    int status;
    std::string output;
};

// Runs kelvamor-compact with the arguments (standard error joins standard output) in English,
// unless `environment` (shell assignments such as "LANGUAGE=de") asks for another language;
// standard input comes from `input` (a shell redirection target), else it is empty.
Result compact(const std::string& arguments, const std::string& environment = "",
               const std::string& input = "/dev/null") {
    const char* program = std::getenv("KELVAMOR_COMPACT");
    if (!program)
        throw std::runtime_error("KELVAMOR_COMPACT is not set");
    Result result{-1, {}};
    const std::string command = "LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C.UTF-8 " + environment + " " + program + " " +
                                arguments + " 2>&1 <" + input;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

std::string readText(const fs::path& file) {
    const auto bytes = test::readBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

TEST(KelvamorCompact, CompactsReportsAndSetsTheExitStatus) {
    test::TempDir dir;
    test::writeBytes(dir / "a.doc", FixtureDocument::withFreeSectors(3));
    test::writeBytes(dir / "b.xls", FixtureDocument::withFreeSectors(3));
    fs::create_directory(dir / "sub");
    test::writeBytes(dir / "sub" / "c.doc", FixtureDocument::withFreeSectors(1));

    // A dry run changes nothing and reports what would be saved.
    Result dry = compact("--dry-run " + quoted(dir.path()));
    EXPECT_EQ(dry.status, 0) << dry.output;
    EXPECT_EQ(dry.output, "Files examined: 3\nCompound documents found: 3\nBytes saved: 3,584\n"
                          "Dry run: no document was changed.\n");
    EXPECT_EQ(test::readBytes(dir / "a.doc"), FixtureDocument::withFreeSectors(3));

    Result some = compact("-t doc -n " + quoted(dir.path()));
    EXPECT_EQ(some.status, 0) << some.output;
    EXPECT_EQ(some.output, "Files examined: 1\nCompound documents found: 1\nBytes saved: 1,536\n");

    // A damaged document named directly, whatever its extension: exit 1, listed with its reason.
    test::writeBytes(dir / "broken.bin", std::vector<std::uint8_t>(cfb::Signature.begin(), cfb::Signature.end()));
    Result failed = compact("-v " + quoted(dir / "broken.bin") + " " + quoted(dir / "sub"));
    EXPECT_EQ(failed.status, 1) << failed.output;
    EXPECT_NE(failed.output.find("Files examined: 2\nCompound documents found: 2\nBytes saved: 512\n"),
              std::string::npos)
        << failed.output;
    EXPECT_NE(
        failed.output.find("not compacted (damaged): " + (dir / "broken.bin").string() + ": root storage open failed"),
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

// A message about a name names it, an empty one included.
TEST(KelvamorCompact, AnEmptyNameIsShownAsEmptyQuotes) {
    Result result = compact("''");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output, "kelvamor-compact: '': no such folder or file\n");
}

TEST(KelvamorCompact, VersionNamesTheProgramAndItsVersion) {
    Result version = compact("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("kelvamor-compact (") + ProgramName + ") " + VersionText + "\n");
}

// ---- The user's language ----

TEST(KelvamorCompact, SpeaksTheLanguageTheEnvironmentAsksFor) {
    test::TempDir dir;
    const fs::path tree = dir / "tree";
    fs::create_directories(tree / "sub");
    test::writeBytes(tree / "a.doc", FixtureDocument::withFreeSectors(3));
    test::writeBytes(tree / "b.xls", FixtureDocument::withFreeSectors(3));
    test::writeBytes(tree / "sub" / "c.doc", FixtureDocument::withFreeSectors(1));
    test::writeBytes(dir / "broken.bin", std::vector<std::uint8_t>(cfb::Signature.begin(), cfb::Signature.end()));

    const std::string german = "Untersuchte Dateien: 3\nGefundene Verbunddokumente: 3\nEingesparte Bytes: 3.584\n"
                               "Probelauf: Kein Dokument wurde geändert.\n";
    const std::string english = "Files examined: 3\nCompound documents found: 3\nBytes saved: 3,584\n"
                                "Dry run: no document was changed.\n";
    const struct {
        const char* environment;
        std::string output;
    } cases[] = {
        {"LANGUAGE=de", german},
        {"LANG=de_DE.UTF-8", german},
        {"LANGUAGE=xx:de_AT LANG=fr_FR.UTF-8", german}, // the first language of the list that is known
        {"LC_ALL=ru_RU.UTF-8 LANG=de_DE.UTF-8",
         "Проверено файлов: 3\nНайдено составных документов: 3\nСэкономлено байт: 3\u00A0584\n"
         "Пробный запуск: ни один документ не изменён.\n"},
        {"LANGUAGE=ja",
         "調べたファイル: 3\n見つかった複合文書: 3\n削減したバイト数: 3,584\n試行: 文書は変更されていません。\n"},
        // Languages without a file fall back to English.
        {"LANGUAGE=tlh LANG=xx_YY.UTF-8", english},
        {"LANGUAGE=pt_BR", english},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        Result dry = compact("--dry-run " + quoted(tree), c.environment);
        EXPECT_EQ(dry.status, 0);
        EXPECT_EQ(dry.output, c.output);
    }

    // A copy of the program without language files beside it speaks English.
    const std::string built = std::getenv("KELVAMOR_COMPACT");
    fs::copy_file(built, dir / "kelvamor-compact");
    ::setenv("KELVAMOR_COMPACT", (dir / "kelvamor-compact").c_str(), 1);
    Result alone = compact("--dry-run " + quoted(tree), "LANGUAGE=de");
    ::setenv("KELVAMOR_COMPACT", built.c_str(), 1);
    EXPECT_EQ(alone.output, english);

    // The failure list and the usage errors too; the report stays in its keywords.
    Result failed = compact("-v --report " + quoted(dir / "report.tsv") + " " + quoted(dir / "broken.bin") + " " +
                                quoted(tree / "sub"),
                            "LANGUAGE=de");
    EXPECT_EQ(failed.status, 1) << failed.output;
    EXPECT_NE(failed.output.find("Eingesparte Bytes: 512\nnicht verkleinert (beschädigt): " +
                                 (dir / "broken.bin").string() + ": root storage open failed"),
              std::string::npos)
        << failed.output;
    const std::string report = readText(dir / "report.tsv");
    EXPECT_NE(report.find("\tdamaged\troot storage open failed"), std::string::npos) << report;
    EXPECT_NE(report.find("#summary\tfiles_examined=2\tcompound_found=2\tbytes_saved=512\t"), std::string::npos);

    Result wrong = compact("--bogus " + quoted(tree), "LANGUAGE=de");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.output, "kelvamor-compact: unbekannte Option „--bogus“\n"
                            "„kelvamor-compact --help“ gibt weitere Informationen.\n");
    Result missing = compact("-t doc --quiet=1 x", "LANGUAGE=xx");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.output, "kelvamor-compact: option --quiet takes no value\n"
                              "Try 'kelvamor-compact --help' for more information.\n");
}

// ---- Lists of documents from other tools ----

// Checks a JSON-lines report with Python's own parser: every line a JSON object, every path (or
// its exact bytes) an existing file. Prints "rows N exact M".
constexpr const char* JsonChecker = R"(import json, os, sys
rows = exact = 0
with open(sys.argv[1], "rb") as report:
    for line in report:
        record = json.loads(line.decode("utf-8", errors="strict"))
        if "summary" in record:
            continue
        rows += 1
        if "path_bytes_hex" in record:
            exact += 1
            name = bytes.fromhex(record["path_bytes_hex"])
            assert name.decode("utf-8", errors="replace") == record["path"], record
        else:
            name = record["path"].encode("utf-8")
        assert os.path.isfile(name), record
print("rows", rows, "exact", exact)
)";

TEST(KelvamorCompact, TakesDocumentsAndFoldersFromLists) {
    test::TempDir dir;
    const fs::path tree = dir / "tree";
    fs::create_directories(tree / "sub dir");
    const std::string odd = std::string("bad\xFF name.doc"); // not UTF-8
    for (const std::string name :
         {"with space.doc", "new\nline.doc", "not listed.doc", "sub dir/inner.doc", odd.c_str()})
        test::writeBytes(tree / name, FixtureDocument::withFreeSectors(1));
    const std::string root = tree.string() + "/";

    // One per line: blanks are part of a name, empty lines are skipped.
    test::writeFileBytes(dir / "lines.txt", root + "with space.doc\n\n" + root + "sub dir\n");
    Result lines = compact("--dry-run --files-from " + quoted(dir / "lines.txt"));
    EXPECT_EQ(lines.status, 0) << lines.output;
    EXPECT_EQ(lines.output.rfind("Files examined: 2\nCompound documents found: 2\nBytes saved: 1,024\n", 0), 0u)
        << lines.output;

    // NUL-separated from standard input, as find -print0 writes it: line breaks and bytes that are
    // not UTF-8 are part of the names. The JSON report of the run holds every name.
    std::string list;
    for (const std::string name : {"with space.doc", "new\nline.doc", "sub dir", odd.c_str()})
        list += root + name + '\0';
    test::writeFileBytes(dir / "nul.list", list);
    Result nul =
        compact("--files-from - -0 --json --report " + quoted(dir / "report.json"), "", quoted(dir / "nul.list"));
    EXPECT_EQ(nul.status, 0) << nul.output;
    EXPECT_EQ(nul.output, "Files examined: 4\nCompound documents found: 4\nBytes saved: 2,048\n");
    EXPECT_EQ(test::readBytes(tree / "not listed.doc"), FixtureDocument::withFreeSectors(1));
    EXPECT_EQ(test::readBytes(tree / "new\nline.doc"), FixtureDocument::minimal());

    const std::string report = readText(dir / "report.json");
    EXPECT_NE(report.find("\"path\":\"" + root + "new\\nline.doc\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"path\":\"" + root + "bad\xEF\xBF\xBD name.doc\",\"path_bytes_hex\":\""), std::string::npos)
        << report;
    EXPECT_NE(report.find("626164ff206e616d652e646f63\""), std::string::npos) << report; // "bad\xFF name.doc"

    // A list naming nothing is a run over nothing; a list that cannot be read or names a missing
    // file is wrong usage, and nothing is touched.
    Result empty = compact("--files-from " + quoted(dir / "lines.txt") + " --files-from=/dev/null -t xls");
    EXPECT_EQ(empty.status, 0) << empty.output;
    Result none = compact("--files-from /dev/null");
    EXPECT_EQ(none.status, 0) << none.output;
    EXPECT_EQ(none.output, "Files examined: 0\nCompound documents found: 0\nBytes saved: 0\n");
    Result unreadable = compact("--files-from " + quoted(dir / "no-such.list"));
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_EQ(unreadable.output,
              "kelvamor-compact: " + (dir / "no-such.list").string() + ": cannot read the list of files\n");
    test::writeFileBytes(dir / "missing.list", root + "not listed.doc\n" + root + "gone.doc\n");
    Result gone = compact("--files-from " + quoted(dir / "missing.list"));
    EXPECT_EQ(gone.status, 2);
    EXPECT_EQ(gone.output, "kelvamor-compact: " + root + "gone.doc: no such folder or file\n");
    EXPECT_EQ(test::readBytes(tree / "not listed.doc"), FixtureDocument::withFreeSectors(1));

    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed; the report was checked here only";
    test::writeFileBytes(dir / "check.py", JsonChecker);
    const std::string command = "python3 " + quoted(dir / "check.py") + " " + quoted(dir / "report.json") + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string checked;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        checked.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << checked;
    EXPECT_EQ(checked, "rows 4 exact 1\n");
}

// ---- Reports, backups, parallel jobs, Ctrl+C ----

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        result.push_back(line.substr(start, tab - start));
    result.push_back(line.substr(start));
    return result;
}

// Every file below a folder with its bytes, by relative path.
std::map<std::string, std::vector<std::uint8_t>> treeContent(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> content;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            content[fs::relative(entry.path(), folder).string()] = test::readBytes(entry.path());
    return content;
}

TEST(KelvamorCompact, TheReportHasARowForEveryStatus) {
    test::TempDir dir;
    const fs::path tree = dir / "tree";
    fs::create_directories(tree / "sub");
    test::writeBytes(tree / "compacted.doc", FixtureDocument::withFreeSectors(3));
    test::writeBytes(tree / "minimal.doc", FixtureDocument::minimal());
    test::writeBytes(tree / "sub" / "locked.doc", FixtureDocument::withFreeSectors(2));
    test::writeBytes(tree / "sub" / ".~lock.locked.doc#", {'x'});
    test::writeBytes(tree / "sub" / "read-only.doc", FixtureDocument::withFreeSectors(2));
    fs::permissions(tree / "sub" / "read-only.doc", fs::perms::owner_read | fs::perms::group_read);
    test::writeBytes(tree / "sub" / "damaged.doc",
                     std::vector<std::uint8_t>(cfb::Signature.begin(), cfb::Signature.end()));
    test::writeBytes(tree / "sub" / "backed-up.doc", FixtureDocument::withFreeSectors(4));
    test::writeBytes(tree / "notes\ttab.doc", {'h', 'i'});
    // An earlier backup of one document: never overwritten, so that document is not compacted.
    fs::create_directories(dir / "backup" / "sub");
    test::writeBytes(dir / "backup" / "sub" / "backed-up.doc", {'o', 'l', 'd'});

    Result run = compact("-t doc --backup " + quoted(dir / "backup") + " --report " + quoted(dir / "report.tsv") + " " +
                         quoted(tree));
    EXPECT_EQ(run.status, 1) << run.output;
    const std::vector<std::string> rows = lines(readText(dir / "report.tsv"));
    ASSERT_EQ(rows.size(), 9u) << readText(dir / "report.tsv");
    EXPECT_EQ(rows.front(), "#path\tcompound\tsize_before\tsize_after\tbytes_saved\tstatus\treason");
    const std::string root = tree.string() + "/";
    const std::map<std::string, std::string> expected = {
        {root + "compacted.doc", "compacted"},
        {root + "minimal.doc", "already minimal"},
        {root + "notes\\ttab.doc", "not compound"},
        {root + "sub/backed-up.doc", "failed"},
        {root + "sub/damaged.doc", "damaged"},
        {root + "sub/locked.doc", "skipped-locked"},
        {root + "sub/read-only.doc", "skipped-read-only"},
    };
    std::map<std::string, std::string> statuses;
    std::vector<std::string> paths;
    for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
        const std::vector<std::string> row = cells(rows[i]);
        ASSERT_EQ(row.size(), 7u) << rows[i];
        statuses[row[0]] = row[5];
        paths.push_back(row[0]);
        if (row[5] == "compacted") {
            EXPECT_EQ(row[1], "yes");
            EXPECT_EQ(row[2], std::to_string(FixtureDocument::withFreeSectors(3).size()));
            EXPECT_EQ(row[3], std::to_string(FixtureDocument::minimal().size()));
            EXPECT_EQ(row[4], "1536");
            EXPECT_EQ(row[6], "");
        }
        if (row[5] == "not compound") {
            EXPECT_EQ(row[1], "no");
        }
        if (row[5] == "failed") {
            EXPECT_NE(row[6].find("backup failed"), std::string::npos) << rows[i];
        }
    }
    EXPECT_EQ(statuses, expected);
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
    EXPECT_EQ(rows.back(), "#summary\tfiles_examined=7\tcompound_found=6\tbytes_saved=1536\tcompacted=1\t"
                           "already_minimal=1\tskipped_locked=1\tskipped_read_only=1\tdamaged=1\tfailed=1\t"
                           "not_compound=1\tchanged_during_compaction=0\tskipped_hard_linked=0\tskipped_owner=0\t"
                           "unreadable=0\tlocked_unread=0\tpath_too_long=0\tunreadable_folder=0\tleftover_removed=0\t"
                           "leftover_kept=0\tdry_run=no\tstopped=no");
    // Backups: those replaced are kept with their relative path; the earlier one is untouched.
    EXPECT_EQ(test::readBytes(dir / "backup" / "compacted.doc"), FixtureDocument::withFreeSectors(3));
    // A document whose copy is byte for byte the same is not replaced, so it needs no backup.
    EXPECT_FALSE(fs::exists(dir / "backup" / "minimal.doc"));
    EXPECT_EQ(readText(dir / "backup" / "sub" / "backed-up.doc"), "old");
    EXPECT_EQ(test::readBytes(tree / "sub" / "backed-up.doc"), FixtureDocument::withFreeSectors(4));
    EXPECT_FALSE(fs::exists(dir / "backup" / "sub" / "damaged.doc"));

    // The same as JSON lines.
    Result json = compact("-t doc --dry-run --json --report " + quoted(dir / "report.json") + " " + quoted(tree));
    const std::vector<std::string> objects = lines(readText(dir / "report.json"));
    ASSERT_EQ(objects.size(), 8u);
    EXPECT_EQ(objects[0], "{\"path\":\"" + root + "compacted.doc\",\"compound\":true,\"size_before\":" +
                              std::to_string(FixtureDocument::minimal().size()) +
                              ",\"size_after\":" + std::to_string(FixtureDocument::minimal().size()) +
                              ",\"bytes_saved\":0,\"status\":\"already minimal\",\"reason\":\"\"}");
    EXPECT_NE(objects[2].find("\"path\":\"" + root + "notes\\ttab.doc\""), std::string::npos) << objects[2];
    EXPECT_EQ(objects.back().rfind("{\"summary\":{\"files_examined\":7,", 0), 0u) << objects.back();
}

TEST(KelvamorCompact, BackupsInsideTheTreeAndJsonWithoutAReportAreRefused) {
    test::TempDir dir;
    for (const std::string& arguments :
         {"--backup " + quoted(dir / "b") + " " + quoted(dir.path()), std::string("--json x")}) {
        SCOPED_TRACE(arguments);
        Result result = compact(arguments);
        EXPECT_EQ(result.status, 2) << result.output;
    }
}

// Times come back to the nanosecond the file system keeps, not cut to 100 ns. (The access time is
// left out: reading the document may move it, as relatime allows.)
TEST(KelvamorCompact, BackupsKeepTheDocumentsTimesToTheNanosecond) {
    test::TempDir dir;
    fs::create_directories(dir / "tree");
    const fs::path document = dir / "tree" / "a.doc";
    test::writeBytes(document, FixtureDocument::withFreeSectors(2));
    const timespec times[2] = {{1600000000, 123456789}, {1500000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, document.c_str(), times, 0), 0);
    Result run = compact("--backup " + quoted(dir / "backup") + " " + quoted(dir / "tree"));
    EXPECT_EQ(run.status, 0) << run.output;
    struct stat backup {};
    ASSERT_EQ(::stat((dir / "backup" / "a.doc").c_str(), &backup), 0);
    EXPECT_EQ(backup.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(backup.st_mtim.tv_nsec, times[1].tv_nsec);
}

// A generated tree: documents of several sizes and seeds in nested folders, one damaged, one not a
// compound file at all.
void makeTree(const fs::path& tree, int documents) {
    for (int i = 0; i < documents; ++i) {
        const fs::path folder = tree / ("d" + std::to_string(i % 5)) / (i % 2 ? "x" : "");
        fs::create_directories(folder);
        test::writeBytes(
            folder / ("doc" + std::to_string(i) + ".doc"),
            FixtureDocument::withFreeSectors(static_cast<unsigned>(i % 7), static_cast<unsigned>(1 + i % 4)));
    }
    test::writeBytes(tree / "d1" / "broken.xls",
                     std::vector<std::uint8_t>(cfb::Signature.begin(), cfb::Signature.end()));
    test::writeBytes(tree / "d2" / "readme.txt", {'h', 'i'});
}

TEST(KelvamorCompact, ParallelJobsGiveTheSameFilesAndReport) {
    test::TempDir dir;
    makeTree(dir / "one", 60);
    fs::copy(dir / "one", dir / "four", fs::copy_options::recursive);
    Result one = compact("--jobs 1 --report " + quoted(dir / "one.tsv") + " " + quoted(dir / "one"));
    Result four = compact("--jobs=4 --report " + quoted(dir / "four.tsv") + " " + quoted(dir / "four"));
    EXPECT_EQ(one.status, 1) << one.output; // the damaged document
    EXPECT_EQ(four.status, one.status);
    EXPECT_EQ(four.output, one.output);
    std::string reportOne = readText(dir / "one.tsv");
    std::string reportFour = readText(dir / "four.tsv");
    for (std::size_t at; (at = reportFour.find("/four/")) != std::string::npos;)
        reportFour.replace(at, 6, "/one/");
    EXPECT_EQ(reportFour, reportOne);
    EXPECT_EQ(lines(reportOne).size(), 64u);
    EXPECT_EQ(treeContent(dir / "four"), treeContent(dir / "one"));
}

// A point inside a run where the test build of kelvamor-compact holds it (see StopLatch.cpp).
enum class StopPoint { Copy, Verify, Flush };

const char* latchName(StopPoint point) {
    switch (point) {
    case StopPoint::Copy:
        return "copy";
    case StopPoint::Verify:
        return "verify";
    case StopPoint::Flush:
        return "flush";
    }
    return "";
}

std::size_t lineCount(const fs::path& file) {
    if (!fs::exists(file))
        return 0;
    const std::string text = readText(file);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Polls until done() holds or the child ends or the deadline passes; false unless done() held.
bool pollChild(pid_t pid, int& status, bool& ended, std::chrono::seconds limit, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        if (!ended && ::waitpid(pid, &status, WNOHANG) == pid)
            ended = true;
        if (ended)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// Runs the latched kelvamor-compact with arguments, held at point; once it is held there, sends
// it `signal` `times` times, each after the one before was handled, and returns its exit status.
// Every wait has a deadline; a run that outlives the last one is killed and fails the test.
int interruptedRun(const std::vector<std::string>& arguments, const fs::path& announcement, StopPoint point, int signal,
                   int times) {
    const char* program = std::getenv("KELVAMOR_COMPACT_LATCHED");
    if (!program) {
        ADD_FAILURE() << "KELVAMOR_COMPACT_LATCHED is not set";
        return -1;
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("KELVAMOR_LATCH_", 0) != 0)
            environment.emplace_back(*entry);
    environment.push_back(std::string("KELVAMOR_LATCH_AT=") + latchName(point));
    environment.push_back("KELVAMOR_LATCH_FILE=" + announcement.string());
    environment.push_back("KELVAMOR_LATCH_SIGNALS=" + std::to_string(times));
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&actions, descriptor, "/dev/null", descriptor ? O_WRONLY : O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return -1;
    }

    int status = 0;
    bool ended = false;
    if (!pollChild(pid, status, ended, std::chrono::seconds(60), [&] { return lineCount(announcement) >= 1; })) {
        ADD_FAILURE() << (ended ? "the run ended before it reached the latch" : "the run did not reach the latch");
    } else {
        for (int i = 1; i <= times; ++i) {
            if (ended) {
                ADD_FAILURE() << "the run ended before signal " << i << " of " << times;
                break;
            }
            ::kill(pid, signal);
            if (!pollChild(pid, status, ended, std::chrono::seconds(30),
                           [&] { return lineCount(announcement) >= 1u + static_cast<std::size_t>(i); })) {
                ADD_FAILURE() << "signal " << i << " of " << times << " was not handled";
                break;
            }
        }
    }
    if (!ended && !pollChild(pid, status, ended, std::chrono::seconds(60), [&] { return ended; })) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "the run did not end after it was stopped";
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ctrl+C once stops after the documents in hand; Ctrl+C twice, SIGTERM and SIGHUP (the terminal
// closed) give them up at once. Each is sent while the run is held in the middle of copying a
// document, of reading a new file back, and of flushing a batch of new files before they are
// swapped in. Every way, each document is byte for byte its original or its compacted form, no
// temporary file remains beside the documents or the report, the report is written and says the
// run stopped, and the exit status is 130.
TEST(KelvamorCompact, StoppedRunsLeaveEveryDocumentWholeAndExitWith130) {
    test::TempDir dir;
    // The documents and their compacted forms, from a run that was not stopped.
    const fs::path compactedForms = dir / "compacted";
    fs::create_directories(compactedForms);
    std::map<std::string, std::vector<std::uint8_t>> originals;
    for (unsigned i = 0; i < 6; ++i) {
        const std::string name = "doc" + std::to_string(i) + ".doc";
        originals[name] = FixtureDocument::large((256u << 10) + 4096 * i, i + 1);
        test::writeBytes(compactedForms / name, originals[name]);
    }
    const Result whole = compact(quoted(compactedForms));
    ASSERT_EQ(whole.status, 0) << whole.output;
    const auto compacted = treeContent(compactedForms);
    for (const auto& [name, bytes] : originals)
        ASSERT_LT(compacted.at(name).size(), bytes.size()) << name;

    // How many documents end compacted, where the stop decides it: with one job the document held
    // is the first, so a stop finishes just that one and giving up leaves every document as it was;
    // with two, the other job may have done any number by the time the signal comes; a batch
    // whose flush has begun is swapped in.
    struct Count {
        int least;
        int most;
    };
    const int all = static_cast<int>(originals.size());
    const Count one{1, 1}, none{0, 0}, some{1, all}, any{0, all};
    const struct {
        StopPoint point;
        int signal;
        int times;
        int jobs;
        Count compacted;
    } cases[] = {
        {StopPoint::Copy, SIGINT, 1, 1, one},    {StopPoint::Copy, SIGINT, 2, 2, any},
        {StopPoint::Copy, SIGTERM, 1, 1, none},  {StopPoint::Copy, SIGHUP, 1, 2, any},
        {StopPoint::Verify, SIGINT, 1, 1, one},  {StopPoint::Verify, SIGINT, 1, 2, some},
        {StopPoint::Verify, SIGINT, 2, 1, none}, {StopPoint::Verify, SIGTERM, 1, 2, any},
        {StopPoint::Verify, SIGHUP, 1, 1, none}, {StopPoint::Flush, SIGINT, 1, 1, some},
        {StopPoint::Flush, SIGINT, 2, 2, any},   {StopPoint::Flush, SIGTERM, 1, 1, any},
        {StopPoint::Flush, SIGHUP, 1, 2, any},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("at ") + latchName(c.point) + ", jobs " + std::to_string(c.jobs) + ", " +
                     ::strsignal(c.signal) + " " + std::to_string(c.times) + " times");
        const fs::path run = dir / ("run" + std::to_string(index++));
        const fs::path documents = run / "documents";
        fs::create_directories(documents);
        fs::create_directories(run / "out");
        for (const auto& [name, bytes] : originals)
            test::writeBytes(documents / name, bytes);
        const int status = interruptedRun(
            {"--jobs", std::to_string(c.jobs), "--report", (run / "out" / "report.tsv").string(), documents.string()},
            run / "latch", c.point, c.signal, c.times);
        EXPECT_EQ(status, 130);
        std::vector<std::string> expectedNames;
        int compactedNow = 0;
        for (const auto& [name, bytes] : originals) {
            expectedNames.push_back(name);
            const auto now = test::readBytes(documents / name);
            EXPECT_TRUE(now == bytes || now == compacted.at(name)) << name << " is neither its original nor compacted";
            compactedNow += now == compacted.at(name) ? 1 : 0;
        }
        EXPECT_GE(compactedNow, c.compacted.least);
        EXPECT_LE(compactedNow, c.compacted.most);
        EXPECT_EQ(test::folderNames(documents), expectedNames) << "a temporary file was left behind";
        EXPECT_EQ(test::folderNames(run / "out"), std::vector<std::string>{"report.tsv"});
        const std::string report = readText(run / "out" / "report.tsv");
        EXPECT_NE(report.find("\tstopped=yes"), std::string::npos) << report;
        EXPECT_NE(report.find("\tcompacted=" + std::to_string(compactedNow) + "\t"), std::string::npos)
            << "the report does not count the documents compacted: " << report;
    }
}

// Places for the report and the backups that would destroy or disturb what the run works on are
// refused before anything is done: exit status 2, a message, every document as it was.
TEST(KelvamorCompact, OutputPlacesThatWouldHarmTheRunAreRefused) {
    test::TempDir dir;
    const fs::path tree = dir / "tree";
    fs::create_directories(tree / "sub");
    test::writeBytes(tree / "a.doc", FixtureDocument::withFreeSectors(2));
    test::writeBytes(tree / "sub" / "b.doc", FixtureDocument::withFreeSectors(2));
    test::writeBytes(tree / "sub" / "old report.tsv", {'o', 'l', 'd'});
    test::writeBytes(dir / "outside.doc", FixtureDocument::withFreeSectors(1));
    test::writeBytes(dir / "notes.txt", {'h', 'i'});
    const std::string t = quoted(tree);
    const std::string cannotWrite =
        "kelvamor-compact: " + (dir / "no-such" / "r.tsv").string() + ": cannot write the report\n";
    const struct {
        std::string arguments;
        std::string message; // empty: the run goes ahead
    } cases[] = {
        {"--report " + quoted(dir / "outside.doc") + " " + t,
         (dir / "outside.doc").string() + " is a compound document; the report would overwrite it"},
        {"--report " + quoted(tree / "a.doc") + " -t xls " + t,
         (tree / "a.doc").string() + " is a compound document; the report would overwrite it"},
        {"--report " + quoted(tree / "sub" / "old report.tsv") + " " + t,
         "the report " + (tree / "sub" / "old report.tsv").string() +
             " would be examined by this run; write it outside the folders and documents being compacted"},
        {"--report " + quoted(tree / "sub" / ".." / "new.tsv") + " " + t,
         "the report " + (tree / "sub" / ".." / "new.tsv").string() +
             " would be examined by this run; write it outside the folders and documents being compacted"},
        {"--report " + quoted(dir / "notes.txt") + " " + quoted(dir / "notes.txt"),
         "the report " + (dir / "notes.txt").string() +
             " would be examined by this run; write it outside the folders and documents being compacted"},
        {"--backup " + quoted(dir / "notes.txt") + " " + t,
         "the backup folder " + (dir / "notes.txt").string() + " exists and is not a folder"},
        {"--backup " + quoted(tree / "sub" / "keep") + " " + t, "the backup folder " +
                                                                    (tree / "sub" / "keep").string() + " lies inside " +
                                                                    tree.string() + ", which is compacted"},
        {"--report " + quoted(dir / "no-such" / "r.tsv") + " " + t, "cannot write"},
        // Where the run cannot reach: another type, no subfolders, outside the tree.
        {"-t xls --report " + quoted(tree / "r.tsv") + " " + t, ""},
        {"-n --report " + quoted(tree / "sub" / "new report.tsv") + " " + t, ""},
        {"--dry-run --report " + quoted(dir / "notes.txt") + " " + quoted(tree / "a.doc"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Result result = compact("--dry-run " + c.arguments);
        if (c.message.empty()) {
            EXPECT_NE(result.status, 2) << result.output;
            continue;
        }
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.output, c.message == "cannot write" ? cannotWrite : "kelvamor-compact: " + c.message + "\n");
    }
    // Nothing was written or changed by the refused runs.
    EXPECT_EQ(test::readBytes(dir / "outside.doc"), FixtureDocument::withFreeSectors(1));
    EXPECT_EQ(readText(tree / "sub" / "old report.tsv"), "old");
    EXPECT_FALSE(fs::exists(tree / "new.tsv"));
    EXPECT_FALSE(fs::exists(tree / "sub" / "keep"));
    // A real run with a refused report touches no document either.
    Result refused = compact("--report " + quoted(tree / "sub" / "old report.tsv") + " " + t);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(test::readBytes(tree / "a.doc"), FixtureDocument::withFreeSectors(2));
}

using test::WorkingFolder;

// Relative names work as given, bare ones included, and one document reached by five ways (named
// twice, by its folder, through a link beside it, spelled with "." and "..") is examined once: one
// line, one row, one backup, exit 0.
TEST(KelvamorCompact, RelativeNamesWorkAndADocumentReachedFiveWaysIsExaminedOnce) {
    test::TempDir dir;
    fs::create_directories(dir / "op" / "sub");
    test::writeBytes(dir / "op" / "a.doc", FixtureDocument::withFreeSectors(3));
    fs::create_symlink("a.doc", dir / "op" / "link.doc");
    test::writeFileBytes(dir / "list", "./op/a.doc\nop/sub/../a.doc\n");
    const WorkingFolder here(dir.path());
    for (const std::string jobs : {"-j1", "-j2"}) {
        SCOPED_TRACE(jobs);
        test::writeBytes(dir / "op" / "a.doc", FixtureDocument::withFreeSectors(3));
        fs::remove_all(dir / "bk");
        Result run =
            compact(jobs + " -v --report t0.rep --backup bk op/a.doc op/a.doc op op/link.doc --files-from list");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "Files examined: 1\nCompound documents found: 1\nBytes saved: 1,536\n");
        EXPECT_EQ(test::readBytes(dir / "op" / "a.doc"), FixtureDocument::minimal());
        EXPECT_EQ(test::readBytes(dir / "bk" / "a.doc"), FixtureDocument::withFreeSectors(3));
        const std::string report = readText(dir / "t0.rep");
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 3) << report; // heading, one row, summary
        EXPECT_NE(report.find("op/a.doc\tyes\t"), std::string::npos) << report;
    }
    // A bare backup folder name for a bare document name.
    fs::remove_all(dir / "bk");
    test::writeBytes(dir / "b.doc", FixtureDocument::withFreeSectors(1));
    Result bare = compact("--backup bk --report t1.rep b.doc");
    EXPECT_EQ(bare.status, 0) << bare.output;
    EXPECT_EQ(test::readBytes(dir / "bk" / "b.doc"), FixtureDocument::withFreeSectors(1));
    EXPECT_TRUE(fs::exists(dir / "t1.rep"));
}

// -v shows names and reasons with control characters escaped as the report writes them, so that
// a name holding ESC, BEL or a line break cannot steer the terminal or forge a line.
TEST(KelvamorCompact, FailureListEscapesControlCharacters) {
    test::TempDir dir;
    const std::string name = "evil\x1B[2J\a\nnot compacted (damaged): fake.doc";
    test::writeBytes(dir / name, std::vector<std::uint8_t>(cfb::Signature.begin(), cfb::Signature.end()));
    Result result = compact("-q -v " + quoted(dir.path()));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "not compacted (damaged): " + dir.path().string() +
                                 "/evil\\x1B[2J\\x07\\nnot compacted (damaged): fake.doc: root storage open failed: "
                                 "The file's header is not a valid compound file header (Invalid header (the file "
                                 "holds 8 of the header's 512 bytes))\n")
        << result.output;
}

// ---- Every file accounted for ----

// A user other than the superuser, for the cases that the superuser would pass straight through
// (it reads every file and may give files away): the tests' own user when they do not run as root,
// else "nobody" through setpriv. Empty when root cannot make one (no such user, no setpriv, or that
// user cannot run the program).
struct OrdinaryUser {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string prefix;    // the command that runs kelvamor-compact as that user
    bool underRoot = true; // the tests run as root: they can give files to that user and to others
};

std::optional<OrdinaryUser> ordinaryUser() {
    if (::geteuid() != 0)
        return OrdinaryUser{::geteuid(), ::getegid(), {}, false};
    const passwd* entry = ::getpwnam("nobody");
    if (entry == nullptr || entry->pw_uid == 0 || std::system("command -v setpriv >/dev/null 2>&1") != 0)
        return std::nullopt;
    OrdinaryUser user{entry->pw_uid, entry->pw_gid, {}, true};
    user.prefix =
        "setpriv --reuid=" + std::to_string(user.uid) + " --regid=" + std::to_string(user.gid) + " --clear-groups --";
    // The program must be within that user's reach (a build below /root is not).
    if (compact("--version", user.prefix).status != 0)
        return std::nullopt;
    return user;
}

// A chain of folders whose full path is longer than the system allows, made and removed through
// descriptors (a path that long cannot be named in one call). Returns the first folder below base.
class OverlongFolder {
public:
    explicit OverlongFolder(const fs::path& base) : base_(base) {
        int folder = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
        for (int depth = 0; depth < 24 && folder >= 0; ++depth) { // 24 * 201 bytes > PATH_MAX
            ::mkdirat(folder, name_.c_str(), 0755);
            const int inner = ::openat(folder, name_.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(folder);
            folder = inner;
        }
        if (folder >= 0) {
            const auto bytes = FixtureDocument::withFreeSectors(1);
            const int file = ::openat(folder, "deep.doc", O_WRONLY | O_CREAT, 0644);
            if (file >= 0 && ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()))
                made_ = true;
            ::close(file);
            ::close(folder);
        }
    }
    ~OverlongFolder() { removeBelow(::open(base_.c_str(), O_RDONLY | O_DIRECTORY)); }
    bool made() const { return made_; }
    fs::path top() const { return base_ / name_; }

private:
    // Removes the chain below folder and closes it.
    void removeBelow(int folder) {
        if (folder < 0)
            return;
        const int inner = ::openat(folder, name_.c_str(), O_RDONLY | O_DIRECTORY);
        if (inner >= 0) {
            ::unlinkat(inner, "deep.doc", 0);
            removeBelow(inner);
            ::unlinkat(folder, name_.c_str(), AT_REMOVEDIR);
        }
        ::close(folder);
    }

    fs::path base_;
    std::string name_ = std::string(200, 'd');
    bool made_ = false;
};

// Each way a file or folder can escape being compacted gets its own status in the report and a
// line in -v, and makes the exit status 1; the counts keep their meaning (a file whose signature
// was not read is examined but not found). Cases that need an ordinary user run as "nobody" and
// are skipped where the machine cannot make one.
TEST(KelvamorCompact, EveryFileIsAccountedFor) {
    const std::optional<OrdinaryUser> user = ordinaryUser();
    test::TempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const auto original = FixtureDocument::withFreeSectors(2);
    struct Case {
        const char* what;
        bool asOrdinaryUser;
        bool needsRoot; // to make a file that belongs to someone else
        // Makes the case in its folder (owned by the user it runs as); returns the path that the
        // report names, or empty to skip the case.
        std::function<fs::path(const fs::path&)> make;
        const char* status;  // in the report
        const char* listed;  // the -v line's beginning, or empty for none
        const char* summary; // the start of the #summary row
        int exitStatus;
        bool documentKept; // the file named is byte for byte as it was
    };
    const auto own = [&](const fs::path& path) {
        if (user && user->underRoot)
            ::chown(path.c_str(), user->uid, user->gid);
    };
    const std::vector<Case> cases = {
        {"a document of another owner, writable by all", true, true,
         [&](const fs::path& folder) {
             test::writeBytes(folder / "theirs.doc", original);
             ::chmod((folder / "theirs.doc").c_str(), 0666); // stays root's
             return folder / "theirs.doc";
         },
         "skipped-owner", "not compacted (owner not kept): ", "files_examined=1\tcompound_found=1\tbytes_saved=0", 1,
         true},
        {"an own document in a group the user is not in", true, true,
         [&](const fs::path& folder) {
             test::writeBytes(folder / "group.doc", original);
             own(folder / "group.doc");
             ::chown((folder / "group.doc").c_str(), static_cast<uid_t>(-1), 0);
             ::chmod((folder / "group.doc").c_str(), 0664);
             return folder / "group.doc";
         },
         "skipped-owner", "not compacted (owner not kept): ", "files_examined=1\tcompound_found=1\tbytes_saved=0", 1,
         true},
        {"a folder that cannot be listed", true, false,
         [&](const fs::path& folder) {
             fs::create_directory(folder / "closed");
             test::writeBytes(folder / "closed" / "inside.doc", original);
             ::chmod((folder / "closed").c_str(), 0); // and root's when run as root
             return folder / "closed";
         },
         "unreadable folder", "not examined (unreadable folder): ", "files_examined=0\tcompound_found=0\tbytes_saved=0",
         1, false},
        {"a file that cannot be read", true, false,
         [&](const fs::path& folder) {
             test::writeBytes(folder / "secret.doc", original);
             ::chmod((folder / "secret.doc").c_str(), 0200); // stays root's
             return folder / "secret.doc";
         },
         "unreadable", "not examined (unreadable): ", "files_examined=1\tcompound_found=0\tbytes_saved=0", 1, true},
        {"a document another instance holds", false, false,
         [&](const fs::path& folder) {
             test::writeBytes(folder / "held.doc", original);
             return folder / "held.doc";
         },
         "locked-unread", "not examined (locked, not read): ", "files_examined=1\tcompound_found=0\tbytes_saved=0", 1,
         true},
        {"a folder whose path is too long", false, false, [](const fs::path&) { return fs::path(); }, // made below
         "path too long", "not examined (path too long): ", "files_examined=0\tcompound_found=0\tbytes_saved=0", 1,
         false},
        {"an own document, as an ordinary user", true, false,
         [&](const fs::path& folder) {
             test::writeBytes(folder / "mine.doc", original);
             own(folder / "mine.doc");
             return folder / "mine.doc";
         },
         "compacted", "", "files_examined=1\tcompound_found=1\tbytes_saved=1024", 0, false},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(c.what);
        if ((c.asOrdinaryUser && !user) || (c.needsRoot && !(user && user->underRoot))) {
            std::printf("[  SKIPPED ] %s: needs root, to make files of other users or to run as nobody\n", c.what);
            continue;
        }
        const fs::path folder = dir / ("case" + std::to_string(index));
        fs::create_directory(folder);
        own(folder);
        fs::path named = c.make(folder);
        std::optional<OverlongFolder> overlong;
        if (named.empty()) {
            overlong.emplace(folder);
            ASSERT_TRUE(overlong->made());
            named = overlong->top();
        }
        int held = -1;
        if (std::string(c.status) == "locked-unread") {
            held = ::open(named.c_str(), O_RDONLY);
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        }
        const fs::path report = folder / "report.tsv";
        const std::string command = "-v -t doc --report " + quoted(report) + " " + quoted(folder);
        Result run = compact(command, c.asOrdinaryUser ? user->prefix : "");
        if (held >= 0)
            ::close(held);
        EXPECT_EQ(run.status, c.exitStatus) << run.output;
        const std::string listed = std::string(c.listed) + named.string();
        if (*c.listed)
            EXPECT_NE(run.output.find(listed), std::string::npos) << run.output;
        else
            EXPECT_EQ(run.output.find("not "), std::string::npos) << run.output;
        // One row for the file or folder named; for a chain of folders too long to reach, the
        // first folder that cannot be listed.
        const std::string text = readText(report);
        std::vector<std::string> rows;
        for (const std::string& line : lines(text))
            if (line.rfind(named.string(), 0) == 0)
                rows.push_back(line);
        ASSERT_EQ(rows.size(), 1u) << text;
        EXPECT_EQ(cells(rows[0])[5], c.status) << rows[0];
        EXPECT_NE(text.find("#summary\t" + std::string(c.summary)), std::string::npos) << text;
        if (c.documentKept) {
            fs::permissions(named, fs::perms::owner_read, fs::perm_options::add); // the unreadable one
            EXPECT_EQ(test::readBytes(named), original);
        }
        if (std::string(c.status) == "skipped-owner") {
            struct stat info {};
            ::stat(named.c_str(), &info);
            EXPECT_EQ(info.st_uid, std::string(c.what).find("another owner") != std::string::npos ? 0u : user->uid);
            EXPECT_EQ(info.st_gid, 0u);
        }
    }
}

// Times taken from the file system come back with its own precision, not cut to 100 ns.
TEST(KelvamorCompact, DocumentsKeepTheirTimesToTheNanosecond) {
    test::TempDir dir;
    const fs::path document = dir / "a.doc";
    test::writeBytes(document, FixtureDocument::withFreeSectors(2));
    const timespec times[2] = {{1600000000, 123456789}, {1500000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, document.c_str(), times, 0), 0);
    Result run = compact(quoted(dir.path()));
    EXPECT_EQ(run.status, 0) << run.output;
    struct stat info {};
    ASSERT_EQ(::stat(document.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, static_cast<off_t>(FixtureDocument::minimal().size()));
    EXPECT_EQ(info.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(info.st_mtim.tv_nsec, times[1].tv_nsec);
    EXPECT_EQ(info.st_atim.tv_sec, times[0].tv_sec);
    EXPECT_EQ(info.st_atim.tv_nsec, times[0].tv_nsec);
}

} // namespace
} // namespace kelvamor
