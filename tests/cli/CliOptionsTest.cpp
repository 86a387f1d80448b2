#include "cli/CliOptions.h"

#include <gtest/gtest.h>

namespace kelvamor {
namespace {

TEST(CliOptions, ReadsPathsTypesAndSwitches) {
    const CliOptions defaults = ParseCliOptions({"folder"});
    EXPECT_EQ(defaults.Paths, std::vector<std::string>{"folder"});
    EXPECT_EQ(defaults.DocumentType, 0);
    EXPECT_TRUE(defaults.IncludeSubfolders);
    EXPECT_FALSE(defaults.DryRun || defaults.Quiet || defaults.ListFailures || defaults.Help);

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

    const CliOptions run = ParseCliOptions(
        {"--no-verify", "--backup", "b", "--report=r.tsv", "--json", "-j", "4", "x"});
    EXPECT_FALSE(run.Verify);
    EXPECT_EQ(run.BackupFolder, "b");
    EXPECT_EQ(run.ReportFile, "r.tsv");
    EXPECT_TRUE(run.JsonReport);
    EXPECT_EQ(run.Jobs, 4);
    EXPECT_TRUE(defaults.Verify);
    EXPECT_EQ(defaults.Jobs, 1);
}

TEST(CliOptions, RefusesWrongUsage) {
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"-t"},
        {"-t", "9", "x"},
        {"-t", "docx", "x"},
        {"--type", "-1", "x"},
        {"--bogus", "x"},
        {"--quiet=yes", "x"},
        {"--jobs", "0", "x"},
        {"--jobs", "-2", "x"},
        {"--jobs", "65", "x"},
        {"--jobs", "two", "x"},
        {"--jobs", "3x", "x"},
        {"x", "--jobs"},
        {"x", "--backup"},
        {"x", "--report"},
        {"--json", "x"}, // JSON of what? there is no report
    };
    for (const auto& arguments : wrong) {
        SCOPED_TRACE(arguments.empty() ? "" : arguments.front());
        EXPECT_THROW(ParseCliOptions(arguments), ECliUsageError);
    }
}

} // namespace
} // namespace kelvamor
