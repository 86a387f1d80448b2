// The main window, headless: start-up and shut-down around it, its layout at two scales and in
// two languages, the settings it keeps, real runs through its buttons (counts, Stop, a large
// document, closing during a run), the Details list, colour themes, font sizes and the language
// menu.
#include "app/ColorThemes.h"
#include "app/FormDetails.h"
#include "app/FormMain.h"
#include "app/LanguageMenu.h"
#include "app/ProgramFiles.h"
#include "app/StartUp.h"
#include "app/TextContrast.h"
#include "app/base/AppSettings.h"
#include "app/base/ConfigFileInstance.h"
#include "compaction/FileAccessHooks.h"
#include "controls/ScaledStyle.h"
#include "dialogs/FormSelectFolder.h"
#include "dialogs/ModalDriver.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/ConfigFile.h"
#include "support/DesktopServices.h"
#include "support/NativePath.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"

#include "ProgramFolder.h"
#include "ReplacementLatch.h"
#include "compaction/FixtureDocument.h"
#include "testsupport/Command.h"
#include "testsupport/Environment.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::FixtureDocument;

// A message the program asked to show, caught by the fixture's message box function with its text,
// caption and flags as they were passed, so that a test can compare them instead of a dialog
// appearing.
struct ShownMessage {
    std::u16string text;
    std::u16string caption;
    unsigned flags = 0;
};

// Searches the loaded languages in order by their exact name and returns the first match's index,
// or -1 when no language has that name; the result goes straight to SelectLanguage in the tests.
int LanguageIndexOf(const std::u16string& name) {
    for (int i = 0; i < LanguageManager()->LanguageCount(); ++i)
        if (LanguageManager()->LanguageAt(i).Name == name)
            return i;
    return -1;
}

// The three result lines of the command-line program for a folder; environment ("LANGUAGE=de
// LC_ALL=C.UTF-8") is set for the command alone.
std::string CompactWithCli(const fs::path& folder, const std::string& type, const std::string& environment = {}) {
    // A copy: the system may move the environment's strings when a variable changes.
    const std::optional<std::string> program = test::environmentVariable("KELVAMOR_COMPACT");
    // Without the variable the comparison in the test fails and prints this text, which can never
    // equal a window result because Result always ends in a newline.
    if (!program)
        return "KELVAMOR_COMPACT is not set";
    // Each assignment lives in its own ScopedEnvironmentVariable held here until the function
    // returns, so the variables stay set while runCommand runs and no longer.
    std::vector<std::unique_ptr<test::ScopedEnvironmentVariable>> variables;
    // Assignments are split at whitespace: "LANGUAGE=fr LC_ALL=C.UTF-8" gives the two words
    // "LANGUAGE=fr" and "LC_ALL=C.UTF-8", so no value may hold a space.
    std::istringstream assignments(environment);
    for (std::string assignment; assignments >> assignment;) {
        const std::size_t equals = assignment.find('=');
        variables.push_back(std::make_unique<test::ScopedEnvironmentVariable>(assignment.substr(0, equals),
                                                                              assignment.substr(equals + 1)));
    }
    std::string output;
    // The program and the folder are quoted for the shell; the type is not, and the tests pass
    // only "all" and "doc". The output holds everything the command printed, which Result's text
    // must match line for line, the last newline included.
    test::runCommand(test::shellQuoted(*program) + " -t " + type + " " + test::shellQuoted(folder.string()), output);
    return output;
}

// A folder as the folder box shows it: with the system's separator at its end.
std::string FolderText(const fs::path& folder) {
    // For a folder "/tmp/x" this gives "/tmp/x/" on POSIX systems; the drop and Browse tests
    // compare the folder box with it.
    return folder.string() + static_cast<char>(PathDelimiter);
}

// Read-only for everyone (on Windows: the read-only attribute), or writable by its owner again.
void SetReadOnly(const fs::path& file, bool readOnly) {
    // Removing write from owner, group and others makes the file read-only for all; putting back
    // owner_write alone is enough for the test's own process to compact or remove it afterwards.
    if (readOnly)
        fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    else
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

// Each test gets its own program folder, a window made by Open and a record of every message box.
// SetUp must run before Open so start-up messages are caught too; TearDown undoes the test in the
// reverse order, window first, then the program, then the message box function.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Every message box answers IDOK at once and never waits for a user, so a test that
        // triggers one keeps running; the messages are kept in the order they came.
        SetMessageBoxFunction(
            [this](TMessageBoxOwner, const std::u16string& text, const std::u16string& caption, unsigned flags) {
                messages.push_back({text, caption, flags});
                return IDOK;
            });
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT, so the window is destroyed and the program
        // shut down whatever point the test reached.
        window.reset();
        ShutDown();
        // The recorder captures this fixture, which is destroyed after the test, so it is taken
        // out before any later code could show a message.
        SetMessageBoxFunction({});
    }

    // Start-up in the test's program folder, then the main window, shown.
    void Open() {
        // StartUpAt returns false when start-up cannot go on, as with an empty Languages folder in
        // a test below.
        ASSERT_TRUE(StartUpAt(LocationsIn(program.Folder())));
        window = std::make_unique<TFormMain>();
        window->show();
        // Lets the events queued by show be handled before the test reads the window's size and
        // places.
        QCoreApplication::processEvents();
    }
    // Closes the window as the user does, destroys it and shuts down: the settings file is written.
    void CloseAndShutDown() {
        // close goes through the window's own close handling, the same as a user's close; during a
        // run that handling keeps the window open until the document in hand is done, hence the
        // wait rather than a check.
        window->close();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 60000));
        window.reset();
        // The settings file is written here: the first-start test finds no file before this call
        // and every setting after it.
        ShutDown();
    }
    void SetFolder(const fs::path& folder) {
        // The path goes in as typed, without a trailing separator, which is why the Browse test
        // compares the box with the bare path after Escape.
        window->ComboFolder->setEditText(QString::fromStdString(folder.string()));
    }
    // A real mouse click rather than a direct call, so a disabled Start button ignores it as it
    // would a user's click.
    void ClickStart() { QTest::mouseClick(window->ButtonStart, Qt::LeftButton); }
    // Spins the event loop until the run is over or the time runs out; the default of two minutes
    // covers the large-document runs.
    bool WaitForIdle(int milliseconds = 120000) {
        return QTest::qWaitFor([this] { return !window->Running(); }, milliseconds);
    }
    // The newline added after the caption's last line makes the three lines compare equal to the
    // command line's output, whose last line ends with one.
    std::string Result() const { return window->LabelResult->Caption().toStdString() + "\n"; }

    test::ProgramFolder program;
    std::unique_ptr<TFormMain> window;
    std::vector<ShownMessage> messages;
};

