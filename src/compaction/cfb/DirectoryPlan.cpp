#include "compaction/cfb/DirectoryPlan.h"

#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/EntryName.h"
#include "compaction/cfb/RedBlackTreeBuilder.h"

#include <algorithm>
#include <string>
#include <tuple>

namespace kelvamor::cfb {

namespace {

std::string describeName(const std::u16string& name) {
    std::string text;
    for (char16_t unit : name)
        text.push_back(unit >= 0x20 && unit < 0x7F ? static_cast<char>(unit) : '?');
    return text;
}

void checkName(const TreeNode& node) {
    if (node.name.size() > MaxNameUnits)
        throw CfbError(result::InvalidName, "Invalid entry name (\"" + describeName(node.name) + "\" has " +
                                                std::to_string(node.name.size()) + " units, at most " +
                                                std::to_string(MaxNameUnits) + " fit)");
    // An empty name is not what the format intends, but real documents carry storages without one
    // and other readers accept them; it is written as it came (it sorts before every other name).
    // A zero unit inside a name is kept: the stored length, not the first zero, ends a name.
}

DirectoryEntry entryFor(const TreeNode& node, bool isRoot) {
    DirectoryEntry e;
    e.name = isRoot && node.name.empty() ? std::u16string(u"Root Entry") : node.name;
    e.rawType = static_cast<std::uint8_t>(isRoot ? ObjectType::Root : node.type);
    e.rawColor = static_cast<std::uint8_t>(NodeColor::Black);
    e.clsid = node.clsid;
    e.stateBits = node.stateBits;
    e.creationTime = node.creationTime;
    e.modifiedTime = node.modifiedTime;
    if (node.type == ObjectType::Stream && !isRoot) {
        e.streamSize = node.size;
        e.startSector = EndOfChain; // the layout sets it for streams that own sectors
    } else {
        e.streamSize = 0;
        e.startSector = isRoot ? EndOfChain : 0; // a storage owns no sectors; its fields are zero
    }
    return e;
}

} // namespace

bool siblingPrecedes(const TreeNode& a, const TreeNode& b) {
    if (const int order = compareEntryNames(a.name, b.name); order != 0)
        return order < 0;
    return std::tie(a.name, a.type, a.size, a.clsid, a.stateBits, a.creationTime, a.modifiedTime, a.sourceEntry) <
           std::tie(b.name, b.type, b.size, b.clsid, b.stateBits, b.creationTime, b.modifiedTime, b.sourceEntry);
}

DirectoryPlan::DirectoryPlan(const TreeNode& root) {
    if (root.type != ObjectType::Root && root.type != ObjectType::Storage)
        throw CfbError(result::InvalidFunction, "Only a storage can be written as a compound file");
    checkName(root);
    entries_.push_back({entryFor(root, true), &root});

    // Storages are numbered as they are met, and each one's children are placed as a block when
    // its turn comes: a queue by index into entries_, no recursion, so nesting depth costs no stack.
    std::vector<const TreeNode*> siblings;
    for (std::size_t parent = 0; parent < entries_.size(); ++parent) {
        const TreeNode& storage = *entries_[parent].node;
        const bool isStorage = parent == 0 || storage.type == ObjectType::Storage;
        if (!isStorage) {
            if (!storage.children.empty())
                throw CfbError(result::InvalidFunction,
                               "Stream \"" + describeName(storage.name) + "\" cannot hold elements");
            continue;
        }
        if (storage.children.empty())
            continue;
        siblings.clear();
        for (const TreeNode& child : storage.children) {
            if (child.type != ObjectType::Storage && child.type != ObjectType::Stream)
                throw CfbError(result::InvalidFunction, "Element \"" + describeName(child.name) + "\" has type " +
                                                            std::to_string(static_cast<int>(child.type)) +
                                                            ", not a storage or stream");
            checkName(child);
            siblings.push_back(&child);
        }
        std::sort(siblings.begin(), siblings.end(),
                  [](const TreeNode* a, const TreeNode* b) { return siblingPrecedes(*a, *b); });

        if (entries_.size() + siblings.size() > MaxRegularEntry)
            throw CfbError(result::InvalidFunction, "Too many elements for one compound file");
        const auto base = static_cast<EntryId>(entries_.size());
        const RedBlackTree tree = buildRedBlackTree(siblings.size());
        for (std::size_t i = 0; i < siblings.size(); ++i) {
            DirectoryEntry e = entryFor(*siblings[i], false);
            const RedBlackTree::Node& shape = tree.nodes[i];
            e.left = shape.left == RedBlackTree::NoSibling ? NoStream : base + shape.left;
            e.right = shape.right == RedBlackTree::NoSibling ? NoStream : base + shape.right;
            e.rawColor = static_cast<std::uint8_t>(shape.color);
            entries_.push_back({std::move(e), siblings[i]});
        }
        entries_[parent].entry.child = base + tree.root;
    }
}

} // namespace kelvamor::cfb
