/*
 * Implements a node tree shown through a QTreeView whose contents event handlers supply on demand.
 * Nodes are created bare: InitializeNode asks OnInitNode for a node's flags the first time it is
 * needed, and InitChildren asks OnInitChildren for its children when it is expanded or fetched.
 * TVirtualTreeModel exposes the nodes to Qt, each index pointing at its node, and tree changes are
 * announced through it; children made while their parent is being populated appear in one insert
 * at the end. Expansions and relayouts the view cannot take while it queries the model wait in
 * PendingExpansions and NeedsRelayout for ProcessPending. TVirtualSelectionModel puts every focus
 * move before OnFocusChanging.
 */
#include "controls/VirtualStringTree.h"

#include <algorithm>
#include <cstring>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>

#include "runtime/Exception.h"

namespace kelvamor {

// The data area is rounded up to whole max_align_t cells so that any type fits aligned; where that
// type is 16 bytes, a size of 20 takes 2 cells (32 bytes), all zeroed.
TVirtualNode::TVirtualNode(TVirtualNode* parent, unsigned index, std::size_t dataSize)
    : Parent(parent), IndexValue(index) {
    if (dataSize > 0) {
        const std::size_t cells = (dataSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
        Data = std::make_unique<std::max_align_t[]>(cells);
        std::memset(Data.get(), 0, cells * sizeof(std::max_align_t));
    }
}

TVirtualNode::~TVirtualNode() = default;

// The Qt model over the tree's nodes: an index carries its node; every question goes to the
// tree's events. Calls from the view are counted, so that nothing the view is not ready for (an
// expansion, a relayout) happens while it asks.
class TVirtualTreeModel final : public QAbstractItemModel {
public:
    explicit TVirtualTreeModel(TVirtualStringTree* tree) : QAbstractItemModel(tree), Tree(tree) {}

    // A row of a node that is still being given children is refused, as is any column past the
    // count and any parent outside column 0; the index's pointer is the child node.
    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        if (row < 0 || column < 0 || column >= columnCount(parent) || parent.column() > 0) {
            return {};
        }
        const PVirtualNode node = NodeOf(parent);
        if ((node->States & TVirtualNode::vsPopulating) || static_cast<std::size_t>(row) >= node->Children.size()) {
            return {};
        }
        return createIndex(row, column, node->Children[static_cast<std::size_t>(row)]);
    }

    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid()) {
            return {};
        }
        // The parent's row is its IndexValue, which RemoveChildren and Sort keep equal to its
        // place in its own parent's list; a top-level node's parent is the hidden root, given as
        // the invalid index.
        const PVirtualNode parentNode = static_cast<PVirtualNode>(child.internalPointer())->Parent;
        if (parentNode == Tree->RootNode) {
            return {};
        }
        return createIndex(static_cast<int>(parentNode->IndexValue), 0, parentNode);
    }

    int rowCount(const QModelIndex& parent) const override {
        if (parent.column() > 0) {
            return 0;
        }
        const PVirtualNode node = NodeOf(parent);
        // While a node is being populated the view sees it as childless; the children appear in
        // one insert when population ends.
        if (node->States & TVirtualNode::vsPopulating) {
            return 0;
        }
        return static_cast<int>(node->Children.size());
    }

    // A tree with no columns still shows one.
    int columnCount(const QModelIndex&) const override { return std::max(1, Tree->Columns); }

    bool hasChildren(const QModelIndex& parent) const override {
        if (parent.column() > 0) {
            return false;
        }
        const PVirtualNode node = NodeOf(parent);
        if (node == Tree->RootNode) {
            return !node->Children.empty();
        }
        // The view asks this of every row of an expanded node when it lays them out; only the
        // rows it shows are initialised (paintEvent), the others are taken to have children
        // until then, so that opening a node with thousands of children costs what is shown.
        if (!(node->States & TVirtualNode::vsInitialized) && Tree->OnInitNode) {
            // vsGuessed marks the answer as provisional, so that InitializeNode and paintEvent can
            // relay out the rows when the guess was wrong.
            node->States |= TVirtualNode::vsGuessed;
            return true;
        }
        // An initialised node answers from its flag or from the children it already has.
        return (node->States & TVirtualNode::vsHasChildren) != 0 || rowCount(parent) > 0;
    }

    bool canFetchMore(const QModelIndex& parent) const override {
        if (!parent.isValid() || parent.column() > 0) {
            return false;
        }
        const PVirtualNode node = NodeOf(parent);
        // Counted as a view call: an ivsExpanded answer from OnInitNode is queued rather than
        // applied while the view is asking.
        ViewCall call(Tree);
        Tree->InitializeNode(node);
        // True only for a node flagged as having children whose children have not been asked for
        // yet; fetchMore then asks for them.
        return (node->States & TVirtualNode::vsHasChildren) && !(node->States & TVirtualNode::vsChildrenInitialized);
    }

    void fetchMore(const QModelIndex& parent) override {
        if (!parent.isValid() || parent.column() > 0) {
            return;
        }
        ViewCall call(Tree);
        Tree->InitChildren(NodeOf(parent));
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) {
            return {};
        }
        const PVirtualNode node = NodeOf(index);
        ViewCall call(Tree);
        Tree->InitializeNode(node);
        const int column = Tree->EventColumn(index.column());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: {
            // text starts as DefaultCellText, so a cell whose handler leaves it alone shows that
            // text.
            QString text = Tree->DefaultCellText;
            Tree->DoGetText(node, column, text);
            return text;
        }
        case Qt::DecorationRole: {
            if (!Tree->Images || !Tree->OnGetImageIndex) {
                return {};
            }
            // The kind asked for follows the row's selection; a negative index or a null picture
            // leaves the cell without a picture.
            const TVTImageKind kind = Tree->Selected(node) ? TVTImageKind::ikSelected : TVTImageKind::ikNormal;
            bool ghosted = false;
            int imageIndex = -1;
            Tree->OnGetImageIndex(Tree, node, kind, column, ghosted, imageIndex);
            if (imageIndex < 0) {
                return {};
            }
            const QPixmap picture = Tree->Images(imageIndex);
            if (picture.isNull()) {
                return {};
            }
            // The owner picks the picture for the selected state itself: no tint from the style.
            QIcon icon;
            icon.addPixmap(picture, QIcon::Normal);
            icon.addPixmap(picture, QIcon::Selected);
            return icon;
        }
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) {
            return Qt::NoItemFlags;
        }
        // Rows can be selected but never edited.
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            return Tree->ColumnText(section);
        }
        return {};
    }

    // The tree tells the view of its changes through these.
    QModelIndex IndexOf(PVirtualNode node, int column = 0) const {
        // The row is the node's IndexValue; the root and null map to the invalid index that stands
        // for the top level.
        if (node == nullptr || node == Tree->RootNode) {
            return {};
        }
        return createIndex(static_cast<int>(node->IndexValue), column, node);
    }
    void BeginInsert(PVirtualNode parent, int first, int last) { beginInsertRows(IndexOf(parent), first, last); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(PVirtualNode parent, int first, int last) { beginRemoveRows(IndexOf(parent), first, last); }
    void EndRemove() { endRemoveRows(); }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    // Covers every column of the node's row.
    void NodeChanged(PVirtualNode node) { emit dataChanged(IndexOf(node, 0), IndexOf(node, columnCount({}) - 1)); }
    void HeaderChanged() { emit headerDataChanged(Qt::Horizontal, 0, columnCount({}) - 1); }

    // Runs reorder (which changes the order of the parent's children and their indexes) as one
    // layout change of the view; indexes the view keeps follow their nodes.
    template <class Reorder> void ReorderChildren(PVirtualNode parent, Reorder reorder) {
        QList<QPersistentModelIndex> parents;
        if (parent != Tree->RootNode) {
            parents.append(IndexOf(parent));
        }
        emit layoutAboutToBeChanged(parents, QAbstractItemModel::VerticalSortHint);
        // The persistent indexes are read before reorder runs and rebuilt from the nodes they
        // point to after it, so a selected or current row keeps its node: a node moved from row 0
        // to row 3 gets an index at row 3.
        const QModelIndexList before = persistentIndexList();
        reorder();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before) {
            after.append(IndexOf(NodeOf(index), index.column()));
        }
        changePersistentIndexList(before, after);
        emit layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
    }

