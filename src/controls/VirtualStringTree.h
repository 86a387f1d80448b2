#pragma once

#include "controls/ControlEvent.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QTreeView>

namespace kelvamor {

class TVirtualStringTree;
class TVirtualTreeModel;
class TVirtualSelectionModel;

// One node of a TVirtualStringTree. Nodes are created and freed by the tree only; the owner of the
// tree keeps its own data in the node's data area (GetNodeData).
class TVirtualNode {
public:
    TVirtualNode(const TVirtualNode&) = delete;
    TVirtualNode& operator=(const TVirtualNode&) = delete;

    // Position among the siblings, from 0.
    unsigned Index() const { return IndexValue; }

private:
    friend class TVirtualStringTree;
    friend class TVirtualTreeModel;

    explicit TVirtualNode(TVirtualNode* parent, unsigned index, std::size_t dataSize);
    ~TVirtualNode();

    enum : unsigned {
        vsInitialized = 1u << 0,
        vsHasChildren = 1u << 1,
        vsExpanded = 1u << 2,
        vsChildrenInitialized = 1u << 3,
        // Children are being added by the init-children event: the view learns of them at the end.
        vsPopulating = 1u << 4,
        // The view was told "has children" before the node was initialised.
        vsGuessed = 1u << 5,
    };

    TVirtualNode* Parent;
    unsigned IndexValue;
    unsigned States = 0;
    std::vector<TVirtualNode*> Children; // owned
    std::unique_ptr<std::max_align_t[]> Data;
};

using PVirtualNode = TVirtualNode*;

// States the init-node event may give a node.
enum TVirtualNodeInitState : unsigned {
    ivsNone = 0,
    ivsExpanded = 1u << 0,
    ivsHasChildren = 1u << 1,
};
using TVirtualNodeInitStates = unsigned;

enum class TVTImageKind { ikNormal, ikSelected, ikState, ikOverlay };
enum class TSortDirection { sdAscending, sdDescending };

// The events ask the tree's owner for everything shown; the column is -1 when the tree has no
// columns (SetColumnCount(0)).
using TVTGetTextEvent = TControlEvent<void(TVirtualStringTree* sender, PVirtualNode node, int column, QString& text)>;
using TVTGetImageIndexEvent = TControlEvent<void(TVirtualStringTree* sender, PVirtualNode node, TVTImageKind kind,
                                                 int column, bool& ghosted, int& imageIndex)>;
using TVTInitNodeEvent = TControlEvent<void(TVirtualStringTree* sender, PVirtualNode parentNode, PVirtualNode node,
                                            TVirtualNodeInitStates& initialStates)>;
using TVTInitChildrenEvent = TControlEvent<void(TVirtualStringTree* sender, PVirtualNode node, unsigned& childCount)>;
using TVTFreeNodeEvent = TControlEvent<void(TVirtualStringTree* sender, PVirtualNode node)>;
using TVTCompareEvent =
    TControlEvent<void(TVirtualStringTree* sender, PVirtualNode node1, PVirtualNode node2, int column, int& result)>;
using TVTFocusChangedEvent = TControlEvent<void(TVirtualStringTree* sender, PVirtualNode node, int column)>;
using TVTFocusChangingEvent = TControlEvent<void(TVirtualStringTree* sender, PVirtualNode oldNode, PVirtualNode newNode,
                                                 int oldColumn, int newColumn, bool& allowed)>;
// The picture of one cell of the image list; a null pixmap for an index the list does not hold.
using TVTImageSource = std::function<QPixmap(int imageIndex)>;

// A tree (or flat multi-column list) whose nodes carry no text of their own: the owner answers
// events for text, pictures, initial states, children, order and freeing. Nodes are initialised
// when first needed and get their children only when expanded or when asked for their first
// child, so a tree over a whole file system costs only what is shown.
//
// The destructor frees every node and fires the free-node event for each; a handler bound to a
// window that is being destroyed no longer runs (TControlEvent), so an owner whose handler frees
// data of its own clears the tree while that data is still there.
class TVirtualStringTree : public QTreeView {
    Q_OBJECT

public:
    explicit TVirtualStringTree(QWidget* parent = nullptr);
    ~TVirtualStringTree() override;

