/*
 * Tests the message-box and link-opening hooks. With no message box installed, an answer is chosen
 * from the button flags alone and the text goes to stderr as "caption: text". An installed
 * function instead receives owner, text, caption and flags unchanged, and its result is returned.
 * The opener hook likewise takes over from the desktop's own opener. The default opener is checked
 * to refuse programs, options and empty targets; on POSIX it is run against a scripted xdg-open
 * found first on PATH.
 */
#include "support/DesktopServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/NativePath.h"
#include "testsupport/TempDir.h"

namespace kelvamor {
namespace {

namespace fs = std::filesystem;

// Puts the default hooks back whatever a test installed.
class DesktopServicesTest : public testing::Test {
protected:
    // Empty functions put the default behaviour back, so lambdas that capture a test's locals by
    // reference are gone before those locals are.
    void TearDown() override {
        SetMessageBoxFunction({});
        SetShellExecuteFunction({});
    }
};

TEST_F(DesktopServicesTest, UnattendedAnswerNeverAsksAgain) {
    struct Case {
        unsigned flags;
        int answer;
    };
    // Each button set gets the answer that ends or declines: Cancel where there is one, Abort for
    // abort/retry/ignore, No for yes/no, and OK for a lone OK.
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_ICONERROR | MB_RETRYCANCEL, IDCANCEL},
        {MB_RETRYCANCEL | MB_DEFBUTTON1, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_YESNO, IDNO},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_CANCELTRYCONTINUE, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(UnattendedMessageBoxAnswer(c.flags), c.answer);
    }
    // With no hook installed, the unattended answer is returned and caption and text are written
    // to stderr as one line.
    testing::internal::CaptureStderr();
    EXPECT_EQ(SystemMessageBox(nullptr, u"Cannot read Kelvamor.cfg", u"Error", 0x15), IDCANCEL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Cannot read Kelvamor.cfg\n");
}

TEST_F(DesktopServicesTest, InstalledMessageBoxGetsEverything) {
    int owner = 0;
    std::u16string seenText, seenCaption;
    unsigned seenFlags = 0;
    SetMessageBoxFunction(
        [&](TMessageBoxOwner o, const std::u16string& text, const std::u16string& caption, unsigned flags) {
            EXPECT_EQ(o, &owner);
            seenText = text;
            seenCaption = caption;
            seenFlags = flags;
            return IDRETRY;
        });
    // The non-ASCII character checks that the text reaches the hook as the same UTF-16 string.
    EXPECT_EQ(SystemMessageBox(&owner, u"Text ä", u"Caption", MB_ICONERROR | MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(seenText, u"Text ä");
    EXPECT_EQ(seenCaption, u"Caption");
    EXPECT_EQ(seenFlags, MB_ICONERROR | MB_RETRYCANCEL);
}

TEST_F(DesktopServicesTest, InstalledOpenerReplacesTheDesktop) {
    std::u16string opened;
    SetShellExecuteFunction([&](const std::u16string& target) {
        opened = target;
        return true;
    });
    // The installed opener's return value becomes the result of WideShellExecute.
    EXPECT_TRUE(WideShellExecute(u"mailto:someone@example.org"));
    EXPECT_EQ(opened, u"mailto:someone@example.org");
}

#ifdef _WIN32
TEST_F(DesktopServicesTest, DefaultOpenerNeverStartsAProgram) {
    // The shell would run these instead of opening them; none of them reaches it.
    for (const std::u16string target :
         {u"C:\\windows\\notepad.exe", u"Setup.MSI", u"run.bat", u"script.ps1", u"--help", u""}) {
        SCOPED_TRACE(ToNativePath(target));
        EXPECT_FALSE(WideShellExecute(target));
    }
}
#else
TEST_F(DesktopServicesTest, DefaultOpenerPassesTheLinkAsOneArgumentWithoutAShell) {
    // A stand-in opener early on PATH records what it was given.
    test::TempDir dir;
    // The script writes the argument count and then each argument on its own line to a .part file,
    // then renames it, so the test never reads a half-written record.
    const fs::path record = dir / "arguments.txt";
    const fs::path opener = dir / "xdg-open";
    {
        std::FILE* script = std::fopen(opener.c_str(), "w");
        ASSERT_NE(script, nullptr);
        std::fprintf(
            script,
            "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '%s.part'\nmv '%s.part' '%s'\n",
            record.c_str(), record.c_str(), record.c_str());
        std::fclose(script);
        fs::permissions(opener, fs::perms::owner_all);
    }
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Prepending the temporary folder makes the default opener find this script before any
    // installed xdg-open.
    setenv("PATH", (dir.path().string() + ":" + oldPath).c_str(), 1);

    const fs::path marker = dir / "injected";
    // The link holds spaces, quotes, an ampersand, a semicolon and backticks; if any shell
    // interpreted it, touch would create the marker file.
    const std::u16string link = u"https://example.org/a b?q='x'&r=1;touch " + FromFilesystemPath(marker) + u"`id`";
    const bool started = WideShellExecute(link);
    // PATH is restored before the assertion, so a failed start does not leave it changed for later
    // tests.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(started);

    // The opener may finish after WideShellExecute returns, so the record is polled for up to 100
    // × 50 ms = 5 seconds.
    for (int i = 0; i < 100 && !fs::exists(record); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(fs::exists(record));
    // A count of 1 shows that the whole link arrived as a single argument, byte for byte.
    EXPECT_EQ(test::readFileBytes(record), "1\n" + ToNativePath(link) + "\n");
    EXPECT_FALSE(fs::exists(marker));

    // A target starting with a dash is refused rather than handed to the opener.
    EXPECT_FALSE(WideShellExecute(u"--help")) << "a link must not be read as an option";
    EXPECT_FALSE(WideShellExecute(u""));
}
#endif

} // namespace
} // namespace kelvamor
