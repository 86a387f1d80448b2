#pragma once

#include "compaction/cfb/Directory.h"
#include "compaction/cfb/StorageTree.h"
#include "compaction/cfb/Validation.h"

#include <cstdint>
#include <vector>

namespace kelvamor::cfb {

// The storage tree the directory describes: from the root entry, each storage's child link leads
// to a binary tree of siblings (left and right links). Every link is range-checked and every
// entry may be reached once only, so cycles and shared subtrees fail; the walk is iterative and
// bounded by the number of entries. Strict validation adds the format's ordering and red-black
// rules, exact name lengths, clean unused slots and no orphaned entries.
class DirectoryTree {
public:
    // Storages nested deeper than this are refused: no real document comes near, and every
    // consumer of the tree may then recurse safely.
    static constexpr std::uint32_t MaxDepth = 256;

    DirectoryTree(const Directory& directory, Validation validation);

    const TreeNode& root() const { return root_; }
    TreeNode& root() { return root_; } // the reader fills in the stream sizes
    // The reachable stream entries, in the order met.
    const std::vector<EntryId>& streams() const { return streams_; }

private:
    void readChildren(EntryId storage, TreeNode& node, std::uint32_t depth);
    TreeNode nodeOf(EntryId id, const DirectoryEntry& entry) const;
    void checkStrictEntry(EntryId id, const DirectoryEntry& entry) const;
    void checkRedBlack(const std::vector<EntryId>& discovered);
    void checkNothingElseUsed() const;

    const Directory& directory_;
    Validation validation_;
    std::vector<std::uint64_t> reached_;
    std::vector<std::uint32_t> blackHeight_; // Strict only
    TreeNode root_;
    std::vector<EntryId> streams_;
};

} // namespace kelvamor::cfb
