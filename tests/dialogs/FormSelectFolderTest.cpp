/*
 * Tests the folder-picker dialog: which nodes enable OK and New Folder, how the selected folder's
 * picture follows tree focus both as an image index and on screen, making a subfolder through the
 * nested create dialog, keyboard OK and Cancel, and renaming when the language changes. Open
 * builds the form without a modal run, fills the tree from a start folder and makes the form the
 * active window so that focus and drawing behave as in a live dialog. Tests that use
 * ExecuteSelectFolder register WhenModalOpens first because that call blocks; the nested create
 * dialog gets a second WhenModalOpens registered inside the first action.
 */
#include "dialogs/FormSelectFolder.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "controls/WideButton.h"
#include "controls/WideEditControl.h"
#include "dialogs/FoldersTree.h"
#include "dialogs/FormCreateFolder.h"
#include "dialogs/ModalDriver.h"
#include "graphics/ImageList.h"
#include "graphics/ImageStrips.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/NativePath.h"
#include "testsupport/TempDir.h"

namespace kelvamor {
namespace {

namespace fs = std::filesystem;

class FormSelectFolderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CreateLanguageManager(u"" KELVAMOR_SOURCE_DIR "/resources/Languages/", u"*.txt"); }
    static void TearDownTestSuite() { FreeLanguageManager(); }

    // Joins a relative path onto Temp in native QString form; a trailing slash in relative is
    // kept, matching how selected folders are returned.
    QString Folder(const std::string& relative) const {
        return QString::fromStdU16String(FromFilesystemPath(Temp.path() / relative));
    }

    std::unique_ptr<TFormSelectFolder> Open(const QString& folder) {
        std::unique_ptr<TFormSelectFolder> form(TFormBase::CreateWithoutResource<TFormSelectFolder>());
        // Fill opens the tree at that folder; the tests below rely on it focusing and selecting
        // that folder's node.
        form->FoldersTree()->Fill(folder);
        form->show();
        // Activating the window and processing events lets focus and painting settle before the
        // test reads them.
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        return form;
    }

    // Calls the tree's image handler directly for the focused node and the selected image kind;
    // index stays -1 if the handler sets nothing.
    static int SelectedImage(TFormSelectFolder& form) {
        bool ghosted = false;
        int index = -1;
        form.ListFolders->OnGetImageIndex(form.ListFolders, form.ListFolders->FocusedNode(), TVTImageKind::ikSelected,
                                          0, ghosted, index);
        return index;
    }

    test::TempDir Temp;
};

TEST_F(FormSelectFolderTest, ButtonsFollowTheFocusedNode) {
    fs::create_directories(Temp / "Data");
    auto form = Open(Folder("Data"));
    EXPECT_EQ(form->Caption(), "Select folder");
    ASSERT_NE(form->ListFolders->FocusedNode(), nullptr);
    // Filling from a start folder both focuses and selects its node, which enables both buttons.
    EXPECT_TRUE(form->ListFolders->Selected(form->ListFolders->FocusedNode()));
    EXPECT_TRUE(form->ButtonOkay->isEnabled());
    EXPECT_TRUE(form->ButtonNewFolder->isEnabled());

    // An empty path and a path that does not exist both leave no node focused and both buttons
    // disabled.
    for (const QString& nothing : {QString(), Folder("missing")}) {
        form->FoldersTree()->Fill(nothing);
        EXPECT_EQ(form->ListFolders->FocusedNode(), nullptr);
        EXPECT_FALSE(form->ButtonOkay->isEnabled());
        EXPECT_FALSE(form->ButtonNewFolder->isEnabled());
    }

    // The first root node does not enable OK or New Folder; its first child does.
    const PVirtualNode computer = form->ListFolders->GetFirst();
    form->ListFolders->SetFocusedNode(computer);
    EXPECT_FALSE(form->ButtonOkay->isEnabled());
    EXPECT_FALSE(form->ButtonNewFolder->isEnabled());
    form->ListFolders->SetFocusedNode(form->ListFolders->GetFirstChild(computer));
    EXPECT_TRUE(form->ButtonOkay->isEnabled());
    EXPECT_TRUE(form->ButtonNewFolder->isEnabled());
}

TEST_F(FormSelectFolderTest, SelectedPictureFollowsTheTreeFocus) {
    fs::create_directories(Temp / "Data");
    auto form = Open(Folder("Data"));
    form->ListFolders->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(form->ListFolders->hasFocus());
    // 15 while the tree has the focus.
    EXPECT_EQ(SelectedImage(*form), 7 + 8);
    form->ButtonCancel->setFocus(Qt::TabFocusReason);
    // Moving the focus to Cancel changes the index to 23 for the same node, so the picture depends
    // on tree focus and not only on selection.
    EXPECT_EQ(SelectedImage(*form), 7 + 16);
}