private:
    struct ViewCall {
        // The depth is shared with paintEvent, which raises it the same way; InitializeNode,
        // ExpandInView and ProcessPending hold back while it is above zero.
        explicit ViewCall(TVirtualStringTree* tree) : Tree(tree) { ++Tree->ModelCallDepth; }
        ~ViewCall() { --Tree->ModelCallDepth; }
        ViewCall(const ViewCall&) = delete;
        ViewCall& operator=(const ViewCall&) = delete;
        TVirtualStringTree* Tree;
    };

    PVirtualNode NodeOf(const QModelIndex& index) const {
        // An invalid index stands for the root, the parent of the top-level rows.
        return index.isValid() ? static_cast<PVirtualNode>(index.internalPointer()) : Tree->RootNode;
    }

    TVirtualStringTree* Tree;
};

// The view's selection model, with the focus-changing event in front of every change of the
// current row. When the event refuses, the selection that would come with the move is refused too.
class TVirtualSelectionModel final : public QItemSelectionModel {
public:
    TVirtualSelectionModel(QAbstractItemModel* model, TVirtualStringTree* tree)
        : QItemSelectionModel(model, tree), Tree(tree) {}

    // A refused move leaves the current row where it was and marks the selection changes that
    // follow as refused until a move is allowed again.
    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override {
        if (!Tree->AllowFocusChange(index)) {
            Refused = true;
            return;
        }
        Refused = false;
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
        // Only SelectDirectly gets past a refused move.
        if (Refused && !Internal) {
            return;
        }
        QItemSelectionModel::select(selection, command);
    }
    using QItemSelectionModel::select;

    // Selection changes that the tree makes itself, past a refused focus change.
    void SelectDirectly(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) {
        // Internal lets this call through even while Refused is set.
        Internal = true;
        QItemSelectionModel::select(QItemSelection(index, index), command);
        Internal = false;
    }

private:
    TVirtualStringTree* Tree;
    bool Refused = false;
    bool Internal = false;
};

namespace {

class EVirtualTreeError : public Exception {
public:
    using Exception::Exception;
};

} // namespace

TVirtualStringTree::TVirtualStringTree(QWidget* parent)
    : QTreeView(parent), Model(new TVirtualTreeModel(this)), SelectionModel(nullptr),
      RootNode(new TVirtualNode(nullptr, 0, 0)) {
    // The hidden root counts as initialised with its children asked for, so InitializeNode and
    // InitChildren return at once for it.
    RootNode->States = TVirtualNode::vsInitialized | TVirtualNode::vsChildrenInitialized | TVirtualNode::vsExpanded;
    setModel(Model);
    // setModel gives the view its own selection model; it is replaced by the filtering one and
    // deleted here, since setSelectionModel leaves the old one to the caller.
    QItemSelectionModel* defaultSelection = selectionModel();
    SelectionModel = new TVirtualSelectionModel(Model, this);
    setSelectionModel(SelectionModel);
    delete defaultSelection;

    // One row at a time, whole rows, never edited in place; uniform row heights let the view take
    // one row's height for all.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setAnimated(false);
    setHeaderHidden(true);
    // Column widths from the rows in view only: measuring rows initialises them.
    header()->setResizeContentsPrecision(0);
    ApplyColumnModes();

    connect(SelectionModel, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { CurrentIndexChanged(current); });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // A hidden view only notes the expansion; the children are made now all the same.
        if (PVirtualNode node = NodeOfIndex(index); node != nullptr && !SyncingView) {
            node->States |= TVirtualNode::vsExpanded;
            if (!(node->States & TVirtualNode::vsChildrenInitialized)) {
                InitChildren(node);
            }
        }
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (PVirtualNode node = NodeOfIndex(index); node != nullptr && !SyncingView) {
            node->States &= ~TVirtualNode::vsExpanded;
        }
    });
}