// With no settings file, start-up takes the language from LANGUAGE, so it is set only around Open
// and removed at once to keep it away from later tests.
TEST_F(MainWindow, FirstStartTakesTheDefaultsAndWritesEverySettingAtExit) {
    qputenv("LANGUAGE", "ru_RU");
    Open();
    qunsetenv("LANGUAGE");
    EXPECT_EQ(LanguageManager()->CurrentLanguage().Name, u"Russian");
    const int russian = LanguageManager()->CurrentIndex();
    // The scale is kept as a fraction ScaleM / ScaleD; 100 / 100 is 100 percent.
    EXPECT_EQ(AppSettings().ScaleM, 100);
    EXPECT_EQ(AppSettings().ScaleD, 100);
    // The default folder is the home folder written with the system's separators and one at its
    // end.
    EXPECT_EQ(window->ComboFolder->currentText(), QDir::toNativeSeparators(QDir::homePath() + "/"));
    EXPECT_EQ(window->ComboMask->currentIndex(), 0);
    EXPECT_EQ(window->ComboMask->count(), 9);
    EXPECT_TRUE(window->CheckSubfolders->Checked());
    EXPECT_EQ(window->width(), 400);
    EXPECT_TRUE(window->ButtonStart->isEnabled());
    EXPECT_FALSE(window->ButtonStop->isEnabled());
    EXPECT_FALSE(window->Progress->isVisible());
    EXPECT_FALSE(window->ButtonDetails->isEnabled());
    // The result label has its three lines (two line breaks) even before any run.
    EXPECT_EQ(window->LabelResult->Caption().count('\n'), 2);
    EXPECT_FALSE(fs::exists(program.SettingsFile()));

    CloseAndShutDown();
    ASSERT_TRUE(fs::exists(program.SettingsFile()));
    // Each read's default differs from the value expected, so a key that was never written fails
    // the check instead of passing by its default.
    EXPECT_EQ(program.ReadInteger("ScaleM", 0), 100);
    EXPECT_EQ(program.ReadInteger("ScaleD", 0), 100);
    EXPECT_EQ(program.ReadInteger("Language", -1), russian);
    EXPECT_EQ(program.ReadString("ScanFolder", u""), QDir::toNativeSeparators(QDir::homePath() + "/").toStdU16String());
    EXPECT_EQ(program.ReadInteger("ScanMask", -1), 0);
    EXPECT_TRUE(program.ReadBool("ScanSubfolders", false));
    EXPECT_EQ(program.ReadInteger("Color", -1), 0);
    for (const char* key :
         {"FormMain.Left", "FormMain.Top", "FormMain.Width", "FormMain.Height", "FormMain.WindowState"})
        EXPECT_TRUE(program.HasKey(key)) << key;
    EXPECT_EQ(program.ReadInteger("FormMain.Width", 0), 400);
}

// The type box has nine entries, indexes 0 to 8: 9 and -1 fall outside and select the first type,
// while 3 is kept as saved.
TEST_F(MainWindow, ASavedTypeOutOfRangeSelectsTheFirstType) {
    for (const int saved : {9, -1, 3}) {
        SCOPED_TRACE(saved);
        program.PresetSettings([&](TConfigFile& settings) { settings.WriteInteger("ScanMask", saved); });
        Open();
        EXPECT_EQ(window->ComboMask->currentIndex(), saved == 3 ? 3 : 0);
        // Each case ends as TearDown does, so the next Open starts up afresh from the newly preset
        // settings file.
        window.reset();
        ShutDown();
    }
}

// A zero or negative part of the fraction resets both parts to 100 / 100, even when the other part
// alone would work, as in 140 / 0; 14 / 10 is a working 140 percent and is kept as written.
TEST_F(MainWindow, TheScaleOfTheSettingsIsMendedWhenItCannotWork) {
    struct Case {
        std::int32_t m, d, expectedM, expectedD;
    };
    for (const Case c : {Case{140, 0, 100, 100}, Case{-100, 100, 100, 100}, Case{100, -100, 100, 100},
                         Case{0, 100, 100, 100}, Case{14, 10, 14, 10}}) {
        SCOPED_TRACE(testing::Message() << c.m << "/" << c.d);
        program.PresetSettings([&](TConfigFile& settings) {
            settings.WriteInteger("ScaleM", c.m);
            settings.WriteInteger("ScaleD", c.d);
        });
        Open();
        EXPECT_EQ(AppSettings().ScaleM, c.expectedM);
        EXPECT_EQ(AppSettings().ScaleD, c.expectedD);
        window.reset();
        ShutDown();
    }
}

// Language index 0 is preset, and the type chosen before the switch must survive it; index 3 is
// checked by a word its French text still holds.
TEST_F(MainWindow, ALanguageChangeKeepsTheTypeAndLaysTheWindowOutAgain) {
    program.PresetSettings([](TConfigFile& settings) { settings.WriteInteger("Language", 0); });
    Open();
    window->ComboMask->setCurrentIndex(3);
    const int englishX = window->ComboMask->x();
    const QString englishLabel = window->LabelMask->Caption();

    LanguageManager()->SelectLanguage(LanguageIndexOf(u"French"));
    EXPECT_EQ(window->ComboMask->currentIndex(), 3);
    EXPECT_NE(window->LabelMask->Caption(), englishLabel);
    EXPECT_TRUE(window->ComboMask->currentText().contains("PowerPoint"));
    EXPECT_EQ(window->width(), 400);
    // The left margin, taken from Start, which sits at it.
    const int M = window->ButtonStart->x();
    const int widest = std::max(window->LabelMask->width(), window->LabelFolder->width());
    // The three controls start two margins after the wider of the two labels: with a widest label
    // of 90 and a margin of 8, at 106.
    EXPECT_EQ(window->ComboMask->x(), widest + 2 * M);
    EXPECT_EQ(window->ComboFolder->x(), widest + 2 * M);
    EXPECT_EQ(window->CheckSubfolders->x(), widest + 2 * M);
    EXPECT_NE(window->ComboMask->x(), englishX);
    // The boxes still end at the right margin, and nothing overlaps Browse.
    EXPECT_EQ(window->ComboMask->x() + window->ComboMask->width(), 400 - M);
    EXPECT_EQ(window->ComboFolder->x() + window->ComboFolder->width() + M, window->ButtonBrowse->x());
    EXPECT_EQ(window->ButtonStop->x(), window->ButtonStart->x() + window->ButtonStart->width() + M);
}

// ScaleM 18 over ScaleD 10 is 180 percent, so the 400-wide window of the first-start test becomes
// 720.
TEST_F(MainWindow, At180PercentTheWindowIs720WideAndEveryButtonAtLeast180) {
    program.PresetSettings([](TConfigFile& settings) {
        settings.WriteInteger("ScaleM", 18);
        settings.WriteInteger("ScaleD", 10);
        settings.WriteInteger("Language", 0);
    });
    Open();
    EXPECT_EQ(window->width(), 720);
    for (TWideButton* button : {window->ButtonStart, window->ButtonStop, window->ButtonBrowse, window->ButtonDetails})
        EXPECT_GE(button->width(), 180) << button->text().toStdString();
    EXPECT_EQ(AppSettings().UIFont.pixelSize(), 24); // 18 points
    // Stop begins at or after the end of Start: at this size the two must not overlap.
    EXPECT_GE(window->ButtonStop->x(), window->ButtonStart->x() + window->ButtonStart->width());
    // Every control lies inside the window.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) {
            EXPECT_TRUE(window->rect().contains(child->geometry())) << child->metaObject()->className();
        }
    }
}

