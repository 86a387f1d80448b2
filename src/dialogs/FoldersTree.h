#pragma once

#include <cstdint>
#include <string>

#include <QCollator>
#include <QString>

#include "controls/VirtualStringTree.h"

namespace kelvamor {

// What a node of the folder tree stands for.
enum TFolderItemKind : std::uint8_t {
    fkComputer = 0, // the top node
    fkDrive = 1,    // a mounted file system
    fkFolder = 2,
};

// One per tree node, owned by the node through its data pointer and freed with it.
struct TFolderItem {
    TFolderItemKind Kind = fkComputer;
    // The computer: the top node's text. A drive: its mount point with a trailing separator
    // ("/", "/home/"). A folder: the parent's Path, the folder's name and a separator. A child's
    // Path always begins with its parent's.
    std::u16string Path;
    // A symbolic link to a folder: shown like a folder, but never followed back into a folder
    // that holds it.
    bool IsLink = false;
    // On a network file system: like a drive, not looked into before it is opened, so that a
    // slow or absent server costs nothing until the user asks for it.
    bool Remote = false;
};

// The model behind the folder tree of the select-folder dialog: one node for the computer, one
// per drive under it, and the sub-folders of each drive and folder, listed only when the tree
// asks for a node's children. The dialog forwards the tree's events to the operations below.
class TFoldersTree {
public:
    explicit TFoldersTree(TVirtualStringTree* tree);
    TFoldersTree(const TFoldersTree&) = delete;
    TFoldersTree& operator=(const TFoldersTree&) = delete;

    // Rebuilds the tree (computer node only, expanded to its drives) and shows the path when it
    // is not empty.
    void Fill(const QString& path);
    // The focused node's Path (drives and folders with a trailing separator); with nothing
    // focused the path is left as it is.
    void GetSelectedPath(QString& path) const;
    // Finds the node of the path (creating children on the way) and focuses, selects and shows
    // it; a path that is not there leaves focus and selection as they are.
    void SelectPath(const QString& path);

    QString GetNodeText(PVirtualNode node) const;
    // A cell of the file-image strip (TFileImage): the computer, the drive's type, a folder.
    int GetNodeImageIndex(PVirtualNode node) const;
    void InitNode(PVirtualNode node, TVirtualNodeInitStates& initialStates);
    void InitChildren(PVirtualNode node, unsigned& childCount);
    void FreeNode(PVirtualNode node);
    // Siblings by their shown names in the user's collation: letters without regard to case,
    // numbers by their value ("disk2" before "disk10"), a name before its longer variants
    // ("Project" before "Project.bak"); names the collation cannot tell apart by their code units.
    int CompareNodes(PVirtualNode node1, PVirtualNode node2) const;
    bool IsComputerNode(PVirtualNode node) const;

    TFolderItem* ItemOf(PVirtualNode node) const;

private:
    PVirtualNode AddItem(PVirtualNode parent, TFolderItemKind kind, std::u16string path, bool isLink = false,
                         bool remote = false);
    // The child whose Path begins the target: the same spelling first, then the same letters in
    // another case; the longest such Path (drives may lie inside drives here).
    PVirtualNode ChildLeadingTo(PVirtualNode parent, const std::u16string& target);
    bool LinkLeadsToItsOwnParents(PVirtualNode node) const;

    TVirtualStringTree* Tree;
    QCollator NameCollator;
};

// Whether the folder holds at least one sub-folder ("." and ".." do not count; hidden ones do).
bool FolderHasSubfolders(const std::u16string& folderPath);

} // namespace kelvamor
