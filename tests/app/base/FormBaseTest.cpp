/*
 * Exercises the form base class through RecordingForm, which logs each creation hook and how many
 * update locks are held while its texts are applied. Creation, whether through
 * CreateWithoutResource or a first show, must run Loaded, Rescale, ApplyLanguage and FormCreate
 * exactly once, in that order. Rescale multiplies child geometry and explicitly set fonts by the
 * new scale over the stored one, and writes the scale back into the shared settings. Dialog
 * windows also grow and are recentred, while sizeable windows keep their size. PlacementTest
 * round-trips placement through a real config file in a temporary folder, and the modal tests
 * queue their input with zero-delay timers before calling ShowModal.
 */
#include "app/base/FormBase.h"
#include "app/base/AppSettings.h"
#include "app/base/ConfigFileInstance.h"
#include "app/base/RedrawLock.h"
#include "app/base/ScreenBounds.h"
#include "controls/WideButton.h"
#include "dialogs/ModalDriver.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/ConfigFile.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelvamor {
namespace {

// A window that records its creation steps and has one plain child and one with its own font.
class RecordingForm : public TFormBase {
    Q_OBJECT
public:
    // Plain inherits the form's font. OwnFont has its own 20 px font, which Rescale must scale
    // separately; the tests check this value.
    explicit RecordingForm(QWidget* owner = nullptr) : TFormBase(owner) {
        Plain = new QWidget(this);
        Plain->setGeometry(10, 10, 100, 20);
        OwnFont = new QWidget(this);
        OwnFont->setGeometry(20, 40, 50, 30);
        QFont font;
        font.setPixelSize(20);
        OwnFont->setFont(font);
        resize(300, 200);
    }

    void ApplyLanguage() override {
        TFormBase::ApplyLanguage();
        Steps.push_back("ApplyLanguage");
        // Records the lock depth at the moment the texts are applied. The tests expect 1, meaning
        // texts are applied inside a single update lock.
        LocksDuringApply.push_back(UpdateLockCount());
    }
    void Rescale(int m, int d, bool relative) override {
        Steps.push_back("Rescale");
        // The step is logged before calling the base, which is what puts "Rescale" ahead of the
        // "ApplyLanguage" that the base triggers.
        TFormBase::Rescale(m, d, relative);
    }

    QWidget* Plain;
    QWidget* OwnFont;
    std::vector<std::string> Steps;
    std::vector<int> LocksDuringApply;

protected:
    void Loaded() override {
        Steps.push_back("Loaded");
        TFormBase::Loaded();
    }
    void FormCreate() override {
        Steps.push_back("FormCreate");
        TFormBase::FormCreate();
    }
};

class FormBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A ratio of 10/10 is 1, so creation keeps the sizes set in the RecordingForm constructor.
        AppSettings().ScaleM = 10;
        AppSettings().ScaleD = 10;
    }
    void TearDown() override {
        // Some tests, such as PositionsOffTheScreenAreBroughtBack, install a local config file and
        // never detach it. That pointer must be cleared here before the next test runs.
        SetConfigFile(nullptr);
        AppSettings().ScaleM = 1;
        AppSettings().ScaleD = 1;
        AppSettings().SetFontSize(10);
    }
};

TEST_F(FormBaseTest, CreationRestoresThenScalesAndAppliesTextsBeforeTheCreationHandler) {
    std::unique_ptr<RecordingForm> form(TFormBase::CreateWithoutResource<RecordingForm>());
    EXPECT_EQ(form->Steps, (std::vector<std::string>{"Loaded", "Rescale", "ApplyLanguage", "FormCreate"}));
    // At scale 1, font size 10 converts to 13 px (10 * 96 / 72, rounded).
    EXPECT_EQ(form->font().pixelSize(), 13);
    EXPECT_TRUE(form->Created());
    // FinishCreation after CreateWithoutResource must not run the hooks a second time, so the step
    // count stays at 4.
    form->FinishCreation();
    EXPECT_EQ(form->Steps.size(), 4u);
}

TEST_F(FormBaseTest, ShowingAWindowRunsItsCreationStepsOnce) {
    RecordingForm form;
    // Showing, hiding and showing again must still produce a single creation sequence.
    form.show();
    form.hide();
    form.show();
    EXPECT_EQ(form.Steps, (std::vector<std::string>{"Loaded", "Rescale", "ApplyLanguage", "FormCreate"}));
}

