#pragma once

#include "compaction/cfb/DirectoryEntry.h"
#include "compaction/cfb/StorageTree.h"

#include <vector>

namespace kelvamor::cfb {

// The directory of a file about to be written: every node of a storage tree as an entry, in the
// order the file will hold them, with sibling links and colours of a valid red-black tree per
// storage. Sector starts and the root's mini-stream size are left to the layout.
//
// Order: the root first; then, storage after storage in the order they were numbered, the
// children of that storage as one consecutive block sorted in name order. The order depends on the
// content only, never on where the source kept its entries, so the same content gives the same
// directory.
class DirectoryPlan {
public:
    struct Entry {
        DirectoryEntry entry;
        const TreeNode* node; // the node it stands for; streams read their bytes through it
    };

    // Throws CfbError InvalidName for an empty or over-long name, InvalidFunction for a node of a
    // type that cannot stand where it is.
    explicit DirectoryPlan(const TreeNode& root);

    std::vector<Entry>& entries() { return entries_; }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// The sibling order with its tie-break: the format's name order first; siblings whose names are
// equal under it (real files carry such duplicates) are ordered by their exact units, then by
// their other attributes, and only last by their source entry id.
bool siblingPrecedes(const TreeNode& a, const TreeNode& b);

} // namespace kelvamor::cfb
