#include "dialogs/FormCreateFolder.h"

#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "controls/WideButton.h"
#include "controls/WideEditControl.h"
#include "controls/WideLabel.h"
#include "dialogs/ModalDriver.h"
#include "localization/GlobalLanguageManager.h"

namespace kelvamor {
namespace {

class FormCreateFolderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CreateLanguageManager(u"" KELVAMOR_SOURCE_DIR "/resources/Languages/", u"*.txt"); }
    static void TearDownTestSuite() { FreeLanguageManager(); }
};

TEST_F(FormCreateFolderTest, OkOnlyForANameThatStaysInTheParent) {
    std::unique_ptr<TFormCreateFolder> form(TFormBase::CreateWithoutResource<TFormCreateFolder>());
    form->SetParentPath("/tmp");
    form->show();
    EXPECT_EQ(form->Caption(), "Create folder");
    EXPECT_FALSE(form->ButtonOkay->isEnabled());
    form->EditFolder->setFocus();
    QTest::keyClick(form->EditFolder, Qt::Key_R);
    EXPECT_TRUE(form->ButtonOkay->isEnabled());
    QTest::keyClick(form->EditFolder, Qt::Key_Backspace);
    EXPECT_FALSE(form->ButtonOkay->isEnabled());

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
    EXPECT_FALSE(IsValidNewFolderName(QString("a") + QChar(u'\0')));
}

TEST_F(FormCreateFolderTest, ParentIsShownWithOneTrailingSeparator) {
    std::unique_ptr<TFormCreateFolder> form(TFormBase::CreateWithoutResource<TFormCreateFolder>());
    form->SetParentPath("/");
    EXPECT_EQ(form->LabelPath->Caption(), "/");
    form->SetParentPath("/data");
    EXPECT_EQ(form->LabelPath->Caption(), "/data/");
    form->SetParentPath("/data/");
    EXPECT_EQ(form->LabelPath->Caption(), "/data/");
    // A path with "&" is shown as it is, and a long one gets more lines, not a wider dialog.
    const int oneLine = form->LabelPath->height();
    const int width = form->width();
    form->SetParentPath("/R&D/" + QString(40, u'x') + "/" + QString(40, u'y') + "/" + QString(40, u'z'));
    EXPECT_EQ(form->width(), width);
    EXPECT_GT(form->LabelPath->height(), oneLine);
    EXPECT_GE(form->EditFolder->y(), form->LabelPath->y() + form->LabelPath->height());
}

TEST_F(FormCreateFolderTest, OkReturnsTheNameAsTypedCancelLeavesIt) {
    test::WhenModalOpens<TFormCreateFolder>([](TFormCreateFolder* form) {
        EXPECT_EQ(form->EditFolder->Text(), "");
        form->EditFolder->SetText(" ");
        form->ButtonOkay->click();
    });
    QString name;
    EXPECT_TRUE(ExecuteCreateFolder(QString(), "/tmp", name));
    EXPECT_EQ(name, " ");

    test::WhenModalOpens<TFormCreateFolder>([](TFormCreateFolder* form) {
        EXPECT_EQ(form->Caption(), "Given caption");
        EXPECT_EQ(form->EditFolder->Text(), "start");
        form->EditFolder->SetText("changed");
        form->ButtonCancel->click();
    });
    name = "start";
    EXPECT_FALSE(ExecuteCreateFolder("Given caption", "/tmp", name));
    EXPECT_EQ(name, "start");
}

TEST_F(FormCreateFolderTest, EnterInTheNameClicksOkAndEscapeCancels) {
    test::WhenModalOpens<TFormCreateFolder>([](TFormCreateFolder* form) {
        QTest::keyClicks(form->EditFolder, "typed");
        QTest::keyClick(form->EditFolder, Qt::Key_Return);
    });
    QString name;
    EXPECT_TRUE(ExecuteCreateFolder(QString(), "/tmp", name));
    EXPECT_EQ(name, "typed");

    test::WhenModalOpens<TFormCreateFolder>([](TFormCreateFolder* form) {
        QTest::keyClicks(form->EditFolder, "other");
        QTest::keyClick(form->EditFolder, Qt::Key_Escape);
    });
    EXPECT_FALSE(ExecuteCreateFolder(QString(), "/tmp", name));
    EXPECT_EQ(name, "typed");

    // Enter with a refused name does nothing: the dialog stays until cancelled.
    test::WhenModalOpens<TFormCreateFolder>([](TFormCreateFolder* form) {
        QTest::keyClicks(form->EditFolder, "..");
        QTest::keyClick(form->EditFolder, Qt::Key_Return);
        EXPECT_TRUE(form->isVisible());
        form->ButtonCancel->click();
    });
    EXPECT_FALSE(ExecuteCreateFolder(QString(), "/tmp", name));
}

} // namespace
} // namespace kelvamor
