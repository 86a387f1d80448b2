/*
 * Exercises the help and about windows against a temporary program folder holding copies of the
 * shipped English and German language files, plus generated help, history and thanks files. The
 * fixture sets the scale to 100/100, creates the language manager and selects English; teardown
 * frees the manager and resets scale, font size and the shell execute hook. Each test builds its
 * forms with CreateWithoutResource. It then checks list contents through the item model, layout
 * arithmetic, closing by key, link opening through a recording shell hook, labyrinth steps driven
 * by TimerTimer, hints and accessible names.
 */
#include "app/FormAbout.h"
#include "app/FormHelp.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "WidgetTestSupport.h"
#include "app/AuthorLinks.h"
#include "app/base/AppSettings.h"
#include "app/base/HintWindow.h"
#include "controls/VirtualLists.h"
#include "controls/WideButton.h"
#include "controls/WideLabel.h"
#include "controls/WidePageControl.h"
#include "controls/WidePaintBox.h"
#include "controls/WidePanel.h"
#include "controls/WideTabSheet.h"
#include "labyrinth/Labyrinth.h"
#include "labyrinth/MessageTimer.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/DesktopServices.h"
#include "support/NativePath.h"
#include "support/WideStringList.h"
#include "testsupport/TempDir.h"

namespace kelvamor {
namespace {

namespace fs = std::filesystem;

// Only English.txt and German.txt are copied from here; the fixture generates the help, history
// and thanks files itself.
const fs::path ShippedLanguages = fs::path(KELVAMOR_SOURCE_DIR) / "resources" / "Languages";

// Writes a byte order mark followed by count lines of the form "prefix i", each ending in CRLF.
// For example, prefix "Version" with count 12 gives "Version 0" through "Version 11". The parent
// folder is created if it is missing.
void WriteUtf16Lines(const fs::path& file, const std::u16string& prefix, int count) {
    std::u16string text = u"\uFEFF";
    for (int i = 0; i < count; ++i) {
        text += prefix + u" " + FromNativePath(std::to_string(i)) + u"\r\n";
    }
    fs::create_directories(file.parent_path());
    // The char16_t buffer is written as raw memory, two bytes per unit, so the byte order is the
    // host's and the leading mark records it.
    test::writeFileBytes(file, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
}

// A program folder with the English and German language files; English has a help file of 120
// lines and a history of 12, German a help file of 30 lines and no history or thanks.
class WindowsTest : public ::testing::Test {
protected:
    // The scale must be set before any form is created. Help, History and Thanks are subfolders of
    // Languages holding one file per language name, and German is given no history or thanks.
    void SetUp() override {
        AppSettings().ScaleM = 100;
        AppSettings().ScaleD = 100;
        const fs::path languages = Folder.path() / "Languages";
        fs::create_directories(languages);
        for (const char* name : {"English.txt", "German.txt"}) {
            fs::copy_file(ShippedLanguages / name, languages / name);
        }
        WriteUtf16Lines(languages / "Help" / "English.txt", u"Help line", 120);
        WriteUtf16Lines(languages / "Help" / "German.txt", u"Hilfezeile", 30);
        WriteUtf16Lines(languages / "History" / "English.txt", u"Version", 12);
        WriteUtf16Lines(languages / "Thanks" / "English.txt", u"Thanks to", 3);
        CreateLanguageManager(FromFilesystemPath(languages) + u"/", u"*.txt");
        Select(u"English");
    }
    void TearDown() override {
        FreeLanguageManager();
        // 1/1 gives the same ratio as 100/100. Clearing the shell hook stops later tests from
        // recording into a lambda whose captures are gone.
        AppSettings().ScaleM = 1;
        AppSettings().ScaleD = 1;
        AppSettings().SetFontSize(10);
        SetShellExecuteFunction(nullptr);
    }
    // Unlike a first-match search, this loops over every language without stopping. A missing name
    // selects nothing, and the current language stays in effect.
    static void Select(const std::u16string& name) {
        for (int i = 0; i < LanguageManager()->LanguageCount(); ++i) {
            if (LanguageManager()->LanguageAt(i).Name == name) {
                LanguageManager()->SelectLanguage(i);
            }
        }
    }
    // Reads through the model's DisplayRole, which is what the view shows; the column defaults to
    // the first.
    static QString CellText(TVirtualStringTree* list, int row, int column = 0) {
        return list->model()->data(list->model()->index(row, column), Qt::DisplayRole).toString();
    }

    test::TempDir Folder;
};

TEST_F(WindowsTest, HelpShowsTheLanguagesHelpFileLineByLineAndFollowsTheLanguage) {
    std::unique_ptr<TFormHelp> form(TFormBase::CreateWithoutResource<TFormHelp>());
    // The row count equals the number of generated lines, one row per line, and the list uses the
    // fixed font.
    EXPECT_EQ(form->ListHelp->RootNodeCount(), 120u);
    EXPECT_EQ(CellText(form->ListHelp, 0), QStringLiteral("Help line 0"));
    EXPECT_EQ(CellText(form->ListHelp, 119), QStringLiteral("Help line 119"));
    EXPECT_EQ(form->ListHelp->font().family(), AppSettings().FixedFont.family());
    EXPECT_EQ(form->BorderStyle(), bsSizeable);

    // The same form is kept across the language change, so the list must refill itself when the
    // selection changes.
    Select(u"German");
    EXPECT_EQ(form->ListHelp->RootNodeCount(), 30u);
    EXPECT_EQ(CellText(form->ListHelp, 29), QStringLiteral("Hilfezeile 29"));
    EXPECT_EQ(form->Caption(), QString::fromStdU16String(GetLangText(u"SFormHelp")));

    // A language without a help file gives an empty list.
    fs::remove(Folder.path() / "Languages" / "Help" / "English.txt");
    // Re-selecting English makes the form reload; with its file gone, the list comes out empty
    // rather than keeping the old 30 or 120 rows.
    Select(u"English");
    EXPECT_EQ(form->ListHelp->RootNodeCount(), 0u);
}

TEST_F(WindowsTest, HelpRowsCannotBeSelectedAndTheLayoutFollowsTheSize) {
    std::unique_ptr<TFormHelp> form(TFormBase::CreateWithoutResource<TFormHelp>());
    ASSERT_TRUE(test::ShowActive(*form));
    form->resize(700, 500);
    const int s = AppSettings().ScaledSpacing();
    const QSize button = form->ButtonClose->size();
    // With spacing s above, between and below, the list gets 500 − 3s − the button's height. For
    // example, s = 8 with a 25-pixel button gives a list of 684 × 451 at (8, 8).
    EXPECT_EQ(form->ListHelp->geometry(), QRect(s, s, 700 - 2 * s, 500 - 3 * s - button.height()));
    EXPECT_EQ(form->ButtonClose->geometry(),
              QRect(QPoint(700 - s - button.width(), 500 - s - button.height()), button));

    QWidget* viewport = form->ListHelp->viewport();
    const QRect row = form->ListHelp->visualRect(form->ListHelp->model()->index(3, 0));
    // A click on row 3 must leave neither a focused node nor a selection.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, row.center());
    EXPECT_EQ(form->ListHelp->FocusedNode(), nullptr);
    EXPECT_EQ(form->ListHelp->SelectedCount(), 0u);
}

TEST_F(WindowsTest, HelpClosesWithEscapeAndEnter) {
    // Each key gets a fresh form, since the first key closes it. The key goes to the list, so the
    // list must pass Escape and Return on to the form.
    for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
        std::unique_ptr<TFormHelp> form(TFormBase::CreateWithoutResource<TFormHelp>());
        ASSERT_TRUE(test::ShowActive(*form));
        QTest::keyClick(form->ListHelp, static_cast<Qt::Key>(key));
        EXPECT_FALSE(form->isVisible()) << key;
    }
}

TEST_F(WindowsTest, AboutListHasTheFactRows) {
    std::unique_ptr<TFormAbout> form(TFormBase::CreateWithoutResource<TFormAbout>());
    TVirtualStringList* list = form->ListAbout;
    // Six fixed rows plus one per known address; with both known that gives 8, and the mail
    // address sits in the last row, index 7.
    const int rows = 6 + (WebSiteKnown() ? 1 : 0) + (MailKnown() ? 1 : 0);
    ASSERT_EQ(list->Items.Count(), rows);
    EXPECT_EQ(list->RootNodeCount(), static_cast<unsigned>(rows));
    EXPECT_EQ(CellText(list, 0, 0), QStringLiteral("Program"));
    EXPECT_EQ(CellText(list, 0, 1), QStringLiteral("Kelvamor"));
    EXPECT_EQ(CellText(list, 2, 1), QStringLiteral("1.3"));
    // Row 4 is blank in both columns.
    EXPECT_EQ(CellText(list, 4, 0), QString());
    EXPECT_EQ(CellText(list, 4, 1), QString());
    // An address is offered (its row and its button) only where it leads somewhere.
    if (WebSiteKnown()) {
        EXPECT_EQ(CellText(list, 6, 1), QString::fromStdU16String(AuthorWebSite));
    }
    if (MailKnown()) {
        EXPECT_EQ(CellText(list, rows - 1, 1), QString::fromStdU16String(AuthorMail));
    }
    EXPECT_EQ(form->ButtonWebSite->isHidden(), !WebSiteKnown());
    EXPECT_EQ(form->ButtonMail->isHidden(), !MailKnown());
    EXPECT_EQ(form->ButtonWebSite->Hint(), QString::fromStdU16String(AuthorWebSite));
    EXPECT_EQ(form->Caption(), QStringLiteral("About Kelvamor"));
    // The caption column holds its longest caption whole, also before the window is shown.
    EXPECT_GT(list->columnWidth(0), QFontMetrics(list->font()).horizontalAdvance(QStringLiteral("Description")));

    // A language change refills the list; the rows are not doubled.
    Select(u"German");
    // The count stays the same after the change, so refilling replaces the rows instead of
    // appending. Clearing Items must also empty the tree.
    EXPECT_EQ(list->Items.Count(), rows);
    EXPECT_EQ(CellText(list, 3, 1), QStringLiteral("18.05.2005"));
    list->Items.Clear();
    EXPECT_EQ(list->RootNodeCount(), 0u);
}

// The facts stand in a grid: a line between the names and the values, painted down to the bottom
// of the list, below the last fact too.
TEST_F(WindowsTest, AboutFactsHaveAVerticalGridLineTheWholeHeight) {
    std::unique_ptr<TFormAbout> form(TFormBase::CreateWithoutResource<TFormAbout>());
    form->show();
    TVirtualStringList* list = form->ListAbout;
    // Waits up to 2000 ms for the list to become visible before grabbing it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
    const QList<int> lines = list->VertGridLinePositions();
    ASSERT_EQ(lines.size(), 1);
    // The single line sits on the last pixel of the first column. It is sampled at the top, the
    // middle and two pixels above the bottom, each sample non-base and equal to the top one.
    EXPECT_EQ(lines[0], list->columnWidth(0) - 1);
    const QImage picture = list->viewport()->grab().toImage();
    const QColor base = list->palette().color(QPalette::Base);
    for (const int y : {1, picture.height() / 2, picture.height() - 2}) {
        EXPECT_NE(picture.pixelColor(lines[0], y), base) << y;
        EXPECT_EQ(picture.pixelColor(lines[0], y), picture.pixelColor(lines[0], 1)) << y;
    }
}

TEST_F(WindowsTest, AboutListsLoadTheLanguagesHistoryAndThanks) {
    std::unique_ptr<TFormAbout> form(TFormBase::CreateWithoutResource<TFormAbout>());
    // LoadLists is called explicitly here; it is also what the German step below calls again.
    form->LoadLists();
    EXPECT_EQ(form->ListHistory->RootNodeCount(), 12u);
    EXPECT_EQ(CellText(form->ListHistory, 11), QStringLiteral("Version 11"));
    EXPECT_EQ(form->ListThanks->RootNodeCount(), 3u);
    // German has no history file: the list stays as it was.
    Select(u"German");
    form->LoadLists();
    // Unlike the help list, a missing history file leaves the previous 12 rows in place rather
    // than emptying the list.
    EXPECT_EQ(form->ListHistory->RootNodeCount(), 12u);
}

TEST_F(WindowsTest, AboutIsLaidOutAsDesignedAtBothScales) {
    struct Case {
        int M, D;
    };
    for (const Case scale : {Case{100, 100}, Case{180, 100}}) {
        AppSettings().ScaleM = scale.M;
        AppSettings().ScaleD = scale.D;
        std::unique_ptr<TFormAbout> form(TFormBase::CreateWithoutResource<TFormAbout>());
        const auto s = [&](int value) { return AppSettings().Scale(value); };
        // Designed 520 x 380, scaled, and cut to the screen.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_EQ(form->size(), QSize(std::min(s(520), screen.width()), std::min(s(380), screen.height()))) << scale.M;
        // The window's resize handler keeps one spacing unit around the pages and the Close button.
        const int m = s(10);
        const int width = form->width();
        const int height = form->height();
        EXPECT_EQ(form->ButtonClose->geometry(), QRect(width - m - s(100), height - m - s(25), s(100), s(25)));
        EXPECT_EQ(form->Pages->geometry(), QRect(m, m, width - 2 * m, height - 3 * m - s(25))) << scale.M;
        EXPECT_EQ(form->minimumSize(), QSize(s(400), s(300))) << scale.M;
        // The timer that drives the labyrinth ticks every 55 ms.
        EXPECT_EQ(form->Timer->Interval(), 55u);
        EXPECT_EQ(form->Pages->ActivePage(), form->SheetAbout);
        // The fact list leaves room for the link buttons at its right (when there are any) and the
        // information panel below.
        const QRect list = form->ListAbout->geometry();
        const QRect web = form->ButtonWebSite->geometry();
        EXPECT_EQ(web.right() + 1 - s(100), web.left());
        // With at least one link, the list stops s(10) before the buttons; with none, it reaches
        // the buttons' right edge.
        if (WebSiteKnown() || MailKnown()) {
            EXPECT_EQ(list.right() + 1 + s(10), web.left()) << scale.M;
        } else {
            EXPECT_EQ(list.right(), web.right()) << scale.M;
        }
        EXPECT_EQ(form->ButtonMail->x(), web.x());
        if (WebSiteKnown()) {
            // The mail button is s(35) below the web button only when the web button is there.
            EXPECT_EQ(form->ButtonMail->y() - web.y(), s(35));
        }
        EXPECT_EQ(list.bottom() + 1 + s(10), form->PanelInfo->y()) << scale.M;
        EXPECT_EQ(form->PanelInfo->height(), s(95)) << scale.M;
    }
}

TEST_F(WindowsTest, LabyrinthAdvancesOnlyWhileItsPageIsShown) {
    std::unique_ptr<TFormAbout> form(TFormBase::CreateWithoutResource<TFormAbout>());
    ASSERT_TRUE(test::ShowActive(*form));
    TLabyrinth& labyrinth = *form->Labyrinth;
    // Position, angle and mode together, so that any movement of the walk counts as a change.
    const auto state = [&] { return std::make_tuple(labyrinth.PosX, labyrinth.PosY, labyrinth.Angle, labyrinth.Mode); };
    const auto start = state();
    // A tick while the About page is active must not move the labyrinth.
    form->TimerTimer();
    EXPECT_EQ(state(), start);

    form->Pages->SetActivePage(form->SheetLabyrinth);
    form->TimerTimer();
    form->TimerTimer();
    const auto walked = state();
    EXPECT_NE(walked, start);
    // Once its page has been shown, the labyrinth's view is wider than 100.
    EXPECT_GT(labyrinth.ViewWidth, 100);

    // Leaving the page freezes the walk, and coming back resumes it from where it stopped.
    form->Pages->SetActivePage(form->SheetHistory);
    form->TimerTimer();
    EXPECT_EQ(state(), walked);
    form->Pages->SetActivePage(form->SheetLabyrinth);
    form->TimerTimer();
    EXPECT_NE(state(), walked);
}

TEST_F(WindowsTest, AboutClosesWithEscapeAndEnterAndOpensTheLinks) {
    std::vector<std::u16string> opened;
    // Records each target and reports success, so no browser or mail program is started.
    SetShellExecuteFunction([&](const std::u16string& target) {
        opened.push_back(target);
        return true;
    });
    for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
        std::unique_ptr<TFormAbout> form(TFormBase::CreateWithoutResource<TFormAbout>());
        ASSERT_TRUE(test::ShowActive(*form));
        if (key == Qt::Key_Return) {
            // The links are clicked only in the second round, so each one is recorded once, web
            // site first. Focus is then put on Pages so that Return goes there rather than to a
            // clicked button.
            QTest::mouseClick(form->ButtonWebSite, Qt::LeftButton);
            QTest::mouseClick(form->ButtonMail, Qt::LeftButton);
            form->Pages->setFocus();
        }
        // Falls back to the form itself when no widget has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(),
                        static_cast<Qt::Key>(key));
        EXPECT_FALSE(form->isVisible()) << key;
    }
    // Only the addresses that lead somewhere have a button to press.
    std::vector<std::u16string> offered;
    if (WebSiteKnown())
        offered.push_back(AuthorWebSite);
    if (MailKnown())
        offered.push_back(std::u16string(u"mailto:") + AuthorMail);
    EXPECT_EQ(opened, offered);
}

