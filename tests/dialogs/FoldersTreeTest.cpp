/*
 * Checks TFoldersTree, the folder model, against real folders made in a temporary directory, with
 * the model bound to a TVirtualStringTree the way the select-folder dialog binds them. The fixture
 * connects the tree's text, node-initialisation, child-count, free and compare events to the
 * model, so the tree asks the model about each node as it comes into view. Each test fills the
 * tree from a path, then checks the focused and selected node, expanded parents, child order,
 * expand buttons, link handling, remote folders, drive nodes and picture indexes.
 */
#include "dialogs/FoldersTree.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "support/Drives.h"
#include "support/NativePath.h"
#include "support/WidePaths.h"
#include "testsupport/TempDir.h"

namespace kelvamor {
namespace {

namespace fs = std::filesystem;

// A tree control bound to a folder model the way the select-folder dialog binds them.
class FoldersTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tree.OnGetText.Connect(&Tree, [this](TVirtualStringTree*, PVirtualNode node, int, QString& text) {
            text = Folders.GetNodeText(node);
        });
        Tree.OnInitNode.Connect(&Tree, [this](TVirtualStringTree*, PVirtualNode, PVirtualNode node,
                                              TVirtualNodeInitStates& states) { Folders.InitNode(node, states); });
        Tree.OnInitChildren.Connect(&Tree, [this](TVirtualStringTree*, PVirtualNode node, unsigned& count) {
            Folders.InitChildren(node, count);
        });
        Tree.OnFreeNode.Connect(&Tree, [this](TVirtualStringTree*, PVirtualNode node) { Folders.FreeNode(node); });
        Tree.OnCompareNodes.Connect(&Tree, [this](TVirtualStringTree*, PVirtualNode a, PVirtualNode b, int,
                                                  int& result) { result = Folders.CompareNodes(a, b); });
        // Root ends in a separator, so relative names can be appended directly.
        Root = FromFilesystemPath(Temp.path()) + u"/";
    }

    // Clearing frees every node through OnFreeNode while the model, declared after the tree and so
    // destroyed before it, still exists.
    void TearDown() override { Tree.Clear(); }

    QString Folder(const std::string& relative) const {
        // Builds a native-separator path under Root, the form in which a user would give it.
        return QDir::toNativeSeparators(QString::fromStdU16String(Root + FromFilesystemPath(relative)));
    }

    void MakeFolders(std::initializer_list<const char*> folders) {
        for (const char* folder : folders) {
            fs::create_directories(Temp / folder);
        }
    }

    // Names of the children of a node, in the tree's order.
    QStringList ChildNames(PVirtualNode node) {
        QStringList names;
        for (PVirtualNode child = Tree.GetFirstChild(node); child != nullptr; child = Tree.GetNextSibling(child)) {
            names << Folders.GetNodeText(child);
        }
        return names;
    }

    // Starts from a sentinel so that a test can tell when GetSelectedPath leaves the path
    // untouched because nothing is selected.
    QString SelectedPath(const QString& before = "unchanged") const {
        QString path = before;
        Folders.GetSelectedPath(path);
        return path;
    }

    test::TempDir Temp;
    std::u16string Root;
    TVirtualStringTree Tree;
    TFoldersTree Folders{&Tree};
};

TEST_F(FoldersTreeTest, EmptyPathShowsComputerAndDrivesWithNothingFocused) {
    // An empty path shows a single computer node, expanded to list the drives, with nothing
    // focused.
    Folders.Fill("");
    const PVirtualNode computer = Tree.GetFirst();
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(Tree.RootNodeCount(), 1u);
    EXPECT_TRUE(Folders.IsComputerNode(computer));
    EXPECT_TRUE(Tree.Expanded(computer));
    EXPECT_EQ(Tree.FocusedNode(), nullptr);
    EXPECT_EQ(SelectedPath(), "unchanged");

    // Drives are expected in the order in which WideDriveList reports them.
    const std::vector<TDrive> drives = WideDriveList();
    ASSERT_EQ(Tree.ChildCount(computer), drives.size());
    PVirtualNode node = Tree.GetFirstChild(computer);
    for (const TDrive& drive : drives) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(Folders.ItemOf(node)->Path, drive.RootPath);
        EXPECT_FALSE(Folders.IsComputerNode(node));
        // Every drive offers an expand button before it is looked into.
        EXPECT_TRUE(Tree.HasChildren(node));
        node = Tree.GetNextSibling(node);
    }
}

