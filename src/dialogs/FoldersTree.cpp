/*
 * Fills a virtual string tree with the computer, its mounted drives and their folders, one
 * TFolderItem per node, and finds, names, pictures and orders those nodes for the select-folder
 * dialog. Children are listed only when the tree calls InitChildren, and InitNode decides
 * beforehand whether a node shows an expand button. SelectPath walks down from the computer node,
 * taking at each level the child whose Path begins the target. Items are created by AddItem, read
 * back through ItemOf from the node's data pointer and deleted in FreeNode. Symbolic links are
 * resolved only to keep a link from being expanded back into a folder that holds it.
 */
#include "dialogs/FoldersTree.h"

#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include <QLocale>

#include "graphics/ImageStrips.h"
#include "localization/GlobalLanguageManager.h"
#include "support/Drives.h"
#include "support/FindRecord.h"
#include "support/NativePath.h"
#include "support/WidePaths.h"
#include "support/WideStrings.h"

namespace kelvamor {

namespace {

// A directory entry other than the "." and ".." entries a search also returns.
bool IsSubfolderEntry(const TFindRecord& record) {
    return (record.FindData.Attributes & FILE_ATTRIBUTE_DIRECTORY) && record.Name != u"." && record.Name != u"..";
}

// Ends the tree's update block on every way out.
class TTreeUpdate {
public:
    explicit TTreeUpdate(TVirtualStringTree* tree) : Tree(tree) { Tree->BeginUpdate(); }
    ~TTreeUpdate() { Tree->EndUpdate(); }
    TTreeUpdate(const TTreeUpdate&) = delete;
    TTreeUpdate& operator=(const TTreeUpdate&) = delete;

private:
    TVirtualStringTree* Tree;
};

// Closes a directory search on every way out.
class TFindScope {
public:
    explicit TFindScope(TFindRecord& record) : Record(record) {}
    ~TFindScope() { WideFindClose(Record); }
    TFindScope(const TFindScope&) = delete;
    TFindScope& operator=(const TFindScope&) = delete;

private:
    TFindRecord& Record;
};

// The error_code overload never throws; any failure, such as a link whose target is gone, gives an
// empty path, which LinkLeadsToItsOwnParents reads as "cannot be resolved".
std::filesystem::path CanonicalFolder(const std::u16string& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::canonical(ToFilesystemPath(path), error);
    return error ? std::filesystem::path() : canonical;
}

// A prefix longer than the text compares unequal and gives false; an empty prefix matches every
// text.
bool StartsWith(const std::u16string& text, const std::u16string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The user's locale; under the C locale, which compares code units and ignores numeric order,
// the common collation of Unicode (the one English uses) instead.
QLocale CollationLocale() {
    const QLocale user;
    return user.language() == QLocale::C ? QLocale(QLocale::English) : user;
}

} // namespace

// Case-insensitive, numeric collation gives the sibling order that CompareNodes promises; ties are
// settled there by code units.
TFoldersTree::TFoldersTree(TVirtualStringTree* tree) : Tree(tree), NameCollator(CollationLocale()) {
    NameCollator.setCaseSensitivity(Qt::CaseInsensitive);
    NameCollator.setNumericMode(true);
}

// Stops at the first sub-folder, so a large folder is read only until one turns up.
bool FolderHasSubfolders(const std::u16string& folderPath) {
    TFindRecord record;
    TFindScope scope(record);
    if (!WideFindFirst(IncludeTrailingBackslash(folderPath) + u"*", record)) {
        return false;
    }
    do {
        if (IsSubfolderEntry(record)) {
            return true;
        }
    } while (WideFindNext(record));
    return false;
}

TFolderItem* TFoldersTree::ItemOf(PVirtualNode node) const {
    if (node == nullptr) {
        return nullptr;
    }
    // Null when the node carries no data, as well as for a null node.
    TFolderItem** data = Tree->GetNodeData<TFolderItem*>(node);
    return data != nullptr ? *data : nullptr;
}

PVirtualNode TFoldersTree::AddItem(PVirtualNode parent, TFolderItemKind kind, std::u16string path, bool isLink,
                                   bool remote) {
    // Held in a unique_ptr until AddChild returns, so the item is freed if adding the node throws.
    auto item = std::make_unique<TFolderItem>();
    item->Kind = kind;
    item->Path = std::move(path);
    item->IsLink = isLink;
    item->Remote = remote;
    const PVirtualNode node = Tree->AddChild(parent, item.get());
    item.release(); // the node owns it now; FreeNode disposes of it
    return node;
}

void TFoldersTree::Fill(const QString& path) {
    TTreeUpdate update(Tree);
    // Clears every node before the node data size is set, so each new node holds exactly one item
    // pointer.
    Tree->SetRootNodeCount(0);
    Tree->SetNodeDataSize(sizeof(TFolderItem*));
    // The computer node starts expanded (see InitNode), which lists the drives before SelectPath
    // walks down.
    AddItem(nullptr, fkComputer, GetLangText(u"SMyComputer"));
    if (!path.isEmpty()) {
        SelectPath(path);
    }
}

void TFoldersTree::GetSelectedPath(QString& path) const {
    if (const TFolderItem* item = ItemOf(Tree->FocusedNode())) {
        path = QString::fromStdU16String(item->Path);
    }
}

QString TFoldersTree::GetNodeText(PVirtualNode node) const {
    const TFolderItem* item = ItemOf(node);
    if (item == nullptr) {
        return {};
    }
    if (item->Kind == fkFolder) {
        // A folder shows only its last name: "/home/ann/" loses the separator and gives "ann".
        // Drives and the computer show Path unchanged.
        return QString::fromStdU16String(WideExtractFileName(ExcludeTrailingBackslash(item->Path)));
    }
    return QString::fromStdU16String(item->Path);
}

int TFoldersTree::GetNodeImageIndex(PVirtualNode node) const {
    const TFolderItem* item = ItemOf(node);
    if (item == nullptr) {
        return -1;
    }
    switch (item->Kind) {
    case fkComputer:
        return FileImageComputer;
    case fkFolder:
        return FileImageFolder;
    case fkDrive:
        break;
    }
    // Drives alone reach this switch; anything the platform does not report as removable, optical,
    // RAM or remote gets the hard-disk picture.
    switch (WideGetDriveType(item->Path)) {
    case DRIVE_REMOVABLE:
        return FileImageFloppy;
    case DRIVE_CDROM:
        return FileImageCdRom;
    case DRIVE_RAMDISK:
        return FileImageRamDisk;
    case DRIVE_REMOTE:
        return FileImageNetworkDrive;
    default:
        return FileImageHardDisk;
    }
}

void TFoldersTree::InitNode(PVirtualNode node, TVirtualNodeInitStates& initialStates) {
    const TFolderItem* item = ItemOf(node);
    if (item == nullptr) {
        return;
    }
    switch (item->Kind) {
    case fkComputer:
        initialStates |= ivsExpanded | ivsHasChildren;
        break;
    case fkDrive:
        // Drives are not looked into here (a drive without a medium would hang or fail), so
        // every drive shows an expand button.
        initialStates |= ivsHasChildren;
        break;
    case fkFolder:
        if (item->Remote) {
            initialStates |= ivsHasChildren;
        } else if (FolderHasSubfolders(item->Path) && !(item->IsLink && LinkLeadsToItsOwnParents(node))) {
            initialStates |= ivsHasChildren;
        }
        break;
    }
}

void TFoldersTree::InitChildren(PVirtualNode node, unsigned& childCount) {
    // Set before any early return, so a node with no item, or a looping link, reports no children.
    childCount = 0;
    const TFolderItem* item = ItemOf(node);
    if (item == nullptr) {
        return;
    }
    TTreeUpdate update(Tree);
    if (item->Kind == fkComputer) {
        // Mount order, not sorted.
        for (const TDrive& drive : WideDriveList()) {
            AddItem(node, fkDrive, IncludeTrailingBackslash(drive.RootPath), false, drive.DriveType == DRIVE_REMOTE);
            ++childCount;
        }
        return;
    }
    // Remote folders get an expand button without the link test in InitNode, so this check is what
    // keeps a looping remote link from listing its children.
    if (item->IsLink && LinkLeadsToItsOwnParents(node)) {
        return;
    }
    const std::u16string parentPath = item->Path;
    const bool parentRemote = item->Remote;
    // Network file systems mounted somewhere below (one look at the mount table for all children).
    std::set<std::u16string> remoteRoots;
    for (const TDrive& drive : WideDriveList()) {
        if (drive.DriveType == DRIVE_REMOTE) {
            remoteRoots.insert(IncludeTrailingBackslash(drive.RootPath));
        }
    }
    {
        TFindRecord record;
        TFindScope scope(record);
        if (WideFindFirst(parentPath + u"*", record)) {
            do {
                if (IsSubfolderEntry(record)) {
                    const bool isLink = (record.FindData.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
                    std::u16string path = parentPath + record.Name + PathDelimiter;
                    // A folder is remote when its parent is, or when its own path is a network
                    // mount point: with "/mnt/share/" mounted remotely, the child "/mnt/share/" of
                    // "/mnt/" is marked remote and its sub-folders inherit the mark.
                    const bool remote = parentRemote || remoteRoots.count(path) != 0;
                    AddItem(node, fkFolder, std::move(path), isLink, remote);
                    ++childCount;
                }
            } while (WideFindNext(record));
        }
    }
    // Sorts only this node's new children; the order comes from CompareNodes through the tree's
    // compare event.
    Tree->Sort(node, 0, TSortDirection::sdAscending);
}

void TFoldersTree::FreeNode(PVirtualNode node) {
    TFolderItem** data = Tree->GetNodeData<TFolderItem*>(node);
    if (data != nullptr) {
        // The slot is nulled afterwards, so a second call on the same node deletes nothing.
        delete *data;
        *data = nullptr;
    }
}

int TFoldersTree::CompareNodes(PVirtualNode node1, PVirtualNode node2) const {
    const TFolderItem* item1 = ItemOf(node1);
    const TFolderItem* item2 = ItemOf(node2);
    if (item1 == nullptr || item2 == nullptr) {
        return 0;
    }
    // The names alone: with the trailing separator in the comparison, "Project/" would follow
    // "Project.bak/" because the separator sorts after the dot.
    const QString name1 = GetNodeText(node1);
    const QString name2 = GetNodeText(node2);
    const int order = NameCollator.compare(name1, name2);
    // Names the collation holds equal, such as "Data" and "data", still get a fixed order: "Data"
    // first, as 'D' comes before 'd' in code units.
    return order != 0 ? order : QString::compare(name1, name2, Qt::CaseSensitive);
}

bool TFoldersTree::IsComputerNode(PVirtualNode node) const {
    const TFolderItem* item = ItemOf(node);
    return item != nullptr && item->Kind == fkComputer;
}

PVirtualNode TFoldersTree::ChildLeadingTo(PVirtualNode parent, const std::u16string& target) {
    const std::u16string upperTarget = WideToUpper(target);
    PVirtualNode exact = nullptr;
    std::size_t exactLength = 0;
    PVirtualNode folded = nullptr;
    std::size_t foldedLength = 0;
    for (PVirtualNode child = Tree->GetFirstChild(parent); child != nullptr; child = Tree->GetNextSibling(child)) {
        const TFolderItem* item = ItemOf(child);
        // The computer node is never a step on the way to a path, so it is skipped.
        if (item == nullptr || item->Kind == fkComputer) {
            continue;
        }
        const std::size_t length = item->Path.size();
        if (StartsWith(target, item->Path)) {
            if (length > exactLength) {
                exact = child;
                exactLength = length;
            }
        } else if (StartsWith(upperTarget, WideToUpper(item->Path)) && length > foldedLength) {
            folded = child;
            foldedLength = length;
        }
    }
    return exact != nullptr ? exact : folded;
}

void TFoldersTree::SelectPath(const QString& path) {
    // Paths in the tree end in a separator, so "/home/ann" becomes "/home/ann/" before it is
    // compared.
    const std::u16string target = IncludeTrailingBackslash(path.toStdU16String());
    if (target.empty()) {
        return;
    }
    PVirtualNode node = Tree->GetFirst();
    PVirtualNode found = nullptr;
    // For "/home/ann/": under the computer, both "/" and "/home/" begin the target, and "/home/"
    // wins with 6 code units; its length is not 10, so the walk goes on, and its child
    // "/home/ann/" has 10 and is the node. When no child begins the target, node becomes null and
    // the loop ends with nothing found.
    while (node != nullptr && found == nullptr) {
        node = ChildLeadingTo(node, target);
        if (node != nullptr && ItemOf(node)->Path.size() == target.size()) {
            // Same length and a prefix (in one spelling or the other): the node itself.
            found = node;
        }
    }
    if (found == nullptr) {
        return;
    }
    TTreeUpdate update(Tree);
    // The selection is cleared first, so only the found node ends up selected.
    Tree->ClearSelection();
    Tree->SetFocusedNode(found);
    Tree->SetSelected(found, true);
    Tree->ScrollIntoView(found, true, false);
}

bool TFoldersTree::LinkLeadsToItsOwnParents(PVirtualNode node) const {
    const TFolderItem* item = ItemOf(node);
    const std::filesystem::path target = CanonicalFolder(item->Path);
    if (target.empty()) {
        return true; // a link that cannot be resolved is not followed
    }
    // Every ancestor up to the computer node is resolved and compared: a link "/home/ann/loop"
    // pointing to "/home" resolves to the same folder as its ancestor "/home/" and gives true.
    for (PVirtualNode parent = Tree->GetParent(node); parent != nullptr; parent = Tree->GetParent(parent)) {
        const TFolderItem* parentItem = ItemOf(parent);
        if (parentItem == nullptr || parentItem->Kind == fkComputer) {
            break;
        }
        if (CanonicalFolder(parentItem->Path) == target) {
            return true;
        }
    }
    return false;
}

} // namespace kelvamor
