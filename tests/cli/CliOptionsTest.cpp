/*
 * Tests the command-line layer. ParseCliOptions turns an argument list into CliOptions, or throws
 * ECliUsageError carrying a user-facing message. The file also checks the version and usage texts,
 * the splitting of file-list bytes by SplitFileList, and that the built-in English texts match the
 * English language file. The defaults observed are: subfolders on, verification on, one job,
 * document type 0, and no report or list.
 */
#include "cli/CliOptions.h"
#include "cli/CliTexts.h"
#include "cli/FileList.h"
#include "runtime/Version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace kelvamor {
namespace {

TEST(CliOptions, ReadsPathsTypesAndSwitches) {
    // One path alone gives every default: type 0, subfolders included, one job, verification on.
    const CliOptions defaults = ParseCliOptions({"folder"});
    EXPECT_EQ(defaults.Paths, std::vector<std::string>{"folder"});
    EXPECT_EQ(defaults.DocumentType, 0);
    EXPECT_TRUE(defaults.IncludeSubfolders);
    EXPECT_FALSE(defaults.DryRun || defaults.Quiet || defaults.ListFailures || defaults.Help || defaults.Version);
    EXPECT_TRUE(defaults.FileLists.empty());
    EXPECT_FALSE(defaults.NullSeparated);

    // -n switches subfolders off and -v sets ListFailures, not Version. After "--", "-odd name" is
    // taken as a path.
    const CliOptions all = ParseCliOptions({"-n", "--dry-run", "a", "-q", "-v", "--type=xls", "--", "-odd name"});
    EXPECT_EQ(all.Paths, (std::vector<std::string>{"a", "-odd name"}));
    EXPECT_EQ(all.DocumentType, 2);
    EXPECT_FALSE(all.IncludeSubfolders);
    EXPECT_TRUE(all.DryRun && all.Quiet && all.ListFailures);

    const struct {
        const char* value;
        int index;
    } types[] = {{"0", 0}, {"8", 8}, {"all", 0}, {"*.*", 0}, {"doc", 1}, {".PPT", 3}, {"*.mpp", 4}, {"wpd", 8}};
    for (const auto& t : types) {
        SCOPED_TRACE(t.value);
        EXPECT_EQ(ParseCliOptions({"-t", t.value, "x"}).DocumentType, t.index);
    }
    EXPECT_TRUE(ParseCliOptions({"--help"}).Help);

    const CliOptions run =
        ParseCliOptions({"--no-verify", "--backup", "b", "--report=r.tsv", "--json", "-j", "4", "x"});
    EXPECT_FALSE(run.Verify);
    EXPECT_EQ(run.BackupFolder, "b");
    EXPECT_EQ(run.ReportFile, "r.tsv");
    EXPECT_TRUE(run.JsonReport);
    EXPECT_EQ(run.Jobs, 4);
    EXPECT_TRUE(defaults.Verify);
    EXPECT_EQ(defaults.Jobs, 1);
}

// The GNU forms: bundles, attached values, abbreviations, "=" values, "--", options after paths.
TEST(CliOptions, AcceptsTheGnuForms) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> paths;
        bool quiet, subfolders, dryRun, listFailures, version;
        int type, jobs;
    };
    // Field order: arguments, paths, quiet, subfolders, dryRun, listFailures, version, type, jobs.
    // In "-dqj4", j takes the rest of the bundle, 4. In "-ntdoc", t takes "doc".
    const Case cases[] = {
        // bundled short options, a value attached to the last of a bundle or as the next argument
        {{"-qnv", "x"}, {"x"}, true, false, false, true, false, 0, 1},
        {{"-dqj4", "x"}, {"x"}, true, true, true, false, false, 0, 4},
        {{"-ntdoc", "x"}, {"x"}, false, false, false, false, false, 1, 1},
        {{"-qt", "xls", "x"}, {"x"}, true, true, false, false, false, 2, 1},
        // unambiguous abbreviations, with "=" or the next argument as the value
        {{"--dry", "--qu", "--no-s", "x"}, {"x"}, true, false, true, false, false, 0, 1},
        {{"--ty=ppt", "--jo", "3", "--list", "x"}, {"x"}, false, true, false, true, false, 3, 3},
        {{"--type", "doc", "--jobs=2", "x"}, {"x"}, false, true, false, false, false, 1, 2},
        // options after and between paths; "--" ends them; "-" alone is a path
        {{"a", "-q", "b", "--", "-n"}, {"a", "b", "-n"}, true, true, false, false, false, 0, 1},
        {{"-", "-d"}, {"-"}, false, true, true, false, false, 0, 1},
        // --version needs no path; abbreviated too
        {{"--version"}, {}, false, true, false, false, true, 0, 1},
        {{"--vers"}, {}, false, true, false, false, true, 0, 1},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& argument : c.arguments)
            trace += argument + " ";
        SCOPED_TRACE(trace);
        const CliOptions options = ParseCliOptions(c.arguments);
        EXPECT_EQ(options.Paths, c.paths);
        EXPECT_EQ(options.Quiet, c.quiet);
        EXPECT_EQ(options.IncludeSubfolders, c.subfolders);
        EXPECT_EQ(options.DryRun, c.dryRun);
        EXPECT_EQ(options.ListFailures, c.listFailures);
        EXPECT_EQ(options.Version, c.version);
        EXPECT_EQ(options.DocumentType, c.type);
        EXPECT_EQ(options.Jobs, c.jobs);
    }
}