TEST_F(MainWindow, StartWithoutAnExistingFolderSaysWhyAndRunsNothing) {
    Open(); // the texts below are the language's
    test::TempDir folder;
    test::writeBytes(folder / "a.doc", FixtureDocument::withFreeSectors(2));
    const std::string missing = (folder / "gone").string();
    const std::string file = (folder / "a.doc").string();
    // Fills the %1 of the language's text with the path, the same way QString::arg replaces it.
    const auto withPath = [](const char16_t* key, const std::string& path) {
        return QString::fromStdU16String(GetLangText(key)).arg(QString::fromStdString(path)).toStdU16String();
    };
    const struct {
        std::string folder;
        std::u16string message;
    } cases[] = {
        {"", GetLangText(u"SNotifySelectFolder")},
        {"   ", GetLangText(u"SNotifySelectFolder")},
        {missing, withPath(u"SNotifyNoSuchFolder", missing)},
        {file, withPath(u"SNotifyNotAFolder", file)},
    };
    const QString resultBefore = window->LabelResult->Caption();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        window->ComboFolder->setEditText(QString::fromStdString(c.folder));
        ClickStart();
        // Exactly one message per click: the error is reported once and the list is emptied at the
        // end of each case.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(messages[0].caption, GetLangText(u"SError"));
        EXPECT_EQ(messages[0].flags, MB_ICONERROR);
        EXPECT_FALSE(window->Running());
        EXPECT_TRUE(window->ButtonStart->isEnabled());
        EXPECT_FALSE(window->Progress->isVisible());
        // The result label keeps the text it had before the click, showing that no run began.
        EXPECT_EQ(window->LabelResult->Caption(), resultBefore);
        messages.clear();
    }
    // The document is still byte for byte as written, also after its own path was given as the
    // folder.
    EXPECT_EQ(test::readBytes(folder / "a.doc"), FixtureDocument::withFreeSectors(2));
    // The two texts name the path in every shipped language.
    for (int i = 0; i < LanguageManager()->LanguageCount(); ++i) {
        LanguageManager()->SelectLanguage(i);
        for (const char16_t* key : {u"SNotifyNoSuchFolder", u"SNotifyNotAFolder"})
            EXPECT_NE(GetLangText(key).find(u"%1"), std::u16string::npos)
                << QString::fromStdU16String(LanguageManager()->LanguageAt(i).Name).toStdString();
    }
}

TEST_F(MainWindow, AnEmptyLanguageFolderEndsTheProgramWithAMessage) {
    // A program folder whose Languages folder holds no language, as the test's name and the
    // expected message say.
    test::ProgramFolder empty(false);
    EXPECT_FALSE(StartUpAt(LocationsIn(empty.Folder())));
    ASSERT_EQ(messages.size(), 1u);
    // No language could be loaded, so the message is compared in English, with the system's
    // separator after Languages.
    EXPECT_EQ(messages[0].text,
              u"Languages list is empty. Check folder \"Languages" + std::u16string(1, PathDelimiter) + u"\"");
    EXPECT_EQ(messages[0].caption, u"Kelvamor Error");
    EXPECT_EQ(messages[0].flags, MB_ICONERROR);
    ShutDown();
    // After ShutDown the global language manager is gone again.
    EXPECT_EQ(LanguageManager(), nullptr);
}

// Sound fixtures in a tree, and the shared corpus's documents when this machine has them.
void FillRunFolder(const fs::path& folder) {
    // Four files in a tree: two documents at the top, a text file that is no document, and one
    // document in sub, which only a run with subfolders reaches.
    fs::create_directories(folder / "sub");
    test::writeBytes(folder / "a.doc", FixtureDocument::withFreeSectors(4));
    test::writeBytes(folder / "b.xls", FixtureDocument::withFreeSectors(2, 2));
    test::writeBytes(folder / "notes.txt", {'x', 'y'});
    test::writeBytes(folder / "sub" / "c.doc", FixtureDocument::withFreeSectors(1, 3));
    const fs::path shared = test::sharedDir();
    // Without a shared folder holding a corpus, the run folder has the fixtures alone.
    if (shared.empty() || !fs::exists(shared / "corpus"))
        return;
    // Every regular file of the corpus goes into sub, except those ending in .tsv or .md.
    for (const fs::directory_entry& entry : fs::directory_iterator(shared / "corpus")) {
        if (entry.is_regular_file() && entry.path().extension() != ".tsv" && entry.path().extension() != ".md")
            fs::copy_file(entry.path(), folder / "sub" / entry.path().filename());
    }
}

TEST_F(MainWindow, ARunThroughTheWindowCountsAsTheCommandLineDoes) {
    // Two folders filled alike, because a run compacts documents in place: the command line on the
    // window's folder would find them already compacted and count differently.
    test::TempDir forWindow, forCli;
    FillRunFolder(forWindow.path());
    FillRunFolder(forCli.path());
    program.PresetSettings([](TConfigFile& settings) { settings.WriteInteger("Language", 0); });
    Open();
    // Type index 0 in the box is the command line's "all" and index 1 its "doc".
    for (const auto& [index, type] : {std::pair{0, "all"}, std::pair{1, "doc"}}) {
        SCOPED_TRACE(type);
        SetFolder(forWindow.path());
        window->ComboMask->setCurrentIndex(index);
        ClickStart();
        // These checks come right after the click, while the run is going on; the ones after
        // WaitForIdle check the state it leaves behind.
        EXPECT_TRUE(window->Progress->isVisible());
        EXPECT_FALSE(window->ComboFolder->isEnabled());
        ASSERT_TRUE(WaitForIdle());
        // LANGUAGE=en matches the window's English, language index 0 preset above.
        EXPECT_EQ(Result(), CompactWithCli(forCli.path(), type, "LANGUAGE=en"));
        EXPECT_FALSE(window->Progress->isVisible());
        EXPECT_TRUE(window->ComboFolder->isEnabled());
    }
}

// A count written alike by the window and the command line, with the language's own separator.
TEST_F(MainWindow, TheWindowAndTheCommandLineGroupDigitsAsTheLanguageDoes) {
    const struct {
        const char16_t* language;
        const char* environment;
        // Four free sectors of 512 bytes make 4 × 512 = 2048 bytes, written with each language's
        // group separator.
        const char* bytesSaved; // 4 free sectors of 512 bytes
    } cases[] = {
        {u"English", "LANGUAGE=en", "2,048"},
        {u"German", "LANGUAGE=de", "2.048"},
        {u"French", "LANGUAGE=fr LC_ALL=C.UTF-8", "2\u00A0048"},
        {u"Russian", "LANGUAGE=ru LC_ALL=C.UTF-8", "2\u00A0048"},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.language).toStdString());
        // New folders for each language, because the previous case's run has already compacted its
        // a.doc.
        test::TempDir forWindow, forCli;
        for (const fs::path& folder : {forWindow.path(), forCli.path()})
            test::writeBytes(folder / "a.doc", FixtureDocument::withFreeSectors(4));
        LanguageManager()->SelectLanguage(LanguageIndexOf(c.language));
        SetFolder(forWindow.path());
        ClickStart();
        ASSERT_TRUE(WaitForIdle());
        const std::string shown = Result();
        // The count must stand at the end of a line, so "2,048" cannot match inside a longer
        // number.
        EXPECT_NE(shown.find(std::string(c.bytesSaved) + "\n"), std::string::npos) << shown;
        EXPECT_EQ(shown, CompactWithCli(forCli.path(), "all", c.environment));
    }
}