TVirtualStringTree::~TVirtualStringTree() {
    // Clear frees every node through the free-node handler while the root still exists.
    Clear();
    delete RootNode;
    RootNode = nullptr;
}

void* TVirtualStringTree::GetNodeData(PVirtualNode node) const {
    // The hidden root has no data area.
    if (node == nullptr || node == RootNode) {
        return nullptr;
    }
    return node->Data.get();
}

unsigned TVirtualStringTree::RootNodeCount() const {
    return static_cast<unsigned>(RootNode->Children.size());
}

void TVirtualStringTree::SetRootNodeCount(unsigned count) {
    const auto current = static_cast<unsigned>(RootNode->Children.size());
    // Shrinking frees the trailing nodes with their subtrees; growing appends bare, uninitialised
    // nodes in one insert: going from 3 to 5 announces rows 3 and 4.
    if (count < current) {
        RemoveChildren(RootNode, count, current - 1);
    } else if (count > current) {
        Model->BeginInsert(RootNode, static_cast<int>(current), static_cast<int>(count - 1));
        for (unsigned i = current; i < count; ++i) {
            RootNode->Children.push_back(new TVirtualNode(RootNode, i, DataSize));
        }
        Model->EndInsert();
    }
}

PVirtualNode TVirtualStringTree::AddChild(PVirtualNode parent, void* userData) {
    // The pointer is copied into the node's data area, which must be able to hold one; with
    // DataSize 0, passing a pointer throws.
    if (userData != nullptr && DataSize < sizeof(void*)) {
        throw EVirtualTreeError("Tree node data area too small for the user data");
    }
    const PVirtualNode owner = parent != nullptr ? parent : RootNode;
    const auto index = static_cast<unsigned>(owner->Children.size());
    auto* node = new TVirtualNode(owner, index, DataSize);
    if (userData != nullptr) {
        std::memcpy(node->Data.get(), &userData, sizeof(void*));
    }
    // Children of a node whose children the view does not know yet, or that is being populated,
    // are added without telling the view, which learns of them when the population above ends.
    const bool announce = IsAnnounced(owner) && !(owner->States & TVirtualNode::vsPopulating);
    if (announce) {
        Model->BeginInsert(owner, static_cast<int>(index), static_cast<int>(index));
    }
    owner->Children.push_back(node);
    if (owner != RootNode) {
        // The root's children are counted directly; no flag is kept for it.
        owner->States |= TVirtualNode::vsHasChildren;
    }
    if (announce) {
        Model->EndInsert();
    }
    return node;
}

void TVirtualStringTree::DeleteNode(PVirtualNode node) {
    if (node == nullptr || node == RootNode) {
        return;
    }
    // The node is freed with its subtree as the range of one that it occupies in its parent's
    // list.
    RemoveChildren(node->Parent, node->IndexValue, node->IndexValue);
}

void TVirtualStringTree::Clear() {
    SetRootNodeCount(0);
}

void TVirtualStringTree::BeginUpdate() {
    // Calls nest; only the outermost switches the viewport's painting off.
    if (UpdateLevel++ == 0) {
        viewport()->setUpdatesEnabled(false);
    }
}

void TVirtualStringTree::EndUpdate() {
    // An unmatched EndUpdate does nothing.
    if (UpdateLevel == 0) {
        return;
    }
    if (--UpdateLevel == 0) {
        // The outermost call first runs the queued expansions and relayout, then paints once.
        ProcessPending();
        viewport()->setUpdatesEnabled(true);
        viewport()->update();
    }
}

PVirtualNode TVirtualStringTree::GetFirst() const {
    return RootNode->Children.empty() ? nullptr : RootNode->Children.front();
}

// Getting a node's first child initialises the node and, if it has children, asks for them; a null
// node means the top level, which needs neither.
PVirtualNode TVirtualStringTree::GetFirstChild(PVirtualNode node) {
    if (node == nullptr) {
        return GetFirst();
    }
    ProcessPending();
    InitializeNode(node);
    if ((node->States & TVirtualNode::vsHasChildren) && !(node->States & TVirtualNode::vsChildrenInitialized)) {
        InitChildren(node);
    }
    return node->Children.empty() ? nullptr : node->Children.front();
}

PVirtualNode TVirtualStringTree::GetNextSibling(PVirtualNode node) const {
    if (node == nullptr || node == RootNode) {
        return nullptr;
    }
    const std::vector<TVirtualNode*>& siblings = node->Parent->Children;
    // The next sibling is found through IndexValue, without searching the list.
    const std::size_t next = node->IndexValue + std::size_t{1};
    return next < siblings.size() ? siblings[next] : nullptr;
}

PVirtualNode TVirtualStringTree::GetParent(PVirtualNode node) const {
    // A top-level node has nullptr as its parent, which is also what OnInitNode receives for it.
    if (node == nullptr || node == RootNode || node->Parent == RootNode) {
        return nullptr;
    }
    return node->Parent;
}

unsigned TVirtualStringTree::ChildCount(PVirtualNode node) const {
    // Counts only the children made so far, without asking the handlers for more.
    const PVirtualNode owner = node != nullptr ? node : RootNode;
    return static_cast<unsigned>(owner->Children.size());
}