TEST_F(FormBaseTest, LanguageChangeReappliesTextsUnderTheUpdateLock) {
    test::TempDir folder;
    // An empty temporary folder means no language files are found. A manager must still exist so
    // that forms register as listeners and can receive NotifyListeners.
    CreateLanguageManager(folder.path().u16string() + u"/", u"*.txt");
    {
        std::unique_ptr<RecordingForm> form(TFormBase::CreateWithoutResource<RecordingForm>());
        // Drops the entry recorded during creation, so that only the notification's apply is
        // counted.
        form->LocksDuringApply.clear();
        LanguageManager()->NotifyListeners();
        EXPECT_EQ(form->LocksDuringApply, std::vector<int>{1});
        EXPECT_EQ(form->UpdateLockCount(), 0);
        // Once the apply has finished, both the form's own lock and the global redraw lock must be
        // released.
        EXPECT_EQ(RedrawLockCount(), 0);
    }
    // The destroyed window is no listener any more.
    LanguageManager()->NotifyListeners();
    // Frees the global manager so that later tests run without one.
    FreeLanguageManager();
}

TEST_F(FormBaseTest, RescaleTo14TenthsAndBackScalesControlsAndFontsOfASizeableWindow) {
    std::unique_ptr<RecordingForm> form(TFormBase::CreateWithoutResource<RecordingForm>());
    // Worked example: Plain goes from (10,10,100,20) to (14,14,140,28), and OwnFont from
    // (20,40,50,30) to (28,56,70,42). Its 20 px font becomes 28 px. The form font is 10 pt * 1.4 =
    // 14 pt, and 14 * 96 / 72 rounds to 19 px.
    form->Rescale(14, 10, true);
    EXPECT_EQ(form->Plain->geometry(), QRect(14, 14, 140, 28));
    EXPECT_EQ(form->OwnFont->geometry(), QRect(28, 56, 70, 42));
    EXPECT_EQ(form->OwnFont->font().pixelSize(), 28);
    EXPECT_EQ(form->font().pixelSize(), 19);
    EXPECT_EQ(form->size(), QSize(300, 200)); // sizeable: the window keeps its size
    // Rescale stores the new scale in the shared settings. This is why TearDown has to reset
    // ScaleM and ScaleD.
    EXPECT_EQ(AppSettings().ScaleM, 14);
    EXPECT_EQ(AppSettings().ScaleD, 10);
    EXPECT_EQ(form->LocksDuringApply.back(), 1);

    // The same scale again scales nothing but still sets the font and re-applies the texts.
    const std::size_t applied = form->Steps.size();
    // The target equals the stored 14/10, so the ratio is 1. Geometry is unchanged, but
    // ApplyLanguage still runs.
    form->Rescale(14, 10, true);
    EXPECT_EQ(form->Plain->geometry(), QRect(14, 14, 140, 28));
    EXPECT_EQ(form->Steps.back(), "ApplyLanguage");
    EXPECT_GT(form->Steps.size(), applied);

    // Returning to 10/10 divides by the stored 14/10: 140 * 10 / 14 = 100 and 28 * 10 / 14 = 20,
    // so the designed values come back exactly.
    form->Rescale(10, 10, true);
    EXPECT_EQ(form->Plain->geometry(), QRect(10, 10, 100, 20));
    EXPECT_EQ(form->OwnFont->geometry(), QRect(20, 40, 50, 30));
    EXPECT_EQ(form->OwnFont->font().pixelSize(), 20);
    EXPECT_EQ(form->font().pixelSize(), 13);
}

TEST_F(FormBaseTest, CreationScalesFromTheDesignedSizeToTheUserScale) {
    AppSettings().ScaleM = 18;
    AppSettings().ScaleD = 10;
    std::unique_ptr<RecordingForm> form(TFormBase::CreateWithoutResource<RecordingForm>());
    EXPECT_EQ(form->Plain->geometry(), QRect(18, 18, 180, 36));
    // At 18/10, Plain becomes 10 * 1.8 = 18 by 100 * 1.8 = 180. The font is 18 pt, and 18 * 96 /
    // 72 = 24 px.
    EXPECT_EQ(form->font().pixelSize(), MulDiv(MulDiv(10, 18, 10), 96, 72));
}

