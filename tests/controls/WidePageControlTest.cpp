/*
 * Exercises the tab control and the page control built on it, checking property rules and their
 * exact exception texts, the UTF-16 tab list, fixed tab sizes and owner drawing. It also checks
 * how user, program and keyboard changes reach OnChanging and OnChange. MessageOf runs an action
 * and returns the text of the expected exception type, so each check compares whole messages. The
 * page-control tests share a fixture that places three captioned sheets, each holding a line edit,
 * in a laid-out window that owns every widget.
 */
#include "controls/WidePageControl.h"
#include "controls/WideTabSheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

namespace kelvamor {
namespace {

// Only Error is turned into its message; an exception of any other type escapes MessageOf and
// fails the test in the framework.
template <typename Error, typename Action> std::string MessageOf(Action action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    // Differs from every message the controls raise, so a setter that accepts a bad value fails
    // the comparison with a readable difference.
    return "(nothing raised)";
}

// Empty fixture that only groups the tab-control tests under one suite name.
class TabControlTest : public ::testing::Test {};

TEST_F(TabControlTest, PositionAndStyleRules) {
    TWideTabControl control;
    // Left or right needs several lines: switched on first, and switching it off raises.
    control.SetTabPosition(TTabPosition::tpLeft);
    // Setting tpLeft switches MultiLine on by itself instead of raising.
    EXPECT_TRUE(control.MultiLine());
    // Refused while the position is tpLeft; the next check confirms the refusal left MultiLine
    // unchanged.
    EXPECT_EQ(MessageOf<EListError>([&] { control.SetMultiLine(false); }),
              "MultiLine must be True when TabPosition is tpLeft or tpRight");
    EXPECT_TRUE(control.MultiLine());
    // A left position gives the underlying QTabBar the west shape.
    EXPECT_EQ(control.TabBar()->shape(), QTabBar::RoundedWest);

    control.SetTabPosition(TTabPosition::tpBottom);
    // tsButtons is refused with bottom tabs, and the style stays at tsTabs.
    EXPECT_EQ(MessageOf<EInvalidOperation>([&] { control.SetStyle(TTabStyle::tsButtons); }),
              "Tab style incompatible with current tab position");
    EXPECT_EQ(control.Style(), TTabStyle::tsTabs);

    control.SetTabPosition(TTabPosition::tpTop);
    // Flat buttons are accepted with top tabs, and they in turn block a side position.
    control.SetStyle(TTabStyle::tsFlatButtons);
    EXPECT_EQ(MessageOf<EInvalidOperation>([&] { control.SetTabPosition(TTabPosition::tpRight); }),
              "Tab position incompatible with current tab style");
    EXPECT_EQ(control.TabPosition(), TTabPosition::tpTop);

    // Negative sizes raise; zero is the default and means the measured size, as FixedTabSize
    // shows.
    EXPECT_EQ(MessageOf<EInvalidOperation>([&] { control.SetTabWidth(-1); }), "TWideTabControl property out of range");
    EXPECT_EQ(MessageOf<EInvalidOperation>([&] { control.SetTabHeight(-5); }), "TWideTabControl property out of range");
    EXPECT_EQ(control.TabWidth(), 0);
    // A page control's errors name the page control.
    TWidePageControl pages;
    // The message carries the class name of the object that raised it, so the same setter on a
    // page control names TWidePageControl.
    EXPECT_EQ(MessageOf<EInvalidOperation>([&] { pages.SetTabWidth(-1); }), "TWidePageControl property out of range");

    // Scrolling the opposite rows needs several rows; a single row has no opposite.
    control.SetMultiLine(false);
    // Turning ScrollOpposite on forces MultiLine back on, and turning MultiLine off afterwards
    // clears ScrollOpposite instead of raising.
    control.SetScrollOpposite(true);
    EXPECT_TRUE(control.MultiLine());
    control.SetMultiLine(false);
    EXPECT_FALSE(control.ScrollOpposite());
}

TEST_F(TabControlTest, FixedTabSize) {
    TWideTabControl control;
    control.Tabs().Add(u"&First");
    control.Tabs().Add(u"A much longer second caption");
    control.resize(600, 200);
    // Measured before any fixed width, with a caption long enough that its natural width differs
    // from 50 and 60, so the last check proves that width 0 restores it.
    const int natural = control.TabBar()->tabRect(1).width();
    control.SetTabWidth(50);
    // A fixed width applies to every tab alike, short caption or long.
    EXPECT_EQ(control.TabBar()->tabRect(0).width(), 50);
    EXPECT_EQ(control.TabBar()->tabRect(1).width(), 50);
    control.SetTabWidth(60);
    control.SetTabHeight(40);
    EXPECT_EQ(control.TabBar()->tabRect(1).width(), 60);
    EXPECT_EQ(control.TabBar()->tabRect(1).height(), 40);
    control.SetTabWidth(0);
    EXPECT_EQ(control.TabBar()->tabRect(1).width(), natural);
}

TEST_F(TabControlTest, TabListKeepsUtf16CaptionsAndValuesAndNamesBadIndexes) {
    TWideTabControl control;
    TWideTabStrings& tabs = control.Tabs();
    // AddObject stores an integer value alongside the caption; the captions use characters outside
    // ASCII, one beyond the Basic Multilingual Plane, to check that UTF-16 text survives the round
    // trip.
    tabs.AddObject(u"\u0416\u0443\u0440\u043d\u0430\u043b", 7);
    tabs.Add(u"\u65e5\u672c\u8a9e \U0001F600");
    // Insert shifts later tabs up, so the caption added second moves to index 2.
    tabs.Insert(1, u"middle");
    tabs.Insert(99, u"end"); // past the end: appended
    ASSERT_EQ(tabs.GetCount(), 4);
    EXPECT_EQ(tabs.Get(0), u"\u0416\u0443\u0440\u043d\u0430\u043b");
    EXPECT_EQ(tabs.Get(1), u"middle");
    EXPECT_EQ(tabs.Get(2), u"\u65e5\u672c\u8a9e \U0001F600");
    EXPECT_EQ(tabs.Get(3), u"end");
    EXPECT_EQ(tabs.GetObject(0), 7);
    tabs.PutObject(2, 42);
    EXPECT_EQ(tabs.GetObject(2), 42);
    tabs.Put(1, u"\u00e9t\u00e9");
    EXPECT_EQ(tabs.Get(1), u"\u00e9t\u00e9");
    // IndexOf ignores letter case: "END" finds "end" at 3.
    EXPECT_EQ(tabs.IndexOf(u"END"), 3);

    // Index 4 equals the count, so it is out of range; each failing call names the operation and
    // the index, and writes also name the caption.
    EXPECT_EQ(MessageOf<EListError>([&] { tabs.Get(4); }), "Failed to retrieve tab at index 4");
    EXPECT_EQ(MessageOf<EListError>([&] { tabs.GetObject(-1); }), "Failed to get object at index -1");
    EXPECT_EQ(MessageOf<EListError>([&] { tabs.PutObject(9, 1); }), "Failed to set object at index 9");
    EXPECT_EQ(MessageOf<EListError>([&] { tabs.Put(4, u"x"); }), "Failed to set tab \"x\" at index 4");
    // Unlike the past-the-end insert above, a negative index raises, with the set-tab wording.
    EXPECT_EQ(MessageOf<EListError>([&] { tabs.Insert(-1, u"\u00e9"); }), "Failed to set tab \"\u00e9\" at index -1");
    EXPECT_EQ(MessageOf<EListError>([&] { tabs.Delete(4); }), "Failed to delete tab at index 4");

    tabs.Delete(0);
    EXPECT_EQ(tabs.GetCount(), 3);
    tabs.Clear();
    EXPECT_EQ(tabs.GetCount(), 0);
    // Clearing every tab leaves no current tab, reported as -1.
    EXPECT_EQ(control.TabIndex(), -1);
}

TEST_F(TabControlTest, UserChangesAskFirstProgramChangesDoNot) {
    TWideTabControl control;
    control.Tabs().Add(u"One");
    control.Tabs().Add(u"Two");
    control.Tabs().Add(u"&Three");
    control.resize(400, 200);
    control.show();
    int changes = 0;
    bool allow = false;
    int indexWhileAsked = -2;
    control.OnChange.Connect(&control, [&](QObject*) { ++changes; });
    control.OnChanging.Connect(&control, [&](QObject*, bool& allowChange) {
        // Records the index seen while the question is asked, which proves the handler runs before
        // the switch.
        indexWhileAsked = control.TabIndex();
        allowChange = allow;
    });
    EXPECT_EQ(control.TabIndex(), 0);

    QTabBar* bar = control.TabBar();
    // Clicks the centre of the second tab, which needs the control shown and sized so that tab
    // rectangles are real.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(indexWhileAsked, 0);
    EXPECT_EQ(control.TabIndex(), 0);
    // The bar itself is rolled back too, so what is drawn stays in step with TabIndex.
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_EQ(changes, 0);

    allow = true;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(control.TabIndex(), 1);
    EXPECT_EQ(changes, 1);

    // A change made by the program fires neither event: changes stays at 1.
    control.SetTabIndex(0);
    EXPECT_EQ(control.TabIndex(), 0);
    EXPECT_EQ(changes, 1);

    // The accelerator of "&Three".
    EXPECT_TRUE(control.DialogChar(u't'));
    EXPECT_EQ(control.TabIndex(), 2);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(control.DialogChar(u'o'));
}

TEST_F(TabControlTest, OwnerDrawnAndButtonTabsPaint) {
    TWideTabControl control;
    control.Tabs().Add(u"One");
    control.Tabs().Add(u"Two");
    control.resize(300, 120);
    std::vector<std::pair<int, bool>> drawn;
    control.OnDrawTab.Connect(&control, [&](TWideTabControl*, int index, QPainter&, const QRect& rect, bool active) {
        EXPECT_FALSE(rect.isEmpty());
        // Collects each drawn tab's index and whether it is drawn as the current one.
        drawn.emplace_back(index, active);
    });
    control.SetOwnerDraw(true);
    // grab renders off screen, which runs the owner-draw handler without showing the control.
    control.grab();
    ASSERT_GE(drawn.size(), 2u);
    // Tab 0 is current by default, so only it reports active.
    EXPECT_EQ(drawn[0], std::make_pair(0, true));
    EXPECT_EQ(drawn[1], std::make_pair(1, false));
    control.SetOwnerDraw(false);
    control.SetStyle(TTabStyle::tsButtons);
    // With owner drawing off, the button style still paints a non-null image.
    EXPECT_FALSE(control.grab().isNull());
}

// Three pages A, B, C (with a line edit each).
class PageControlTest : public ::testing::Test {
protected:
    // Each sheet joins the page control through SetPageControl rather than a Qt parent, and each
    // line edit is a child of its sheet, so the focus tests can tell the pages apart.
    void SetUp() override {
        Window = std::make_unique<QWidget>();
        Window->resize(400, 300);
        auto* layout = new QVBoxLayout(Window.get());
        // Parented to the window, which therefore frees the page control and its sheets when
        // reset.
        Pages = new TWidePageControl(Window.get());
        layout->addWidget(Pages);
        for (const char16_t* caption : {u"&Alpha", u"&Beta", u"&Gamma"}) {
            auto* sheet = new TWideTabSheet();
            sheet->SetCaption(QString::fromStdU16String(caption));
            sheet->SetPageControl(Pages);
            auto* edit = new QLineEdit(sheet);
            edit->setGeometry(5, 5, 100, 20);
            Sheets.push_back(sheet);
            Edits.push_back(edit);
        }
    }

