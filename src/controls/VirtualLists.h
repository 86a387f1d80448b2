#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "controls/VirtualStringTree.h"
#include "support/WideStringList.h"

namespace kelvamor {

class TVirtualItems;
class TVirtualStringList;

// One row of an information list: the first column's caption and the texts of the further
// columns. Creating an item appends its row; destroying it removes the row.
class TVirtualItem {
public:
    explicit TVirtualItem(TVirtualItems& owner);
    ~TVirtualItem();
    TVirtualItem(const TVirtualItem&) = delete;
    TVirtualItem& operator=(const TVirtualItem&) = delete;

    TVirtualItems& Owner;
    QString Caption;
    // The texts of columns 1, 2, ...
    TWideStringList ColumnTexts;
    // The row; nullptr once the tree has let it go.
    PVirtualNode Node = nullptr;
};

// The rows of an information list, in order; each row's node carries its item's index.
class TVirtualItems {
public:
    explicit TVirtualItems(TVirtualStringList& tree);
    ~TVirtualItems();
    TVirtualItems(const TVirtualItems&) = delete;
    TVirtualItems& operator=(const TVirtualItems&) = delete;

    // Appends a row with the caption.
    TVirtualItem& Add(const QString& caption);
    int Count() const { return static_cast<int>(ItemList.size()); }
    // The item must exist.
    TVirtualItem& Item(int index) const { return *ItemList[static_cast<std::size_t>(index)]; }
    // nullptr for a node that is not one of this list's rows.
    TVirtualItem* ItemOfNode(PVirtualNode node) const;
    // Removes every row.
    void Clear();

    TVirtualStringList& Tree;

private:
    std::vector<std::unique_ptr<TVirtualItem>> ItemList;
};

// A tree view used as a flat multi-column list whose rows are TVirtualItem objects: column 0 (or
// the only column) shows the caption, column k the item's k-th column text.
class TVirtualStringList : public TVirtualStringTree {
public:
    explicit TVirtualStringList(QWidget* parent = nullptr);
    ~TVirtualStringList() override;

    TVirtualItems Items;

protected:
    // The item's caption for column 0 (and for a tree without columns), its column texts after;
    // a column it has no text for keeps the tree's default text.
    void DoGetText(PVirtualNode node, int column, QString& text) override;
};

} // namespace kelvamor
