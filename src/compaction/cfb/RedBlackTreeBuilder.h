#pragma once

#include "compaction/cfb/Constants.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvamor::cfb {

// The shape of one storage's sibling tree: nodes are the positions 0..count-1 of the siblings
// sorted in name order, links are positions too (NoSibling for none).
struct RedBlackTree {
    static constexpr std::uint32_t NoSibling = 0xFFFFFFFF;

    struct Node {
        std::uint32_t left = NoSibling;
        std::uint32_t right = NoSibling;
        NodeColor color = NodeColor::Black;
    };

    std::uint32_t root = NoSibling;
    std::vector<Node> nodes;
};

// Builds a balanced red-black tree over count sorted siblings. Every sub-range takes its middle
// element as its root, so the null links all lie on the two deepest levels; the nodes of a
// partly filled last level are coloured red and all others black, which gives every path the same
// number of black nodes and never puts a red node under a red one.
RedBlackTree buildRedBlackTree(std::size_t count);

} // namespace kelvamor::cfb