// Holds the scan's thread at the new file of the nth document it compacts, so that a look at the
// window lands in the middle of a run of many small documents whatever the speed of the machine.
class NthDocumentLatch {
public:
    // The first hook records every name opened, once each, in a set. The second blocks the scan's
    // thread at a replacement write once at least n different names have been seen: with n = 150
    // the thread stops at the first such write after the 150th name.
    explicit NthDocumentLatch(std::size_t n)
        : hooks_(FileAccessHooks{[this](const std::u16string& name) {
                                     std::lock_guard lock(mutex_);
                                     seen_.insert(name);
                                 },
                                 [this, n](const DeviceWrite& write) {
                                     std::unique_lock lock(mutex_);
                                     // Writes of any other role, writes before the nth name and
                                     // all writes after Release pass without waiting.
                                     if (write.role != DeviceRole::Replacement || seen_.size() < n || released_)
                                         return;
                                     reached_ = true;
                                     // The wait gives up the mutex while it sleeps and ends at
                                     // Release or after 60 seconds, so a test that never releases
                                     // cannot hold the scan's thread for ever.
                                     changed_.wait_for(lock, std::chrono::seconds(60), [this] { return released_; });
                                 }}) {}
    // Releasing here lets the scan's thread go even when a failed ASSERT leaves the test before
    // its own Release.
    ~NthDocumentLatch() { Release(); }
    bool Reached() {
        std::lock_guard lock(mutex_);
        return reached_;
    }
    // The flag is set under the mutex, so the waiting predicate cannot miss it, and the
    // notification is sent after the lock is given back.
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::u16string> seen_;
    bool reached_ = false;
    bool released_ = false;
    // Declared last so the hooks are set up after the mutex, set and flags their lambdas use, and
    // removed before those are destroyed.
    ScopedFileAccessHooks hooks_;
};

// The pixels of an image in (or near) a colour.
int PixelsNear(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                60)
                ++count;
        }
    return count;
}

TEST_F(MainWindow, TheProgressBarAdvancesDuringARunOfManySmallDocuments) {
    test::TempDir folder;
    // Three hundred documents with 1, 2 or 3 free sectors in turn, so each has something to
    // compact and reaches a replacement write.
    constexpr int documents = 300;
    for (int i = 0; i < documents; ++i)
        test::writeBytes(folder / ("m" + std::to_string(i) + ".doc"), FixtureDocument::withFreeSectors(1 + i % 3));
    Open();
    SetFolder(folder.path());
    // The latch holds the run at the replacement write after 150 of the 300 documents were seen,
    // about half way.
    NthDocumentLatch latch(documents / 2);
    ClickStart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return latch.Reached(); }, 60000)) << "the run never reached its middle";
    // The counts reach the window, and the bar shows them: its value and its painted chunk.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Progress->value() >= 30; }, 10000))
        << "the bar stayed at " << window->Progress->value() << " in the middle of the run";
    // Around the middle of the run the bar's value lies between 30 and 70.
    EXPECT_LE(window->Progress->value(), 70);
    const QImage bar = window->Progress->grab().toImage();
    const QColor chunk = window->Progress->palette().color(QPalette::Active, QPalette::Highlight);
    // At least a sixth of the bar's pixels must be near its highlight colour, so the chunk is
    // really painted and not just set.
    EXPECT_GT(PixelsNear(bar, chunk), bar.width() * bar.height() / 6) << "no chunk painted in the bar";
    latch.Release();
    ASSERT_TRUE(WaitForIdle());
    // Once released, the run goes on to the end and examines all 300 documents.
    EXPECT_EQ(window->Runner().Counts().FilesExamined, documents);
}

using test::ReplacementLatch;

// One document of 300 MB, made once per test program.
const std::vector<std::uint8_t>& LargeDocument() {
    // A local static: built on the first call and then shared by every test of this program, so
    // its 300 MB are made only once.
    static const std::vector<std::uint8_t> bytes = FixtureDocument::large(300u * 1024 * 1024 + 4096, 7);
    return bytes;
}

// One of 20 MB, for the runs that the latch holds in the middle of a document anyway.
const std::vector<std::uint8_t>& MiddleDocument() {
    static const std::vector<std::uint8_t> bytes = FixtureDocument::large(20u * 1024 * 1024 + 4096, 8);
    return bytes;
}

// big.doc alone in the folder, then sub/ with two small documents: files come before subfolders,
// so the work pass starts with the large one.
void FillLargeFolder(const fs::path& folder, const std::vector<std::uint8_t>& big = MiddleDocument()) {
    // The default argument calls MiddleDocument on each call, which hands back the same built
    // document each time.
    test::writeBytes(folder / "big.doc", big);
    fs::create_directories(folder / "sub");
    test::writeBytes(folder / "sub" / "c.doc", FixtureDocument::withFreeSectors(1));
    test::writeBytes(folder / "sub" / "d.doc", FixtureDocument::withFreeSectors(2));
}

TEST_F(MainWindow, TheWindowKeepsAnsweringDuringALargeDocumentAndStopEndsTheRunAfterIt) {
    test::TempDir folder;
    FillLargeFolder(folder.path(), LargeDocument());
    const auto smallBefore = test::readBytes(folder / "sub" / "c.doc");
    Open();
    SetFolder(folder.path());

    // A timer on the interface thread: the longest pause between two of its ticks is the longest
    // time the window could not repaint or take a click.
    QElapsedTimer clock;
    // last starts at 0 and the clock is started just before the ticker, so the first gap is
    // measured from the start.
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    // Ticks every 5 milliseconds; a longer gap means the interface thread was busy for that long.
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
    });
    ReplacementLatch latch;
    clock.start();
    ticker.start();
    ClickStart();
    // Waits until the latch reports that the run reached the point where it holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return latch.Reached(); }, 60000));
    // Language, font size and theme change at once in the middle of the document; the run goes on.
    LanguageManager()->SelectLanguage(LanguageIndexOf(u"German"));
    // The result label already begins with German's SFilesExamined text, though the run is not
    // over.
    EXPECT_TRUE(window->LabelResult->Caption().startsWith(QString::fromStdU16String(GetLangText(u"SFilesExamined"))));
    window->ItemFontLarge->trigger();
    // The Large font size makes the 400-wide window 480 wide, 120 percent.
    EXPECT_EQ(window->width(), 480);
    // The theme menu is built when it opens, so it is opened before its fourth item is triggered.
    window->MenuColorPopup();
    window->MenuColor->Item(3)->trigger();
    EXPECT_TRUE(window->Running());
    EXPECT_FALSE(window->ComboFolder->isEnabled());
    // Stop is pressed while the run is held: the run still finishes the document in hand, then
    // ends.
    QTest::mouseClick(window->ButtonStop, Qt::LeftButton);
    latch.Release();
    ASSERT_TRUE(WaitForIdle());
    ticker.stop();
    // The longest gap is printed for a reader and not checked, since it depends on the machine.
    std::printf("[ measured ] longest gap between timer ticks during a run over a 300 MB document: %lld ms "
                "(run of %lld ms)\n",
                static_cast<long long>(longestGap), static_cast<long long>(clock.elapsed()));

    const TScanCounts counts = window->Runner().Counts();
    // All three documents were counted before the stop, but only the large one was examined and
    // compacted: c.doc and d.doc in sub were never touched.
    EXPECT_EQ(counts.FilesCounted, 3);
    EXPECT_EQ(counts.FilesExamined, 1); // the large document was finished, nothing after it
    EXPECT_EQ(counts.CompoundFound, 1);
    EXPECT_GT(counts.BytesSaved, 0);
    EXPECT_LT(fs::file_size(folder / "big.doc"), LargeDocument().size());
    EXPECT_EQ(test::readBytes(folder / "sub" / "c.doc"), smallBefore);
    // The large document was finished, so nothing is listed as left behind.
    EXPECT_TRUE(window->Runner().LeftDocuments().empty());
}

