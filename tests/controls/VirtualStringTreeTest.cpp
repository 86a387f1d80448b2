/*
 * Tests the virtual string tree against a fixture in which each node's data is a pointer to a
 * label string, and the get-text, init-node, init-children, free and focus handlers all read that
 * pointer back. Children are created lazily through the init-children event, so the tests count
 * those calls to show when the tree asks. Each result is checked both through the tree's own node
 * API and through the Qt model and view it exposes. Some tests show the widget and process events,
 * because initialisation, expansion from the initial state and painting only happen while the view
 * lays itself out or paints.
 */
#include "controls/VirtualStringTree.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "WidgetTestSupport.h"

namespace kelvamor {
namespace {

// A tree of labelled nodes described by a map from a label to its children's labels; each node's
// data is the pointer to its label, owned by the fixture. Counts the events.
class VirtualStringTreeTest : public ::testing::Test {
protected:
    // The node data size is set to one pointer before any node is added, because every handler
    // below reads GetNodeData as QString*. Each handler is connected with the tree as its context
    // object.
    void SetUp() override {
        Tree = std::make_unique<TVirtualStringTree>();
        Tree->SetNodeDataSize(sizeof(void*));
        // The display text is the label itself, whatever the column asked.
        Tree->OnGetText.Connect(Tree.get(), [](TVirtualStringTree* sender, PVirtualNode node, int, QString& text) {
            text = *LabelOf(sender, node);
        });
        Tree->OnInitNode.Connect(Tree.get(), [this](TVirtualStringTree* sender, PVirtualNode, PVirtualNode node,
                                                    TVirtualNodeInitStates& states) {
            // A node is marked as having children when its label is a key in Children, even if its
            // list is empty. It is marked expanded when its label is a key in ExpandedAtStart; the
            // map's bool value is never read.
            ++InitNodeCalls;
            const QString& label = *LabelOf(sender, node);
            if (Children.count(label) != 0) {
                states |= ivsHasChildren;
            }
            if (ExpandedAtStart.count(label) != 0) {
                states |= ivsExpanded;
            }
        });
        Tree->OnInitChildren.Connect(Tree.get(), [this](TVirtualStringTree* sender, PVirtualNode node,
                                                        unsigned& count) { AddChildren(sender, node, count); });
        Tree->OnFreeNode.Connect(Tree.get(), [this](TVirtualStringTree* sender, PVirtualNode node) {
            // The null check lets nodes whose data holds no label pointer be freed without
            // recording anything.
            if (const QString* label = LabelOf(sender, node)) {
                Freed.push_back(*label);
            }
        });
        // Every focus change is appended in order, including a change to nullptr.
        Tree->OnFocusChanged.Connect(
            Tree.get(), [this](TVirtualStringTree*, PVirtualNode node, int) { FocusEvents.push_back(node); });
    }

    // Valid only for nodes whose data was given a label through NewLabel, because it dereferences
    // the stored pointer without checking it.
    static QString* LabelOf(TVirtualStringTree* tree, PVirtualNode node) { return *tree->GetNodeData<QString*>(node); }
    // The children a node's label has in Children; the fixture's init-children handler.
    void AddChildren(TVirtualStringTree* sender, PVirtualNode node, unsigned& count) {
        // Children's operator[] inserts an empty list for a label with no entry, so such a node
        // gets zero children rather than an error.
        ++InitChildrenCalls;
        for (const QString& child : Children[*LabelOf(sender, node)]) {
            sender->AddChild(node, NewLabel(child));
        }
        // The count reported is what is actually attached. It therefore includes any children
        // added by code before the tree asked, as well as those just added.
        count = sender->ChildCount(node);
    }

    // The fixture owns every label here, so the pointers stored in nodes stay valid until the
    // fixture is destroyed. unique_ptr keeps each string's address fixed as the vector grows.
    QString* NewLabel(const QString& text) {
        Labels.push_back(std::make_unique<QString>(text));
        return Labels.back().get();
    }

    PVirtualNode AddRoot(const QString& label) { return Tree->AddChild(nullptr, NewLabel(label)); }

