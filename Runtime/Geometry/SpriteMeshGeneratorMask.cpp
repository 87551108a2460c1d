#include <algorithm>
#include <cstdint>

#include "Runtime/Geometry/SpriteMeshGenerator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"

namespace
{
// Distance maps this small live on the stack.
constexpr int kStackDistancePixels = 500;

// City-block distance of every pixel to the nearest solid one, by a forward and a backward pass.
void mdist(const dynamic_bitset& solid, int width, int height, int* distance)
{
    const int far = width + height;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const int i = x + y * width;
            if (solid.test(uint64_t(i)))
            {
                distance[i] = 0;
                continue;
            }
            int d = far;
            if (y > 0)
                d = std::min(d, distance[i - width] + 1);
            if (x > 0)
                d = std::min(d, distance[i - 1] + 1);
            distance[i] = d;
        }
    }
    for (int y = height - 1; y >= 0; --y)
    {
        for (int x = width - 1; x >= 0; --x)
        {
            const int i = x + y * width;
            if (y + 1 < height)
                distance[i] = std::min(distance[i], distance[i + width] + 1);
            if (x + 1 < width)
                distance[i] = std::min(distance[i], distance[i + 1] + 1);
        }
    }
}

void dilate(dynamic_bitset& solid, int width, int height, uint32_t dilation)
{
    const int count = width * height;
    int onStack[kStackDistancePixels];
    dynamic_array<int> onHeap(kMemTempAlloc);
    int* distance = onStack;
    if (count >= kStackDistancePixels)
    {
        onHeap.resize_uninitialized(size_t(count));
        distance = onHeap.data();
    }
    mdist(solid, width, height, distance);
    for (int i = 0; i < count; ++i)
    {
        if (uint32_t(distance[i]) <= dilation)
            solid.set(uint64_t(i));
    }
}
} // namespace

void SpriteMeshGenerator::mask::initialize(const ColorRGBA32* pixels, int pixelWidth, int pixelHeight,
                                           uint8_t alphaThreshold, uint32_t dilation)
{
    width = 0;
    height = 0;
    bits.resize(0);
    if (pixels == nullptr || pixelWidth <= 0 || pixelHeight <= 0)
        return;

    const uint64_t count = uint64_t(pixelWidth) * uint64_t(pixelHeight);
    // The distance map and the lattice are indexed with int.
    if ((uint64_t(pixelWidth) + 1) * (uint64_t(pixelHeight) + 1) > uint64_t(INT32_MAX))
    {
        ErrorStringMsg("Sprite outline skipped: %d x %d pixels is too large", pixelWidth, pixelHeight);
        return;
    }
    dynamic_bitset solid(count, kMemTempAlloc);
    bool any = false;
    for (uint64_t i = 0; i < count; ++i)
    {
        if (pixels[i].a > alphaThreshold)
        {
            solid.set(i);
            any = true;
        }
    }
    // With nothing solid every distance is "far", which a large dilation would still accept.
    if (dilation != 0 && any)
        dilate(solid, pixelWidth, pixelHeight, dilation);

    width = pixelWidth + 1;
    height = pixelHeight + 1;
    bits.resize(uint64_t(width) * uint64_t(height));
    for (int y = 0; y < pixelHeight; ++y)
    {
        for (int x = 0; x < pixelWidth; ++x)
        {
            if (!solid.test(uint64_t(x) + uint64_t(y) * pixelWidth))
                continue;
            bits.set(uint64_t(x) + uint64_t(y) * width);
            bits.set(uint64_t(x + 1) + uint64_t(y) * width);
            bits.set(uint64_t(x) + uint64_t(y + 1) * width);
            bits.set(uint64_t(x + 1) + uint64_t(y + 1) * width);
        }
    }
}

void SpriteMeshGenerator::mask::copy_from(const mask& other)
{
    width = other.width;
    height = other.height;
    bits.resize(0);
    bits.resize(other.bits.size());
    for (int64_t i = other.find_first(0); i >= 0; i = other.find_first(uint64_t(i) + 1))
        bits.set(uint64_t(i));
}

int64_t SpriteMeshGenerator::mask::find_first(uint64_t from) const
{
    const uint64_t size = bits.size();
    if (from >= size)
        return -1;
    const dynamic_bitset::block_type* blocks = bits.data();
    uint64_t block = from / dynamic_bitset::bits_per_block;
    dynamic_bitset::block_type word =
        blocks[block] & (~dynamic_bitset::block_type(0) << (from % dynamic_bitset::bits_per_block));
    for (;;)
    {
        if (word != 0)
            return int64_t(block * dynamic_bitset::bits_per_block + uint64_t(__builtin_ctz(word)));
        if (++block >= bits.num_blocks())
            return -1;
        word = blocks[block];
    }
}