// The selected folder's picture sits on the colour of its row: the highlight while the tree has the
// focus, the button face (the tree's unfocused selection colour) when it has not; never a square
// of the one inside a row of the other.
TEST_F(FormSelectFolderTest, TheSelectedPictureSitsOnTheColourOfItsRowFocusedOrNot) {
    fs::create_directories(Temp / "Data");
    // The three palette colours handed to the image loader are the ones expected below as row
    // colours.
    const QPalette system = QApplication::palette();
    const QColor highlight = system.color(QPalette::Active, QPalette::Highlight);
    const QColor face = system.color(QPalette::Active, QPalette::Button);
    TImageList images;
    LoadFileImages(QStringLiteral("FILEIMAGES"), system.color(QPalette::Active, QPalette::Base), highlight, face,
                   images);
    auto form = Open(Folder("Data"));
    form->SetImages(&images);
    TVirtualStringTree* tree = form->ListFolders;
    // Taken once; the same row is checked in both focus states.
    const QModelIndex selected = tree->IndexOfNode(tree->FocusedNode());
    for (const bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "focused" : "unfocused");
        if (focused) {
            tree->setFocus(Qt::TabFocusReason);
        } else {
            form->ButtonCancel->setFocus(Qt::TabFocusReason);
        }
        // However deep the temporary folder lies (and so however long the tree), the row is in view.
        tree->ScrollIntoView(tree->FocusedNode(), true);
        QApplication::processEvents();
        ASSERT_EQ(tree->hasFocus(), focused);
        // Only the viewport is grabbed, so visualRect coordinates map straight onto image pixels.
        const QImage shot = tree->viewport()->grab().toImage();
        const QRect row = tree->visualRect(selected);
        // Both left corners must be inside the shot, or the scan below would read outside the
        // image.
        ASSERT_TRUE(shot.rect().contains(row.topLeft()) && shot.rect().contains(row.bottomLeft()))
            << "the selected row is out of view";
        const QColor rowColour = focused ? highlight : face;
        const QColor otherColour = focused ? face : highlight;
        // The style may shade a focused selection by a step or two.
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
                   std::abs(a.blue() - b.blue()) <= 8;
        };
        // Sampled near the right end of the row, away from picture and text, to confirm the row
        // itself has the expected colour before the picture is judged.
        EXPECT_TRUE(near(shot.pixelColor(tree->viewport()->width() - 3, row.center().y()), rowColour));
        // The picture and the space around it.
        const QRect picture(row.left(), row.top(), tree->iconSize().width() + 4, row.height());
        int sameAsRow = 0;
        for (int y = picture.top(); y <= picture.bottom(); ++y) {
            for (int x = picture.left(); x <= picture.right(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                // An exact pixel of the other state's colour fails at once; the tolerance only
                // widens matches to the row's colour.
                ASSERT_NE(pixel, otherColour) << x << "," << y;
                sameAsRow += near(pixel, rowColour) ? 1 : 0;
            }
        }
        // More matching pixels than one line of the area's width means the background really is
        // the row colour, not a few stray pixels.
        EXPECT_GT(sameAsRow, picture.width()) << "the picture's background is the row's colour";
    }
}

TEST_F(FormSelectFolderTest, NewFolderCreatesOneLevelAndSelectsIt) {
    fs::create_directories(Temp / "Data");
    test::WhenModalOpens<TFormSelectFolder>([](TFormSelectFolder* form) {
        // Registered inside the picker's modal run, just before New Folder opens the create
        // dialog, whose own modal run holds the click until it closes.
        test::WhenModalOpens<TFormCreateFolder>([](TFormCreateFolder* create) {
            create->EditFolder->SetText("Reports");
            create->ButtonOkay->click();
        });
        form->ButtonNewFolder->click();
        // The new folder's node is focused after creation.
        EXPECT_EQ(form->FoldersTree()->GetNodeText(form->ListFolders->FocusedNode()), "Reports");
        form->ButtonOkay->click();
    });
    QString folder = Folder("Data");
    EXPECT_TRUE(ExecuteSelectFolder(nullptr, QString(), folder));
    // The result is the created child one level below Data, with a trailing separator.
    EXPECT_EQ(folder, Folder("Data/Reports/"));
    EXPECT_TRUE(fs::is_directory(Temp / "Data" / "Reports"));
}