bool TVirtualStringTree::HasChildren(PVirtualNode node) {
    if (node == nullptr || node == RootNode) {
        return !RootNode->Children.empty();
    }
    // Initialising first lets ivsHasChildren from OnInitNode count before any child exists.
    InitializeNode(node);
    return (node->States & TVirtualNode::vsHasChildren) || !node->Children.empty();
}

void TVirtualStringTree::SetHasChildren(PVirtualNode node, bool value) {
    if (node == nullptr || node == RootNode) {
        return;
    }
    if (value) {
        node->States |= TVirtualNode::vsHasChildren;
    } else {
        node->States &= ~TVirtualNode::vsHasChildren;
    }
    // The view is laid out again later, so the expand button appears or goes.
    NeedsRelayout = true;
    SchedulePending();
}

bool TVirtualStringTree::Expanded(PVirtualNode node) {
    if (node == nullptr || node == RootNode) {
        return true;
    }
    // Queued expansions run first, so one that OnInitNode asked for during a view call is already
    // counted.
    InitializeNode(node);
    ProcessPending();
    return (node->States & TVirtualNode::vsExpanded) != 0;
}

void TVirtualStringTree::SetExpanded(PVirtualNode node, bool value) {
    if (node == nullptr || node == RootNode) {
        return;
    }
    InitializeNode(node);
    if (!value) {
        node->States &= ~TVirtualNode::vsExpanded;
        ExpandInView(node, false);
        return;
    }
    // Expanding asks for the children if needed; a node left with none stays collapsed.
    if (!(node->States & TVirtualNode::vsChildrenInitialized) && (node->States & TVirtualNode::vsHasChildren)) {
        InitChildren(node);
    }
    if (node->Children.empty()) {
        return;
    }
    node->States |= TVirtualNode::vsExpanded;
    ExpandInView(node, true);
}

bool TVirtualStringTree::IsInitialized(PVirtualNode node) const {
    return node != nullptr && (node->States & TVirtualNode::vsInitialized);
}

void TVirtualStringTree::SetFocusedNode(PVirtualNode node) {
    ProcessPending();
    // Goes through the filtering selection model, so OnFocusChanging may refuse; NoUpdate leaves
    // the selection alone. A node the view has no row for yet gives an invalid index, which is a
    // move to no node.
    SelectionModel->setCurrentIndex(IndexOfNode(node), QItemSelectionModel::NoUpdate);
}

bool TVirtualStringTree::Selected(PVirtualNode node) const {
    const QModelIndex index = IndexOfNode(node);
    return index.isValid() && SelectionModel->isSelected(index);
}

