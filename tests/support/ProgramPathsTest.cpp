/*
 * Tests how the program finds its data folder and its settings file. ProgramDataFolder prefers a
 * Languages folder beside the executable and otherwise names <prefix>/share/kelvamor/.
 * ChooseSettingsFile decides from a TSettingsFileFacts record, which GatherSettingsFileFacts fills
 * from the folder and from XDG_CONFIG_HOME, HOME or the password database. SettingsFileName
 * combines both and creates the configuration folder. The last tests copy this test program
 * elsewhere, run it through the shell and read back the paths it prints, so the whole chain is
 * checked from a real executable location.
 */
#include "support/ProgramPaths.h"
#include "support/NativePath.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include <sys/stat.h>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string narrow(const std::u16string& text) {
    return ToNativePath(text);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    // The old value is copied into a string before setenv can change it. A null value unsets the
    // variable instead of setting it.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Restores the exact earlier state, including a variable that was absent.
    ~ScopedEnvironment() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after a later test had set it.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ProgramDataFolder, LanguagesBesideTheExecutableElseTheSharedFolderOfItsPrefix) {
    TempDir dir;
    const fs::path build = dir / "build" / "bin";
    const fs::path installed = dir / "usr" / "bin";
    const fs::path stray = dir / "stray" / "bin";
    fs::create_directories(build / "Languages");
    fs::create_directories(installed);
    fs::create_directories(dir / "usr" / "share" / "kelvamor" / "Languages");
    fs::create_directories(stray);
    test::writeFileBytes(stray / "Languages", "not a folder");

    struct Case {
        fs::path executableFolder;
        fs::path expected;
    };
    // Results always end in a separator. The stray folder's Languages is a file, so it falls back
    // to the share folder. The empty case returns the share path even though nothing exists there,
    // and an empty folder gives an empty result.
    const Case cases[] = {
        {build / "", build / ""},
        {build, build / ""}, // without the trailing separator
        {installed / "", dir / "usr" / "share" / "kelvamor" / ""},
        {stray, dir / "stray" / "share" / "kelvamor" / ""},
        // Nothing installed either: the share folder all the same, so that the error names it.
        {dir / "empty" / "bin" / "", dir / "empty" / "share" / "kelvamor" / ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executableFolder.string());
        EXPECT_EQ(ProgramDataFolder(FromFilesystemPath(c.executableFolder)), FromFilesystemPath(c.expected));
    }
}

TEST(ChooseSettingsFile, BesideTheExecutableInAFolderOfItsOwnElseInTheUsersConfiguration) {
    struct Case {
        const char* what;
        TSettingsFileFacts facts;
        std::u16string expected;
    };
    const std::u16string config = u"/home/ann/.config/";
    // The facts are, in order: executable folder, a settings file beside it, Languages beside it,
    // folder writable, configuration home. The settings stay beside the program only with
    // Languages there, a writable folder and a non-system prefix, unless a file already lies
    // there. With no configuration home the folder is used. "/root/.config" lacks a slash and
    // still yields a single separator.
    const Case cases[] = {
        {"build folder",
         {u"/home/ann/kelvamor/build/bin/", false, true, true, config},
         u"/home/ann/kelvamor/build/bin/Kelvamor.cfg"},
        {"installed, read-only",
         {u"/usr/bin/", false, false, false, config},
         u"/home/ann/.config/kelvamor/Kelvamor.cfg"},
        {"installed, run by the super-user",
         {u"/usr/bin/", false, false, true, u"/root/.config"},
         u"/root/.config/kelvamor/Kelvamor.cfg"},
        {"installed in the home folder",
         {u"/home/ann/.local/bin/", false, false, true, config},
         u"/home/ann/.config/kelvamor/Kelvamor.cfg"},
        {"languages beside a system program",
         {u"/usr/local/bin/", false, true, true, config},
         u"/home/ann/.config/kelvamor/Kelvamor.cfg"},
        {"portable copy the user cannot write",
         {u"/opt/kelvamor/", false, true, false, config},
         u"/home/ann/.config/kelvamor/Kelvamor.cfg"},
        {"a file beside an installed program wins",
         {u"/usr/bin/", true, false, false, config},
         u"/usr/bin/Kelvamor.cfg"},
        {"a file beside a read-only portable copy wins",
         {u"/media/stick/kelvamor/", true, true, false, config},
         u"/media/stick/kelvamor/Kelvamor.cfg"},
        {"no home folder at all", {u"/usr/bin/", false, false, false, u""}, u"/usr/bin/Kelvamor.cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing narrow strings makes a failure print readable paths.
        EXPECT_EQ(narrow(ChooseSettingsFile(c.facts)), narrow(c.expected));
    }
}

TEST(GatherSettingsFileFacts, ReadsTheFolderAndTheEnvironment) {
    TempDir dir;
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);

    {
        // Both returned folders are expected to end in a separator.
        ScopedEnvironment xdg("XDG_CONFIG_HOME", (dir / "config").c_str());
        const TSettingsFileFacts facts = GatherSettingsFileFacts(FromFilesystemPath(bin));
        EXPECT_EQ(facts.ExecutableFolder, FromFilesystemPath(bin / ""));
        EXPECT_FALSE(facts.FileBesideExecutable);
        EXPECT_FALSE(facts.LanguagesBesideExecutable);
        EXPECT_TRUE(facts.ExecutableFolderWritable);
        EXPECT_EQ(facts.ConfigHome, FromFilesystemPath(dir / "config" / ""));
    }

    fs::create_directory(bin / "Languages");
    test::writeFileBytes(bin / "Kelvamor.cfg", "");
    {
        // A relative XDG_CONFIG_HOME is invalid and ignored.
        ScopedEnvironment xdg("XDG_CONFIG_HOME", "relative/config");
        ScopedEnvironment home("HOME", (dir / "home").c_str());
        const TSettingsFileFacts facts = GatherSettingsFileFacts(FromFilesystemPath(bin));
        EXPECT_TRUE(facts.FileBesideExecutable);
        EXPECT_TRUE(facts.LanguagesBesideExecutable);
        EXPECT_EQ(facts.ConfigHome, FromFilesystemPath(dir / "home" / ".config" / ""));
    }
    {
        // Without HOME the password database still knows the home folder.
        ScopedEnvironment xdg("XDG_CONFIG_HOME", nullptr);
        ScopedEnvironment home("HOME", nullptr);
        // HOME is unset, so only the start and end of the path can be checked.
        const std::string configHome = narrow(GatherSettingsFileFacts(FromFilesystemPath(bin)).ConfigHome);
        EXPECT_TRUE(configHome.starts_with("/")) << configHome;
        EXPECT_TRUE(configHome.ends_with("/.config/")) << configHome;
    }
}