TEST(CliOptions, ReadsFileListsWithoutAnyPath) {
    const CliOptions list = ParseCliOptions({"--files-from", "list.txt"});
    EXPECT_TRUE(list.Paths.empty());
    EXPECT_EQ(list.FileLists, std::vector<std::string>{"list.txt"});
    EXPECT_FALSE(list.NullSeparated);

    const CliOptions nul = ParseCliOptions({"--files-from=-", "-0", "extra", "--files", "second"});
    EXPECT_EQ(nul.FileLists, (std::vector<std::string>{"-", "second"}));
    EXPECT_EQ(nul.Paths, std::vector<std::string>{"extra"});
    EXPECT_TRUE(nul.NullSeparated);
    EXPECT_TRUE(ParseCliOptions({"-q0", "--files-from", "-"}).NullSeparated);
    EXPECT_TRUE(ParseCliOptions({"--null", "--files-from", "-"}).NullSeparated);
}

// Options come in any place whatever POSIXLY_CORRECT says, as they always did.
TEST(CliOptions, OptionsAfterPathsCountUnderPosixlyCorrect) {
    // putenv keeps the pointer it is given rather than a copy, so the strings need static storage.
    static char set[] = "POSIXLY_CORRECT=1";
    static char empty[] = "POSIXLY_CORRECT=";
    ::putenv(set);
    const CliOptions options = ParseCliOptions({"x", "-q"});
    ::putenv(empty);
    EXPECT_EQ(options.Paths, std::vector<std::string>{"x"});
    EXPECT_TRUE(options.Quiet);
}

TEST(CliOptions, RefusesWrongUsage) {
    // The refused forms are: no path; a missing or empty value; a type outside 0..8 or an unknown
    // extension; jobs outside 1..64 or not a plain number; a value given to a switch; --json or -0
    // without what they depend on; and an ambiguous prefix.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"-t"},
        {"-t", "9", "x"},
        {"-t", "docx", "x"},
        {"--type", "-1", "x"},
        {"--type="},
        {"--bogus", "x"},
        {"--quiet=yes", "x"},
        {"--qu=yes", "x"},
        {"-qX", "x"},
        {"--jobs", "0", "x"},
        {"--jobs", "-2", "x"},
        {"--jobs", "65", "x"},
        {"--jobs", "two", "x"},
        {"--jobs", "3x", "x"},
        {"-j", "x"},
        {"x", "--jobs"},
        {"x", "-qj"},
        {"x", "--backup"},
        {"x", "--backup="},
        {"x", "--report"},
        {"x", "--files-from"},
        {"--json", "x"}, // JSON of what? there is no report
        {"-0", "x"},     // NUL-separated what? there is no list
        {"--no", "x"},   // --no-subfolders or --no-verify
        {"--j=2", "x"},  // --jobs or --json
        {"--n", "x"},    // --no-subfolders, --no-verify or --null
    };
    for (const auto& arguments : wrong) {
        // The trace shows the first and last arguments, enough to tell the cases apart.
        SCOPED_TRACE(arguments.empty() ? "" : arguments.front() + " " + arguments.back());
        EXPECT_THROW(ParseCliOptions(arguments), ECliUsageError);
    }
}

// Returns the refusal message, or "(accepted)" when parsing succeeds, so a wrongly accepted line
// shows up in the EXPECT_EQ output.
std::string refusal(const std::vector<std::string>& arguments) {
    try {
        ParseCliOptions(arguments);
    } catch (const ECliUsageError& error) {
        return error.Message;
    }
    return "(accepted)";
}