void TVirtualStringTree::SetSelected(PVirtualNode node, bool value) {
    const QModelIndex index = IndexOfNode(node);
    if (!index.isValid()) {
        return;
    }
    // SelectDirectly passes even when the last focus move was refused; Rows selects every column
    // of the row.
    SelectionModel->SelectDirectly(index, (value ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                              QItemSelectionModel::Rows);
}

void TVirtualStringTree::ClearSelection() {
    SelectionModel->clearSelection();
}

unsigned TVirtualStringTree::SelectedCount() const {
    return static_cast<unsigned>(SelectionModel->selectedRows().size());
}

PVirtualNode TVirtualStringTree::GetFirstSelected() const {
    const QModelIndexList rows = SelectionModel->selectedRows();
    return rows.isEmpty() ? nullptr : NodeOfIndex(rows.front());
}

void TVirtualStringTree::ScrollIntoView(PVirtualNode node, bool center, bool horizontally) {
    if (node == nullptr || node == RootNode) {
        return;
    }
    std::vector<PVirtualNode> parents;
    // The ancestors are gathered from the node upward and expanded from the top down, each
    // expansion making the children that the next one needs.
    for (PVirtualNode parent = node->Parent; parent != RootNode; parent = parent->Parent) {
        parents.push_back(parent);
    }
    for (auto it = parents.rbegin(); it != parents.rend(); ++it) {
        SetExpanded(*it, true);
    }
    ProcessPending();
    // A hidden view has no size to centre in yet: the node is remembered and scrolled to again by
    // showEvent, and the call below still runs.
    if (!isVisible()) {
        PendingScroll = node;
        PendingScrollCentred = center;
    }
    // The horizontal position is saved and put back unless horizontally is set, since scrollTo may
    // also scroll sideways.
    const int sideways = horizontalScrollBar()->value();
    scrollTo(IndexOfNode(node), center ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
    if (!horizontally) {
        horizontalScrollBar()->setValue(sideways);
    }
}

void TVirtualStringTree::Sort(PVirtualNode node, int column, TSortDirection direction) {
    const PVirtualNode owner = node != nullptr ? node : RootNode;
    // Fewer than two children, or no comparer, leaves the order as it is.
    if (owner->Children.size() < 2 || !OnCompareNodes) {
        return;
    }
    auto reorder = [this, owner, column, direction] {
        std::stable_sort(owner->Children.begin(), owner->Children.end(),
                         [this, column, direction](PVirtualNode a, PVirtualNode b) {
                             // In ascending order a result below zero puts a before b; descending
                             // takes the opposite sign, and stable_sort keeps equal nodes in their
                             // order in both cases.
                             int result = 0;
                             OnCompareNodes(this, a, b, column, result);
                             return direction == TSortDirection::sdAscending ? result < 0 : result > 0;
                         });
        // Each child's IndexValue is renumbered to its new place, which the model uses as its row.
        for (std::size_t i = 0; i < owner->Children.size(); ++i) {
            owner->Children[i]->IndexValue = static_cast<unsigned>(i);
        }
    };
    // Only the given node's own children are sorted, not the levels below them.
    if (IsAnnounced(owner) && !(owner->States & TVirtualNode::vsPopulating)) {
        Model->ReorderChildren(owner, reorder);
    } else {
        reorder();
    }
}

void TVirtualStringTree::SetColumnCount(int count) {
    // A negative count is taken as 0, the mode with one column and no header.
    count = std::max(0, count);
    if (count == Columns) {
        return;
    }
    // A new column layout is a reset for the view: focus, selection and expansion are put back.
    const PVirtualNode focused = Focused;
    const QModelIndexList selectedRows = SelectionModel->selectedRows();
    std::vector<PVirtualNode> selected;
    for (const QModelIndex& index : selectedRows) {
        selected.push_back(NodeOfIndex(index));
    }
    Model->BeginReset();
    Columns = count;
    // New columns get empty captions; the captions of dropped columns are lost.
    ColumnTexts.resize(static_cast<std::size_t>(count));
    Model->EndReset();
    // With no columns the header stays hidden even when HeaderShown is set.
    setHeaderHidden(!HeaderShown || count == 0);
    ApplyColumnModes();
    // Nodes come off a stack and their children go on it after them, so each parent is expanded
    // before any node below it.
    std::vector<PVirtualNode> pending(RootNode->Children.begin(), RootNode->Children.end());
    while (!pending.empty()) {
        const PVirtualNode node = pending.back();
        pending.pop_back();
        if (node->States & TVirtualNode::vsExpanded) {
            ExpandInView(node, true);
        }
        pending.insert(pending.end(), node->Children.begin(), node->Children.end());
    }
    if (focused != nullptr) {
        // The base class's setCurrentIndex is called directly, so OnFocusChanging is not asked
        // about restoring a focus it already allowed.
        SelectionModel->QItemSelectionModel::setCurrentIndex(IndexOfNode(focused), QItemSelectionModel::NoUpdate);
    }
    for (const PVirtualNode node : selected) {
        SetSelected(node, true);
    }
}

QString TVirtualStringTree::ColumnText(int column) const {
    // A column outside the current count gives an empty caption; setting a caption there is
    // ignored.
    if (column < 0 || static_cast<std::size_t>(column) >= ColumnTexts.size()) {
        return {};
    }
    return ColumnTexts[static_cast<std::size_t>(column)];
}

void TVirtualStringTree::SetColumnText(int column, const QString& text) {
    if (column < 0 || static_cast<std::size_t>(column) >= ColumnTexts.size()) {
        return;
    }
    ColumnTexts[static_cast<std::size_t>(column)] = text;
    Model->HeaderChanged();
}

void TVirtualStringTree::SetHeaderVisible(bool visible) {
    // Remembered so that SetColumnCount applies it again when columns come back.
    HeaderShown = visible;
    setHeaderHidden(!visible || Columns == 0);
}

void TVirtualStringTree::SetAutoSizeIndex(int column) {
    AutoSizeColumn = column;
    ApplyColumnModes();
}

void TVirtualStringTree::AutoFitColumns() {
    // Every column but the stretching one is sized to its contents; with no columns nothing is
    // done.
    for (int column = 0; column < Columns; ++column) {
        if (column != AutoSizeColumn) {
            resizeColumnToContents(column);
        }
    }
}

void TVirtualStringTree::SetDefaultText(const QString& text) {
    DefaultCellText = text;
    Invalidate();
}

void TVirtualStringTree::SetShowVertGridLines(bool show) {
    VertGridLines = show;
    Invalidate();
}

void TVirtualStringTree::SetLongVertGridLines(bool longLines) {
    LongGridLines = longLines;
    Invalidate();
}

QList<int> TVirtualStringTree::VertGridLinePositions() const {
    QList<int> positions;
    if (!VertGridLines || Columns < 2) {
        return positions;
    }
    const QHeaderView* head = header();
    // Lines sit on the right edge of each column in visual order except the column in the last
    // visual position, so they follow columns the user has moved; hidden columns and edges outside
    // the viewport are skipped.
    for (int visual = 0; visual < Columns - 1; ++visual) {
        const int column = head->logicalIndex(visual);
        if (head->isSectionHidden(column)) {
            continue;
        }
        // A column at x 0 that is 120 wide gets its line at x 119, its last pixel.
        const int right = head->sectionViewportPosition(column) + head->sectionSize(column) - 1;
        if (right >= 0 && right < viewport()->width()) {
            positions.append(right);
        }
    }
    return positions;
}

void TVirtualStringTree::PaintVertGridLines() {
    const QList<int> positions = VertGridLinePositions();
    if (positions.isEmpty()) {
        return;
    }
    int bottom = viewport()->height() - 1;
    // Short lines end at the bottom of the last row shown; with no row shown none are drawn.
    if (!LongGridLines) {
        // Down to the last row shown.
        QModelIndex last;
        for (QModelIndex index = indexAt(QPoint(0, 0)); index.isValid(); index = indexBelow(index)) {
            last = index;
            if (visualRect(index).bottom() >= bottom) {
                break;
            }
        }
        if (!last.isValid()) {
            return;
        }
        bottom = std::min(bottom, visualRect(last).bottom());
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color =
        QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    QPainter painter(viewport());
    // Width 0 is a cosmetic pen, one pixel wide.
    painter.setPen(QPen(color, 0));
    for (const int x : positions) {
        painter.drawLine(x, 0, x, bottom);
    }
}

void TVirtualStringTree::SetFocusedSelectionColor(const QColor& color) {
    FocusedSelectionColorValue = color;
    Invalidate();
}

void TVirtualStringTree::SetUnfocusedSelectionColor(const QColor& color) {
    UnfocusedSelectionColorValue = color;
    Invalidate();
}

void TVirtualStringTree::initViewItemOption(QStyleOptionViewItem* option) const {
    QTreeView::initViewItemOption(option);
    // The same colours whether the window is active or not: only the tree's own focus counts, as
    // it does for the pictures the owner gives the selected rows.
    QPalette& colors = option->palette;
    QColor background;
    QColor text;
    // With the tree focused, the focused colour or else the palette's highlight is used; without
    // focus, the unfocused colour or else the button colour, with button text.
    if (hasFocus()) {
        background = FocusedSelectionColorValue.isValid() ? FocusedSelectionColorValue
                                                          : colors.color(QPalette::Active, QPalette::Highlight);
        text = colors.color(QPalette::Active, QPalette::HighlightedText);
    } else {
        background = UnfocusedSelectionColorValue.isValid() ? UnfocusedSelectionColorValue
                                                            : colors.color(QPalette::Active, QPalette::Button);
        text = colors.color(QPalette::Active, QPalette::ButtonText);
    }
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::Highlight, background);
        colors.setColor(group, QPalette::HighlightedText, text);
    }
}

void TVirtualStringTree::SetImages(TVTImageSource source, QSize imageSize) {
    Images = std::move(source);
    setIconSize(imageSize);
    Invalidate();
}

void TVirtualStringTree::InvalidateNode(PVirtualNode node) {
    // Rows the view does not know are skipped; the view asks for them anew when it learns of them.
    if (IndexOfNode(node).isValid()) {
        Model->NodeChanged(node);
    }
}

void TVirtualStringTree::Invalidate() {
    viewport()->update();
}

QModelIndex TVirtualStringTree::IndexOfNode(PVirtualNode node, int column) const {
    // Besides the root and null, a node whose parent or any node above it is being populated has
    // no index yet: the view has not been told of its row.
    if (node == nullptr || node == RootNode || !IsAnnounced(node->Parent) ||
        (node->Parent->States & TVirtualNode::vsPopulating)) {
        return {};
    }
    return Model->IndexOf(node, column);
}

PVirtualNode TVirtualStringTree::NodeOfIndex(const QModelIndex& index) const {
    // An index of another model gives nullptr, as its pointer is not a node.
    if (!index.isValid() || index.model() != Model) {
        return nullptr;
    }
    return static_cast<PVirtualNode>(index.internalPointer());
}

void TVirtualStringTree::DoGetText(PVirtualNode node, int column, QString& text) {
    // Without a handler the cell keeps the text it came with.
    if (OnGetText) {
        OnGetText(this, node, column, text);
    }
}

void TVirtualStringTree::DoFreeNode(PVirtualNode node) {
    // Runs from FreeSubtree after the node's children are freed and before the node itself is.
    if (OnFreeNode) {
        OnFreeNode(this, node);
    }
}

void TVirtualStringTree::updateGeometries() {
    // The fit is redone each time the view's geometry changes, as on a resize.
    QTreeView::updateGeometries();
    FitSingleColumn();
}

void TVirtualStringTree::FitSingleColumn() {
    // The one column fills the view, or is as wide as its widest shown row so that long names
    // scroll sideways instead of being cut.
    if (Columns != 0 || FittingColumn) {
        return;
    }
    FittingColumn = true;
    // A viewport 300 wide with a widest shown row of 420 gives a 420-wide column that scrolls
    // sideways; with a widest row of 200 the column fills the 300.
    const int width = std::max(viewport()->width(), sizeHintForColumn(0));
    if (header()->sectionSize(0) != width) {
        header()->resizeSection(0, width);
    }
    FittingColumn = false;
}

void TVirtualStringTree::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    // The selection colours depend on the tree's focus (initViewItemOption), so every row is
    // repainted.
    viewport()->update();
}

