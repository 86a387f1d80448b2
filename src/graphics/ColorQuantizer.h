#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

#include <array>
#include <memory>

namespace kelvamor {

// A node of the colour octree: a leaf sums the pixels that end in it; an inner node has up to eight
// children, chosen by one bit of red, green and blue per level.
struct TOctreeNode {
    bool Leaf = false;
    int PixelCount = 0;
    long long RedSum = 0;
    long long GreenSum = 0;
    long long BlueSum = 0;
    TOctreeNode* NextReducible = nullptr;
    std::array<std::unique_ptr<TOctreeNode>, 8> Children;
};

// Octree colour quantizer: every pixel is added to the tree; whenever there are more leaves than
// the maximum, the deepest reducible node folds its children into itself.
class TColorQuantizer {
public:
    // Throws EInvalidGraphicOperation "ColorBits must be 8 or less" for more than 8 bits.
    TColorQuantizer(int maxColors, int colorBits);
    TColorQuantizer(const TColorQuantizer&) = delete;
    TColorQuantizer& operator=(const TColorQuantizer&) = delete;

    // Adds every pixel, rows from the top, pixels from the left (the fourth byte of 32-bit pixels
    // plays no part).
    void ProcessImage(const QImage& image);
    void AddColor(int red, int green, int blue);

    // One entry per leaf, depth first, children in index order: the mean colour of its pixels.
    QList<QRgb> ColorTable() const;
    int LeafCount() const { return LeafCountValue; }

private:
    void AddColor(std::unique_ptr<TOctreeNode>& node, int red, int green, int blue, int level);
    void ReduceTree();
    static void CollectColors(const TOctreeNode& node, QList<QRgb>& table);

    std::unique_ptr<TOctreeNode> Root;
    int LeafCountValue = 0;
    std::array<TOctreeNode*, 9> ReducibleNodes{};
    int MaxColors;
    int ColorBits;
};

} // namespace kelvamor
