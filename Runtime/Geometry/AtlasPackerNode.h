#pragma once
// The rectangle packer behind the atlas services: a binary guillotine tree over one atlas. Each
// insert finds a free leaf, splits it across its larger leftover and takes the part that fits.
// Nodes are allocated one by one under the temporary label and owned by their parent; a tree
// belongs to one thread.
#include <cstdint>

#include "Runtime/Math/Vector2.h"

namespace AtlasPacker
{
struct Node
{
    // Which atlas edges the node touches: padding may be dropped there.
    enum BorderFlags : uint32_t
    {
        kBorderLeft = 1,
        kBorderRight = 2,
        kBorderBottom = 4,
        kBorderTop = 8,
        kBorderAll = 15,
    };

    Node* left = nullptr;
    Node* right = nullptr;
    Vector2f position; // the corner with the smallest coordinates, in pixels
    Vector2f size;
    bool taken = false;
    uint32_t borderFlags = 0;

    Node() = default;
    // A root covering a whole atlas of the given size.
    explicit Node(const Vector2f& atlasSize) : size(atlasSize), borderFlags(kBorderAll) {}
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Deletes both subtrees and clears `taken` and the flags.
    void Reset();

    // Places one item of width x height with the given padding after it; returns the leaf that
    // received it (its position is the item's corner) or null. With alignTo4 split positions are
    // multiples of 4 and leftovers up to 4 pixels are absorbed. With shrinkToFit an item larger
    // than an empty atlas is scaled down, keeping its aspect, and the new size is written back.
    Node* Insert(float& width, float& height, float padX, float padY, bool alignTo4, bool shrinkToFit);

private:
    enum class LeafResult
    {
        kFailed,
        kTaken,
        kSplit,
    };
    LeafResult InsertIntoLeaf(float& width, float& height, float padX, float padY, bool alignTo4, bool shrinkToFit);
};
} // namespace AtlasPacker