    // Text is read through the model, the same path the view uses, rather than by calling the
    // get-text handler directly.
    QString Text(PVirtualNode node, int column = 0) const {
        return Tree->model()->data(Tree->IndexOfNode(node, column), Qt::DisplayRole).toString();
    }

    // Labels of the children the view sees under a node (nullptr: the top level).
    QStringList ViewRows(PVirtualNode parent) const {
        QStringList rows;
        // For a null parent this index is used as the model root, so rowCount counts the top-level
        // rows.
        const QModelIndex parentIndex = Tree->IndexOfNode(parent);
        for (int row = 0; row < Tree->model()->rowCount(parentIndex); ++row) {
            rows << Tree->model()->index(row, 0, parentIndex).data().toString();
        }
        return rows;
    }

    // Keys are node labels and values are the labels of their children, as read by the init-node
    // and init-children handlers.
    std::map<QString, QStringList> Children;
    // Only the keys matter: a label present here initialises as expanded.
    std::map<QString, bool> ExpandedAtStart;
    std::vector<std::unique_ptr<QString>> Labels;
    // Labels in the order their free events arrived.
    std::vector<QString> Freed;
    std::vector<PVirtualNode> FocusEvents;
    // These counters let the tests prove that initialisation was deferred.
    int InitNodeCalls = 0;
    int InitChildrenCalls = 0;
    // Declared last so it is destroyed first. Free events raised while it is destroyed can then
    // still reach Freed and read the labels owned by Labels.
    std::unique_ptr<TVirtualStringTree> Tree;
};

// Only a and b have entries in Children, so c never gets an init-children call.
TEST_F(VirtualStringTreeTest, ChildrenAreMadeOnlyWhenExpandedOrAskedFor) {
    Children = {{"a", {"a1", "a2"}}, {"b", {"b1"}}};
    const PVirtualNode a = AddRoot("a");
    const PVirtualNode b = AddRoot("b");
    AddRoot("c");
    EXPECT_EQ(Tree->RootNodeCount(), 3u);
    EXPECT_EQ(InitChildrenCalls, 0);

    // The view sees an expand button before any child exists.
    EXPECT_TRUE(Tree->model()->hasChildren(Tree->IndexOfNode(a)));
    // ChildCount counts only children already created, so it stays 0 while the expand button is
    // shown.
    EXPECT_EQ(Tree->ChildCount(a), 0u);
    EXPECT_EQ(InitChildrenCalls, 0);

    // Expanding in the view asks for the children once.
    Tree->expand(Tree->IndexOfNode(a));
    EXPECT_EQ(InitChildrenCalls, 1);
    EXPECT_EQ(ViewRows(a), (QStringList{"a1", "a2"}));
    EXPECT_TRUE(Tree->Expanded(a));
    Tree->collapse(Tree->IndexOfNode(a));
    // Collapsing and expanding again reuses the children made by the first expand.
    Tree->expand(Tree->IndexOfNode(a));
    EXPECT_EQ(InitChildrenCalls, 1);

    // Asking for the first child makes the children without expanding.
    const PVirtualNode b1 = Tree->GetFirstChild(b);
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(*LabelOf(Tree.get(), b1), "b1");
    EXPECT_EQ(Tree->GetParent(b1), b);
    EXPECT_EQ(Tree->GetParent(b), nullptr);
    EXPECT_FALSE(Tree->Expanded(b));
    EXPECT_EQ(ViewRows(b), QStringList{"b1"});
    // Two calls in all: one for a through the view's expand and one for b through GetFirstChild.
    EXPECT_EQ(InitChildrenCalls, 2);
}

// Child b is added by code before the tree asks. Expanding then adds c and a through the event,
// and the sort inside the event must leave the view and the node list agreeing.
TEST_F(VirtualStringTreeTest, ChildrenAddedBeforeTheTreeAsksStayInStep) {
    // Rows the view already knows (AddChild) plus rows from the event, then sorted in the event.
    Children = {{"top", {"c", "a"}}};
    Tree->OnCompareNodes.Connect(Tree.get(),
                                 [](TVirtualStringTree* sender, PVirtualNode a, PVirtualNode b, int, int& result) {
                                     result = QString::compare(*LabelOf(sender, a), *LabelOf(sender, b));
                                 });
    // The expected count of three relies on only this handler running for the event. If the
    // fixture's AddChildren also ran, c and a would be added twice.
    Tree->OnInitChildren.Connect(Tree.get(), [this](TVirtualStringTree* sender, PVirtualNode node, unsigned& count) {
        AddChildren(sender, node, count);
        sender->Sort(node, 0, TSortDirection::sdAscending);
    });
    const PVirtualNode top = AddRoot("top");
    Tree->AddChild(top, NewLabel("b"));
    // Before expansion the view knows only the row that was added by code.
    EXPECT_EQ(ViewRows(top), QStringList{"b"});
    Tree->expand(Tree->IndexOfNode(top));
    // Trace: b exists, AddChildren appends c and a to give b, c, a, and the ordinal compare sorts
    // this to a, b, c.
    EXPECT_EQ(ViewRows(top), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(Tree->ChildCount(top), 3u);
}

TEST_F(VirtualStringTreeTest, ChangesFollowTheModelRulesOfTheView) {
    // Qt's model checker watches every answer and change notice. It asks for the children of
    // every node inside its own notices, so the children here exist before it starts.
    Tree->OnCompareNodes.Connect(Tree.get(),
                                 [](TVirtualStringTree* sender, PVirtualNode a, PVirtualNode b, int, int& result) {
                                     result = QString::compare(*LabelOf(sender, a), *LabelOf(sender, b));
                                 });
    const PVirtualNode c = AddRoot("c");
    AddRoot("a");
    const PVirtualNode b = AddRoot("b");
    Tree->AddChild(c, NewLabel("c2"));
    Tree->AddChild(c, NewLabel("c1"));
    // From here on the checker sees every insert, sort, column change, delete, root-count change
    // and clear. Fatal mode stops the test at the first model rule that is broken.
    QAbstractItemModelTester checker(Tree->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    Tree->AddChild(c, NewLabel("c0"));
    Tree->AddChild(b, NewLabel("b1"));
    // The roots c, a, b sort to a, b, c. Then c's children c2, c1, c0 sort to c0, c1, c2.
    Tree->Sort(nullptr, 0, TSortDirection::sdAscending);
    Tree->Sort(c, 0, TSortDirection::sdAscending);
    EXPECT_EQ(ViewRows(c), (QStringList{"c0", "c1", "c2"}));
    Tree->SetColumnCount(2);
    // After the sort, c's first child is c0.
    Tree->DeleteNode(Tree->GetFirstChild(c));
    Tree->DeleteNode(b);
    EXPECT_EQ(ViewRows(nullptr), (QStringList{"a", "c"}));
    // Shrinking to one root and then clearing exercises both removal paths under the checker.
    Tree->SetRootNodeCount(1);
    Tree->Clear();
    EXPECT_EQ(Tree->model()->rowCount(), 0);
}

// The init-children handler sets a count of 5000 without adding any node, so the tree creates the
// children itself. A child is initialised only when the view needs that row.
TEST_F(VirtualStringTreeTest, OpeningANodeWithThousandsOfChildrenInitialisesOnlyTheRowsShown) {
    TVirtualStringTree tree;
    int initialised = 0;
    tree.OnInitNode.Connect(
        &tree, [&](TVirtualStringTree* sender, PVirtualNode, PVirtualNode node, TVirtualNodeInitStates& states) {
            ++initialised;
            // Only the root is marked as having children, so none of the 5000 children gets the
            // flag.
            if (sender->GetParent(node) == nullptr) {
                states |= ivsHasChildren;
            }
        });
    tree.OnInitChildren.Connect(&tree, [](TVirtualStringTree*, PVirtualNode, unsigned& count) { count = 5000; });
    tree.OnGetText.Connect(&tree, [](TVirtualStringTree*, PVirtualNode node, int, QString& text) {
        // Each row's text is the node's index under its parent.
        text = QString::number(node->Index());
    });
    tree.SetRootNodeCount(1);
    tree.resize(200, 300);
    tree.show();
    QApplication::processEvents();
    tree.expand(tree.IndexOfNode(tree.GetFirst()));
    // repaint paints synchronously, so the rows drawn are initialised before the counts are read.
    tree.repaint();
    QApplication::processEvents();
    EXPECT_EQ(tree.ChildCount(tree.GetFirst()), 5000u);
    // The bound is far below 5000, so initialising every child would fail this check.
    EXPECT_LT(initialised, 100);
    // Rows without children lose the button they were drawn with at first.
    const PVirtualNode shown = tree.GetFirstChild(tree.GetFirst());
    // The first child was initialised when drawn, and its init gave no children flag, so the model
    // stops reporting children for it.
    EXPECT_TRUE(tree.IsInitialized(shown));
    EXPECT_FALSE(tree.model()->hasChildren(tree.IndexOfNode(shown)));
}

// "empty" is a key in Children, so init marks it as having children. GetFirstChild then runs
// init-children, which adds none, and the flag is dropped in both the node API and the model.
TEST_F(VirtualStringTreeTest, NodeWithoutChildrenLosesItsExpandButtonOnceAsked) {
    Children = {{"empty", {}}};
    const PVirtualNode node = AddRoot("empty");
    EXPECT_TRUE(Tree->HasChildren(node));
    EXPECT_EQ(Tree->GetFirstChild(node), nullptr);
    EXPECT_FALSE(Tree->HasChildren(node));
    EXPECT_FALSE(Tree->model()->hasChildren(Tree->IndexOfNode(node)));
}

// The expanded state from init only takes effect when the view first meets the node, which here is
// during layout after show and processEvents.
TEST_F(VirtualStringTreeTest, InitialExpandedStateExpandsInTheView) {
    Children = {{"top", {"x", "y"}}};
    ExpandedAtStart = {{"top", true}};
    const PVirtualNode top = AddRoot("top");
    // First met by the view while it lays itself out: expanded right after.
    Tree->resize(200, 200);
    Tree->show();
    QApplication::processEvents();
    EXPECT_TRUE(Tree->Expanded(top));
    EXPECT_TRUE(Tree->isExpanded(Tree->IndexOfNode(top)));
    EXPECT_EQ(ViewRows(top), (QStringList{"x", "y"}));
}

TEST_F(VirtualStringTreeTest, FreeEventForEveryNodeAndSiblingsReindexed) {
    Children = {{"a", {"a1", "a2"}}};
    const PVirtualNode a = AddRoot("a");
    AddRoot("b");
    const PVirtualNode c = AddRoot("c");
    // Creates a1 and a2, so that deleting a has children to free.
    Tree->GetFirstChild(a);

    Tree->DeleteNode(a);
    // Children are freed before their parent, in child order.
    EXPECT_EQ(Freed, (std::vector<QString>{"a1", "a2", "a"}));
    // c moves up from index 2 to 1 once a is removed.
    EXPECT_EQ(c->Index(), 1u);
    EXPECT_EQ(ViewRows(nullptr), (QStringList{"b", "c"}));

    Freed.clear();
    // Destroying the tree frees the remaining roots in order, while Freed is still alive.
    Tree.reset();
    EXPECT_EQ(Freed, (std::vector<QString>{"b", "c"}));
}

// The list has no node data size, so the get-text handler builds its text from the node index
// alone.
TEST_F(VirtualStringTreeTest, RootNodeCountAndColumnsWithDefaultText) {
    // A flat list in the manner of a line list: no data, text by index and column.
    TVirtualStringTree list;
    std::vector<int> columnsAsked;
    list.OnGetText.Connect(&list, [&](TVirtualStringTree*, PVirtualNode node, int column, QString& text) {
        columnsAsked.push_back(column);
        // Column -1 and column 0 get the row text. Other columns are left empty, so the default
        // text shows there.
        if (column <= 0) {
            text = QString("row %1").arg(node->Index());
        }
    });
    list.SetRootNodeCount(3);
    EXPECT_EQ(list.model()->index(2, 0).data().toString(), "row 2");
    // With no columns set, the tree asks for column -1.
    EXPECT_EQ(columnsAsked.back(), -1);

    list.SetColumnCount(2);
    // Adding columns does not show the header; only SetHeaderVisible does.
    EXPECT_TRUE(list.isHeaderHidden());
    list.SetHeaderVisible(true);
    EXPECT_FALSE(list.isHeaderHidden());
    list.SetColumnText(1, "Value");
    list.SetDefaultText("-");
    EXPECT_EQ(list.model()->columnCount(), 2);
    EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal).toString(), "Value");
    EXPECT_EQ(list.model()->index(1, 0).data().toString(), "row 1");
    // The handler left column 1 empty, so the "-" set by SetDefaultText is shown.
    EXPECT_EQ(list.model()->index(1, 1).data().toString(), "-");
    // The handler is still asked for column 1 before the default text is used.
    EXPECT_EQ(columnsAsked.back(), 1);

    // The root count can shrink: going from 3 to 1 drops the last two rows, and 0 leaves no first
    // node.
    list.SetRootNodeCount(1);
    EXPECT_EQ(list.model()->rowCount(), 1);
    list.SetRootNodeCount(0);
    EXPECT_EQ(list.GetFirst(), nullptr);
}

TEST_F(VirtualStringTreeTest, UserDataNeedsRoomForAPointer) {
    TVirtualStringTree list;
    int value = 0;
    // Without a node data size there is no room for the pointer, so passing user data throws.
    EXPECT_THROW(list.AddChild(nullptr, &value), std::exception);
    const PVirtualNode node = list.AddChild(nullptr);
    // A node added without data reads back null data.
    EXPECT_EQ(list.GetNodeData(node), nullptr);
}

// Sorting moves nodes, not just rows. The focused and selected node a keeps its focus, its
// selection and the view's current index at its new position.
TEST_F(VirtualStringTreeTest, SortOrdersChildrenAndTheFocusFollowsItsNode) {
    Tree->OnCompareNodes.Connect(Tree.get(),
                                 [](TVirtualStringTree* sender, PVirtualNode a, PVirtualNode b, int, int& result) {
                                     result = QString::compare(*LabelOf(sender, a), *LabelOf(sender, b));
                                 });
    AddRoot("c");
    const PVirtualNode a = AddRoot("a");
    AddRoot("b");
    Tree->SetFocusedNode(a);
    Tree->SetSelected(a, true);
    Tree->Sort(nullptr, 0, TSortDirection::sdAscending);
    EXPECT_EQ(ViewRows(nullptr), (QStringList{"a", "b", "c"}));
    // a moves from index 1 to 0.
    EXPECT_EQ(a->Index(), 0u);
    EXPECT_EQ(Tree->FocusedNode(), a);
    EXPECT_EQ(Tree->currentIndex(), Tree->IndexOfNode(a));
    EXPECT_TRUE(Tree->Selected(a));
    Tree->Sort(nullptr, 0, TSortDirection::sdDescending);
    EXPECT_EQ(ViewRows(nullptr), (QStringList{"c", "b", "a"}));
}

// The labels gamma, Alpha, beta must reach the view already sorted on first expand, because the
// sort runs inside the event before the view has seen the rows.
TEST_F(VirtualStringTreeTest, ChildrenSortedInsideInitChildrenReachTheViewInOrder) {
    Children = {{"top", {"gamma", "Alpha", "beta"}}};
    Tree->OnCompareNodes.Connect(
        Tree.get(), [](TVirtualStringTree* sender, PVirtualNode a, PVirtualNode b, int, int& result) {
            result = QString::compare(*LabelOf(sender, a), *LabelOf(sender, b), Qt::CaseInsensitive);
        });
    Tree->OnInitChildren.Connect(Tree.get(), [this](TVirtualStringTree* sender, PVirtualNode node, unsigned& count) {
        AddChildren(sender, node, count);
        sender->Sort(node, 0, TSortDirection::sdAscending);
    });
    const PVirtualNode top = AddRoot("top");
    Tree->expand(Tree->IndexOfNode(top));
    EXPECT_EQ(ViewRows(top), (QStringList{"Alpha", "beta", "gamma"}));
}

// The focus-changing handler's answer decides whether clicks and keys may move the focus.
TEST_F(VirtualStringTreeTest, FocusChangingCanRefuseClicksAndKeys) {
    AddRoot("a");
    const PVirtualNode b = AddRoot("b");
    bool allow = false;
    int asked = 0;
    Tree->OnFocusChanging.Connect(Tree.get(),
                                  [&](TVirtualStringTree*, PVirtualNode, PVirtualNode, int, int, bool& allowed) {
                                      ++asked;
                                      allowed = allow;
                                  });
    Tree->resize(200, 200);
    Tree->show();
    QApplication::processEvents();
    // The centre of b's row, in viewport coordinates, is used as the click point.
    const QPoint onB = Tree->visualRect(Tree->IndexOfNode(b)).center();

    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, onB);
    QTest::keyClick(Tree.get(), Qt::Key_Down);
    // The handler was asked, so the refusal comes from its answer and not from the events going
    // astray.
    EXPECT_GT(asked, 0);
    // While refused, a click and the Down key leave nothing focused, nothing selected and no focus
    // event.
    EXPECT_EQ(Tree->FocusedNode(), nullptr);
    EXPECT_EQ(Tree->SelectedCount(), 0u);
    EXPECT_TRUE(FocusEvents.empty());

