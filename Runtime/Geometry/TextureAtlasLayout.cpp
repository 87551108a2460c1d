#include "Runtime/Geometry/TextureAtlasLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/Geometry/AtlasIndexSorter.h"
#include "Runtime/Geometry/AtlasPackerNode.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The TextureFormat numbers the format choice distinguishes.
enum : int
{
    kFormatARGB4444 = 2,
    kFormatRGBA32 = 4,
    kFormatDXT1 = 10,
    kFormatDXT5 = 12,
    kFormatRGBA4444 = 13,
    kFormatBC7 = 25,
    kFormatETC_RGB4 = 34,
    kFormatETC2_RGB = 45,
    kFormatETC2_RGBA8 = 47,
    kFormatASTC_4x4 = 48,
};

constexpr int kMaxShrinkSteps = 100;
constexpr int kLargestAtlasSize = 1 << 30;

int NextPowerOfTwo(int64_t value)
{
    int result = 1;
    while (result < value && result < kLargestAtlasSize)
        result <<= 1;
    return result;
}

// The first texture's format when the atlas can keep it, four 8-bit channels otherwise.
int CandidateFormat(int format)
{
    switch (format)
    {
        case kFormatARGB4444:
        case kFormatDXT1:
        case kFormatDXT5:
        case kFormatRGBA4444:
        case kFormatBC7:
        case kFormatETC_RGB4:
        case kFormatETC2_RGB:
        case kFormatETC2_RGBA8:
        case kFormatASTC_4x4:
            return format;
        default:
            return kFormatRGBA32;
    }
}

// The atlas format that holds both the candidate and one more texture's format: a compressed
// format widens to the family member with alpha, any other mix needs four 8-bit channels.
int ReconcileFormat(int candidate, int format)
{
    switch (candidate)
    {
        case kFormatARGB4444:
        case kFormatRGBA4444:
            return format == kFormatARGB4444 || format == kFormatRGBA4444 ? candidate : kFormatRGBA32;
        case kFormatDXT1:
            if (format == kFormatDXT1 || format == kFormatDXT5)
                return format;
            return kFormatRGBA32;
        case kFormatDXT5:
            return format == kFormatDXT1 || format == kFormatDXT5 ? candidate : kFormatRGBA32;
        case kFormatBC7:
            return format == kFormatBC7 ? candidate : kFormatRGBA32;
        case kFormatETC_RGB4:
            if (format == kFormatETC_RGB4 || format == kFormatETC2_RGB || format == kFormatETC2_RGBA8)
                return format;
            return kFormatRGBA32;
        case kFormatETC2_RGB:
            if (format == kFormatETC_RGB4 || format == kFormatETC2_RGB)
                return candidate;
            return format == kFormatETC2_RGBA8 ? format : kFormatRGBA32;
        case kFormatETC2_RGBA8:
            return format == kFormatETC_RGB4 || format == kFormatETC2_RGB || format == kFormatETC2_RGBA8
                       ? candidate
                       : kFormatRGBA32;
        case kFormatASTC_4x4:
            return format == kFormatASTC_4x4 ? candidate : kFormatRGBA32;
        default:
            return kFormatRGBA32;
    }
}

// One attempt at the current size in one sort order; fills positions and order on success.
bool TryPack(const dynamic_array<int>& sizes, int width, int height, int mode, int padding, bool aligned,
             TextureAtlasLayout& out)
{
    const int count = static_cast<int>(out.order.size());
    for (int i = 0; i < count; ++i)
        out.order[i] = i;
    std::sort(out.order.begin(), out.order.end(), AtlasPacker::IndexSorter{sizes.data(), mode});

    AtlasPacker::Node root(Vector2f(static_cast<float>(width), static_cast<float>(height)));
    const float pad = static_cast<float>(padding);
    for (int index : out.order)
    {
        float w = static_cast<float>(sizes[index * 2]);
        float h = static_cast<float>(sizes[index * 2 + 1]);
        const AtlasPacker::Node* node = root.Insert(w, h, pad, pad, aligned, false);
        if (node == nullptr)
            return false;
        out.positions[index] = node->position;
    }
    return true;
}
} // namespace

bool IsCompressedTextureFormat(int format)
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 34) || (format >= 41 && format <= 53) ||
           (format >= 64 && format <= 71);
}

