#pragma once
// The layout half of packing textures into one atlas texture: from the textures' sizes, formats
// and mipmap presence it chooses the atlas format and size and places every texture, shrinking
// them when nothing fits the largest allowed atlas. The texture code copies the pixels or blocks
// into the atlas from this layout. Formats are TextureFormat numbers. Callable on any thread.
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

// One texture to pack: its data size, format and whether it has mipmaps.
struct TextureAtlasSource
{
    int width;
    int height;
    int format;
    bool hasMipMap;
};

struct TextureAtlasLayout
{
    explicit TextureAtlasLayout(const MemLabelId& label = kMemTempAlloc)
        : positions(label), packedSizes(label), rects(label), order(label)
    {
    }

    int width = 0;
    int height = 0;
    // The atlas's format before device support is taken into account (see ResolveAtlasTextureFormat).
    int format = 0;
    bool hasMipMaps = false; // some source has mipmaps: the atlas gets them too
    // Per source, in source order: its corner in pixels, its size in the atlas (smaller than the
    // source when halved to the maximum size or shrunk) and its rectangle in normalised coordinates.
    dynamic_array<Vector2f> positions;
    dynamic_array<Vector2f> packedSizes;
    dynamic_array<Rectf> rects;
    // Source indices in the order they were placed, the order to copy them in.
    dynamic_array<int> order;
};

// Formats whose data is 4x4 blocks: copied as blocks and placed on multiples of 4.
bool IsCompressedTextureFormat(int format);

// Fails (false, logged) when a size is negative or when 100 rounds of shrinking still leave
// something that does not fit.
bool PackTextureAtlasLayout(const TextureAtlasSource* sources, int count, int maxAtlasSize, int padding,
                            TextureAtlasLayout& out);

// The 16-bit layouts 2 and 13 exist only where the device supports them (graphics formats 67 and 66);
// otherwise the atlas uses four 8-bit channels. Every other format is returned unchanged.
int ResolveAtlasTextureFormat(int format, bool supportsGraphicsFormat67, bool supportsGraphicsFormat66);