void TVirtualStringTree::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

void TVirtualStringTree::paintEvent(QPaintEvent* event) {
    // The rows about to be drawn are initialised first; when one turns out to have no children
    // the rows are laid out again, so that no expand button is drawn for it.
    executeDelayedItemsLayout();
    bool changed = false;
    {
        // Raised like a view call, so an expansion that OnInitNode asks for is queued and not done
        // in the middle of painting.
        ++ModelCallDepth;
        const int bottom = viewport()->height();
        for (QModelIndex index = indexAt(QPoint(0, 0)); index.isValid(); index = indexBelow(index)) {
            const PVirtualNode node = NodeOfIndex(index);
            if (node != nullptr && !(node->States & TVirtualNode::vsInitialized)) {
                const bool guessed = (node->States & TVirtualNode::vsGuessed) != 0;
                InitializeNode(node);
                changed =
                    changed || (guessed && !(node->States & TVirtualNode::vsHasChildren) && node->Children.empty());
            }
            // The scan stops at the first row that reaches the viewport's bottom, so only rows in
            // view are initialised.
            if (visualRect(index).bottom() >= bottom) {
                break;
            }
        }
        --ModelCallDepth;
    }
    if (changed) {
        // The layout is done right here, before painting, so any relayout InitializeNode asked for
        // is covered and dropped.
        NeedsRelayout = false;
        scheduleDelayedItemsLayout();
        executeDelayedItemsLayout();
    }
    QTreeView::paintEvent(event);
    PaintVertGridLines();
}

void TVirtualStringTree::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    // A node scrolled into view before the view had its size is centred again once it has one.
    if (PendingScroll != nullptr) {
        QTimer::singleShot(0, this, [this] {
            // The node may have been freed before the timer fired; FreeSubtree clears
            // PendingScroll in that case.
            if (PendingScroll != nullptr) {
                const PVirtualNode node = PendingScroll;
                PendingScroll = nullptr;
                ScrollIntoView(node, PendingScrollCentred);
            }
        });
    }
}