TEST_F(FoldersTreeTest, ExistingPathIsFocusedSelectedAndItsParentsExpanded) {
    MakeFolders({"Data/Reports/2024"});
    // With or without a trailing separator, the selected path comes back ending in one.
    for (const QString& given : {Folder("Data/Reports"), Folder("Data/Reports/")}) {
        Folders.Fill(given);
        const PVirtualNode focused = Tree.FocusedNode();
        ASSERT_NE(focused, nullptr) << given.toStdString();
        EXPECT_TRUE(Tree.Selected(focused));
        EXPECT_EQ(SelectedPath(), Folder("Data/Reports/"));
        EXPECT_EQ(Folders.GetNodeText(focused), "Reports");
        for (PVirtualNode parent = Tree.GetParent(focused); parent != nullptr; parent = Tree.GetParent(parent)) {
            EXPECT_TRUE(Tree.Expanded(parent));
        }
    }
}

TEST_F(FoldersTreeTest, PathInAnotherLetterCaseFindsTheFolderAsTheDiskSpellsIt) {
    // Names here tell case apart: the same spelling wins, another case is the fallback.
    MakeFolders({"Windows/System", "Mixed", "MIXED"});
    // No exact match exists, so the lookup falls back to another letter case and returns the
    // spelling on disk.
    Folders.Fill(Folder("windows/SYSTEM"));
    EXPECT_EQ(SelectedPath(), Folder("Windows/System/"));
    // Both MIXED and Mixed exist, so the exact spelling wins each time.
    Folders.Fill(Folder("MIXED"));
    EXPECT_EQ(SelectedPath(), Folder("MIXED/"));
    Folders.Fill(Folder("Mixed"));
    EXPECT_EQ(SelectedPath(), Folder("Mixed/"));
}

TEST_F(FoldersTreeTest, MissingPathOrPrefixOfAnotherNameSelectsNothing) {
    MakeFolders({"DIRECTORY/inner"});
    // DIR is a prefix of DIRECTORY but matches nothing, and a relative path selects nothing
    // either.
    for (const QString& missing :
         {Folder("DIR"), Folder("DIR/inner"), Folder("DIRECTORY/nothing"), QString("relative/x")}) {
        Folders.Fill(missing);
        EXPECT_EQ(Tree.FocusedNode(), nullptr) << missing.toStdString();
        EXPECT_EQ(Tree.SelectedCount(), 0u);
    }
}