TEST_F(MainWindow, ASecondStopGivesUpTheDocumentInHand) {
    test::TempDir folder;
    FillLargeFolder(folder.path());
    Open();
    SetFolder(folder.path());
    ReplacementLatch latch;
    ClickStart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return latch.Reached(); }, 60000));
    // Two Stops in a row give up the document in hand instead of finishing it.
    QTest::mouseClick(window->ButtonStop, Qt::LeftButton);
    QTest::mouseClick(window->ButtonStop, Qt::LeftButton);
    latch.Release();
    ASSERT_TRUE(WaitForIdle(30000));
    // The given-up document keeps its bytes, nothing is counted as saved, and it is listed with a
    // reason that mentions "abandoned".
    EXPECT_EQ(test::readBytes(folder / "big.doc"), MiddleDocument());
    EXPECT_EQ(window->Runner().Counts().BytesSaved, 0);
    ASSERT_EQ(window->Runner().LeftDocuments().size(), 1u);
    EXPECT_NE(window->Runner().LeftDocuments()[0].Reason.find("abandoned"), std::string::npos);
    // Only big.doc and sub remain in the folder: the work on the given-up document leaves no other
    // file there.
    EXPECT_EQ(test::folderNames(folder.path()), (std::vector<std::string>{"big.doc", "sub"}));
}

TEST_F(MainWindow, AStopBeforeTheScanHasBegunIsNotLost) {
    test::TempDir folder;
    FillRunFolder(folder.path());
    const auto before = test::readBytes(folder / "a.doc");
    Open();
    // The scan's thread waits at its start until Stop has been pressed.
    std::promise<void> stopped;
    // A shared_future, because the hook is stored as a copyable function and a plain std::future
    // cannot be copied.
    std::shared_future<void> stoppedSignal = stopped.get_future().share();
    // The scan's thread calls this at its start and waits there up to 30 seconds, until the test
    // sets the promise.
    window->Runner().ScanThreadStarted = [stoppedSignal] { stoppedSignal.wait_for(std::chrono::seconds(30)); };
    SetFolder(folder.path());
    ClickStart();
    // Stop is pressed while the scan's thread is still held at its start, before it has counted
    // anything.
    QTest::mouseClick(window->ButtonStop, Qt::LeftButton);
    stopped.set_value();
    ASSERT_TRUE(WaitForIdle());
    // The run ends with no file counted or examined, and a.doc keeps its bytes.
    EXPECT_EQ(window->Runner().Counts().FilesCounted, 0);
    EXPECT_EQ(window->Runner().Counts().FilesExamined, 0);
    EXPECT_EQ(test::readBytes(folder / "a.doc"), before);
}

TEST_F(MainWindow, ClosingDuringARunEndsItAndSavesTheSettings) {
    test::TempDir folder;
    FillLargeFolder(folder.path());
    Open();
    SetFolder(folder.path());
    // Type index 1 and subfolders off, values that differ from the defaults, so the check after
    // shut-down shows they were saved.
    window->ComboMask->setCurrentIndex(1);
    window->CheckSubfolders->SetChecked(false);
    ReplacementLatch latch;
    ClickStart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return latch.Reached(); }, 60000));
    window->close();
    // The close is put off while a document is in hand.
    EXPECT_TRUE(window->isVisible()); // until the document in hand is done
    latch.Release();
    // After the latch lets go, the document is finished and the window closes by itself, without a
    // second close.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 120000));
    EXPECT_FALSE(window->Running());
    window.reset();
    ShutDown();
    // The folder is saved as it was typed, without a trailing separator.
    EXPECT_EQ(program.ReadString("ScanFolder", u""), FromFilesystemPath(folder.path()));
    EXPECT_EQ(program.ReadInteger("ScanMask", -1), 1);
    EXPECT_FALSE(program.ReadBool("ScanSubfolders", true));
}

TEST_F(MainWindow, ASecondCloseGivesUpTheDocumentInHandAndCloses) {
    test::TempDir folder;
    FillLargeFolder(folder.path());
    Open();
    SetFolder(folder.path());
    ReplacementLatch latch;
    ClickStart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return latch.Reached(); }, 60000));
    // A second close during a run gives up the document in hand and closes the window.
    window->close();
    window->close();
    latch.Release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 30000));
    // The given-up document keeps its bytes, and no other file is left in the folder.
    EXPECT_EQ(test::readBytes(folder / "big.doc"), MiddleDocument());
    EXPECT_EQ(test::folderNames(folder.path()), (std::vector<std::string>{"big.doc", "sub"}));
}

