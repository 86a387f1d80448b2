#include "compaction/cfb/RedBlackTreeBuilder.h"

#include <gtest/gtest.h>

namespace kelvamor::cfb {
namespace {

using Tree = RedBlackTree;

// Walks the subtree in order, appending positions; returns its black height, or -1 when a rule
// of the red-black tree is broken below.
int check(const Tree& tree, std::uint32_t node, bool parentRed, std::vector<std::uint32_t>& inOrder) {
    if (node == Tree::NoSibling)
        return 1;
    const Tree::Node& n = tree.nodes.at(node);
    const bool red = n.color == NodeColor::Red;
    if (red && parentRed)
        return -1;
    const int left = check(tree, n.left, red, inOrder);
    inOrder.push_back(node);
    const int right = check(tree, n.right, red, inOrder);
    if (left < 0 || right < 0 || left != right)
        return -1;
    return left + (red ? 0 : 1);
}

TEST(RedBlackTreeBuilder, EveryCountGivesAValidBalancedTree) {
    for (std::size_t count = 0; count <= 600; ++count) {
        SCOPED_TRACE(count);
        const Tree tree = buildRedBlackTree(count);
        ASSERT_EQ(tree.nodes.size(), count);
        if (count == 0) {
            EXPECT_EQ(tree.root, Tree::NoSibling);
            continue;
        }
        EXPECT_EQ(tree.nodes[tree.root].color, NodeColor::Black);
        std::vector<std::uint32_t> inOrder;
        const int blackHeight = check(tree, tree.root, false, inOrder);
        ASSERT_GT(blackHeight, 0) << "red-black rule broken";
        // In order, the nodes are the sorted positions: the links respect the name order.
        ASSERT_EQ(inOrder.size(), count);
        for (std::uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(inOrder[i], i);
    }
}

} // namespace
} // namespace kelvamor::cfb
