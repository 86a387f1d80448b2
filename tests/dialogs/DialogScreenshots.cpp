// Renders the select-folder and create-folder dialogs to PNG files for looking at: English,
// Russian and Japanese, at 100 % and 180 %. Run through scripts/dialog-screenshots.
//   kelvamor-dialog-screenshots OUTPUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QPalette>
#include <QTest>

#include "app/base/AppSettings.h"
#include "controls/WideButton.h"
#include "controls/WideEditControl.h"
#include "dialogs/FoldersTree.h"
#include "dialogs/FormCreateFolder.h"
#include "dialogs/FormSelectFolder.h"
#include "graphics/ImageList.h"
#include "graphics/ImageStrips.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/NativePath.h"
#include "testsupport/TempDir.h"

namespace fs = std::filesystem;
using namespace kelvamor;

namespace {

// One screenshot setting: the code used in file names, the language's name as the language manager
// lists it, and the scale.
struct Shot {
    const char* language;
    const char16_t* languageName;
    int scale; // percent
};

// Picks the language whose listed name matches; an unknown name leaves the current language
// selected.
void SelectLanguage(const std::u16string& name) {
    for (int i = 0; i < LanguageManager()->LanguageCount(); ++i) {
        if (LanguageManager()->LanguageAt(i).Name == name) {
            LanguageManager()->SelectLanguage(i);
            return;
        }
    }
}

// Shows the window and waits briefly so that layout and painting settle before the grab; the
// outcome is printed and returned so main can count failures.
bool Save(QWidget& window, const fs::path& file) {
    window.show();
    QTest::qWait(50);
    const bool saved = window.grab().save(QString::fromStdString(file.string()));
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", file.string().c_str());
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform so the program runs without a display, while an explicit
    // setting is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // The application is built first so Qt takes its own options out of argv before the argument
    // count is checked.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvamor-dialog-screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path output = argv[1];
    fs::create_directories(output);
    // Language files are read from the source tree, whose path is a build-time definition joined
    // to the UTF-16 literal.
    CreateLanguageManager(u"" KELVAMOR_SOURCE_DIR "/resources/Languages/", u"*.txt");

    // A small tree with the folder to show a few levels down, among siblings.
    test::TempDir documents;
    for (const char* folder : {"Projects/Alpha", "Projects/beta/Отчёты 2024", "Projects/gamma", "Projects/書類",
                               "Projects/.hidden/inner", "Archive/old"}) {
        fs::create_directories(documents / folder);
    }
    // The folder shown sits a few levels down, among siblings, a hidden folder and names outside
    // ASCII.
    const QString shown = QString::fromStdU16String(FromFilesystemPath(documents / "Projects" / "beta"));

    const QPalette palette = QApplication::palette();
    TImageList images;
    LoadFileImages(QStringLiteral("FILEIMAGES"), palette.color(QPalette::Base), palette.color(QPalette::Highlight),
                   palette.color(QPalette::Button), images);

    const Shot shots[] = {{"en", u"English", 100}, {"ru", u"Russian", 100}, {"ja", u"Japanese", 100},
                          {"en", u"English", 180}, {"ru", u"Russian", 180}, {"ja", u"Japanese", 180}};
    int failures = 0;
    for (const Shot& shot : shots) {
        SelectLanguage(shot.languageName);
        AppSettings().ScaleM = shot.scale;
        AppSettings().ScaleD = 100;
        // For example, Russian at 180 gives "-ru-180.png".
        const std::string suffix = std::string("-") + shot.language + "-" + std::to_string(shot.scale) + ".png";
        for (const bool treeFocused : {true, false}) {
            // With the focus in the tree, and on a button (the selection in its unfocused colour).
            std::unique_ptr<TFormSelectFolder> form(TFormBase::CreateWithoutResource<TFormSelectFolder>());
            form->SetImages(&images);
            form->FoldersTree()->Fill(shown);
            form->show();
            QApplication::setActiveWindow(form.get());
            if (!treeFocused) {
                // Moving the focus to Cancel makes the tree draw its selection in the unfocused
                // colour.
                form->ButtonCancel->setFocus(Qt::TabFocusReason);
            }
            const std::string name = treeFocused ? "select-folder" : "select-folder-unfocused";
            failures += Save(*form, output / (name + suffix)) ? 0 : 1;
        }
        // A good name, a name refused as it is typed, and one that exists (reported after OK).
        const struct {
            const char* file;
            QString name;
            bool pressOk;
        } names[] = {{"create-folder", QString::fromUtf16(u"Новая папка"), false},
                     {"create-folder-bad-name", QStringLiteral("a/b"), false},
                     {"create-folder-exists", QStringLiteral("Alpha"), true}};
        for (const auto& name : names) {
            std::unique_ptr<TFormCreateFolder> form(TFormBase::CreateWithoutResource<TFormCreateFolder>());
            form->SetParentPath(QString::fromStdU16String(FromFilesystemPath(documents / "Projects")));
            form->EditFolder->SetText(name.name);
            form->show();
            if (name.pressOk) {
                // Clicking OK on a name that already exists brings up the report the picture is
                // meant to show.
                form->ButtonOkay->click();
            }
            failures += Save(*form, output / (name.file + suffix)) ? 0 : 1;
        }
    }
    FreeLanguageManager();
    // Exits with 1 when any file failed to save.
    return failures == 0 ? 0 : 1;
}