// Ctrl+Tab from inside a page's list goes to the next page, Ctrl+Shift+Tab back.
TEST_F(WindowsTest, CtrlTabTurnsTheAboutPages) {
    std::unique_ptr<TFormAbout> form(TFormBase::CreateWithoutResource<TFormAbout>());
    ASSERT_TRUE(test::ShowActive(*form));
    form->ListAbout->setFocus();
    // Waits up to 30 s for the focus to arrive before sending the key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ListAbout->hasFocus(); }, 30000));
    // Ctrl+Tab must change the page and also move the focus into the new page's list.
    QTest::keyClick(form->ListAbout, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form->Pages->ActivePage(), form->SheetHistory);
    EXPECT_TRUE(form->ListHistory->hasFocus());
    // What X11 delivers for Ctrl+Shift+Tab.
    QTest::keyClick(form->ListHistory, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->Pages->ActivePage(), form->SheetAbout);
}

// The windows' hints go to the program's hint window: the Mail button shows the address (any
// button its hint, where the build names no address).
TEST_F(WindowsTest, ButtonHintsShowInTheHintWindow) {
    std::unique_ptr<TFormAbout> form(TFormBase::CreateWithoutResource<TFormAbout>());
    ASSERT_TRUE(test::ShowActive(*form));
    // Without a mail address, the Close button stands in and is given a hint of its own.
    TWideButton* button = MailKnown() ? form->ButtonMail : form->ButtonClose;
    if (!MailKnown())
        button->SetHint(QStringLiteral("Closes the window"));
    const QPoint inside = button->mapToGlobal(QPoint(5, 5));
    // A tooltip help event at local (5, 5) with its global position, sent straight to the button.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), inside);
    QApplication::sendEvent(button, &help);
    // Requested only after the event, yet it must still report the button, so the same controller
    // is returned each time.
    THintController& hints = InstallHintWindow();
    EXPECT_EQ(hints.HintControl(), button);
    EXPECT_EQ(hints.Window().HintText, MailKnown() ? QString::fromStdU16String(AuthorMail) : button->Hint());
    EXPECT_TRUE(hints.Window().isVisible());
    // The hint is hidden so that it is not left visible for the next test.
    hints.CancelHint();
}

TEST_F(WindowsTest, EveryControlHasAnAccessibleName) {
    std::unique_ptr<TFormAbout> about(TFormBase::CreateWithoutResource<TFormAbout>());
    std::unique_ptr<TFormHelp> help(TFormBase::CreateWithoutResource<TFormHelp>());
    // Both windows are covered. A failure names the control by its objectName.
    const std::vector<QWidget*> controls{
        about->ButtonClose,    about->Pages,         about->SheetAbout,  about->SheetHistory,      about->SheetThanks,
        about->SheetLabyrinth, about->ListAbout,     about->ListHistory, about->ListThanks,        about->PanelInfo,
        about->LabelInfo,      about->ButtonWebSite, about->ButtonMail,  about->PaintBoxLabyrinth, help->ListHelp,
        help->ButtonClose};
    for (QWidget* control : controls) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << control->objectName().toStdString();
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << control->objectName().toStdString();
    }
}

} // namespace
} // namespace kelvamor