// Siblings in the order a file manager shows them: by name alone (no separator compared), letters
// without regard to case, numbers by value.
TEST_F(FoldersTreeTest, SiblingsSortByNameInTheUsersCollation) {
    const struct {
        const char* name;
        QStringList order;
    } cases[] = {
        {"case", {"Alpha", "beta", "gamma"}},
        {"name before its longer variants", {"perl", "perl-base", "Project", "Project.bak", "Project1"}},
        {"numbers by value", {"disk2", "disk9", "disk10", "disk100"}},
        {"same letters in another case: by code units", {"DATA", "Data", "data"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path list = Temp / "lists" / c.name;
        // Folders are created in the reverse of the expected order, so the result cannot come from
        // creation order.
        for (auto name = c.order.crbegin(); name != c.order.crend(); ++name) {
            fs::create_directories(list / name->toStdString());
        }
        // Filling with the list folder focuses it, and its children are compared to the case's
        // order.
        Folders.Fill(QString::fromStdU16String(FromFilesystemPath(list)));
        EXPECT_EQ(ChildNames(Tree.FocusedNode()), c.order);
    }
}

TEST_F(FoldersTreeTest, ExpandButtonOnlyForFoldersWithSubfoldersHiddenOnesIncluded) {
    // files holds only files and links, hidden holds only dot-folders, and plain holds one
    // subfolder.
    MakeFolders({"files", "hidden/.cache", "hidden/.config", "plain/sub"});
    test::writeFileBytes(Temp / "files" / "a.doc", "x");
    test::writeFileBytes(Temp / "files" / "b.xls", "y");
    // Links to a file and to nothing are no folders either.
    fs::create_symlink(Temp / "files" / "a.doc", Temp / "files" / "link.doc");
    fs::create_directory_symlink(Temp / "files" / "gone", Temp / "files" / "dangling");
    Folders.Fill(Folder("plain"));
    // The parent of plain is the temporary root, whose three children are files, hidden and plain.
    const PVirtualNode parent = Tree.GetParent(Tree.FocusedNode());
    std::map<QString, PVirtualNode> byName;
    for (PVirtualNode child = Tree.GetFirstChild(parent); child != nullptr; child = Tree.GetNextSibling(child)) {
        byName[Folders.GetNodeText(child)] = child;
    }
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_FALSE(Tree.HasChildren(byName["files"]));
    // The Qt model behind the tree agrees, so the view draws no expand arrow.
    EXPECT_FALSE(Tree.model()->hasChildren(Tree.IndexOfNode(byName["files"])));
    EXPECT_TRUE(Tree.HasChildren(byName["plain"]));
    EXPECT_TRUE(Tree.HasChildren(byName["hidden"]));
    // Dot-folders are listed and sorted like any other folders.
    EXPECT_EQ(ChildNames(byName["hidden"]), (QStringList{".cache", ".config"}));
}

TEST_F(FoldersTreeTest, FoldersOnANetworkDriveAreNotLookedIntoBeforeTheyAreOpened) {
    MakeFolders({"share/files", "share/other"});
    test::writeFileBytes(Temp / "share" / "files" / "a.doc", "x");
    // The folder not opened yet, marked as the model marks a remote mount: the folders listed in
    // it carry the mark from the start, whenever the view first asks about them.
    Folders.Fill(Folder("share"));
    const PVirtualNode share = Tree.FocusedNode();
    ASSERT_NE(share, nullptr);
    // The mark is set after filling, yet children first initialised later still carry it.
    Folders.ItemOf(share)->Remote = true;
    const PVirtualNode files = Tree.GetFirstChild(share);
    ASSERT_EQ(Folders.GetNodeText(files), "files");
    ASSERT_TRUE(Folders.ItemOf(files)->Remote);
    // A remote folder shows an expand button without being read; asking for its first child reads
    // it, finds no subfolders, and the button goes away.
    EXPECT_TRUE(Tree.HasChildren(files));
    EXPECT_EQ(Tree.GetFirstChild(files), nullptr);
    EXPECT_FALSE(Tree.HasChildren(files));
}

TEST_F(FoldersTreeTest, SymbolicLinksToFoldersAreShownButNotFollowedIntoALoop) {
    MakeFolders({"a/b", "other/inside"});
    // up points back to a, its own ancestor, making a loop; elsewhere leads out to other, whose
    // back points to a again.
    fs::create_directory_symlink(Temp / "a", Temp / "a" / "b" / "up");
    fs::create_directory_symlink(Temp / "other", Temp / "a" / "elsewhere");
    fs::create_directory_symlink(Temp / "a", Temp / "other" / "back");
    Folders.Fill(Folder("a/b"));
    const PVirtualNode b = Tree.FocusedNode();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ChildNames(b), QStringList{"up"});
    const PVirtualNode up = Tree.GetFirstChild(b);
    // up is shown but not opened, since its target lies above it.
    EXPECT_FALSE(Tree.HasChildren(up));
    EXPECT_EQ(Tree.GetFirstChild(up), nullptr);

    // A link elsewhere is followed; a link back into a folder above is not, however reached.
    Folders.Fill(Folder("a/elsewhere/back"));
    const PVirtualNode back = Tree.FocusedNode();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(SelectedPath(), Folder("a/elsewhere/back/"));
    // back and inside are listed as siblings inside other, reached through the link.
    EXPECT_EQ(ChildNames(Tree.GetParent(back)), (QStringList{"back", "inside"}));
    EXPECT_FALSE(Tree.HasChildren(back));
}

TEST_F(FoldersTreeTest, DriveNodesGiveTheirRootAndPicturesFollowTheKind) {
    Folders.Fill("");
    const PVirtualNode computer = Tree.GetFirst();
    // Picture 0 is the computer node.
    EXPECT_EQ(Folders.GetNodeImageIndex(computer), 0);
    PVirtualNode drive = Tree.GetFirstChild(computer);
    ASSERT_NE(drive, nullptr);
    // Focusing a drive makes its root the selected path; the root ends in the separator and is
    // also the node's text.
    Tree.SetFocusedNode(drive);
    const QString root = QString::fromStdU16String(Folders.ItemOf(drive)->Path);
    EXPECT_TRUE(root.endsWith(QChar(PathDelimiter)));
    EXPECT_EQ(SelectedPath(), root);
    EXPECT_EQ(Folders.GetNodeText(drive), root);

    // The cells of the file strip: 2 removable, 3 CD-ROM, 4 fixed or unknown, 5 RAM disk, 6 remote.
    const std::map<unsigned, int> pictures = {{DRIVE_REMOVABLE, 2}, {DRIVE_CDROM, 3},       {DRIVE_FIXED, 4},
                                              {DRIVE_UNKNOWN, 4},   {DRIVE_NO_ROOT_DIR, 4}, {DRIVE_RAMDISK, 5},
                                              {DRIVE_REMOTE, 6}};
    // Each drive's picture follows the type WideGetDriveType reports, through the map above.
    for (; drive != nullptr; drive = Tree.GetNextSibling(drive)) {
        const unsigned type = WideGetDriveType(Folders.ItemOf(drive)->Path);
        EXPECT_EQ(Folders.GetNodeImageIndex(drive), pictures.at(type));
    }

    MakeFolders({"f"});
    Folders.Fill(Folder("f"));
    // An ordinary folder uses picture 7.
    EXPECT_EQ(Folders.GetNodeImageIndex(Tree.FocusedNode()), 7);
}

} // namespace
} // namespace kelvamor
