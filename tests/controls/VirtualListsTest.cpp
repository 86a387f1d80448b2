/*
 * Checks that TVirtualStringList shows its items through its Qt model. Column 0 holds the caption
 * and later columns hold the ColumnTexts in order, with the list's default text where none was
 * added. Items.Clear brings the count and the root node count to zero, and a list with no columns
 * still shows the caption.
 */
#include "controls/VirtualLists.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>

namespace kelvamor {
namespace {

// Reads the DisplayRole text at the given row and column through the list's own model.
QString Cell(TVirtualStringList& list, int row, int column) {
    return list.model()->data(list.model()->index(row, column), Qt::DisplayRole).toString();
}

TEST(VirtualListsTest, RowsShowTheCaptionFirstAndTheirTextsAfter) {
    TVirtualStringList list;
    list.SetColumnCount(3);
    list.SetDefaultText(QStringLiteral("-"));
    TVirtualItem& first = list.Items.Add(QStringLiteral("Version"));
    first.ColumnTexts.Add(u"1.3");
    TVirtualItem& second = list.Items.Add(QStringLiteral("\u0410\u0432\u0442\u043e\u0440"));
    second.ColumnTexts.Add(u"\u65e5\u672c");
    second.ColumnTexts.Add(u"third");
    ASSERT_EQ(list.Items.Count(), 2);
    EXPECT_EQ(list.RootNodeCount(), 2u);
    EXPECT_EQ(&list.Items.Item(1), &second);
    EXPECT_EQ(list.Items.ItemOfNode(second.Node), &second);
    EXPECT_EQ(Cell(list, 0, 0), QStringLiteral("Version"));
    EXPECT_EQ(Cell(list, 0, 1), QStringLiteral("1.3"));
    EXPECT_EQ(Cell(list, 0, 2), QStringLiteral("-")); // no text for that column: the tree's default
    EXPECT_EQ(Cell(list, 1, 0), QStringLiteral("\u0410\u0432\u0442\u043e\u0440"));
    EXPECT_EQ(Cell(list, 1, 1), QStringLiteral("\u65e5\u672c"));
    EXPECT_EQ(Cell(list, 1, 2), QStringLiteral("third"));

    // After Clear, the next item added is row 0 again.
    list.Items.Clear();
    EXPECT_EQ(list.Items.Count(), 0);
    EXPECT_EQ(list.RootNodeCount(), 0u);
    list.Items.Add(QStringLiteral("again"));
    EXPECT_EQ(Cell(list, 0, 0), QStringLiteral("again"));
}

// Even with zero columns, column 0 reads back the caption and not the column text.
TEST(VirtualListsTest, WithoutColumnsTheCaptionShows) {
    TVirtualStringList list;
    list.SetColumnCount(0);
    list.Items.Add(QStringLiteral("only")).ColumnTexts.Add(u"hidden");
    EXPECT_EQ(Cell(list, 0, 0), QStringLiteral("only"));
}

} // namespace
} // namespace kelvamor