void TVirtualStringTree::InitializeNode(PVirtualNode node) {
    if (node == nullptr || (node->States & TVirtualNode::vsInitialized)) {
        return;
    }
    // The flag is set before the handler runs, so a handler that asks about the same node does not
    // start it again.
    node->States |= TVirtualNode::vsInitialized;
    TVirtualNodeInitStates states = ivsNone;
    if (OnInitNode) {
        // A top-level node is given nullptr as its parent.
        OnInitNode(this, GetParent(node), node, states);
    }
    // OnInitNode can only add vsHasChildren here; a node given no flag that is found childless
    // after a guess has the view laid out again.
    if (states & ivsHasChildren) {
        node->States |= TVirtualNode::vsHasChildren;
    } else if (node->Children.empty() && (node->States & TVirtualNode::vsGuessed)) {
        // The view may have drawn an expand button for it before it knew better.
        NeedsRelayout = true;
        SchedulePending();
    }
    if (states & ivsExpanded) {
        // During a view call the expansion is queued for ProcessPending; otherwise it happens at
        // once, asking for the children.
        if (ModelCallDepth > 0) {
            PendingExpansions.push_back(node);
            SchedulePending();
        } else {
            SetExpanded(node, true);
        }
    }
}

void TVirtualStringTree::InitChildren(PVirtualNode node) {
    InitializeNode(node);
    if (node->States & TVirtualNode::vsChildrenInitialized) {
        return;
    }
    // Remembered to tell whether an expand button may have been drawn that must now go.
    const bool hadChildren = (node->States & TVirtualNode::vsHasChildren) != 0;
    node->States |= TVirtualNode::vsChildrenInitialized;
    // The children the event adds stay hidden from the view until it returns; then they are
    // announced at once, already in their final order. A node that was given children before
    // (AddChild) has rows the view knows: those are kept up to date one change at a time.
    const bool populating = node->Children.empty();
    if (populating) {
        node->States |= TVirtualNode::vsPopulating;
    }
    struct PopulatingEnd {
        TVirtualStringTree* Tree;
        PVirtualNode Node;
        bool Active;
        // Runs when InitChildren returns, also through an exception: the children made meanwhile
        // are announced in one insert, with vsPopulating still set during BeginInsert so the model
        // reports no rows until EndInsert.
        ~PopulatingEnd() {
            if (!Active) {
                return;
            }
            const bool announce = Tree->IsAnnounced(Node);
            const int count = static_cast<int>(Node->Children.size());
            if (announce && count > 0) {
                Tree->Model->BeginInsert(Node, 0, count - 1);
            }
            Node->States &= ~TVirtualNode::vsPopulating;
            if (announce && count > 0) {
                Tree->Model->EndInsert();
            }
        }
    } populatingEnd{this, node, populating};
    // count starts at the children already there; the handler may add children itself through
    // AddChild and may also set count, and both ways meet here.
    unsigned count = static_cast<unsigned>(node->Children.size());
    if (OnInitChildren) {
        OnInitChildren(this, node, count);
    }
    const auto current = static_cast<unsigned>(node->Children.size());
    // A larger count appends bare nodes to reach it and a smaller one removes the trailing ones: 2
    // existing children and a count of 5 add rows 2 to 4.
    if (count > current) {
        // During population these are not announced; the end of population covers them.
        const bool announce = !(node->States & TVirtualNode::vsPopulating) && IsAnnounced(node);
        if (announce) {
            Model->BeginInsert(node, static_cast<int>(current), static_cast<int>(count - 1));
        }
        for (unsigned i = current; i < count; ++i) {
            node->Children.push_back(new TVirtualNode(node, i, DataSize));
        }
        if (announce) {
            Model->EndInsert();
        }
    } else if (count < current) {
        RemoveChildren(node, count, current - 1);
    }
    // A node left without children loses its expand button and its expanded state.
    if (node->Children.empty()) {
        node->States &= ~(TVirtualNode::vsHasChildren | TVirtualNode::vsExpanded);
        if (hadChildren) {
            // The expand button goes away.
            NeedsRelayout = true;
            SchedulePending();
        }
    } else {
        node->States |= TVirtualNode::vsHasChildren;
    }
}

void TVirtualStringTree::FreeSubtree(PVirtualNode node) {
    // Children are freed first, so the free-node handler meets each node after every node below
    // it.
    for (const PVirtualNode child : node->Children) {
        FreeSubtree(child);
    }
    node->Children.clear();
    DoFreeNode(node);
    // Queued work must not keep pointers to the freed node.
    PendingExpansions.erase(std::remove(PendingExpansions.begin(), PendingExpansions.end(), node),
                            PendingExpansions.end());
    if (PendingScroll == node) {
        PendingScroll = nullptr;
    }
    delete node;
}