    TVTGetTextEvent OnGetText;
    TVTGetImageIndexEvent OnGetImageIndex;
    TVTInitNodeEvent OnInitNode;
    TVTInitChildrenEvent OnInitChildren;
    TVTFreeNodeEvent OnFreeNode;
    TVTCompareEvent OnCompareNodes;
    TVTFocusChangedEvent OnFocusChanged;
    TVTFocusChangingEvent OnFocusChanging;

    // Size in bytes of the data area of nodes created from now on (zero-filled).
    std::size_t NodeDataSize() const { return DataSize; }
    void SetNodeDataSize(std::size_t size) { DataSize = size; }
    // The node's data area; nullptr for a null node or a data size of 0.
    void* GetNodeData(PVirtualNode node) const;
    template <class T> T* GetNodeData(PVirtualNode node) const { return static_cast<T*>(GetNodeData(node)); }

    // Number of top-level nodes; growing adds uninitialised nodes at the end, shrinking frees
    // the last ones (0 frees every node).
    unsigned RootNodeCount() const;
    void SetRootNodeCount(unsigned count);
    // Appends a node under parent (nullptr: at the top level). Non-null userData is stored as
    // the first pointer of the data area, which must hold one.
    PVirtualNode AddChild(PVirtualNode parent, void* userData = nullptr);
    // Frees the node with its children; the following siblings move up one index.
    void DeleteNode(PVirtualNode node);
    void Clear();

    // Painting and the pending work of the view wait until the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return UpdateLevel; }

    // Navigation. GetFirstChild gives the node its children first when it has none yet.
    PVirtualNode GetFirst() const;
    PVirtualNode GetFirstChild(PVirtualNode node);
    PVirtualNode GetNextSibling(PVirtualNode node) const;
    // The parent; nullptr for a top-level node.
    PVirtualNode GetParent(PVirtualNode node) const;
    // The children the node has now (none are created for this question).
    unsigned ChildCount(PVirtualNode node) const;

    bool HasChildren(PVirtualNode node);
    void SetHasChildren(PVirtualNode node, bool value);
    // Initialises the node first: its initial states may expand it.
    bool Expanded(PVirtualNode node);
    void SetExpanded(PVirtualNode node, bool value);
    bool IsInitialized(PVirtualNode node) const;

    // The focused node (the view's current row), asked of the focus-changing event first.
    PVirtualNode FocusedNode() const { return Focused; }
    int FocusedColumn() const { return FocusedColumnValue; }
    void SetFocusedNode(PVirtualNode node);
    bool Selected(PVirtualNode node) const;
    void SetSelected(PVirtualNode node, bool value);
    void ClearSelection();
    unsigned SelectedCount() const;
    PVirtualNode GetFirstSelected() const;

    // Expands every collapsed parent and scrolls the node into view; centred puts it in the
    // middle of the view, horizontally also scrolls sideways.
    void ScrollIntoView(PVirtualNode node, bool center, bool horizontally = false);

    // Orders the node's children (nullptr: the top-level nodes) by the compare event.
    void Sort(PVirtualNode node, int column, TSortDirection direction);

    // Columns. 0 columns: one unnamed column, events get column -1 and no header shows.
    int ColumnCount() const { return Columns; }
    void SetColumnCount(int count);
    QString ColumnText(int column) const;
    void SetColumnText(int column, const QString& text);
    // The header with the column texts; hidden unless asked for (and never without columns).
    bool HeaderVisible() const { return HeaderShown && Columns > 0; }
    void SetHeaderVisible(bool visible);
    // The column that takes the width left over by the others (-1: none).
    int AutoSizeIndex() const { return AutoSizeColumn; }
    void SetAutoSizeIndex(int column);
    // Fits every column except the auto-size one to its content.
    void AutoFitColumns();

    // Solid vertical lines at the right edge of every column but the last (in the style's grid
    // colour), down to the last row or, when long, down to the bottom of the view.
    bool ShowVertGridLines() const { return VertGridLines; }
    void SetShowVertGridLines(bool show);
    bool LongVertGridLines() const { return LongGridLines; }
    void SetLongVertGridLines(bool longLines);
    // Where the lines are drawn, in viewport coordinates; none without columns or lines.
    QList<int> VertGridLinePositions() const;