TEST(SettingsFileName, CreatesThePrivateConfigurationFolderOfAProgramOutsideItsOwnFolder) {
    // This test program's folder has no "Languages", so it counts as installed.
    TempDir dir;
    // The nested configuration folders do not exist yet; SettingsFileName must create all of them.
    ScopedEnvironment xdg("XDG_CONFIG_HOME", (dir / "deep" / "config").c_str());
    const fs::path expected = dir / "deep" / "config" / "kelvamor" / "Kelvamor.cfg";
    EXPECT_EQ(SettingsFileName(), FromFilesystemPath(expected));
    ASSERT_TRUE(fs::is_directory(expected.parent_path()));
    struct stat status {};
    ASSERT_EQ(::stat(expected.parent_path().c_str(), &status), 0);
    // 0700 lets only the owner list, enter or write the folder.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_FALSE(fs::exists(expected)) << "only the folder is made; the file is written at the end";
}

// The copies of this program that the next test starts run only this test: it prints what the
// running program finds, from wherever the copy lies (see also tests/packaging/, which starts a copy
// inside the installed package).
TEST(ProgramPathsOfThisProgram, Print) {
    if (std::getenv("KELVAMOR_PRINT_PROGRAM_PATHS") == nullptr)
        GTEST_SKIP() << "only in a copy started by RunningProgram";
    // Prints key=value lines for programPathsOfCopy to parse.
    std::printf("data=%s\nsettings=%s\n", narrow(ProgramDataFolder()).c_str(), narrow(SettingsFileName()).c_str());
}

// Runs a copy of this test program placed at `program` and returns what it found.
std::map<std::string, std::string> programPathsOfCopy(const fs::path& program, const fs::path& configHome) {
    fs::create_directories(program.parent_path());
    // /proc/self/exe is the running test binary, so the copy holds the same tests.
    fs::copy_file("/proc/self/exe", program);
    // The filter makes the copy run only the Print test, and the variable keeps that test from
    // skipping.
    const std::string command = "KELVAMOR_PRINT_PROGRAM_PATHS=1 XDG_CONFIG_HOME='" + configHome.string() + "' '" +
                                program.string() + "' --gtest_filter=ProgramPathsOfThisProgram.Print";
    std::map<std::string, std::string> found;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return found;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        // Only the first "=" splits a line. Lines of the test runner's own output may add other
        // keys, and the callers ignore them.
        if (const auto equals = text.find('='); equals != std::string::npos)
            found[text.substr(0, equals)] = text.substr(equals + 1);
    }
    ::pclose(pipe);
    return found;
}

TEST(RunningProgram, FindsItsDataAndSettingsFromItsOwnLocation) {
    TempDir dir;
    const fs::path config = dir / "config";

    // Installed: <prefix>/bin/program with <prefix>/share/kelvamor/Languages.
    fs::create_directories(dir / "prefix" / "share" / "kelvamor" / "Languages");
    // Languages exists only under share, so the copy counts as installed and its settings go to
    // the configuration home.
    auto found = programPathsOfCopy(dir / "prefix" / "bin" / "kelvamor", config);
    EXPECT_EQ(found["data"], (dir / "prefix" / "share" / "kelvamor" / "").string());
    EXPECT_EQ(found["settings"], (config / "kelvamor" / "Kelvamor.cfg").string());

    // A folder of its own, as the build folder: everything beside the program.
    fs::create_directories(dir / "portable" / "Languages");
    // Languages beside the program and a writable folder keep both data and settings in that
    // folder.
    found = programPathsOfCopy(dir / "portable" / "kelvamor", config);
    EXPECT_EQ(found["data"], (dir / "portable" / "").string());
    EXPECT_EQ(found["settings"], (dir / "portable" / "Kelvamor.cfg").string());

    // Started through a symbolic link from elsewhere: still the real program's folder.
    fs::create_directories(dir / "links");
    // The link points at the installed copy; the data folder must come from the link's target, not
    // from where the link lies.
    fs::create_symlink(dir / "prefix" / "bin" / "kelvamor", dir / "links" / "kelvamor");
    const std::string command = "KELVAMOR_PRINT_PROGRAM_PATHS=1 '" + (dir / "links" / "kelvamor").string() +
                                "' --gtest_filter=ProgramPathsOfThisProgram.Print | grep -q '^data=" +
                                (dir / "prefix" / "share" / "kelvamor" / "").string() + "$'";
    // grep -q exits 0 only when a line is exactly the expected data path, and system returns 0
    // only for that exit status.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
} // namespace kelvamor