    allow = true;
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, onB);
    EXPECT_EQ(Tree->FocusedNode(), b);
    EXPECT_TRUE(Tree->Selected(b));
    // Once allowed, a single click gives exactly one focus event, for b.
    EXPECT_EQ(FocusEvents, std::vector<PVirtualNode>{b});
}

TEST_F(VirtualStringTreeTest, DeletingTheFocusedNodeLeavesNothingFocused) {
    Children = {{"a", {"a1"}}};
    const PVirtualNode a = AddRoot("a");
    AddRoot("b");
    const PVirtualNode a1 = Tree->GetFirstChild(a);
    Tree->SetFocusedNode(a1);
    ASSERT_EQ(Tree->FocusedNode(), a1);
    // Drops the event raised by SetFocusedNode, so that only those raised by Clear are checked.
    FocusEvents.clear();
    Tree->Clear();
    EXPECT_EQ(Tree->FocusedNode(), nullptr);
    EXPECT_FALSE(Tree->currentIndex().isValid());
    EXPECT_EQ(FocusEvents, std::vector<PVirtualNode>{nullptr});
}

TEST_F(VirtualStringTreeTest, ScrollIntoViewExpandsParentsAndCentres) {
    std::vector<QString> many;
    QStringList names;
    for (int i = 0; i < 200; ++i) {
        names << QString("n%1").arg(i);
    }
    Children = {{"top", names}};
    const PVirtualNode top = AddRoot("top");
    Tree->resize(200, 200);
    Tree->show();
    QApplication::processEvents();
    // GetFirstChild creates the 200 children without expanding, so top stays collapsed until
    // ScrollIntoView.
    PVirtualNode target = Tree->GetFirstChild(top);
    // Stepping 120 times from the first child reaches the child at index 120, named n120.
    for (int i = 0; i < 120; ++i) {
        target = Tree->GetNextSibling(target);
    }
    EXPECT_FALSE(Tree->Expanded(top));
    Tree->horizontalScrollBar()->setValue(0);
    Tree->ScrollIntoView(target, true);
    QApplication::processEvents();
    EXPECT_TRUE(Tree->Expanded(top));
    const QRect rect = Tree->visualRect(Tree->IndexOfNode(target));
    const int middle = Tree->viewport()->height() / 2;
    // The target row counts as centred when its centre lies within one row height of the
    // viewport's middle.
    EXPECT_LE(std::abs(rect.center().y() - middle), rect.height());
}