void TVirtualStringTree::RemoveChildren(PVirtualNode parent, unsigned first, unsigned last) {
    // An empty or out-of-range span is ignored.
    if (first > last || last >= parent->Children.size()) {
        return;
    }
    bool focusGone = false;
    // Focus is gone when the focused node is one of the removed nodes or lies below one.
    for (unsigned i = first; i <= last && !focusGone; ++i) {
        focusGone = IsInSubtree(Focused, parent->Children[i]);
    }
    const bool announce = IsAnnounced(parent) && !(parent->States & TVirtualNode::vsPopulating);
    struct RemovingFlag {
        bool& Flag;
        bool Saved;
        // The previous value is put back, so a removal made by a free-node handler inside this one
        // leaves Removing set for the outer one.
        explicit RemovingFlag(bool& flag) : Flag(flag), Saved(flag) { Flag = true; }
        ~RemovingFlag() { Flag = Saved; }
    };
    {
        // While Removing is set, focus changes the view makes as its rows vanish are neither asked
        // about nor reported; one report follows below.
        RemovingFlag removing(Removing);
        if (announce) {
            Model->BeginRemove(parent, static_cast<int>(first), static_cast<int>(last));
        }
        // Taken out of the list first, so that a free-node handler never meets a half-freed node.
        std::vector<PVirtualNode> doomed(parent->Children.begin() + first, parent->Children.begin() + last + 1);
        parent->Children.erase(parent->Children.begin() + first, parent->Children.begin() + last + 1);
        // Later siblings are renumbered: removing rows 2 to 3 of 6 turns rows 4 and 5 into 2 and
        // 3.
        for (std::size_t i = first; i < parent->Children.size(); ++i) {
            parent->Children[i]->IndexValue = static_cast<unsigned>(i);
        }
        for (const PVirtualNode node : doomed) {
            FreeSubtree(node);
        }
        if (announce) {
            Model->EndRemove();
        }
    }
    // A parent whose children were asked for and are now all gone loses its expand button; one
    // whose children were never asked for keeps its flag.
    if (parent != RootNode && parent->Children.empty() && (parent->States & TVirtualNode::vsChildrenInitialized)) {
        parent->States &= ~(TVirtualNode::vsHasChildren | TVirtualNode::vsExpanded);
    }
    // Focused is cleared first, so the currentChanged signal from clearCurrentIndex finds nothing
    // changed and OnFocusChanged is called only here.
    if (focusGone) {
        Focused = nullptr;
        FocusedColumnValue = -1;
        SelectionModel->clearCurrentIndex();
        if (OnFocusChanged) {
            OnFocusChanged(this, nullptr, -1);
        }
    }
}

bool TVirtualStringTree::IsInSubtree(PVirtualNode node, PVirtualNode top) const {
    // A null node is in no subtree, so with no focus nothing counts as removed.
    for (; node != nullptr; node = node->Parent) {
        if (node == top) {
            return true;
        }
    }
    return false;
}

bool TVirtualStringTree::IsAnnounced(PVirtualNode node) const {
    // The view knows a node's children only when no node above is still being given children.
    for (PVirtualNode parent = node != nullptr ? node->Parent : nullptr; parent != nullptr; parent = parent->Parent) {
        if (parent->States & TVirtualNode::vsPopulating) {
            return false;
        }
    }
    return true;
}

void TVirtualStringTree::ExpandInView(PVirtualNode node, bool value) {
    const QModelIndex index = IndexOfNode(node);
    // Inside a view call, or for a node the view has no row for yet, an expansion is queued for
    // ProcessPending and a collapse is dropped, its flag being already cleared.
    if (ModelCallDepth > 0 || !index.isValid()) {
        if (value) {
            PendingExpansions.push_back(node);
            SchedulePending();
        }
        return;
    }
    // SyncingView keeps the expanded and collapsed handlers from acting on this change.
    SyncingView = true;
    setExpanded(index, value);
    SyncingView = false;
}

void TVirtualStringTree::SchedulePending() {
    // At most one timer is queued at a time.
    if (PendingScheduled) {
        return;
    }
    PendingScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so ProcessPending can queue another run.
        PendingScheduled = false;
        ProcessPending();
    });
}

void TVirtualStringTree::ProcessPending() {
    // Inside a view call nothing is done; another zero-delay run is queued instead.
    if (ModelCallDepth > 0) {
        SchedulePending();
        return;
    }
    while (!PendingExpansions.empty()) {
        const PVirtualNode node = PendingExpansions.front();
        // Each node is taken off the queue before SetExpanded, which may queue more (a child that
        // OnInitNode wants expanded); nodes that still have no row in the view are dropped.
        PendingExpansions.erase(PendingExpansions.begin());
        if (!IndexOfNode(node).isValid()) {
            continue;
        }
        SetExpanded(node, true);
    }
    if (NeedsRelayout) {
        NeedsRelayout = false;
        // The relayout is only scheduled; the view does it later.
        scheduleDelayedItemsLayout();
    }
}

bool TVirtualStringTree::AllowFocusChange(const QModelIndex& index) {
    const PVirtualNode node = NodeOfIndex(index);
    const int column = index.isValid() ? EventColumn(index.column()) : -1;
    // Moves during a removal, moves to the same node and column, and trees without the handler are
    // allowed without asking.
    if (Removing || (node == Focused && column == FocusedColumnValue) || !OnFocusChanging) {
        return true;
    }
    // allowed starts true, so a handler that does not set it lets the move happen.
    bool allowed = true;
    OnFocusChanging(this, Focused, node, FocusedColumnValue, column, allowed);
    return allowed;
}

void TVirtualStringTree::CurrentIndexChanged(const QModelIndex& current) {
    // During a removal the view's moves are not reported; RemoveChildren reports the outcome once.
    if (Removing) {
        return;
    }
    const PVirtualNode node = NodeOfIndex(current);
    const int column = current.isValid() ? EventColumn(current.column()) : -1;
    // A repeated report of the same node and column is dropped.
    if (node == Focused && column == FocusedColumnValue) {
        return;
    }
    Focused = node;
    FocusedColumnValue = column;
    if (OnFocusChanged) {
        OnFocusChanged(this, node, column);
    }
}

void TVirtualStringTree::ApplyColumnModes() {
    QHeaderView* head = header();
    // Stretching the last section is off so that only the chosen column stretches; an
    // AutoSizeColumn outside the columns leaves none stretching.
    head->setStretchLastSection(false);
    if (Columns == 0) {
        // One column, sized by FitSingleColumn.
        head->setSectionResizeMode(0, QHeaderView::Interactive);
        FitSingleColumn();
        return;
    }
    for (int column = 0; column < Columns; ++column) {
        head->setSectionResizeMode(column, column == AutoSizeColumn ? QHeaderView::Stretch : QHeaderView::Interactive);
    }
}

} // namespace kelvamor