TEST_F(FormSelectFolderTest, NamesThatWouldLeaveTheFolderCreateNothing) {
    fs::create_directories(Temp / "Data");
    auto form = Open(Folder("Data"));
    // The parent reference, a path through a missing folder, and the current folder: all refused.
    for (const char* name : {"..", "missing/inner", "."}) {
        test::WhenModalOpens<TFormCreateFolder>([name](TFormCreateFolder* create) {
            create->EditFolder->SetText(name);
            EXPECT_FALSE(create->ButtonOkay->isEnabled()) << name;
            create->ButtonOkay->click(); // disabled: no effect
            create->ButtonCancel->click();
        });
        // Each name opens its own create dialog, served by the action registered just before.
        form->ButtonNewFolder->click();
    }
    // Data is still empty and Temp holds only Data, so the nested name made no missing folder
    // either.
    EXPECT_EQ(std::distance(fs::directory_iterator(Temp / "Data"), fs::directory_iterator()), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(Temp.path()), fs::directory_iterator()), 1);
    QString path;
    form->FoldersTree()->GetSelectedPath(path);
    // The selection stays on Data, reported with a trailing separator.
    EXPECT_EQ(path, Folder("Data/"));
}

TEST_F(FormSelectFolderTest, EnterInTheTreeIsOkEscapeIsCancel) {
    fs::create_directories(Temp / "Data" / "Inner");
    test::WhenModalOpens<TFormSelectFolder>([](TFormSelectFolder* form) {
        form->ListFolders->setFocus();
        QTest::keyClick(form->ListFolders, Qt::Key_Right); // opens Data
        QTest::keyClick(form->ListFolders, Qt::Key_Down);  // to Inner
        // Return in the tree accepts, as OK does.
        QTest::keyClick(form->ListFolders, Qt::Key_Return);
    });
    QString folder = Folder("Data");
    EXPECT_TRUE(ExecuteSelectFolder(nullptr, QString(), folder));
    EXPECT_EQ(folder, Folder("Data/Inner/"));

    test::WhenModalOpens<TFormSelectFolder>([](TFormSelectFolder* form) {
        // The selection moves before Escape, so a cancelled pick that leaked would return another
        // folder.
        QTest::keyClick(form->ListFolders, Qt::Key_Up);
        QTest::keyClick(form->ListFolders, Qt::Key_Escape);
    });
    EXPECT_FALSE(ExecuteSelectFolder(nullptr, QString(), folder));
    EXPECT_EQ(folder, Folder("Data/Inner/"));
}

TEST_F(FormSelectFolderTest, LanguageChangeWhileOpenRenamesTheComputerToo) {
    // An empty start folder still builds the tree with the computer node at its root.
    auto form = Open(QString());
    TLanguageManager& languages = *LanguageManager();
    const int english = languages.CurrentIndex();
    int russian = -1;
    for (int i = 0; i < languages.LanguageCount(); ++i) {
        if (languages.LanguageAt(i).Name == u"Russian") {
            russian = i;
        }
    }
    ASSERT_GE(russian, 0);
    const PVirtualNode computer = form->ListFolders->GetFirst();
    EXPECT_EQ(form->FoldersTree()->GetNodeText(computer), "Computer");
    languages.SelectLanguage(russian);
    EXPECT_EQ(form->Caption(), QString::fromUtf16(u"Выбор папки"));
    EXPECT_EQ(form->FoldersTree()->GetNodeText(computer), QString::fromUtf16(u"Компьютер"));
    // Read through the model as well, so the text the view shows is renamed, not only the tree's
    // own node text.
    EXPECT_EQ(form->ListFolders->model()->data(form->ListFolders->IndexOfNode(computer)).toString(),
              QString::fromUtf16(u"Компьютер"));
    languages.SelectLanguage(english);
    // Switching back restores English for later tests and checks the rename works in both
    // directions.
    EXPECT_EQ(form->FoldersTree()->GetNodeText(computer), "Computer");
}

TEST_F(FormSelectFolderTest, CancelLeavesTheCallersFolder) {
    fs::create_directories(Temp / "Data");
    test::WhenModalOpens<TFormSelectFolder>([](TFormSelectFolder* form) {
        EXPECT_EQ(form->Caption(), "Pick one");
        // Another node is focused before Cancel, so a leaked choice would change folder.
        form->ListFolders->SetFocusedNode(form->ListFolders->GetFirstChild(form->ListFolders->GetFirst()));
        form->ButtonCancel->click();
    });
    QString folder = Folder("Data");
    EXPECT_FALSE(ExecuteSelectFolder(nullptr, "Pick one", folder));
    // Compared without a trailing separator, exactly as passed in: the value is left untouched,
    // not rewritten.
    EXPECT_EQ(folder, Folder("Data"));
}

} // namespace
} // namespace kelvamor