    // The text a cell shows when the get-text event leaves it alone.
    QString DefaultText() const { return DefaultCellText; }
    void SetDefaultText(const QString& text);

    // The colour of the selected rows while the tree has the input focus (invalid: the palette's
    // highlight) and while it has not (invalid: the palette's button face). An unfocused selection
    // is written in the button text colour; the owner picks pictures drawn on the matching colour
    // (the image kind ikSelected, by hasFocus()).
    QColor FocusedSelectionColor() const { return FocusedSelectionColorValue; }
    void SetFocusedSelectionColor(const QColor& color);
    QColor UnfocusedSelectionColor() const { return UnfocusedSelectionColorValue; }
    void SetUnfocusedSelectionColor(const QColor& color);

    void SetImages(TVTImageSource source, QSize imageSize);
    bool HasImages() const { return static_cast<bool>(Images); }

    // Asks the view to draw the node (or everything) again.
    void InvalidateNode(PVirtualNode node);
    void Invalidate();

    // The view index of a node's first (or given) column; invalid for nullptr.
    QModelIndex IndexOfNode(PVirtualNode node, int column = 0) const;
    PVirtualNode NodeOfIndex(const QModelIndex& index) const;

protected:
    // The text of a cell: the default text, then the get-text event. A list that keeps its own
    // texts overrides this.
    virtual void DoGetText(PVirtualNode node, int column, QString& text);
    // Fires the free-node event; a subclass that keeps something per node frees it here too
    // (and clears the tree in its own destructor: the base destructor no longer reaches it).
    virtual void DoFreeNode(PVirtualNode node);

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    // Every row is drawn with the selection colour of the current focus state.
    void initViewItemOption(QStyleOptionViewItem* option) const override;

private:
    friend class TVirtualTreeModel;
    friend class TVirtualSelectionModel;

    int EventColumn(int viewColumn) const { return Columns == 0 ? -1 : viewColumn; }
    PVirtualNode Root() const { return RootNode; }
    void InitializeNode(PVirtualNode node);
    void InitChildren(PVirtualNode node);
    void FreeSubtree(PVirtualNode node);
    void RemoveChildren(PVirtualNode parent, unsigned first, unsigned last);
    bool IsInSubtree(PVirtualNode node, PVirtualNode top) const;
    bool IsAnnounced(PVirtualNode node) const;
    void ExpandInView(PVirtualNode node, bool value);
    void ProcessPending();
    void SchedulePending();
    bool AllowFocusChange(const QModelIndex& index);
    void CurrentIndexChanged(const QModelIndex& current);
    void ApplyColumnModes();
    void FitSingleColumn();
    void PaintVertGridLines();

    TVirtualTreeModel* Model;
    TVirtualSelectionModel* SelectionModel;
    TVirtualNode* RootNode;
    std::size_t DataSize = 0;
    int UpdateLevel = 0;
    int Columns = 0;
    std::vector<QString> ColumnTexts;
    int AutoSizeColumn = -1;
    bool HeaderShown = false;
    bool FittingColumn = false;
    QString DefaultCellText;
    TVTImageSource Images;
    bool VertGridLines = false;
    bool LongGridLines = false;
    QColor FocusedSelectionColorValue;
    QColor UnfocusedSelectionColorValue;
    PVirtualNode Focused = nullptr;
    int FocusedColumnValue = -1;
    // Depth of calls from the view into the model: the view must not see rows change then.
    int ModelCallDepth = 0;
    // Set while the tree removes nodes, expands in the view or moves the focus itself.
    bool Removing = false;
    bool SyncingView = false;
    // Expansions decided while the view was asking the model, applied right after.
    std::vector<PVirtualNode> PendingExpansions;
    bool PendingScheduled = false;
    bool NeedsRelayout = false;
    // A node scrolled into view while the view was hidden, scrolled again when it is shown.
    PVirtualNode PendingScroll = nullptr;
    bool PendingScrollCentred = true;
};

} // namespace kelvamor