bool PackTextureAtlasLayout(const TextureAtlasSource* sources, int count, int maxAtlasSize, int padding,
                            TextureAtlasLayout& out)
{
    count = sources != nullptr ? std::max(count, 0) : 0;
    for (int i = 0; i < count; ++i)
    {
        if (sources[i].width < 0 || sources[i].height < 0)
        {
            ErrorStringMsg("Texture atlas packing rejected: texture %d is %d x %d", i, sources[i].width,
                           sources[i].height);
            return false;
        }
    }
    padding = std::max(padding, 0);
    const int maxSize = NextPowerOfTwo(std::max(maxAtlasSize, 8));

    // Packed sizes as (width, height) pairs; textures beyond the maximum are halved until they fit.
    dynamic_array<int> sizes(static_cast<size_t>(count) * 2, kMemTempAlloc);
    int format = count > 0 ? CandidateFormat(sources[0].format) : kFormatRGBA32;
    for (int i = 0; i < count; ++i)
    {
        int w = sources[i].width, h = sources[i].height;
        while (w > maxSize)
        {
            w /= 2;
            format = kFormatRGBA32;
        }
        while (h > maxSize)
        {
            h /= 2;
            format = kFormatRGBA32;
        }
        sizes[i * 2] = w;
        sizes[i * 2 + 1] = h;
    }

    bool anyMips = false, allMips = true;
    for (int i = 0; i < count; ++i)
    {
        format = ReconcileFormat(format, sources[i].format);
        anyMips |= sources[i].hasMipMap;
        allMips &= sources[i].hasMipMap;
    }
    // Compressed blocks cannot take padding between mip levels, nor mix levelled and unlevelled data.
    if (IsCompressedTextureFormat(format) && anyMips && (!allMips || padding > 0))
        format = kFormatRGBA32;

    int64_t totalArea = 0;
    int widest = 0, tallest = 0;
    for (int i = 0; i < count; ++i)
    {
        totalArea += int64_t(sizes[i * 2]) * sizes[i * 2 + 1];
        widest = std::max(widest, sizes[i * 2]);
        tallest = std::max(tallest, sizes[i * 2 + 1]);
    }
    int width =
        std::min(maxSize, NextPowerOfTwo(std::max<int64_t>(widest, int64_t(std::floor(std::sqrt(double(totalArea)))))));
    int height = std::min(maxSize, NextPowerOfTwo(std::max<int64_t>(tallest, totalArea / width)));

    out.positions.resize_initialized(static_cast<size_t>(count));
    out.order.resize_uninitialized(static_cast<size_t>(count));
    int shrinks = 0;
    for (;;)
    {
        const bool aligned = IsCompressedTextureFormat(format);
        bool packed = false;
        for (int mode = 0; mode < 3 && !packed; ++mode)
            packed = TryPack(sizes, width, height, mode, padding, aligned, out);
        if (packed)
            break;
        if (width == maxSize && height == maxSize)
        {
            for (int i = 0; i < count; ++i)
            {
                if (sizes[i * 2] > 4 && sizes[i * 2 + 1] > 4)
                {
                    sizes[i * 2] = sizes[i * 2] * 3 / 4;
                    sizes[i * 2 + 1] = sizes[i * 2 + 1] * 3 / 4;
                }
            }
            if (IsCompressedTextureFormat(format))
                format = kFormatRGBA32;
            if (++shrinks >= kMaxShrinkSteps)
            {
                ErrorStringMsg("Texture atlas packing failed: %d textures do not fit %d x %d", count, maxSize, maxSize);
                return false;
            }
        }
        else if (width == maxSize)
            height *= 2;
        else if (height == maxSize || width < height)
            width *= 2;
        else
            height *= 2;
    }

    out.width = width;
    out.height = height;
    out.format = format;
    out.hasMipMaps = anyMips;
    out.packedSizes.resize_uninitialized(static_cast<size_t>(count));
    out.rects.resize_uninitialized(static_cast<size_t>(count));
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    for (int i = 0; i < count; ++i)
    {
        const float x = out.positions[i].x, y = out.positions[i].y;
        const float w = static_cast<float>(sizes[i * 2]), h = static_cast<float>(sizes[i * 2 + 1]);
        out.packedSizes[i] = Vector2f(w, h);
        out.rects[i] = Rectf(x / W, y / H, (x + w) / W - x / W, (y + h) / H - y / H);
    }
    return true;
}

int ResolveAtlasTextureFormat(int format, bool supportsGraphicsFormat67, bool supportsGraphicsFormat66)
{
    if (format != kFormatARGB4444 && format != kFormatRGBA4444)
        return format;
    if (supportsGraphicsFormat67)
        return kFormatARGB4444;
    return supportsGraphicsFormat66 ? kFormatRGBA4444 : kFormatRGBA32;
}
