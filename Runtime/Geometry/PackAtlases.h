#pragma once
// Multi-atlas packing for sprite atlases: places rectangles, in the given order, into as many
// atlases of a fixed size as needed. Callable on any thread; a cancel flag set from another thread
// stops it between two placement attempts.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

// Each item goes into the first atlas with room for it (atlases are created as needed); items
// larger than an atlas are shrunk to fit an empty one, keeping their aspect, and their new size is
// written back into `sizes`. Fills one corner and one atlas index per item. Fails (false, no
// atlases) on a negative or non-finite atlas size, padding or item size, and on cancellation.
bool PackAtlases(dynamic_array<Vector2f>& sizes, int atlasWidth, int atlasHeight, float padding,
                 dynamic_array<Vector2f>& outPositions, dynamic_array<int>& outAtlasIndex, int& outAtlasCount,
                 bool* cancel);