// The messages name what was wrong as the user wrote it (without language files: English).
TEST(CliOptions, UsageErrorsSayWhatIsWrong) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--bogus=1", "x"}, "unknown option \"--bogus=1\""},
        {{"-qXn", "x"}, "unknown option \"-X\""},
        {{"--qu=yes", "x"}, "option --quiet takes no value"},
        {{"--no", "x"}, "option \"--no\" is ambiguous; possibilities: --no-subfolders, --no-verify"},
        {{"--j=2", "x"}, "option \"--j\" is ambiguous; possibilities: --jobs, --json"},
        {{"x", "-qj"}, "option -j needs a number"},
        {{"x", "--jo"}, "option --jobs needs a number"},
        {{"x", "--backup", ""}, "option --backup needs a folder"},
        {{"x", "--files-from"}, "option --files-from needs a file name"},
        {{"-t"}, "option -t needs a document type"},
        {{"--type=docx", "x"}, "unknown document type \"docx\" (0 to 8, or an extension)"},
        {{"-j65", "x"}, "job count \"65\" is not a number from 1 to 64"},
        {{"-q"}, "no folder or document given"},
        {{"-0", "x"}, "--null needs --files-from FILE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(refusal(c.arguments), c.message);
    }
    // A refusal in the middle of a bundle leaves nothing behind for the next command line.
    EXPECT_EQ(refusal({"-dXq", "x"}), "unknown option \"-X\"");
    // Neither the d nor the q from the refused bundle may carry over into this parse. Only the -n
    // given here applies.
    const CliOptions next = ParseCliOptions({"y", "-n"});
    EXPECT_EQ(next.Paths, std::vector<std::string>{"y"});
    EXPECT_FALSE(next.Quiet || next.DryRun);
    EXPECT_FALSE(next.IncludeSubfolders);
}

TEST(CliOptions, VersionComesFromTheProgramsVersion) {
    // The expected line is "kelvamor-compact (", ProgramName, ") ", VersionText and a newline.
    EXPECT_EQ(CliVersionText(), std::string("kelvamor-compact (") + ProgramName + ") " + VersionText + "\n");
    EXPECT_NE(CliUsageText().find("--version"), std::string::npos);
    EXPECT_NE(CliUsageText().find("path_bytes_hex"), std::string::npos);
}

TEST(FileList, SplitsAtTheSeparatorOnlyAndSkipsEmptyEntries) {
    using namespace std::string_literals;
    // Only the chosen separator splits entries, and empty entries are dropped. In newline mode a
    // NUL byte stays inside the name.
    const struct {
        std::string bytes;
        char separator;
        std::vector<std::string> entries;
    } cases[] = {
        {"", '\n', {}},
        {"a\nb", '\n', {"a", "b"}},                                    // the last line may lack its break
        {"\n a b \n\n\tc\r\n", '\n', {" a b ", "\tc\r"}},              // blanks, tabs and CR are name bytes
        {"one\0two\nlines\0\0-\0"s, '\0', {"one", "two\nlines", "-"}}, // find -print0
        {"no\0nul\n"s, '\n', {"no\0nul"s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(SplitFileList(c.bytes, c.separator), c.entries);
    }
}

// The English language file says what the program says when there is no language file.
TEST(CliTexts, EnglishFileMatchesTheBuiltInTexts) {
    // KELVAMOR_SOURCE_DIR must be defined at build time so the test can find the language source
    // file.
    std::ifstream file(std::filesystem::path(KELVAMOR_SOURCE_DIR) / "resources/Languages/sources/English.txt");
    ASSERT_TRUE(file);
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(file, line);) {
        const std::size_t equals = line.find('=');
        // The value starts two characters after '=' and drops the last character: for a="b", size
        // 5 and '=' at 1, substr(3, 1) gives b. Lines with at most one character after '=' are
        // skipped.
        if (equals != std::string::npos && line.size() > equals + 2)
            values[line.substr(0, equals)] = line.substr(equals + 2, line.size() - equals - 3);
    }
    for (const CliBuiltInText& text : CliBuiltInTexts) {
        SCOPED_TRACE(std::string(text.Key));
        // operator[] yields an empty string for a key the file lacks, so a missing key fails as a
        // mismatch.
        EXPECT_EQ(values[std::string(text.Key)], text.English);
    }
}

} // namespace
} // namespace kelvamor
