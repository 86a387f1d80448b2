// Renders the help window, every page of the about window and a hint to PNG files for looking at:
// English and Russian (and Japanese at 100 %), at 100 % and 180 %. Run through
// scripts/about-screenshots.
//   kelvamor-about-screenshots OUTPUT_FOLDER
#include "app/AuthorLinks.h"
#include "app/FormAbout.h"
#include "app/FormHelp.h"
#include "app/base/AppSettings.h"
#include "app/base/HintWindow.h"
#include "controls/WideButton.h"
#include "controls/WidePageControl.h"
#include "labyrinth/Labyrinth.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/NativePath.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

using namespace kelvamor;

namespace {

// Compares names exactly and selects the first match; it returns false when no loaded language has
// that name, and the caller then skips the whole shot.
bool SelectLanguage(const std::u16string& name) {
    for (int i = 0; i < LanguageManager()->LanguageCount(); ++i) {
        if (LanguageManager()->LanguageAt(i).Name == name) {
            LanguageManager()->SelectLanguage(i);
            return true;
        }
    }
    return false;
}

// Pending events are processed first so that a page switch or language change reaches the widget
// before it is grabbed. A failed write is reported on stderr and does not change the exit code.
void Save(QWidget& window, const QString& folder, const QString& name) {
    QApplication::processEvents();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    } else {
        std::printf("%s\n", qPrintable(path));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen is only a default, so a platform set by the caller still wins. It has to be set
    // before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // QApplication takes argc by reference and removes the Qt options it recognises, so argv[1]
    // here is the first remaining argument.
    if (argc < 2) {
        std::fprintf(stderr, "usage: kelvamor-about-screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const std::filesystem::path languages = std::filesystem::path(KELVAMOR_SOURCE_DIR) / "resources" / "Languages";
    // Languages are read from resources/Languages in the source tree, matching *.txt; the folder
    // is passed with a trailing slash.
    CreateLanguageManager(FromFilesystemPath(languages) + u"/", u"*.txt");
    // One hint controller serves every shot.
    THintController& hints = InstallHintWindow();

    struct Shot {
        const char16_t* Language;
        const char* Tag;
        int Scale;
    };
    // Each shot gives a language name, the tag used in file names and the scale in percent;
    // Japanese is only taken at 100.
    for (const Shot shot : {Shot{u"English", "en", 100}, Shot{u"English", "en", 180}, Shot{u"Russian", "ru", 100},
                            Shot{u"Russian", "ru", 180}, Shot{u"Japanese", "ja", 100}}) {
        if (!SelectLanguage(shot.Language)) {
            std::fprintf(stderr, "no language %s\n", shot.Tag);
            continue;
        }
        // The scale is ScaleM/ScaleD, so 180/100 gives 180 %. It is set before the forms below are
        // created.
        AppSettings().ScaleM = shot.Scale;
        AppSettings().ScaleD = 100;
        // For example, Russian at 180 gives "-ru-180", so the files are named like
        // help-ru-180.png.
        const QString suffix = QStringLiteral("-%1-%2").arg(QString::fromLatin1(shot.Tag)).arg(shot.Scale);

        std::unique_ptr<TFormHelp> help(TFormBase::CreateWithoutResource<TFormHelp>());
        help->show();
        // A window that is not exposed is only reported; it is still grabbed.
        if (!QTest::qWaitForWindowExposed(help.get())) {
            std::fprintf(stderr, "help window not shown\n");
        }
        Save(*help, folder, QStringLiteral("help") + suffix);
        // The help window is destroyed before the about window is created.
        help.reset();

        std::unique_ptr<TFormAbout> about(TFormBase::CreateWithoutResource<TFormAbout>());
        // The history and thanks lists are filled explicitly so that their pages have content when
        // captured.
        about->LoadLists();
        about->show();
        if (!QTest::qWaitForWindowExposed(about.get())) {
            std::fprintf(stderr, "about window not shown\n");
        }
        // Names are indexed by page index, so their order must match the pages of Pages.
        const char* pages[] = {"about", "history", "thanks", "labyrinth"};
        for (int page = 0; page < 4; ++page) {
            about->Pages->SetActivePageIndex(page);
            // The labyrinth only advances while its page is active, so the 40 direct ticks must
            // come after switching to page 3.
            if (page == 3) {
                for (int step = 0; step < 40; ++step) {
                    about->TimerTimer();
                }
            }
            Save(*about, folder, QStringLiteral("about-") + QString::fromLatin1(pages[page]) + suffix);
        }
        // The first page holds the link buttons; events are processed so that their positions are
        // current before mapToGlobal.
        about->Pages->SetActivePageIndex(0);
        QApplication::processEvents();
        if (WebSiteKnown()) { // the button is there only then
            hints.ShowHint(about->ButtonWebSite, about->ButtonWebSite->mapToGlobal(QPoint(10, 10)));
            Save(hints.Window(), folder, QStringLiteral("hint-website") + suffix);
        }
        // The Mail button is given the long localised text SAboutInfo so that a long hint is
        // captured.
        about->ButtonMail->SetHint(QString::fromStdU16String(GetLangText(u"SAboutInfo")));
        hints.ShowHint(about->ButtonMail, about->ButtonMail->mapToGlobal(QPoint(10, 10)));
        Save(hints.Window(), folder, QStringLiteral("hint-long") + suffix);
        // The hint is hidden before the next shot; the about form is destroyed when the iteration
        // ends.
        hints.CancelHint();
    }
    FreeLanguageManager();
    return 0;
}
