/*
 * Tests the create-folder dialog: which names enable OK and why others are refused, how the parent
 * path label wraps, and what ExecuteCreateFolder returns and creates on disk. Tests that only read
 * widget state build the form with CreateWithoutResource and drive it directly. Tests that need
 * the modal run register a WhenModalOpens action before calling ExecuteCreateFolder, because that
 * call blocks until the dialog closes. The language manager is created once for the suite so that
 * captions and reasons resolve to text, and each test gets its own TempDir as the parent folder.
 */
#include "dialogs/FormCreateFolder.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "controls/WideButton.h"
#include "controls/WideEditControl.h"
#include "controls/WideLabel.h"
#include "dialogs/ModalDriver.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/NativePath.h"
#include "testsupport/TempDir.h"

namespace kelvamor {
namespace {

namespace fs = std::filesystem;

class FormCreateFolderTest : public ::testing::Test {
protected:
    // Loads the .txt language files under the source tree's resources once for all tests; the text
    // checks below expect English, and one test switches to Russian and back.
    static void SetUpTestSuite() { CreateLanguageManager(u"" KELVAMOR_SOURCE_DIR "/resources/Languages/", u"*.txt"); }
    static void TearDownTestSuite() { FreeLanguageManager(); }

    // Converts the temporary folder to the native QString form the dialog takes, so the folders it
    // creates land inside Temp.
    QString Parent() const { return QString::fromStdU16String(FromFilesystemPath(Temp.path())); }

