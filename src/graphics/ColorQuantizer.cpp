/*
 * Builds a colour octree. Each added colour descends one bit per level, from the top bit down
 * through ColorBits levels, and its components are summed into a leaf. Inner nodes are threaded
 * onto per-level lists in ReducibleNodes as they are made. When the leaves outnumber MaxColors,
 * ReduceTree takes a node from the deepest non-empty list and merges its children into it.
 * ColorTable then reads the mean colour of each leaf.
 */
#include "graphics/ColorQuantizer.h"

#include "graphics/DIB.h"
#include "graphics/GraphicsError.h"

namespace kelvamor {

TColorQuantizer::TColorQuantizer(int maxColors, int colorBits) : MaxColors(maxColors), ColorBits(colorBits) {
    if (colorBits > 8)
        throw EInvalidGraphicOperation("ColorBits must be 8 or less");
    if (colorBits < 1 || maxColors < 1)
        throw EInvalidGraphicOperation("A colour quantizer needs at least one colour of one bit");
}

void TColorQuantizer::ProcessImage(const QImage& image) {
    // Goes through OpaqueImage, so every pixel is read as 32-bit RGB whatever the source format.
    const QImage pixels = OpaqueImage(image);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            AddColor(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
    }
}

void TColorQuantizer::AddColor(int red, int green, int blue) {
    AddColor(Root, red, green, blue, 0);
    // Stops once the root is a leaf, because nothing more can be merged.
    while (LeafCountValue > MaxColors && Root && !Root->Leaf)
        ReduceTree();
}

void TColorQuantizer::AddColor(std::unique_ptr<TOctreeNode>& node, int red, int green, int blue, int level) {
    TOctreeNode* current = node.get();
    // slot points at the owning pointer, so a missing node is created in place in its parent.
    std::unique_ptr<TOctreeNode>* slot = &node;
    for (;;) {
        if (!current) {
            *slot = std::make_unique<TOctreeNode>();
            current = slot->get();
            current->Leaf = level == ColorBits;
            if (current->Leaf) {
                ++LeafCountValue;
            } else {
                // The new inner node becomes the head of its level's list, so the most recently
                // made node at a level is the first one reduced.
                current->NextReducible = ReducibleNodes[std::size_t(level)];
                ReducibleNodes[std::size_t(level)] = current;
            }
        }
        if (current->Leaf) {
            ++current->PixelCount;
            current->RedSum += red;
            current->GreenSum += green;
            current->BlueSum += blue;
            return;
        }
        const int mask = 128 >> level;
        const int shift = 7 - level;
        // Example at level 0: red 200, green 100 and blue 50 have top bits 1, 0 and 0, giving
        // child 4.
        const int index = (((red & mask) >> shift) << 2) + (((green & mask) >> shift) << 1) + ((blue & mask) >> shift);
        slot = &current->Children[std::size_t(index)];
        current = slot->get();
        ++level;
    }
}

void TColorQuantizer::ReduceTree() {
    int level = ColorBits - 1;
    // Level 0 is used when no deeper list has a node; if its list is empty too, the call does
    // nothing.
    while (level > 0 && !ReducibleNodes[std::size_t(level)])
        --level;
    TOctreeNode* node = ReducibleNodes[std::size_t(level)];
    if (!node)
        return;
    ReducibleNodes[std::size_t(level)] = node->NextReducible;
    int removed = 0;
    for (std::unique_ptr<TOctreeNode>& child : node->Children) {
        if (!child)
            continue;
        node->PixelCount += child->PixelCount;
        node->RedSum += child->RedSum;
        node->GreenSum += child->GreenSum;
        node->BlueSum += child->BlueSum;
        child.reset();
        ++removed;
    }
    node->Leaf = true;
    // Merging n children into one leaf lowers the leaf count by n - 1.
    LeafCountValue += 1 - removed;
}

void TColorQuantizer::CollectColors(const TOctreeNode& node, QList<QRgb>& table) {
    if (node.Leaf) {
        // A leaf with no pixels yields black instead of dividing by zero.
        if (node.PixelCount == 0)
            table.append(qRgb(0, 0, 0));
        else
            table.append(qRgb(int(node.RedSum / node.PixelCount), int(node.GreenSum / node.PixelCount),
                              int(node.BlueSum / node.PixelCount)));
        return;
    }
    for (const std::unique_ptr<TOctreeNode>& child : node.Children)
        if (child)
            CollectColors(*child, table);
}

// Stays empty until a colour has been added.
QList<QRgb> TColorQuantizer::ColorTable() const {
    QList<QRgb> table;
    if (Root)
        CollectColors(*Root, table);
    return table;
}

} // namespace kelvamor