TEST_F(MainWindow, DetailsListsTheDocumentsLeftAsTheyWereWithTheirReasons) {
    test::TempDir folder;
    test::writeBytes(folder / "a.doc", FixtureDocument::withFreeSectors(2));
    test::writeBytes(folder / "c.doc", FixtureDocument::withFreeSectors(1));
    // The compound-file signature followed by filler bytes up to 1024: it is recognised as a
    // compound document and then found damaged.
    std::vector<std::uint8_t> damaged(cfb::Signature.begin(), cfb::Signature.end());
    damaged.resize(1024, 0x11);
    test::writeBytes(folder / "broken.doc", damaged);
    test::writeBytes(folder / "locked.doc", FixtureDocument::withFreeSectors(3));
    SetReadOnly(folder / "locked.doc", true);
    // A document with a second name outside the folder is left alone too.
    test::TempDir elsewhere;
    test::writeBytes(folder / "linked.doc", FixtureDocument::withFreeSectors(2));
    // The second name lives outside the scanned folder, so only one name lies inside it.
    fs::create_hard_link(folder / "linked.doc", elsewhere / "linked.doc");
    program.PresetSettings([](TConfigFile& settings) { settings.WriteInteger("Language", 0); });
    Open();
    SetFolder(folder.path());
    ClickStart();
    ASSERT_TRUE(WaitForIdle());
    // All five files are compound documents, but only a.doc and c.doc are compacted: (2 + 1) × 512
    // = 1536 bytes saved; the other three are left as they were.
    EXPECT_EQ(Result(), "Files examined: 5\nCompound documents found: 5\nBytes saved: 1,536\n");
    ASSERT_TRUE(window->ButtonDetails->isEnabled());
    // The button names the number of documents left, here three.
    EXPECT_TRUE(window->ButtonDetails->text().contains("(3)"));

    QTest::mouseClick(window->ButtonDetails, Qt::LeftButton);
    TFormDetails* details = window->DetailsWindow();
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isVisible());
    ASSERT_EQ(details->ListDocuments->topLevelItemCount(), 3);
    std::map<std::string, std::string> reasons;
    for (int i = 0; i < 3; ++i) {
        const QTreeWidgetItem* row = details->ListDocuments->topLevelItem(i);
        // The first column shows the path below the scanned folder and the tooltip the whole path,
        // as the next check compares.
        reasons[row->text(0).toStdString()] = row->text(1).toStdString(); // below the folder
        EXPECT_EQ(row->toolTip(0).toStdString(), (folder / row->text(0).toStdString()).string());
    }
    // rfind with position 0 only matches at the start, so these three checks test that each reason
    // begins with its words.
    EXPECT_EQ(reasons["broken.doc"].rfind("Damaged (", 0), 0u) << reasons["broken.doc"];
    EXPECT_EQ(reasons["locked.doc"].rfind("Read-only", 0), 0u) << reasons["locked.doc"];
    EXPECT_EQ(reasons["linked.doc"].rfind("Has several hard links", 0), 0u) << reasons["linked.doc"];
    const QString copied = details->CopyText();
    // Three rows give three line breaks: each copied row ends with one.
    EXPECT_EQ(copied.count('\n'), 3);
    // Whole paths, as the rows are sorted (by document).
    EXPECT_TRUE(copied.startsWith(QString::fromStdString((folder / "broken.doc").string()) + "\tDamaged"));
    EXPECT_TRUE(copied.contains(QString::fromStdString((folder / "locked.doc").string()) + "\tRead-only"));
    // Escape hides the list, and a second click on Details shows the same window again.
    QTest::keyClick(details, Qt::Key_Escape);
    EXPECT_FALSE(details->isVisible());
    QTest::mouseClick(window->ButtonDetails, Qt::LeftButton);
    EXPECT_TRUE(details->isVisible());

    // A new run closes the list; a run that leaves nothing behind disables the button.
    SetReadOnly(folder / "locked.doc", false);
    fs::remove(folder / "broken.doc");
    fs::remove(elsewhere / "linked.doc");
    ClickStart();
    // The list is hidden as soon as the new run starts, before it ends.
    EXPECT_FALSE(details->isVisible());
    ASSERT_TRUE(WaitForIdle());
    EXPECT_FALSE(window->ButtonDetails->isEnabled());
}

// A document another program holds open letting others only read it (as office programs do) is
// read, left as it is and listed in Details as in use by another program; the other document of
// the folder is compacted. (The holder only reads: on POSIX systems a writer's hold keeps even
// readers out, see WideCreateFile.)
TEST_F(MainWindow, ADocumentAnotherProgramHoldsIsListedAsInUse) {
    test::TempDir folder;
    test::writeBytes(folder / "free.doc", FixtureDocument::withFreeSectors(2));
    const std::vector<std::uint8_t> held = FixtureDocument::withFreeSectors(3);
    test::writeBytes(folder / "held.doc", held);
    // The holder opens held.doc for reading and lets others only read it, and keeps it open while
    // the run goes on.
    const TFileHandle holder =
        WideCreateFile(FromFilesystemPath(folder / "held.doc"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    ASSERT_TRUE(holder.valid());
    program.PresetSettings([](TConfigFile& settings) { settings.WriteInteger("Language", 0); });
    Open();
    SetFolder(folder.path());
    ClickStart();
    ASSERT_TRUE(WaitForIdle());
    // Both files are compound documents, but only free.doc is compacted: 2 × 512 = 1024 bytes
    // saved.
    EXPECT_EQ(Result(), "Files examined: 2\nCompound documents found: 2\nBytes saved: 1,024\n");
    ASSERT_TRUE(window->ButtonDetails->isEnabled());
    QTest::mouseClick(window->ButtonDetails, Qt::LeftButton);
    TFormDetails* details = window->DetailsWindow();
    ASSERT_NE(details, nullptr);
    ASSERT_EQ(details->ListDocuments->topLevelItemCount(), 1);
    EXPECT_EQ(details->ListDocuments->topLevelItem(0)->text(0).toStdString(), "held.doc");
    const std::string reason = details->ListDocuments->topLevelItem(0)->text(1).toStdString();
    EXPECT_EQ(reason.rfind("In use by another program", 0), 0u) << reason;
    // The held document keeps its bytes.
    EXPECT_EQ(test::readBytes(folder / "held.doc"), held);
}

// Details on its own: paths below the scanned folder, the reason column as wide as its longest
// reason and in view beside a long path, a click on either heading sorts by that column.
TEST_F(MainWindow, DetailsFitsTheReasonShowsPathsBelowTheFolderAndSortsByEitherColumn) {
    // Paths as the system writes them.
    const auto path = [](std::u16string text) {
        // On POSIX systems the separator is already '/', and the paths stay as written.
        std::replace(text.begin(), text.end(), u'/', PathDelimiter);
        return text;
    };
    const std::u16string folder = path(u"/home/user/Documents/Reports");
    const std::u16string deep =
        folder + path(u"/2025/quarterly/finance/department of long folder names/a document with a long name.xls");
    const std::u16string elsewhere = path(u"/elsewhere/b.doc");
    // Four documents in an order that is not sorted: two directly in the folder, one deep below it
    // and one outside it, each with a different outcome.
    const std::vector<TLeftDocument> documents{
        {folder + path(u"/a10.doc"), FileOutcome::SkippedReadOnly, ""},
        {deep, FileOutcome::Damaged, "a sector chain runs in a loop"},
        {folder + path(u"/a9.doc"), FileOutcome::SkippedLocked, ""},
        {elsewhere, FileOutcome::SkippedHardLinked, ""},
    };
    const struct {
        const char16_t* language;
        int fontIndex; // 0: 100 %, 4: 180 %
    } cases[] = {{u"English", 0}, {u"Russian", 0}, {u"English", 4}, {u"Russian", 4}};
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.language).toStdString() + " " + std::to_string(c.fontIndex));
        LanguageManager()->SelectLanguage(LanguageIndexOf(c.language));
        window->ChangeFontSize(FontSizes[static_cast<std::size_t>(c.fontIndex)].Points,
                               FontSizes[static_cast<std::size_t>(c.fontIndex)].Index);
        // A new Details window for each case, made for the window at the language and font size
        // just set.
        std::unique_ptr<TFormDetails> details(TFormBase::CreateWithoutResource<TFormDetails>(window.get()));
        details->SetDocuments(documents, folder);
        details->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(details.get(), 10000)) << "the Details window did not appear";
        QTreeWidget* list = details->ListDocuments;
        ASSERT_EQ(list->topLevelItemCount(), 4);

        // Sorted by document at first, numbers by their value; paths below the folder.
        const auto column = [list](int index) {
            std::vector<std::string> texts;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                texts.push_back(list->topLevelItem(i)->text(index).toStdString());
            return texts;
        };
        // The path outside the folder is shown whole and comes first, then the deep path without
        // the folder and its separator, then a9.doc before a10.doc because 9 is less than 10.
        EXPECT_EQ(column(0),
                  (std::vector<std::string>{QString::fromStdU16String(elsewhere).toStdString(),
                                            QString::fromStdU16String(deep.substr(folder.size() + 1)).toStdString(),
                                            "a9.doc", "a10.doc"}));
        EXPECT_EQ(list->topLevelItem(2)->toolTip(0), QString::fromStdU16String(folder + path(u"/a9.doc")));

        // Every reason whole and in view, the long path beside it.
        const QFontMetrics metrics(list->font());
        int widest = 0;
        for (const std::string& reason : column(1))
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(reason)));
        // The reason column is at least as wide as its widest reason in the list's font.
        EXPECT_GE(list->columnWidth(1), widest);
        // The reason column ends inside the visible area, so it is in view beside the long path.
        EXPECT_LE(list->header()->sectionViewportPosition(1) + list->columnWidth(1), list->viewport()->width());
        // The path column keeps at least a quarter of the visible width.
        EXPECT_GE(list->columnWidth(0), list->viewport()->width() / 4);

        // A click on a heading sorts by its column; Copy follows the order shown, with whole paths.
        const auto clickHeading = [list](int section) {
            QHeaderView* header = list->header();
            // Clicks the middle of the heading's section, found from its place and size in the
            // header's viewport.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                     header->height() / 2));
        };
        clickHeading(1);
        std::vector<std::string> reasons = column(1);
        // The reasons ascend as the locale compares them.
        EXPECT_TRUE(std::is_sorted(reasons.begin(), reasons.end(), [](const std::string& a, const std::string& b) {
            return QString::fromStdString(a).localeAwareCompare(QString::fromStdString(b)) < 0;
        }));
        const QStringList lines = details->CopyText().split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lines[i], list->topLevelItem(i)->toolTip(0) + '\t' + list->topLevelItem(i)->text(1));
        clickHeading(0);
        clickHeading(0); // descending
        // Descending, a10.doc comes before a9.doc, the deep path and the path outside the folder.
        EXPECT_EQ(column(0).front(), "a10.doc");
    }
    // The last case left the largest size; this puts back the first one.
    window->ChangeFontSize(FontSizes[0].Points, FontSizes[0].Index);
}

