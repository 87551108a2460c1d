#include "Runtime/Input/Cursor.h"

#include <cmath>
#include <map>

#include "Runtime/Graphics/Texture2D.h"

namespace Cursors
{
namespace
{
constexpr float kHotSpotTolerance = 0.000001f;

template <class Cursor>
struct CursorManager
{
    Cursor defaultCursor;
    Cursor currentCursor;
    bool initialized = false;
    std::map<TextureID, Cursor> cursors;
    // Kept here until the screen manager exists.
    CursorLockMode lockMode = kCursorLockNone;
};

CursorManager<OxlenCursor<int>>* s_CursorManager = nullptr;

CursorManager<OxlenCursor<int>>& Manager()
{
    // Lives until the process ends.
    if (s_CursorManager == nullptr)
        s_CursorManager = new CursorManager<OxlenCursor<int>>();
    return *s_CursorManager;
}

bool SameHotSpot(const Vector2f& a, const Vector2f& b)
{
    return std::fabs(a.x - b.x) <= kHotSpotTolerance && std::fabs(a.y - b.y) <= kHotSpotTolerance;
}
} // namespace

void InitializeCursors(Texture2D* texture, const Vector2f& hotSpot)
{
    CursorManager<OxlenCursor<int>>& manager = Manager();
    if (texture == nullptr)
        return;
    const OxlenCursor<int> cursor{0, texture->GetInstanceID(), hotSpot};
    manager.defaultCursor = cursor;
    manager.currentCursor = cursor;
    manager.initialized = true;
}

void SetCursor(Texture2D* texture, const Vector2f& hotSpot, CursorMode)
{
    CursorManager<OxlenCursor<int>>& manager = Manager();
    if (texture == nullptr)
    {
        manager.currentCursor = manager.defaultCursor;
        return;
    }
    const TextureID id = texture->GetTextureID();
    auto found = manager.cursors.find(id);
    if (found != manager.cursors.end())
    {
        if (SameHotSpot(found->second.hotSpot, hotSpot))
        {
            manager.currentCursor = found->second;
            return;
        }
        manager.cursors.erase(found);
    }
    const OxlenCursor<int> cursor{0, texture->GetInstanceID(), hotSpot};
    manager.cursors.emplace(id, cursor);
    manager.currentCursor = cursor;
}

OxlenCursor<int> GetDefaultCursor()
{
    return Manager().defaultCursor;
}

OxlenCursor<int> GetCurrentCursor()
{
    return Manager().currentCursor;
}

bool IsInitialized()
{
    return Manager().initialized;
}

size_t GetCursorCount()
{
    return Manager().cursors.size();
}

CursorLockMode GetLockCursor()
{
    return Manager().lockMode;
}

void SetLockCursor(CursorLockMode mode)
{
    Manager().lockMode = mode;
}
} // namespace Cursors