TEST_F(VirtualStringTreeTest, ImageKindFollowsSelection) {
    const PVirtualNode a = AddRoot("a");
    std::vector<TVTImageKind> kinds;
    Tree->OnGetImageIndex.Connect(Tree.get(),
                                  [&](TVirtualStringTree*, PVirtualNode, TVTImageKind kind, int, bool&, int& index) {
                                      kinds.push_back(kind);
                                      // The handler answers 1 for the selected kind and 0
                                      // otherwise, so the image index shows which kind was asked.
                                      index = kind == TVTImageKind::ikSelected ? 1 : 0;
                                  });
    std::vector<int> indexesDrawn;
    // The image function is called with the index the handler chose and records each index it is
    // asked for.
    Tree->SetImages(
        [&](int index) {
            indexesDrawn.push_back(index);
            QPixmap picture(16, 16);
            picture.fill(Qt::red);
            return picture;
        },
        QSize(16, 16));
    const QModelIndex index = Tree->IndexOfNode(a);
    // The first decoration query is made while a is unselected, so it asks for the normal kind and
    // image 0.
    EXPECT_TRUE(index.data(Qt::DecorationRole).canConvert<QIcon>());
    Tree->SetSelected(a, true);
    // The result is discarded; the call itself drives the handler and the image function, this
    // time for the selected kind.
    index.data(Qt::DecorationRole);
    EXPECT_EQ(kinds, (std::vector<TVTImageKind>{TVTImageKind::ikNormal, TVTImageKind::ikSelected}));
    EXPECT_EQ(indexesDrawn, (std::vector<int>{0, 1}));
}