TEST_F(FormBaseTest, ADialogWindowGrowsAndIsCentredAgain) {
    std::unique_ptr<RecordingForm> form(TFormBase::CreateWithoutResource<RecordingForm>());
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poScreenCenter);
    form->Rescale(14, 10, true);
    // A dialog window grows with its content: 300x200 * 1.4 = 420x280.
    EXPECT_EQ(form->size(), QSize(420, 280));
    const QRect area = WorkArea();
    // The top-left corner must be centred in WorkArea, computed with integer halves of the
    // leftover width and height.
    EXPECT_EQ(form->geometry().topLeft(),
              QPoint(area.left() + (area.width() - 420) / 2, area.top() + (area.height() - 280) / 2));
    // After centring, the position reads back as poDesigned.
    EXPECT_EQ(form->Position(), poDesigned);
    form->Rescale(10, 10, true);
    // Scaling back returns the dialog to 300x200, even though centring changed its position in
    // between.
    EXPECT_EQ(form->size(), QSize(300, 200));
}

TEST_F(FormBaseTest, NestedUpdateLocksOfTwoWindowsKeepTheOuterWindowLocked) {
    RecordingForm outer;
    RecordingForm inner;
    outer.BeginUpdateLock();
    // Only the first window locked is blocked. The inner window's lock and unlock must not
    // re-enable the outer one.
    inner.BeginUpdateLock();
    EXPECT_FALSE(outer.updatesEnabled());
    inner.EndUpdateLock();
    EXPECT_FALSE(outer.updatesEnabled());
    outer.EndUpdateLock();
    EXPECT_TRUE(outer.updatesEnabled());
    EXPECT_EQ(RedrawLockCount(), 0);
    // An extra EndUpdateLock must leave the form's lock count at 0.
    outer.EndUpdateLock();
    EXPECT_EQ(outer.UpdateLockCount(), 0);
}

TEST_F(FormBaseTest, PlacementPrefixIsTheObjectNameOrTheClassName) {
    RecordingForm form;
    // With no object name set, the class name is used. The trailing dot separates it from keys
    // such as "RecordingForm.WindowState".
    EXPECT_EQ(form.PlacementPrefix(), "RecordingForm.");
    form.setObjectName(QStringLiteral("FormMain"));
    EXPECT_EQ(form.PlacementPrefix(), "FormMain.");
}

// Placement goes through a real settings file: saved when the window is asked to close, written
// to disk when the settings object ends, read back by a new settings object for a new window.
class PlacementTest : public FormBaseTest {
protected:
    // Folder is a fresh TempDir for each test, so every test starts with no saved placement.
    std::u16string FileName() const { return (Folder.path() / "Kelvamor.cfg").u16string(); }

    // Opens the settings, makes a window of the style, lets `use` work on it, and closes it.
    template <class Use> void WithWindow(TFormBorderStyle style, TPosition position, Use use) {
        // form is declared after file, so it is destroyed first. The file object then outlives
        // both the close and the detach.
        TConfigFile file(FileName());
        SetConfigFile(&file);
        RecordingForm form;
        form.SetBorderStyle(style);
        form.SetPosition(position);
        // FinishCreation reads the saved placement, so the config file must be installed before it
        // is called.
        form.FinishCreation();
        use(form, file);
        // Closing the window saves its placement into the file. The detach below has to come
        // before file goes out of scope and writes itself to disk.
        form.close();
        SetConfigFile(nullptr);
    }

    test::TempDir Folder;
};

TEST_F(PlacementTest, ASizeableWindowReturnsWithItsPositionAndSize) {
    WithWindow(bsSizeable, poDesigned, [](RecordingForm& form, TConfigFile&) {
        form.show();
        form.SetBounds(40, 50, 320, 240);
    });
    WithWindow(bsSizeable, poDesigned, [](RecordingForm& form, TConfigFile& file) {
        EXPECT_EQ(form.geometry().topLeft(), QPoint(40, 50));
        EXPECT_EQ(form.size(), QSize(320, 240));
        // WindowState 0 means normal. NormalRight is left + width: 40 + 320 = 360.
        EXPECT_EQ(file.ReadInteger("RecordingForm.WindowState", -1), 0);
        EXPECT_EQ(file.ReadInteger("RecordingForm.NormalRight", -1), 40 + 320);
    });
}