    // A separate directory per test, so the on-disk checks see only what that test's dialogs made.
    test::TempDir Temp;
};

TEST_F(FormCreateFolderTest, OkOnlyForANameThatStaysInTheParent) {
    std::unique_ptr<TFormCreateFolder> form(TFormBase::CreateWithoutResource<TFormCreateFolder>());
    form->SetParentPath("/tmp");
    form->show();
    EXPECT_EQ(form->Caption(), "Create folder");
    // An empty name disables OK from the start, before any edit change has happened.
    EXPECT_FALSE(form->ButtonOkay->isEnabled());
    form->EditFolder->setFocus();
    QTest::keyClick(form->EditFolder, Qt::Key_R);
    EXPECT_TRUE(form->ButtonOkay->isEnabled());
    QTest::keyClick(form->EditFolder, Qt::Key_Backspace);
    EXPECT_FALSE(form->ButtonOkay->isEnabled());

    // Each name is checked two ways, through the edit's effect on OK and through
    // IsValidNewFolderName, so the button and the function must agree. Blanks, padding, a
    // backslash and dot-prefixed names such as three dots pass; empty, the single and double dot,
    // and any forward slash anywhere are refused.
    const struct {
        const char16_t* name;
        bool valid;
    } cases[] = {{u"Reports", true}, {u" ", true},      {u" padded ", true}, {u"a\\b", true}, {u"...", true},
                 {u".hidden", true}, {u"", false},      {u".", false},       {u"..", false},  {u"a/b", false},
                 {u"/", false},      {u"../up", false}, {u"x/", false}};
    for (const auto& item : cases) {
        const QString name = QString::fromUtf16(item.name);
        form->EditFolder->SetText(name);
        EXPECT_EQ(form->ButtonOkay->isEnabled(), item.valid) << name.toStdString();
        EXPECT_EQ(IsValidNewFolderName(name), item.valid) << name.toStdString();
    }
    // Built with QChar because a char16_t literal would end at the NUL; a name with an embedded
    // NUL must be refused.
    EXPECT_FALSE(IsValidNewFolderName(QString("a") + QChar(u'\0')));
}

TEST_F(FormCreateFolderTest, ParentIsShownWithOneTrailingSeparator) {
    std::unique_ptr<TFormCreateFolder> form(TFormBase::CreateWithoutResource<TFormCreateFolder>());
    // The root already ends in a separator and gets none added; a path without one gets exactly
    // one, and a path with one keeps it, so separators are never doubled.
    form->SetParentPath("/");
    EXPECT_EQ(form->LabelPath->Caption(), "/");
    form->SetParentPath("/data");
    EXPECT_EQ(form->LabelPath->Caption(), "/data/");
    form->SetParentPath("/data/");
    EXPECT_EQ(form->LabelPath->Caption(), "/data/");
    // A path with "&" is shown as it is, and a long one gets more lines, not a wider dialog.
    const int oneLine = form->LabelPath->height();
    // Three 40-character components make the path far wider than one line at this width.
    const int width = form->width();
    form->SetParentPath("/R&D/" + QString(40, u'x') + "/" + QString(40, u'y') + "/" + QString(40, u'z'));
    EXPECT_EQ(form->width(), width);
    EXPECT_GT(form->LabelPath->height(), oneLine);
    // The edit must start below the grown label, not overlap it.
    EXPECT_GE(form->EditFolder->y(), form->LabelPath->y() + form->LabelPath->height());
}

TEST_F(FormCreateFolderTest, OkReturnsTheNameAsTypedCancelLeavesIt) {
    // Registered before the call, because ExecuteCreateFolder blocks in its modal run; the action
    // runs from inside that run once the dialog is the active modal widget.
    test::WhenModalOpens<TFormCreateFolder>([](TFormCreateFolder* form) {
        EXPECT_EQ(form->EditFolder->Text(), "");
        form->EditFolder->SetText(" ");
        form->ButtonOkay->click();
    });
    QString name;
    // A single space is accepted, comes back untrimmed, and a folder of exactly that name is made
    // under the parent.
    EXPECT_TRUE(ExecuteCreateFolder(QString(), Parent(), name));
    EXPECT_EQ(name, " ");
    EXPECT_TRUE(fs::is_directory(Temp / " "));

    test::WhenModalOpens<TFormCreateFolder>([](TFormCreateFolder* form) {
        EXPECT_EQ(form->Caption(), "Given caption");
        // The incoming name is the edit's starting text.
        EXPECT_EQ(form->EditFolder->Text(), "start");
        form->EditFolder->SetText("changed");
        form->ButtonCancel->click();
    });
    // On cancel the name keeps the caller's value although the edit was changed, and no folder of
    // the typed name is made.
    name = "start";
    EXPECT_FALSE(ExecuteCreateFolder("Given caption", Parent(), name));
    EXPECT_EQ(name, "start");
    EXPECT_FALSE(fs::exists(Temp / "changed"));
}

TEST_F(FormCreateFolderTest, EnterInTheNameClicksOkAndEscapeCancels) {
    test::WhenModalOpens<TFormCreateFolder>([](TFormCreateFolder* form) {
        QTest::keyClicks(form->EditFolder, "typed");
        // Return in the edit acts as OK.
        QTest::keyClick(form->EditFolder, Qt::Key_Return);
    });
    QString name;
    EXPECT_TRUE(ExecuteCreateFolder(QString(), Parent(), name));
    EXPECT_EQ(name, "typed");

    test::WhenModalOpens<TFormCreateFolder>([](TFormCreateFolder* form) {
        QTest::keyClicks(form->EditFolder, "other");
        QTest::keyClick(form->EditFolder, Qt::Key_Escape);
    });
    // name still holds typed from the first run, so this checks that Escape leaves it unchanged.
    EXPECT_FALSE(ExecuteCreateFolder(QString(), Parent(), name));
    EXPECT_EQ(name, "typed");

    // Enter with a refused name does nothing: the dialog stays until cancelled.
    test::WhenModalOpens<TFormCreateFolder>([](TFormCreateFolder* form) {
        // Typed as keystrokes, so the refusal comes through the normal editing path.
        QTest::keyClicks(form->EditFolder, "..");
        QTest::keyClick(form->EditFolder, Qt::Key_Return);
        // Return with OK disabled must not close the dialog; Cancel is then needed so that the
        // modal call returns.
        EXPECT_TRUE(form->isVisible());
        form->ButtonCancel->click();
    });
    EXPECT_FALSE(ExecuteCreateFolder(QString(), Parent(), name));
}

// A greyed OK says why, in the dialog, in the current language; the reason goes when the name is
// mended, and an empty name needs no words.
TEST_F(FormCreateFolderTest, ARefusedNameSaysWhyBelowIt) {
    std::unique_ptr<TFormCreateFolder> form(TFormBase::CreateWithoutResource<TFormCreateFolder>());
    form->SetParentPath(Parent());
    // Shown so that the problem label's isVisible reflects its own state; a child of a hidden form
    // never reports itself visible.
    form->show();
    const struct {
        const char* name;
        const char* reason; // a part of the English text; nullptr: no reason shown
    } cases[] = {{".", "cannot be named"},
                 {"..", "cannot be named"},
                 {"a/b", "cannot contain \u201c/\u201d"},
                 {"/", "cannot contain"},
                 {"", nullptr},
                 {"Reports", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->EditFolder->SetText(c.name);
        const QString shown = form->LabelProblem->Caption();
        if (c.reason == nullptr) {
            EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
            EXPECT_FALSE(form->LabelProblem->isVisible());
            continue;
        }
        EXPECT_FALSE(form->ButtonOkay->isEnabled());
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.reason))) << shown.toStdString();
        EXPECT_TRUE(form->LabelProblem->isVisible());
        // The reason is also the edit's accessible description, so it reaches assistive tools
        // along with the name.
        EXPECT_EQ(form->EditFolder->accessibleDescription(), shown);
        // Below the name, inside the dialog, above the buttons.
        EXPECT_GE(form->LabelProblem->y(), form->EditFolder->y() + form->EditFolder->height());
        EXPECT_LE(form->LabelProblem->y() + form->LabelProblem->height(), form->ButtonOkay->y());
        // The label's right edge lies inside the form, so the reason is not cut off past the
        // dialog's edge.
        EXPECT_LE(form->LabelProblem->x() + form->LabelProblem->width(), form->width());
    }

