/*
 * Builds the storage tree from a decoded directory by expanding storages one at a time, each
 * through the sibling tree its child link leads to. The constructor keeps a stack of storages
 * still to expand, seeded with the root. readChildren walks one sibling tree in order, appending
 * each sibling as a child node. The reached_ bitmap is shared by all these walks and stops any
 * entry from being taken twice. Under Strict validation, each sibling tree is also checked for
 * name order and red-black shape, and a final sweep requires every unreached entry to be a blank
 * unused slot.
 */
#include "compaction/cfb/DirectoryTree.h"

#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/EntryName.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>

namespace kelvamor::cfb {

namespace {

CfbError malformed(const std::string& detail) {
    return CfbError::corrupt("Malformed directory (" + detail + ")");
}

// True for an empty span as well, since all_of over no elements holds.
bool isZero(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

} // namespace

DirectoryTree::DirectoryTree(const Directory& directory, Validation validation)
    : directory_(directory), validation_(validation), reached_((std::size_t{directory.entryCount()} + 63) / 64, 0) {
    // Must come before entry(RootEntryId) is read, since an empty directory has no entry 0 to
    // read.
    if (directory.entryCount() == 0)
        throw malformed("no entries");
    const DirectoryEntry rootEntry = directory.entry(RootEntryId);
    if (rootEntry.type() != ObjectType::Root)
        throw malformed("entry 0 has type " + std::to_string(rootEntry.rawType) + ", not the root's 5");
    if (validation == Validation::Strict) {
        // One black height per entry, filled by checkRedBlack; left empty outside Strict, where it
        // is never read.
        blackHeight_.assign(directory.entryCount(), 0);
        checkStrictEntry(RootEntryId, rootEntry);
        // The walk never follows the root's own sibling links, so only Strict looks at them.
        if (rootEntry.left != NoStream || rootEntry.right != NoStream)
            throw malformed("the root entry has siblings");
    }
    // Marks entry 0 as reached, so any sibling link back to the root fails as a second visit.
    reached_[0] |= 1;
    root_ = nodeOf(RootEntryId, rootEntry);
    root_.type = ObjectType::Root;

    // Storages still to expand: their entry, their node and their depth. Nodes are only pointed
    // to once their parent's children vector is complete, so the pointers stay valid.
    std::vector<std::tuple<EntryId, TreeNode*, std::uint32_t>> pending{{RootEntryId, &root_, 0}};
    // Storages are expanded depth-first, and each level adds one to depth so that readChildren can
    // enforce MaxDepth.
    while (!pending.empty()) {
        auto [id, node, depth] = pending.back();
        pending.pop_back();
        readChildren(id, *node, depth);
        for (TreeNode& child : node->children)
            if (child.type == ObjectType::Storage)
                pending.emplace_back(child.sourceEntry, &child, depth + 1);
    }
    // Only meaningful once every storage is expanded, because reached_ is complete only then.
    if (validation == Validation::Strict)
        checkNothingElseUsed();
}

// Walks one storage's sibling tree in order (left subtree, entry, right subtree) with an explicit
// stack, so the call stack never grows with the tree.
void DirectoryTree::readChildren(EntryId storage, TreeNode& node, std::uint32_t depth) {
    const EntryId first = directory_.entry(storage).child;
    if (first == NoStream)
        return;
    // Fires only for a storage that has children: a childless storage at depth MaxDepth passes.
    if (depth >= MaxDepth)
        throw malformed("storages nested deeper than " + std::to_string(MaxDepth) + " levels at entry " +
                        std::to_string(storage));

    std::vector<EntryId> discovered; // parents before their children
    std::vector<EntryId> stack;      // in-order walk: the left spine still to visit
    // Pushes id and its whole left spine. from names the entry whose link led here, for the error
    // text, and moves down the spine with the walk.
    auto descend = [&](EntryId id, EntryId from) {
        for (; id != NoStream; id = directory_.entry(id).left) {
            // Checked before the entry is read or its bit touched, so an out-of-range link never
            // indexes past reached_.
            if (id >= directory_.entryCount())
                throw malformed("entry " + std::to_string(from) + " links to entry " + std::to_string(id) +
                                ", past the " + std::to_string(directory_.entryCount()) + " entries");
            // id >> 6 picks the word and id & 63 the bit: entry 70 is bit 6 of word 1.
            std::uint64_t& word = reached_[id >> 6];
            const std::uint64_t bit = std::uint64_t{1} << (id & 63);
            // A second visit means a cycle or a subtree shared by two links. Without this check
            // the walk would loop or duplicate nodes.
            if (word & bit)
                throw malformed("entry " + std::to_string(id) + " reached twice, again from entry " +
                                std::to_string(from));
            word |= bit;
            discovered.push_back(id);
            stack.push_back(id);
            from = id;
        }
    };

    descend(first, storage);
    std::optional<std::u16string> previousName;
    // After an entry is popped, its right subtree's left spine is pushed, so the next pop is
    // always its in-order successor.
    while (!stack.empty()) {
        const EntryId id = stack.back();
        stack.pop_back();
        const DirectoryEntry entry = directory_.entry(id);
        const ObjectType type = entry.type();
        if (type != ObjectType::Storage && type != ObjectType::Stream)
            throw malformed("entry " + std::to_string(id) + " in the tree of entry " + std::to_string(storage) +
                            " has type " + std::to_string(entry.rawType));
        if (type == ObjectType::Stream && entry.child != NoStream)
            throw malformed("stream entry " + std::to_string(id) + " has a child link to entry " +
                            std::to_string(entry.child));
        if (validation_ == Validation::Strict) {
            checkStrictEntry(id, entry);
            // In order, names must rise strictly, and equal names count as duplicates. A sibling
            // "b" after "AB" fails, because shorter names come first.
            if (previousName && compareEntryNames(*previousName, entry.name) >= 0)
                throw malformed("entry " + std::to_string(id) +
                                " is out of order or a duplicate among the children of entry " +
                                std::to_string(storage));
            previousName = entry.name;
        }
        // Pointers into node.children are taken only after this loop, in the constructor, so
        // reallocation here is harmless.
        node.children.push_back(nodeOf(id, entry));
        if (type == ObjectType::Stream)
            streams_.push_back(id);
        descend(entry.right, id);
    }
    if (validation_ == Validation::Strict)
        checkRedBlack(discovered);
}

TreeNode DirectoryTree::nodeOf(EntryId id, const DirectoryEntry& entry) const {
    TreeNode node;
    node.name = entry.name;
    node.type = entry.type();
    node.clsid = entry.clsid;
    node.stateBits = entry.stateBits;
    node.creationTime = entry.creationTime;
    node.modifiedTime = entry.modifiedTime;
    node.sourceEntry = id;
    return node; // sizes are the reader's business: they depend on the version
}

void DirectoryTree::checkStrictEntry(EntryId id, const DirectoryEntry& entry) const {
    const std::size_t units = entry.name.size();
    // The stored length counts bytes including a terminating unit: a 5-unit name must store 2 * (5
    // + 1) = 12, and an empty name must store 0.
    const std::uint16_t expected = units == 0 ? 0 : static_cast<std::uint16_t>(2 * (units + 1));
    if (entry.nameLength != expected)
        throw malformed("entry " + std::to_string(id) + " stores name length " + std::to_string(entry.nameLength) +
                        " for a name of " + std::to_string(units) + " units");
    if (entry.rawColor > static_cast<std::uint8_t>(NodeColor::Black))
        throw malformed("entry " + std::to_string(id) + " has colour " + std::to_string(entry.rawColor));
}

// Computes black heights bottom-up: a missing child counts 1, and an entry's height is its left
// child's plus one if it is black. A black leaf gets 2, and a black parent of two black leaves
// gets 3.
void DirectoryTree::checkRedBlack(const std::vector<EntryId>& discovered) {
    // Children come after their parents in discovered, so walking it backwards sees every
    // child's black height before its parent's.
    const auto isRed = [&](EntryId id) {
        return id != NoStream && directory_.entry(id).rawColor == static_cast<std::uint8_t>(NodeColor::Red);
    };
    const auto heightOf = [&](EntryId id) { return id == NoStream ? 1u : blackHeight_[id]; };
    for (auto it = discovered.rbegin(); it != discovered.rend(); ++it) {
        const DirectoryEntry entry = directory_.entry(*it);
        const bool red = entry.rawColor == static_cast<std::uint8_t>(NodeColor::Red);
        if (red && (isRed(entry.left) || isRed(entry.right)))
            throw malformed("red entry " + std::to_string(*it) + " has a red child");
        if (heightOf(entry.left) != heightOf(entry.right))
            throw malformed("entry " + std::to_string(*it) + " has unequal black heights below it (" +
                            std::to_string(heightOf(entry.left)) + " and " + std::to_string(heightOf(entry.right)) +
                            ")");
        blackHeight_[*it] = heightOf(entry.left) + (red ? 0 : 1);
    }
    // The first entry discovered is the one the storage's child link names, the top of this
    // sibling tree, and it must be black.
    if (!discovered.empty() && isRed(discovered.front()))
        throw malformed("the sibling tree rooted at entry " + std::to_string(discovered.front()) + " has a red root");
}

void DirectoryTree::checkNothingElseUsed() const {
    for (EntryId id = 0; id < directory_.entryCount(); ++id) {
        if ((reached_[id >> 6] >> (id & 63)) & 1u)
            continue;
        const auto raw = directory_.raw(id);
        const DirectoryEntry entry = DirectoryEntry::decode(raw);
        if (entry.type() != ObjectType::Unused)
            throw malformed("entry " + std::to_string(id) + " of type " + std::to_string(entry.rawType) +
                            " is not reachable from the root");
        // The three links must hold NoStream, not zero. Every byte before the left-sibling link,
        // and every byte from the clsid to the end, must be zero.
        const bool clean = isZero(raw.first(entry_offset::LeftSibling)) && entry.left == NoStream &&
                           entry.right == NoStream && entry.child == NoStream &&
                           isZero(raw.subspan(entry_offset::Clsid));
        if (!clean)
            throw malformed("unused entry " + std::to_string(id) + " is not blank");
    }
}

} // namespace kelvamor::cfb