TEST_F(PlacementTest, ASingleBorderWindowReturnsToItsPositionButKeepsItsDesignedSize) {
    WithWindow(bsSingle, poDesigned, [](RecordingForm& form, TConfigFile&) {
        form.show();
        form.SetBounds(60, 70, 500, 400);
    });
    WithWindow(bsSingle, poDesigned, [](RecordingForm& form, TConfigFile&) {
        EXPECT_EQ(form.geometry().topLeft(), QPoint(60, 70));
        // bsSingle restores the saved position but not the saved 500x400. The size stays at the
        // designed 300x200.
        EXPECT_EQ(form.size(), QSize(300, 200));
    });
}

TEST_F(PlacementTest, ACentredDialogIgnoresItsSavedPosition) {
    WithWindow(bsDialog, poDesigned, [](RecordingForm& form, TConfigFile&) { form.SetBounds(5, 5, 300, 200); });
    // poScreenCenter takes precedence over the position saved by the first window.
    WithWindow(bsDialog, poScreenCenter,
               [](RecordingForm& form, TConfigFile&) { EXPECT_NE(form.geometry().topLeft(), QPoint(5, 5)); });
}

TEST_F(PlacementTest, PositionsOffTheScreenAreBroughtBack) {
    {
        // This file is written in its own scope, so it reaches disk before the second TConfigFile
        // reads it.
        TConfigFile file(FileName());
        file.WriteInteger("Probe.Left", -50);
        file.WriteInteger("Probe.Top", 30);
        file.WriteInteger("Probe.Width", 5000);
        file.WriteInteger("Probe.Height", 100);
    }
    TConfigFile file(FileName());
    SetConfigFile(&file);
    RecordingForm form;
    form.setObjectName(QStringLiteral("Probe"));
    form.FinishCreation();
    // The saved left of -50 is moved to 0 and the width of 5000 is cut to the screen width. Top 30
    // and height 100 are kept.
    EXPECT_EQ(form.geometry().topLeft(), QPoint(0, 30));
    EXPECT_EQ(form.width(), PrimaryScreenRect().width());
    EXPECT_EQ(form.height(), 100);
}

TEST_F(PlacementTest, AMaximisedWindowReopensMaximisedWithItsNormalRectangle) {
    WithWindow(bsSizeable, poDesigned, [](RecordingForm& form, TConfigFile&) {
        form.show();
        form.SetBounds(30, 40, 350, 250);
        form.showMaximized();
    });
    WithWindow(bsSizeable, poDesigned, [](RecordingForm& form, TConfigFile& file) {
        // A state of 2 means maximised. showNormal must bring back the normal rectangle that was
        // saved alongside it.
        EXPECT_EQ(file.ReadInteger("RecordingForm.WindowState", -1), 2);
        EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
        form.show();
        form.showNormal();
        EXPECT_EQ(form.geometry(), QRect(30, 40, 350, 250));
    });
}

// A size saved at one user scale comes back at another in proportion, as the content does; a
// window whose size is its design keeps it. Settings written before the scale was saved with the
// size (no scale key) are taken as they are.
TEST_F(PlacementTest, ASizeSavedAtAnotherScaleFollowsTheScale) {
    WithWindow(bsSizeable, poDesigned, [](RecordingForm& form, TConfigFile&) {
        form.show();
        form.SetBounds(30, 40, 300, 200);
    });
    AppSettings().ScaleM = 18;
    WithWindow(bsSizeable, poDesigned, [](RecordingForm& form, TConfigFile& file) {
        // The scale is stored as a percentage, so 10/10 is saved as 100.
        EXPECT_EQ(file.ReadInteger("RecordingForm.Scale", -1), 100);
        // The size saved at 100 is multiplied by 18/10: 300x200 becomes 540x360, while the
        // position 30,40 stays the same.
        EXPECT_EQ(form.geometry(), QRect(30, 40, 540, 360));
    });
    // Saved at 180 % now: back at 100 % it is the size it had there.
    AppSettings().ScaleM = 10;
    // The previous window saved 540x360 at 180, which divides back to 300x200 at 100.
    WithWindow(bsSizeable, poDesigned,
               [](RecordingForm& form, TConfigFile&) { EXPECT_EQ(form.size(), QSize(300, 200)); });
    AppSettings().ScaleM = 18;
    {
        TConfigFile file(FileName());
        // Only the four geometry keys are written, with no Scale key. Such settings must be used
        // as they stand, even at 18/10.
        for (const char* key : {"Left", "Top", "Width", "Height"})
            file.WriteInteger(std::string("Older.") + key, 100);
    }
    TConfigFile file(FileName());
    // This file is left installed; TearDown detaches it after the test body ends.
    SetConfigFile(&file);
    RecordingForm form;
    form.setObjectName(QStringLiteral("Older"));
    form.SetBorderStyle(bsSizeable);
    form.FinishCreation();
    EXPECT_EQ(form.size(), QSize(100, 100));
}