    // Reads the captions back from the tab list, which holds only the showing tabs, in tab order.
    std::vector<std::u16string> TabCaptions() const {
        std::vector<std::u16string> captions;
        for (int i = 0; i < Pages->Tabs().GetCount(); ++i) {
            captions.push_back(Pages->Tabs().Get(i));
        }
        return captions;
    }

    std::unique_ptr<QWidget> Window;
    TWidePageControl* Pages = nullptr;
    std::vector<TWideTabSheet*> Sheets;
    std::vector<QLineEdit*> Edits;
};

TEST_F(PageControlTest, FirstPageIsActiveAndOnlyTheActivePageShows) {
    Window->show();
    EXPECT_EQ(Pages->PageCount(), 3);
    EXPECT_EQ(Pages->ActivePage(), Sheets[0]);
    EXPECT_TRUE(Sheets[0]->isVisible());
    EXPECT_FALSE(Sheets[1]->isVisible());
    EXPECT_EQ(Sheets[2]->TabIndex(), 2);
    EXPECT_EQ(Sheets[2]->PageIndex(), 2);
    // The active sheet lies inside the page control's rectangle.
    EXPECT_TRUE(Pages->rect().contains(Sheets[0]->geometry()));

    int shown = 0;
    int hidden = 0;
    Sheets[2]->OnShow.Connect(Sheets[2], [&](QObject*) { ++shown; });
    Sheets[0]->OnHide.Connect(Sheets[0], [&](QObject*) {
        ++hidden;
        // Throwing from OnHide checks that the switch still completes and that OnShow still runs.
        throw std::runtime_error("a failing handler does not stop the switch");
    });
    Pages->SetActivePageIndex(2);
    EXPECT_EQ(Pages->ActivePage(), Sheets[2]);
    EXPECT_EQ(Pages->TabIndex(), 2);
    EXPECT_TRUE(Sheets[2]->isVisible());
    EXPECT_FALSE(Sheets[0]->isVisible());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);

