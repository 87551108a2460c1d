#include "Runtime/Geometry/PackAtlases.h"

#include <atomic>
#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Geometry/AtlasPackerNode.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
class AtlasForest
{
public:
    AtlasForest() : m_Roots(kMemTempAlloc) {}
    ~AtlasForest()
    {
        for (AtlasPacker::Node* root : m_Roots)
            OXLEN_DELETE(root, kMemTempAlloc);
    }
    AtlasForest(const AtlasForest&) = delete;
    AtlasForest& operator=(const AtlasForest&) = delete;

    size_t Count() const { return m_Roots.size(); }
    AtlasPacker::Node* operator[](size_t index) { return m_Roots[index]; }
    void Add(const Vector2f& size) { m_Roots.push_back(OXLEN_NEW(AtlasPacker::Node, kMemTempAlloc)(size)); }

private:
    dynamic_array<AtlasPacker::Node*> m_Roots;
};

bool IsCancelled(bool* cancel)
{
    // Another thread may set the flag while packing runs.
    return cancel != nullptr && std::atomic_ref<bool>(*cancel).load(std::memory_order_relaxed);
}
} // namespace

bool PackAtlases(dynamic_array<Vector2f>& sizes, int atlasWidth, int atlasHeight, float padding,
                 dynamic_array<Vector2f>& outPositions, dynamic_array<int>& outAtlasIndex, int& outAtlasCount,
                 bool* cancel)
{
    outAtlasCount = 0;
    if (!(padding >= 0.0f) || !std::isfinite(padding) || atlasWidth < 0 || atlasHeight < 0)
    {
        ErrorStringMsg("Atlas packing rejected: atlas %d x %d, padding %g", atlasWidth, atlasHeight,
                       static_cast<double>(padding));
        return false;
    }
    for (const Vector2f& size : sizes)
    {
        if (!(size.x >= 0.0f) || !(size.y >= 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.y))
        {
            ErrorStringMsg("Atlas packing rejected: item size %g x %g", static_cast<double>(size.x),
                           static_cast<double>(size.y));
            return false;
        }
    }
    if (sizes.empty())
        return true;

    outPositions.resize_uninitialized(sizes.size());
    outAtlasIndex.resize_uninitialized(sizes.size());
    const Vector2f atlasSize(static_cast<float>(atlasWidth), static_cast<float>(atlasHeight));
    AtlasForest atlases;
    for (size_t item = 0; item < sizes.size(); ++item)
    {
        Vector2f& size = sizes[item];
        AtlasPacker::Node* placed = nullptr;
        size_t atlas = 0;
        for (; placed == nullptr; ++atlas)
        {
            if (IsCancelled(cancel))
                return false;
            const bool fresh = atlas == atlases.Count();
            if (fresh)
                atlases.Add(atlasSize);
            placed = atlases[atlas]->Insert(size.x, size.y, padding, padding, false, true);
            // A finite item shrinks to fit any empty atlas; refusing one would add atlases forever.
            if (placed == nullptr && fresh)
            {
                ErrorStringMsg("Atlas packing failed: item %zu does not fit an empty atlas", item);
                return false;
            }
        }
        outPositions[item] = placed->position;
        outAtlasIndex[item] = static_cast<int>(atlas - 1);
    }
    outAtlasCount = static_cast<int>(atlases.Count());
    return true;
}