// A dialog with an edit, an OK button (default, mrOk) and a Cancel button (cancel, mrCancel).
class OkCancelDialog : public TFormBase {
public:
    // The layout places the edit above the two buttons. OK is the default button, so Return
    // triggers it; Cancel is the cancel button, so Escape triggers it.
    OkCancelDialog() {
        auto* layout = new QVBoxLayout(this);
        Edit = new QLineEdit(this);
        Ok = new TWideButton(this);
        Ok->SetCaption(QStringLiteral("OK"));
        Ok->SetDefault(true);
        Ok->SetModalResult(mrOk);
        Cancel = new TWideButton(this);
        Cancel->SetCaption(QString::fromUtf16(u"Отмена"));
        Cancel->SetCancel(true);
        Cancel->SetModalResult(mrCancel);
        layout->addWidget(Edit);
        layout->addWidget(Ok);
        layout->addWidget(Cancel);
    }
    QLineEdit* Edit;
    TWideButton* Ok;
    TWideButton* Cancel;
};

// Runs `act` on the dialog once its modal run has started; the dialog must close after it.
template <class Act> void WhenShown(TFormBase& form, Act act) {
    // A zero-delay timer runs once ShowModal's event loop has started. Activating the window first
    // makes key clicks reach it. The dialog is captured by reference, so it must outlive the modal
    // run.
    QTimer::singleShot(0, &form, [&form, act] {
        QApplication::setActiveWindow(&form);
        act();
        test::ExpectClosesWithin(&form, "the dialog");
    });
}

TEST_F(FormBaseTest, EnterAndEscapeEndADialogThroughItsButtonsModalResults) {
    OkCancelDialog dialog;
    WhenShown(dialog, [&dialog] {
        dialog.Edit->setFocus();
        // Return inside the edit reaches the default OK button, whose modal result mrOk ends the
        // run.
        QTest::keyClick(dialog.Edit, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    WhenShown(dialog, [&dialog] {
        dialog.Edit->setFocus();
        QTest::keyClick(dialog.Edit, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    // Escape in a window without a cancel button does not close it.
    dialog.Cancel->SetCancel(false);
    // With no cancel button, Escape is ignored and the dialog stays visible. The OK click then
    // ends the run.
    WhenShown(dialog, [&dialog] {
        dialog.Edit->setFocus();
        QTest::keyClick(dialog.Edit, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.Ok, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
}

TEST_F(FormBaseTest, AButtonHandlerOrCloseQueryCanKeepTheDialogOpen) {
    OkCancelDialog dialog;
    int asked = 0;
    // The query is counted on every call and allows the close only from its second call onward.
    dialog.OnCloseQuery = [&asked] { return ++asked > 1; }; // refuses the first time
    int okClicks = 0;
    // The first click's handler resets the modal result to mrNone, so the dialog never reaches
    // OnCloseQuery. The final counts confirm this: 3 clicks but only 2 queries.
    dialog.Ok->OnClick.Connect(dialog.Ok, [&dialog, &okClicks] {
        if (++okClicks == 1)
            dialog.SetModalResult(mrNone); // the first OK is taken back by its own handler
    });
    WhenShown(dialog, [&dialog] {
        QTest::mouseClick(dialog.Ok, Qt::LeftButton); // taken back
        QTest::mouseClick(dialog.Ok, Qt::LeftButton); // refused by CloseQuery
        // The second click's refusal is checked from a later timer event. The third click is then
        // asked a second time and accepted.
        QTimer::singleShot(0, &dialog, [&dialog] {
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.ModalResult(), mrNone);
            QTest::mouseClick(dialog.Ok, Qt::LeftButton);
        });
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(okClicks, 3);
    EXPECT_EQ(asked, 2);

    // Closed any other way, the answer is Cancel.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
    // Closing by any route other than a button with a modal result yields mrCancel.
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

} // namespace
} // namespace kelvamor

#include "FormBaseTest.moc"