// Nested update blocks only suspend painting. Model changes made inside a block still reach the
// view, and an extra EndUpdate leaves the count at 0 rather than going negative.
TEST_F(VirtualStringTreeTest, UpdateBlockDefersPaintingOnly) {
    Tree->BeginUpdate();
    Tree->BeginUpdate();
    AddRoot("a");
    EXPECT_EQ(Tree->UpdateCount(), 2);
    EXPECT_FALSE(Tree->viewport()->updatesEnabled());
    Tree->EndUpdate();
    EXPECT_FALSE(Tree->viewport()->updatesEnabled());
    Tree->EndUpdate();
    EXPECT_TRUE(Tree->viewport()->updatesEnabled());
    EXPECT_EQ(ViewRows(nullptr), QStringList{"a"});
    Tree->EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(Tree->UpdateCount(), 0);
}

// Compares colours within 8 per channel, to allow for the slight shading a style may add.
bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

// The selected row is painted in the selection colour of the tree's focus state, on the whole row
// the expand-button area included.
TEST_F(VirtualStringTreeTest, SelectedRowTakesTheColourOfTheFocusState) {
    // The tree is placed in a window with a line edit, so that the focus can be moved off the
    // tree.
    QWidget window;
    window.resize(240, 120);
    Tree->setParent(&window);
    Tree->setGeometry(0, 0, 200, 120);
    auto* other = new QLineEdit(&window);
    other->setGeometry(0, 100, 200, 20);
    // The parent node gets a child entry, so its row draws an expand button in the branch area
    // that is sampled below.
    Children["parent"] = {"child"};
    AddRoot("first");
    const PVirtualNode parent = AddRoot("parent");
    Tree->SetSelected(parent, true);
    Tree->SetFocusedNode(parent);
    // Asserts that the window was shown and activated, which is needed for the focus changes below
    // to take effect.
    ASSERT_TRUE(test::ShowActive(window));

    const QPalette colors = Tree->palette();
    const QRect row = Tree->visualRect(Tree->IndexOfNode(parent));
    // Left of the text: the expand button's column; right of it: the empty end of the row.
    const QPoint inBranches(2, row.top() + 1);
    const QPoint afterText(Tree->viewport()->width() - 3, row.center().y());
    // grab renders the viewport again on each call, so every sample reflects the current focus and
    // colours.
    const auto pixel = [&](QPoint at) { return Tree->viewport()->grab().toImage().pixelColor(at); };

    struct Case {
        const char* name;
        QWidget* focus;
        QColor custom;
        QColor expected;
    };
    const QColor highlight = colors.color(QPalette::Active, QPalette::Highlight);
    const QColor face = colors.color(QPalette::Active, QPalette::Button);
    // An invalid QColor means the palette colour is expected: Highlight when focused and Button
    // when unfocused. A valid custom colour must replace the palette colour for the focus state it
    // was set for.
    for (const Case& c : {Case{"focused", Tree.get(), QColor(), highlight}, Case{"unfocused", other, QColor(), face},
                          Case{"unfocused, own colour", other, QColor(10, 120, 30), QColor(10, 120, 30)},
                          Case{"focused, own colour", Tree.get(), QColor(200, 40, 40), QColor(200, 40, 40)}}) {
        SCOPED_TRACE(c.name);
        if (c.focus == Tree.get()) {
            Tree->SetFocusedSelectionColor(c.custom);
        } else {
            Tree->SetUnfocusedSelectionColor(c.custom);
        }
        c.focus->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // Guards that the focus move took effect; otherwise the colour checks would be testing the
        // wrong state.
        ASSERT_EQ(Tree->hasFocus(), c.focus == Tree.get());
        // The style may shade a focused selection slightly; never by more than a few steps.
        EXPECT_TRUE(Near(pixel(afterText), c.expected)) << pixel(afterText).name().toStdString();
        EXPECT_TRUE(Near(pixel(inBranches), c.expected)) << pixel(inBranches).name().toStdString();
    }
    // The window is destroyed first at the end of the test, and it would delete its child widgets.
    // Detaching the tree prevents the window from deleting the tree that the fixture's unique_ptr
    // still owns.
    Tree->setParent(nullptr);
}

