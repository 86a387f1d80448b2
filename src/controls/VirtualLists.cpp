/*
 * Keeps the rows of a TVirtualStringList as owned TVirtualItem objects, each tied to a top-level
 * node whose data area holds the item's index in ItemList. An item's constructor adds its node and
 * its destructor deletes it, while Clear empties the tree in one step. DoGetText maps a node back
 * to its item through that index.
 */
#include "controls/VirtualLists.h"

namespace kelvamor {

// ---- TVirtualItem ----

TVirtualItem::TVirtualItem(TVirtualItems& owner) : Owner(owner) {
    // Count is still the number before this item is pushed, which is the place it is about to
    // take.
    Node = owner.Tree.AddChild(nullptr);
    *owner.Tree.GetNodeData<int>(Node) = owner.Count();
}

TVirtualItem::~TVirtualItem() {
    if (Node) {
        Owner.Tree.DeleteNode(Node);
    }
}

// ---- TVirtualItems ----

TVirtualItems::TVirtualItems(TVirtualStringList& tree) : Tree(tree) {
    Tree.SetNodeDataSize(sizeof(int));
}

TVirtualItems::~TVirtualItems() {
    Clear();
}

TVirtualItem& TVirtualItems::Add(const QString& caption) {
    // The update brackets the node's creation; a throw still brings the update level back down
    // before it passes on.
    Tree.BeginUpdate();
    try {
        ItemList.push_back(std::make_unique<TVirtualItem>(*this));
    } catch (...) {
        Tree.EndUpdate();
        throw;
    }
    Tree.EndUpdate();
    TVirtualItem& item = *ItemList.back();
    item.Caption = caption;
    return item;
}

TVirtualItem* TVirtualItems::ItemOfNode(PVirtualNode node) const {
    const int* index = node ? Tree.GetNodeData<int>(node) : nullptr;
    if (!index || *index < 0 || *index >= Count()) {
        return nullptr;
    }
    return ItemList[static_cast<std::size_t>(*index)].get();
}

void TVirtualItems::Clear() {
    if (ItemList.empty()) {
        return;
    }
    Tree.ClearSelection();
    // The rows go in one step; the items then have nothing left to remove.
    Tree.Clear();
    for (const auto& item : ItemList) {
        item->Node = nullptr;
    }
    ItemList.clear();
}

// ---- TVirtualStringList ----

TVirtualStringList::TVirtualStringList(QWidget* parent) : TVirtualStringTree(parent), Items(*this) {}

TVirtualStringList::~TVirtualStringList() {
    // Before the tree's own destructor frees the nodes.
    Items.Clear();
}

void TVirtualStringList::DoGetText(PVirtualNode node, int column, QString& text) {
    const TVirtualItem* item = Items.ItemOfNode(node);
    if (!item) {
        return;
    }
    if (column <= 0) {
        text = item->Caption;
        return;
    }
    if (column - 1 < item->ColumnTexts.GetCount()) {
        text = QString::fromStdU16String(item->ColumnTexts.Get(column - 1));
    }
}

} // namespace kelvamor