    // An index past the last page leaves no page active and no tab current instead of raising.
    Pages->SetActivePageIndex(7);
    EXPECT_EQ(Pages->ActivePage(), nullptr);
    EXPECT_EQ(Pages->TabIndex(), -1);
}

// With no active page no tab is drawn as the current one: each tab looks as it does when a tab
// away from it is current, in the style's own tabs and in owner-drawn ones.
TEST_F(PageControlTest, NoActivePageShowsNoTabAsCurrent) {
    Window->show();
    QTabBar* bar = Pages->TabBar();
    // Captures the pixels of one tab, so drawings can be compared as images.
    const auto tabPicture = [bar](int index) { return bar->grab(bar->tabRect(index)).toImage(); };
    Pages->SetActivePageIndex(2);
    const QImage firstNotCurrent = tabPicture(0);
    Pages->SetActivePageIndex(0);
    const QImage firstCurrent = tabPicture(0);
    const QImage lastNotCurrent = tabPicture(2);
    // Guard: if the style drew the current tab like the others, the comparisons below would prove
    // nothing.
    ASSERT_NE(firstCurrent, firstNotCurrent) << "the style draws the current tab like the others";

    Pages->SetActivePage(nullptr);
    EXPECT_EQ(Pages->TabIndex(), -1);
    // With no active page, tab 0 looks as it did while tab 2 was current, and tab 2 as it did
    // while tab 0 was.
    EXPECT_EQ(tabPicture(0), firstNotCurrent);
    EXPECT_EQ(tabPicture(2), lastNotCurrent);

    std::vector<bool> activeFlags;
    Pages->OnDrawTab.Connect(
        Pages, [&](TWideTabControl*, int, QPainter&, const QRect&, bool active) { activeFlags.push_back(active); });
    Pages->SetOwnerDraw(true);
    bar->grab();
    // All three tabs are drawn with active false.
    EXPECT_EQ(activeFlags, std::vector<bool>(3, false));

    // And a page chosen again is current again.
    Pages->SetOwnerDraw(false);
    Pages->SetActivePageIndex(0);
    EXPECT_EQ(tabPicture(0), firstCurrent);
}

TEST_F(PageControlTest, PageIndexMovesPageAndTabAndNamesBadValues) {
    // The upper bound in the message is the page count minus one; -1 takes another path and gets
    // the generic bounds message.
    EXPECT_EQ(MessageOf<EListError>([&] { Sheets[0]->SetPageIndex(5); }),
              "5 is an invalid PageIndex value.  PageIndex must be between 0 and 2");
    EXPECT_EQ(MessageOf<EListError>([&] { Sheets[0]->SetPageIndex(-1); }), "List index out of bounds (-1)");
    // Moving the first sheet to the end shifts the other two down one place and moves its tab with
    // it; the sheet stays active, and the tab's stored value is the sheet pointer.
    Sheets[0]->SetPageIndex(2);
    EXPECT_EQ(Pages->Pages(2), Sheets[0]);
    EXPECT_EQ(TabCaptions(), (std::vector<std::u16string>{u"&Beta", u"&Gamma", u"&Alpha"}));
    EXPECT_EQ(Pages->ActivePage(), Sheets[0]);
    EXPECT_EQ(Pages->TabIndex(), 2);
    EXPECT_EQ(Pages->Tabs().GetObject(2), reinterpret_cast<TListValue>(Sheets[0]));
}

TEST_F(PageControlTest, HidingTheActiveTabSelectsTheTabAtItsPlaceOrTheLast) {
    Pages->SetActivePage(Sheets[1]);
    // Hiding the active page's tab drops its caption from the tab list and gives the sheet
    // TabIndex -1; Gamma, the tab that slides into its place, becomes active.
    Sheets[1]->SetTabVisible(false);
    EXPECT_EQ(Sheets[1]->TabIndex(), -1);
    EXPECT_EQ(TabCaptions(), (std::vector<std::u16string>{u"&Alpha", u"&Gamma"}));
    EXPECT_EQ(Pages->ActivePage(), Sheets[2]);

    // Gamma was last, so no tab is left at its place and the last remaining tab, Alpha, becomes
    // active.
    Sheets[2]->SetTabVisible(false);
    EXPECT_EQ(Pages->ActivePage(), Sheets[0]);

    // Showing Beta again puts its tab back at its page position without taking the selection.
    Sheets[1]->SetTabVisible(true);
    EXPECT_EQ(TabCaptions(), (std::vector<std::u16string>{u"&Alpha", u"&Beta"}));
    EXPECT_EQ(Pages->ActivePage(), Sheets[0]);
    EXPECT_EQ(Pages->TabIndex(), 0);

    // Captions change on a showing tab.
    Sheets[1]->SetCaption(QStringLiteral("\u0411\u0435\u0442\u0430"));
    EXPECT_EQ(Pages->Tabs().Get(1), u"\u0411\u0435\u0442\u0430");
}

TEST_F(PageControlTest, CtrlTabGoesRoundThePagesWithShowingTabsAndMovesTheFocus) {
    Window->show();
    // Waits for real exposure and activation, because keyboard focus only moves inside an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    QApplication::setActiveWindow(Window.get());
    Edits[0]->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Edits[0]->hasFocus(); }, 30000));
    int changes = 0;
    Pages->OnChange.Connect(Pages, [&](QObject*) { ++changes; });

    // Ctrl+Shift+Backtab from the first page wraps round to the last, moves the focus into that
    // page's editor and counts as one user change.
    QTest::keyClick(Edits[0], Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Pages->ActivePage(), Sheets[2]);
    EXPECT_TRUE(Edits[2]->hasFocus());
    EXPECT_EQ(changes, 1);

    // With Alpha's tab hidden, Ctrl+Tab from Gamma wraps to Beta and skips the page that has no
    // showing tab.
    Sheets[0]->SetTabVisible(false);
    QTest::keyClick(Edits[2], Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Pages->ActivePage(), Sheets[1]);
    EXPECT_TRUE(Edits[1]->hasFocus());

    // A refusal keeps the page.
    Pages->OnChanging.Connect(Pages, [](QObject*, bool& allow) { allow = false; });
    QTest::keyClick(Edits[1], Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Pages->ActivePage(), Sheets[1]);
    Pages->OnChanging.Disconnect();

    // Alt with a tab's accelerator.
    Sheets[0]->SetTabVisible(true);
    // Alt+G reaches the Gamma accelerator through the window; DialogChar then does the same
    // directly.
    QTest::keyClick(Window.get(), Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(Pages->ActivePage(), Sheets[2]);
    EXPECT_TRUE(Pages->DialogChar(u'a'));
    EXPECT_EQ(Pages->ActivePage(), Sheets[0]);
}