// Vertical grid lines stand between the columns: down to the last row, or down to the bottom of the
// view when long; none unless asked for.
TEST_F(VirtualStringTreeTest, VerticalGridLinesBetweenColumns) {
    // With sections 80 and 90 wide, column 0 covers x 0 to 79 and column 1 covers 80 to 169.
    Tree->resize(300, 200);
    Tree->SetColumnCount(3);
    Tree->header()->resizeSection(0, 80);
    Tree->header()->resizeSection(1, 90);
    // Empty text means the pixels checked show only the background and the lines.
    Tree->OnGetText.Connect(Tree.get(), [](TVirtualStringTree*, PVirtualNode, int, QString& text) { text.clear(); });
    AddRoot("a");
    AddRoot("b");
    Tree->show();
    const QColor base = Tree->palette().color(QPalette::Base);
    // This point is three pixels above the viewport's bottom, below the two rows.
    const int belowRows = Tree->viewport()->height() - 3;
    const int inRow = Tree->visualRect(Tree->IndexOfNode(Tree->GetFirst())).center().y();
    const auto pixel = [&](int x, int y) { return Tree->viewport()->grab().toImage().pixelColor(x, y); };

    EXPECT_TRUE(Tree->VertGridLinePositions().isEmpty());
    EXPECT_EQ(pixel(79, inRow), base);

    Tree->SetShowVertGridLines(true);
    // Lines stand on the last pixel of each of the first two columns, 79 and 79 + 90 = 169, and
    // there is none after the last column.
    ASSERT_EQ(Tree->VertGridLinePositions(), (QList<int>{79, 169}));
    for (const int x : {79, 169}) {
        EXPECT_NE(pixel(x, inRow), base) << x;
        // Short lines stop at the last row.
        EXPECT_EQ(pixel(x, belowRows), base) << x;
        // The background two pixels to the left shows the line does not spread that far.
        EXPECT_EQ(pixel(x - 2, inRow), base) << x;
    }
    Tree->SetLongVertGridLines(true);
    EXPECT_NE(pixel(79, belowRows), base);
    // Long lines run to the bottom of the view in the same colour used within the rows.
    EXPECT_EQ(pixel(79, belowRows), pixel(79, inRow));
}

} // namespace
} // namespace kelvamor
