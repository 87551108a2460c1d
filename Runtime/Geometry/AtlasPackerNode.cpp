#include "Runtime/Geometry/AtlasPackerNode.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace AtlasPacker
{
namespace
{
// Frees a subtree without recursion (trees of many items are deep): left children are rotated
// up until the node at hand has none, then it is freed and its right child comes next.
void DeleteTree(Node* node)
{
    while (node != nullptr)
    {
        if (node->left != nullptr)
        {
            Node* child = node->left;
            node->left = child->right;
            child->right = node;
            node = child;
        }
        else
        {
            Node* next = node->right;
            node->right = nullptr;
            OXLEN_DELETE(node, kMemTempAlloc);
            node = next;
        }
    }
}

float AlignUpTo4(float value)
{
    return static_cast<float>((static_cast<int>(value) + 3) & ~3);
}

bool SameSize(const Vector2f& a, const Vector2f& b)
{
    return std::fabs(a.x - b.x) <= 1e-5f && std::fabs(a.y - b.y) <= 1e-5f;
}
} // namespace

Node::~Node()
{
    DeleteTree(left);
    DeleteTree(right);
}

void Node::Reset()
{
    DeleteTree(left);
    DeleteTree(right);
    left = nullptr;
    right = nullptr;
    taken = false;
    borderFlags = 0;
}

Node* Node::Insert(float& width, float& height, float padX, float padY, bool alignTo4, bool shrinkToFit)
{
    // Depth first, left before right; the right children still to visit wait here.
    dynamic_array<Node*> pending(kMemTempAlloc);
    Node* node = this;
    for (;;)
    {
        if (node->left != nullptr)
        {
            pending.push_back(node->right);
            node = node->left;
            continue;
        }
        const LeafResult result = node->InsertIntoLeaf(width, height, padX, padY, alignTo4, shrinkToFit);
        if (result == LeafResult::kTaken)
            return node;
        if (result == LeafResult::kSplit)
            continue; // the node now has children, the left one sized for the item
        if (pending.empty())
            return nullptr;
        node = pending.back();
        pending.pop_back();
    }
}

Node::LeafResult Node::InsertIntoLeaf(float& width, float& height, float padX, float padY, bool alignTo4,
                                      bool shrinkToFit)
{
    if (taken)
        return LeafResult::kFailed;

    if (shrinkToFit)
    {
        const bool spansWidth = (borderFlags & (kBorderLeft | kBorderRight)) == (kBorderLeft | kBorderRight);
        const bool spansHeight = (borderFlags & (kBorderBottom | kBorderTop)) == (kBorderBottom | kBorderTop);
        const float sx = spansWidth && width > size.x ? size.x / width : 1.0f;
        const float sy = spansHeight && height > size.y ? size.y / height : 1.0f;
        const float scale = std::min(sx, sy);
        if (scale < 1.0f)
        {
            // The product may round above the atlas side it was scaled to.
            width = spansWidth ? std::min(width * scale, size.x) : width * scale;
            height = spansHeight ? std::min(height * scale, size.y) : height * scale;
        }
    }

    // Half a pixel of tolerance absorbs rounding of the padding, but the item itself must stay
    // inside the leaf, or it would overlap its neighbour or leave the atlas. Padding is dropped at
    // the atlas's right and top edges when the item fits only without it.
    if (!(width <= size.x) || !(height <= size.y))
        return LeafResult::kFailed;
    if (!(width <= size.x - padX + 0.5f))
    {
        if ((borderFlags & kBorderRight) == 0)
            return LeafResult::kFailed;
        padX = size.x - width;
    }
    if (!(height <= size.y - padY + 0.5f))
    {
        if ((borderFlags & kBorderTop) == 0)
            return LeafResult::kFailed;
        padY = size.y - height;
    }

    const float dw = size.x - width;
    const float dh = size.y - height;
    if ((dh <= std::max(1e-5f, 2.0f * padY) && dw <= std::max(1e-5f, 2.0f * padX)) ||
        (alignTo4 && dw <= 4.0f && dh <= 4.0f))
    {
        taken = true;
        return LeafResult::kTaken;
    }

    Vector2f leftSize, rightPosition, rightSize;
    uint32_t leftFlags, rightFlags;
    if (dw > dh)
    {
        // Clamped to the leaf, so that its children cover exactly its area.
        const float split = std::min(alignTo4 ? AlignUpTo4(width + padX) : width + padX, size.x);
        leftSize = Vector2f(split, size.y);
        rightPosition = position + Vector2f(split, 0.0f);
        rightSize = Vector2f(size.x - split, size.y);
        leftFlags = borderFlags & (kBorderLeft | kBorderBottom | kBorderTop);
        rightFlags = borderFlags & (kBorderRight | kBorderBottom | kBorderTop);
    }
    else
    {
        const float split = std::min(alignTo4 ? AlignUpTo4(height + padY) : height + padY, size.y);
        leftSize = Vector2f(size.x, split);
        rightPosition = position + Vector2f(0.0f, split);
        rightSize = Vector2f(size.x, size.y - split);
        leftFlags = borderFlags & (kBorderLeft | kBorderRight | kBorderBottom);
        rightFlags = borderFlags & (kBorderLeft | kBorderRight | kBorderTop);
    }
    if (SameSize(leftSize, size))
    {
        taken = true;
        return LeafResult::kTaken;
    }

    left = OXLEN_NEW(Node, kMemTempAlloc);
    left->position = position;
    left->size = leftSize;
    left->borderFlags = leftFlags;
    right = OXLEN_NEW(Node, kMemTempAlloc);
    right->position = rightPosition;
    right->size = rightSize;
    right->borderFlags = rightFlags;
    return LeafResult::kSplit;
}
} // namespace AtlasPacker