    // The reason follows the language.
    form->EditFolder->SetText("..");
    TLanguageManager& languages = *LanguageManager();
    const int english = languages.CurrentIndex();
    int russian = -1;
    // Russian is found by its Name among the loaded languages; if it is absent, the assert stops
    // the test.
    for (int i = 0; i < languages.LanguageCount(); ++i) {
        if (languages.LanguageAt(i).Name == u"Russian") {
            russian = i;
        }
    }
    ASSERT_GE(russian, 0);
    languages.SelectLanguage(russian);
    // Only the opening is compared; the label changes with the language without the name being
    // edited again.
    EXPECT_TRUE(form->LabelProblem->Caption().startsWith(QString::fromUtf16(u"Папку нельзя назвать")))
        << form->LabelProblem->Caption().toStdString();
    // English is restored so that the suite's later tests still see English text.
    languages.SelectLanguage(english);
}

// A name that exists (as a folder or as a file) or that the file system cannot hold is reported in
// the dialog, which stays open with the name ready to be changed; nothing is created.
TEST_F(FormCreateFolderTest, AFolderThatCannotBeCreatedIsReportedAndTheDialogStaysOpen) {
    // One existing folder and one existing file: both names pass the syntax check, so the refusal
    // can only come when OK tries to create them.
    fs::create_directory(Temp / "Reports");
    test::writeFileBytes(Temp / "notes.txt", "x");
    // 300 characters is longer than common file systems allow for one name, so creating it fails
    // although the name is valid.
    const struct {
        QString name;
        const char* reason;
    } cases[] = {{"Reports", "already exists"},
                 {"notes.txt", "already exists"},
                 {QString(300, u'n'), "too long for the file system"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        bool stayedOpen = false;
        QString reason;
        test::WhenModalOpens<TFormCreateFolder>([&](TFormCreateFolder* form) {
            form->EditFolder->SetText(c.name);
            // ASSERT here only leaves the lambda; it makes sure the click really attempts creation
            // rather than being ignored.
            ASSERT_TRUE(form->ButtonOkay->isEnabled());
            form->ButtonOkay->click();
            // Lets queued handling of the failed creation run before the form's state is read.
            QApplication::processEvents();
            // Open means still visible and no modal result set.
            stayedOpen = form->isVisible() && form->ModalResult() == mrNone;
            reason = form->LabelProblem->Caption();
            // The whole refused name is selected so that typing replaces it.
            EXPECT_EQ(form->EditFolder->selectedText(), c.name);
            // Another name clears the report, and one that can be made closes the dialog.
            form->EditFolder->SetText("Fresh " + QString::number(c.name.size()));
            EXPECT_TRUE(form->LabelProblem->Caption().isEmpty());
            form->ButtonOkay->click();
        });
        QString name;
        EXPECT_TRUE(ExecuteCreateFolder(QString(), Parent(), name));
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
        EXPECT_EQ(name, "Fresh " + QString::number(c.name.size()));
        EXPECT_TRUE(fs::is_directory(Temp / name.toStdString()));
    }
    // The file that blocked the name is left as a file, not replaced.
    EXPECT_TRUE(fs::is_regular_file(Temp / "notes.txt"));
}

} // namespace
} // namespace kelvamor