TEST_F(MainWindow, AThemeOutOfRangeIsPulledInAndWrittenBack) {
    struct Case {
        int saved, applied;
    };
    // There are twelve themes, indexes 0 to 11: 25 becomes the last one, -3 the first one, and 4
    // is kept.
    for (const Case c : {Case{25, 11}, Case{-3, 0}, Case{4, 4}}) {
        SCOPED_TRACE(c.saved);
        program.PresetSettings([&](TConfigFile& settings) { settings.WriteInteger("Color", c.saved); });
        Open();
        // The pulled-in value is already in the settings right after Open, and in the file after
        // ShutDown.
        EXPECT_EQ(ConfigFile()->ReadInteger("Color", -1), c.applied);
        const TColorTheme& theme = ColorThemes[static_cast<std::size_t>(c.applied)];
        const QPalette system = QApplication::palette();
        // Each theme colour is resolved against the system palette before it is compared.
        EXPECT_EQ(window->palette().color(QPalette::Window), theme.Window.Resolve(system));
        EXPECT_EQ(window->LabelResult->Color(), theme.ResultBackground.Resolve(system));
        // The theme's result text, made readable on its background where it falls short.
        EXPECT_EQ(window->LabelResult->palette().color(QPalette::WindowText),
                  ReadableTextColor(theme.ResultBackground.Resolve(system), theme.ResultText.Resolve(system)));
        EXPECT_EQ(window->ComboMask->palette().color(QPalette::Base), theme.Combo.Resolve(system));
        EXPECT_EQ(window->BarMenu->palette().color(QPalette::Window), theme.MenuBar.Resolve(system));
        window.reset();
        ShutDown();
        EXPECT_EQ(program.ReadInteger("Color", -1), c.applied);
    }
}

TEST_F(MainWindow, TheThemeMenuListsTwelveThemesWithTheCurrentOneMarked) {
    program.PresetSettings([](TConfigFile& settings) {
        settings.WriteInteger("Language", 0);
        settings.WriteInteger("Color", 2);
    });
    Open();
    window->MenuColorPopup();
    // The menu has twelve items, captioned "Theme 1" to "Theme 12" in English, with only the saved
    // theme, index 2, checked.
    ASSERT_EQ(window->MenuColor->Count(), 12);
    int marked = 0;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(window->MenuColor->Item(i)->Caption(), QStringLiteral("Theme %1").arg(i + 1));
        marked += window->MenuColor->Item(i)->Checked() ? 1 : 0;
    }
    EXPECT_EQ(marked, 1);
    EXPECT_TRUE(window->MenuColor->Item(2)->Checked());

    window->MenuColor->Item(10)->trigger();
    EXPECT_EQ(ConfigFile()->ReadInteger("Color", -1), 10);
    // Theme index 10 gives the result label the background (41, 179, 41).
    EXPECT_EQ(window->LabelResult->Color(), QColor(41, 179, 41));
    window->MenuColorPopup(); // rebuilt on every opening
    ASSERT_EQ(window->MenuColor->Count(), 12);
    EXPECT_TRUE(window->MenuColor->Item(10)->Checked());
    EXPECT_FALSE(window->MenuColor->Item(2)->Checked());
}

TEST_F(MainWindow, AFontSizeRescalesTheWindowAndIsRemembered) {
    Open();
    window->MenuFontPopup();
    EXPECT_TRUE(window->ItemFontNormal->Checked());
    window->ItemFont160->trigger();
    // 160 percent is kept as 16 over 10; the window becomes 400 × 1.6 = 640 wide.
    EXPECT_EQ(AppSettings().ScaleM, 16);
    EXPECT_EQ(AppSettings().ScaleD, 10);
    EXPECT_EQ(AppSettings().UIFont.pixelSize(), 21);
    EXPECT_EQ(window->width(), 640);
    // LastFont 3 is the 160 percent item, the fourth of the five font items in their order here.
    EXPECT_EQ(ConfigFile()->ReadInteger("LastFont", -1), 3);
    window->MenuFontPopup();
    int marked = 0;
    // Exactly one of the five font items is checked, the one just chosen.
    for (TMenuItem* item : {window->ItemFontNormal, window->ItemFontLarge, window->ItemFontVeryLarge,
                            window->ItemFont160, window->ItemFont180})
        marked += item->Checked() ? 1 : 0;
    EXPECT_EQ(marked, 1);
    EXPECT_TRUE(window->ItemFont160->Checked());
    // The same size again changes nothing but lays the window out once more.
    window->ItemFont160->trigger();
    EXPECT_EQ(window->width(), 640);

    CloseAndShutDown();
    EXPECT_EQ(program.ReadInteger("ScaleM", 0), 16);
    EXPECT_EQ(program.ReadInteger("ScaleD", 0), 10);
    EXPECT_EQ(program.ReadInteger("LastFont", -1), 3);
}