TEST_F(PageControlTest, TabPicturesFollowThePagesImageIndex) {
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    // A page's image index picks an icon from this list: 1 is the blue one, and -1 gives no icon.
    Pages->SetImages({QIcon(red), QIcon(blue)});
    Sheets[0]->SetImageIndex(1);
    Sheets[1]->SetImageIndex(-1);
    EXPECT_FALSE(Pages->TabBar()->tabIcon(0).isNull());
    EXPECT_TRUE(Pages->TabBar()->tabIcon(1).isNull());
    // The centre pixel proves that index 1 picked the second, blue icon.
    EXPECT_EQ(Pages->TabBar()->tabIcon(0).pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    Sheets[2]->SetHighlighted(true);
    EXPECT_TRUE(Sheets[2]->Highlighted());
}

TEST_F(PageControlTest, PagesLeaveAndDieCleanly) {
    Pages->SetActivePage(Sheets[1]);
    // Deleting the active sheet removes its page and tab, and the next page, Gamma, becomes
    // active.
    delete Sheets[1];
    EXPECT_EQ(Pages->PageCount(), 2);
    EXPECT_EQ(Pages->ActivePage(), Sheets[2]);
    EXPECT_EQ(TabCaptions(), (std::vector<std::u16string>{u"&Alpha", u"&Gamma"}));

    // Moved to another page control.
    TWidePageControl other;
    // Assigning another page control reparents the sheet, makes it the new control's only and
    // active page, and removes it from the old one.
    Sheets[0]->SetPageControl(&other);
    EXPECT_EQ(other.ActivePage(), Sheets[0]);
    EXPECT_EQ(Pages->PageCount(), 1);
    EXPECT_EQ(Sheets[0]->parentWidget(), &other);

    // A page of another control cannot become active here.
    Pages->SetActivePage(Sheets[0]);
    EXPECT_EQ(Pages->ActivePage(), Sheets[2]);
    // The page control goes with its pages.
    Window.reset();
}

} // namespace
} // namespace kelvamor
