#include "compaction/cfb/RedBlackTreeBuilder.h"

#include <bit>

namespace kelvamor::cfb {

namespace {

// Links the positions first..last-1 below their middle element and returns it; depth is the
// middle element's depth, redDepth the one level whose nodes are red (if any).
std::uint32_t linkRange(RedBlackTree& tree, std::uint32_t first, std::uint32_t last, unsigned depth,
                        unsigned redDepth) {
    if (first == last)
        return RedBlackTree::NoSibling;
    const std::uint32_t middle = first + (last - first) / 2;
    RedBlackTree::Node& node = tree.nodes[middle];
    node.color = depth == redDepth ? NodeColor::Red : NodeColor::Black;
    const std::uint32_t left = linkRange(tree, first, middle, depth + 1, redDepth);
    const std::uint32_t right = linkRange(tree, middle + 1, last, depth + 1, redDepth);
    tree.nodes[middle].left = left;
    tree.nodes[middle].right = right;
    return middle;
}

} // namespace

RedBlackTree buildRedBlackTree(std::size_t count) {
    RedBlackTree tree;
    tree.nodes.resize(count);
    // Levels 0..full-1 are complete; nodes on level `full` exist only when count + 1 is not a power
    // of two, and those are the red ones. The root (level 0) is never red: full >= 1 for count >= 1.
    const unsigned full = static_cast<unsigned>(std::bit_width(count + 1) - 1);
    tree.root = linkRange(tree, 0, static_cast<std::uint32_t>(count), 0, full);
    return tree;
}

} // namespace kelvamor::cfb