TEST_F(MainWindow, TheLanguageMenuMarksTheCurrentLanguageAndSwitches) {
    // Language index 1 is preset, so the second item is marked at first.
    program.PresetSettings([](TConfigFile& settings) { settings.WriteInteger("Language", 1); });
    Open();
    window->MenuLanguagePopup();
    ASSERT_EQ(window->MenuLanguage->Count(), LanguageManager()->LanguageCount());
    for (int i = 0; i < window->MenuLanguage->Count(); ++i) {
        const TMenuItem* item = window->MenuLanguage->Item(i);
        EXPECT_EQ(item->Caption().toStdU16String(), LanguageManager()->LanguageAt(i).Name);
        // Each language item carries its index as a negative tag: item 2 has tag -2.
        EXPECT_EQ(item->Tag(), -i);
        // The current language is marked as the menu's default item, and only that one.
        EXPECT_EQ(item->Default(), i == 1);
        EXPECT_FALSE(item->icon().isNull()) << "every shipped language has a flag";
    }
    const QString before = window->LabelMask->Caption();
    // Choosing the third language switches to it and translates the labels at once.
    window->MenuLanguage->Item(2)->trigger();
    EXPECT_EQ(LanguageManager()->CurrentIndex(), 2);
    EXPECT_NE(window->LabelMask->Caption(), before);
    window->MenuLanguagePopup();
    EXPECT_TRUE(window->MenuLanguage->Item(2)->Default());
    EXPECT_FALSE(window->MenuLanguage->Item(1)->Default());
    // Clicking the current language changes nothing.
    const QString now = window->LabelMask->Caption();
    // Choosing the language already current leaves the texts as they are.
    window->MenuLanguage->Item(2)->trigger();
    EXPECT_EQ(window->LabelMask->Caption(), now);
    CloseAndShutDown();
    EXPECT_EQ(program.ReadInteger("Language", -1), 2);
}

TEST_F(MainWindow, ADroppedFolderOrDocumentFillsTheFolderBox) {
    test::TempDir folder;
    fs::create_directories(folder / "inner");
    test::writeBytes(folder / "inner" / "a.doc", FixtureDocument::minimal());
    Open();
    // A dropped document puts its folder in the box, with a separator at its end.
    EXPECT_TRUE(window->DropPath(QString::fromStdString((folder / "inner" / "a.doc").string())));
    EXPECT_EQ(window->ComboFolder->currentText().toStdString(), FolderText(folder / "inner"));
    // A dropped folder puts itself in the box.
    EXPECT_TRUE(window->DropPath(QString::fromStdString(folder.path().string())));
    EXPECT_EQ(window->ComboFolder->currentText().toStdString(), FolderText(folder.path()));
    // A path that does not exist is refused, and the box keeps its text.
    EXPECT_FALSE(window->DropPath(QString::fromStdString((folder / "missing").string())));
    EXPECT_EQ(window->ComboFolder->currentText().toStdString(), FolderText(folder.path()));
}

TEST_F(MainWindow, BrowseOpensTheSelectFolderDialogOnTheFolderAndTakesItsChoice) {
    test::TempDir folder;
    fs::create_directories(folder / "inner");
    Open();
    ASSERT_TRUE(window->ButtonBrowse->isEnabled());
    SetFolder(folder / "inner");
    bool shown = false;
    // The dialog opens on the folder of the box with it selected; Enter is OK.
    test::WhenModalOpens<TFormSelectFolder>([&](TFormSelectFolder* dialog) {
        shown = true;
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
    });
    QTest::mouseClick(window->ButtonBrowse, Qt::LeftButton);
    EXPECT_TRUE(shown);
    // The chosen folder comes back with a separator at its end.
    EXPECT_EQ(window->ComboFolder->Text().toStdString(), FolderText(folder / "inner"));

    // Escape leaves the box as it was.
    SetFolder(folder.path());
    test::WhenModalOpens<TFormSelectFolder>([](TFormSelectFolder* dialog) {
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(window->ButtonBrowse, Qt::LeftButton);
    // After Escape the box keeps the text as SetFolder typed it, without a separator.
    EXPECT_EQ(window->ComboFolder->Text().toStdString(), folder.path().string());
}

TEST_F(MainWindow, ContentsAndAboutOpenTheHelpAndAboutWindowsAndEscapeClosesThem) {
    Open();
    for (TMenuItem* item : {window->ItemContents, window->ItemAbout}) {
        ASSERT_TRUE(item->isEnabled());
        QString shownClass;
        // Catches whichever modal window opens next, notes its class and closes it with Escape.
        test::WhenModalOpens<QWidget>([&](QWidget* dialog) {
            shownClass = dialog->metaObject()->className();
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
        });
        item->trigger();
        EXPECT_EQ(shownClass.toStdString(),
                  item == window->ItemContents ? "kelvamor::TFormHelp" : "kelvamor::TFormAbout");
        // After Escape no modal window is left open.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(MainWindow, EveryControlHasAnAccessibleName) {
    Open();
    // Only the window's direct children are checked, and hidden ones are skipped.
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The separator lines are decoration; the menu bar's entries carry their own names.
        if (control == window->PanelLine2 || control == window->PanelLine3 || control == window->BarMenu ||
            !control->isVisible())
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        const QString name = accessible->text(QAccessible::Name);
        EXPECT_FALSE(name.trimmed().isEmpty()) << control->metaObject()->className();
        // An '&' would be a mnemonic marker read out with the name.
        EXPECT_FALSE(name.contains('&')) << name.toStdString();
    }
    // The boxes are announced with the label before them: the label names it and is its label.
    for (const auto& [box, label] :
         {std::pair{window->ComboFolder, window->LabelFolder}, std::pair{window->ComboMask, window->LabelMask}}) {
        // Each box's name is its label's caption without the '&' that marks the mnemonic.
        EXPECT_EQ(box->accessibleName(), QString(label->Caption()).remove('&'));
        bool labels = false;
        // The label has a relation pointing to its box, so a screen reader can announce them
        // together.
        for (const auto& [other, relation] :
             QAccessible::queryAccessibleInterface(label)->relations(QAccessible::AllRelations))
            labels = labels || other->object() == box;
        EXPECT_TRUE(labels) << label->Caption().toStdString();
    }
}

} // namespace
} // namespace kelvamor

int main(int argc, char** argv) {
    // The application must exist before any widget, and the scaling style is set for all of them
    // before the tests start.
    QApplication application(argc, argv);
    // QApplication takes ownership of the style given to setStyle.
    QApplication::setStyle(new kelvamor::TScaledStyle);
    kelvamor::AppSettings(); // before the tests put their own message box in place
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
