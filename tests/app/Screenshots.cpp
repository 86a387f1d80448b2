// Renders the main window to PNG files for looking at: idle and during a run, in English and
// Russian, at 100 % and 180 %, with several colour themes. Run through scripts/screenshots.
//   kelvamor-screenshots OUTPUT_FOLDER
#include "app/FormDetails.h"
#include "app/FormMain.h"
#include "app/ProgramFiles.h"
#include "app/StartUp.h"
#include "app/base/AppSettings.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/cfb/Constants.h"
#include "controls/ScaledStyle.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/ConfigFile.h"

#include "ProgramFolder.h"
#include "ReplacementLatch.h"
#include "compaction/FixtureDocument.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

namespace fs = std::filesystem;
using namespace kelvamor;

namespace {

// One picture to take: a file name under the output folder, a language name as LanguageManager
// lists it, a theme value written as "Color", whether a scan runs, and whether the six menus are
// grabbed as well.
struct Shot {
    const char* name;
    const char16_t* language;
    int scale; // percent
    int theme;
    bool running;
    bool menus = false;
};

// Matches the name exactly; an unknown name falls back to index 0, the first listed language.
int LanguageIndexOf(const std::u16string& name) {
    for (int i = 0; i < LanguageManager()->LanguageCount(); ++i)
        if (LanguageManager()->LanguageAt(i).Name == name)
            return i;
    return 0;
}

// Each shot builds its own ProgramFolder and its own StartUpAt and ShutDown, so settings start
// from what this shot presets. The result is false if start-up fails or if any picture fails to
// save.
bool Render(const Shot& shot, const fs::path& output, const fs::path& documents) {
    test::ProgramFolder program;
    program.PresetSettings([&](TConfigFile& settings) {
        settings.WriteInteger("ScaleM", shot.scale);
        // The scale is written as a ratio over 100, so 180 % becomes 180/100.
        settings.WriteInteger("ScaleD", 100);
        settings.WriteInteger("Color", shot.theme);
        // At 100 % this gives 0, and at 180 % it gives 4.
        settings.WriteInteger("LastFont", (shot.scale - 100) / 20);
        // Idle pictures show a folder as a user's would look; runs need the real one.
        settings.WriteString("ScanFolder", shot.running ? documents.u16string() + u"/" : u"/home/anna/Documents/");
        settings.WriteInteger("ScanMask", 1);
    });
    if (!StartUpAt(LocationsIn(program.Folder())))
        return false;
    // The language is selected after start-up and before TFormMain is built.
    LanguageManager()->SelectLanguage(LanguageIndexOf(shot.language));
    bool saved = false;
    {
        TFormMain window;
        window.show();
        // Gives the window time to lay out and paint before the grab.
        QTest::qWait(50);
        if (shot.running) {
            // Only names ending in "report.doc" are held. In the running shots that is
            // archive/report.doc, the large document, so the four letters pass through first.
            test::ReplacementLatch latch(u"report.doc");
            window.ActionStartExecute();
            // Waits up to 30 s. If the latch is never reached, held is false and no picture is
            // saved, but the latch is still released below.
            const bool held = QTest::qWaitFor([&] { return latch.Reached(); }, 30000);
            QTest::qWait(100);
            saved = held && window.grab().save(QString::fromStdString((output / shot.name).string()));
            latch.Release();
            // After release, the run must finish within 60 s before the window's block ends, or
            // the shot counts as failed.
            saved = QTest::qWaitFor([&] { return !window.Running(); }, 60000) && saved;
        } else {
            saved = window.grab().save(QString::fromStdString((output / shot.name).string()));
        }
        if (shot.menus) {
            // The menus as they open: marks, pictures, the current language in bold.
            const std::string stem = fs::path(shot.name).stem().string();
            const std::pair<const char*, QMenu*> menus[] = {
                {"file", window.MenuFile}, {"view", window.MenuView},   {"language", window.MenuLanguage},
                {"font", window.MenuFont}, {"color", window.MenuColor}, {"help", window.MenuHelp}};
            for (const auto& [name, menu] : menus) {
                // Opens the menu at the window's top-left corner in screen coordinates, then waits
                // 30 ms for it to show.
                menu->popup(window.mapToGlobal(QPoint(0, 0)));
                QTest::qWait(30);
                // The save comes first and saved is combined after it, so every menu is still
                // grabbed after an earlier failure.
                saved =
                    menu->grab().save(QString::fromStdString((output / (stem + "-menu-" + name + ".png")).string())) &&
                    saved;
                menu->hide();
            }
        }
    }
    // Runs after the window's block has closed, so the window is destroyed before shutdown.
    ShutDown();
    return saved;
}

// After a run that left a damaged and a read-only document as they were: the window and the
// Details list.
bool RenderDetails(const fs::path& output, const char16_t* language, int scale, const char* stem) {
    test::TempDir documents;
    // A document with two free sectors, which the run can work on.
    test::writeBytes(documents / "report.doc", test::FixtureDocument::withFreeSectors(2));
    std::vector<std::uint8_t> damaged(cfb::Signature.begin(), cfb::Signature.end());
    // Keeps the signature bytes at the start and fills the rest with 0x11 up to 1024 bytes in all.
    damaged.resize(1024, 0x11);
    test::writeBytes(documents / "broken.doc", damaged);
    test::writeBytes(documents / "archived.doc", test::FixtureDocument::withFreeSectors(3));
    // Clears every write bit, leaving the file readable only.
    fs::permissions(documents / "archived.doc", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // One further down, as a real folder has them.
    fs::create_directories(documents / "2025" / "quarterly reports");
    test::writeBytes(documents / "2025" / "quarterly reports" / "summary (old copy).doc", damaged);
    test::ProgramFolder program;
    program.PresetSettings([&](TConfigFile& settings) {
        settings.WriteString("ScanFolder", documents.path().u16string() + u"/");
        settings.WriteInteger("ScanMask", 1);
        settings.WriteInteger("ScaleM", scale);
        settings.WriteInteger("ScaleD", 100);
        settings.WriteInteger("LastFont", (scale - 100) / 20);
    });
    if (!StartUpAt(LocationsIn(program.Folder())))
        return false;
    LanguageManager()->SelectLanguage(LanguageIndexOf(language));
    bool saved = false;
    {
        TFormMain window;
        window.show();
        window.ActionStartExecute();
        // Lets the run finish, waiting up to 30 s. Both pictures are still taken after a timeout,
        // but the result stays false.
        saved = QTest::qWaitFor([&] { return !window.Running(); }, 30000);
        QTest::qWait(50);
        saved = window.grab().save(QString::fromStdString((output / (std::string(stem) + ".png")).string())) && saved;
        window.ButtonDetailsClick();
        // When no Details window exists, the list picture is missing and the result is false.
        if (TFormDetails* details = window.DetailsWindow()) {
            QTest::qWait(50);
            saved =
                details->grab().save(QString::fromStdString((output / (std::string(stem) + "-list.png")).string())) &&
                saved;
        } else {
            saved = false;
        }
    }
    ShutDown();
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform unless the caller chose one; this must happen before
    // QApplication is created.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setStyle(new kelvamor::TScaledStyle);
    AppSettings();
    // Exit code 2 means wrong usage; 1 means that at least one picture failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvamor-screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path output = argv[1];
    fs::create_directories(output);
    // All shots share this one documents folder. Idle shots never scan it, so only running shots
    // fill it.
    test::TempDir documents;
    // Four small documents first (files before subfolders), then a larger one in a subfolder:
    // the run is held while that one is replaced, with the bar at 80 %.
    fs::create_directories(documents / "archive");

    // File names count themes from 1 and the Color value from 0, so "theme2" writes 1 and
    // "theme11" writes 10.
    const Shot shots[] = {
        {"main-window-en-100.png", u"English", 100, 0, false, true},
        {"main-window-ru-100.png", u"Russian", 100, 0, false},
        {"main-window-en-180.png", u"English", 180, 0, false},
        {"main-window-ru-180.png", u"Russian", 180, 0, false, true},
        {"main-window-en-100-theme2.png", u"English", 100, 1, false},
        {"main-window-ru-100-theme11.png", u"Russian", 100, 10, false},
        {"main-window-en-100-theme3.png", u"English", 100, 2, false},
        {"main-window-ru-180-theme5.png", u"Russian", 180, 4, false},
        {"main-window-en-100-running.png", u"English", 100, 0, true},
        {"main-window-ru-180-running.png", u"Russian", 180, 0, true},
        {"main-window-en-100-theme7-running.png", u"English", 100, 6, true},
    };
    int failures = 0;
    for (const Shot& shot : shots) {
        // The files are rewritten before each running shot, so every run starts from the same four
        // letters and the 8 MiB report, whatever the previous run did to them.
        if (shot.running) {
            for (int i = 0; i < 4; ++i)
                test::writeBytes(documents / ("letter" + std::to_string(i) + ".doc"),
                                 test::FixtureDocument::withFreeSectors(3, static_cast<unsigned>(i + 1)));
            test::writeBytes(documents / "archive" / "report.doc", test::FixtureDocument::large(8u * 1024 * 1024, 9));
        }
        const bool ok = Render(shot, output, documents.path());
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", (output / shot.name).string().c_str());
        failures += ok ? 0 : 1;
    }
    const struct {
        const char16_t* language;
        int scale;
        const char* stem;
    } details[] = {{u"English", 100, "details-en-100"},
                   {u"Russian", 100, "details-ru-100"},
                   {u"English", 180, "details-en-180"},
                   {u"Russian", 180, "details-ru-180"}};
    // Each RenderDetails call builds its own documents folder and its own program folder.
    for (const auto& [language, scale, stem] : details) {
        const bool ok = RenderDetails(output, language, scale, stem);
        // Reports only the list picture's name, although the window picture is written under the
        // stem too.
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", (output / (std::string(stem) + "-list.png")).string().c_str());
        failures += ok ? 0 : 1;
    }
    // Returns 0 only when every shot and every Details pair was saved.
    return failures == 0 ? 0 : 1;
}
