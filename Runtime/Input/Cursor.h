#pragma once
// The cursors: the default and the current cursor texture with their hot spots, and the cursor of
// every texture a script has set. Nothing is drawn on this platform; the service only records what
// scripts and the player settings choose. Created on the first call; main thread only.
#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector2.h"

class Texture2D;

enum CursorMode : int32_t
{
    kCursorModeAuto = 0,
    kCursorModeForceSoftware = 1,
};

enum CursorLockMode : int32_t
{
    kCursorLockNone = 0,
    kCursorLockLocked = 1,
    kCursorLockConfined = 2,
};

namespace Cursors
{
template <typename Handle>
struct OxlenCursor
{
    // The platform's cursor; always 0 here.
    Handle platformHandle = 0;
    int32_t textureInstanceID = 0;
    Vector2f hotSpot;
};

// With a texture, the default and the current cursor both become it; without one nothing changes.
void InitializeCursors(Texture2D* texture, const Vector2f& hotSpot);
// Null makes the default cursor current. A texture's cursor is kept per texture id: one with the
// same hot spot (within 0.000001) is reused, one with another hot spot is replaced. `mode` has no
// effect here.
void SetCursor(Texture2D* texture, const Vector2f& hotSpot, CursorMode mode);

OxlenCursor<int> GetDefaultCursor();
OxlenCursor<int> GetCurrentCursor();
// Whether InitializeCursors has been given a texture.
bool IsInitialized();
// The number of textures with a cursor of their own.
size_t GetCursorCount();

// The requested lock mode, which the screen manager would keep; None until a script sets one.
CursorLockMode GetLockCursor();
void SetLockCursor(CursorLockMode mode);
} // namespace Cursors
