#include "Runtime/Math/PerlinNoise.h"

#include <cmath>

namespace
{
// The reference permutation, stored twice so that indices up to 511 need no wrapping.
constexpr int kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180,
};

constexpr bool IsPermutation(const int (&values)[256])
{
    bool seen[256] = {};
    for (int v : values)
    {
        if (v < 0 || v > 255 || seen[v])
            return false;
        seen[v] = true;
    }
    return true;
}
static_assert(IsPermutation(kPermutation), "the noise table must hold every byte value once");

struct DoubledPermutation
{
    int p[512];

    constexpr DoubledPermutation() : p()
    {
        for (int i = 0; i < 512; ++i)
            p[i] = kPermutation[i & 255];
    }
};
constexpr DoubledPermutation kDoubled;

float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Lerp(float t, float a, float b)
{
    return a + t * (b - a);
}

// The gradient of the reference implementation's 12 edge directions (with four repeated), at z = 0.
float Grad(int hash, float x, float y)
{
    const int h = hash & 15;
    const float a = h < 8 ? x : y;
    const float b = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    return ((h & 1) == 0 ? a : -a) + ((h & 2) == 0 ? b : -b);
}

// The lattice cell (0..255) and the position within it of a non-negative coordinate. From 2³¹ on a
// float is a whole multiple of 256 (its spacing is at least 256), so the cell is 0 there; NaN and
// infinity give a NaN fraction.
void Split(float v, int& cell, float& fraction)
{
    cell = v < 2147483648.0f ? int(v) & 255 : 0;
    fraction = v - std::trunc(v);
}

// min(1, f) that keeps NaN.
float AtMostOne(float f)
{
    return f > 1.0f ? 1.0f : f;
}
} // namespace

float PerlinNoise::Noise(float x, float y)
{
    int X, Y;
    float fx, fy;
    Split(std::fabs(x), X, fx);
    Split(std::fabs(y), Y, fy);
    const float u = Fade(AtMostOne(fx));
    const float v = Fade(AtMostOne(fy));

    const int* p = kDoubled.p;
    const int A = p[X] + Y, AA = p[A], AB = p[A + 1];
    const int B = p[X + 1] + Y, BA = p[B], BB = p[B + 1];
    return Lerp(v, Lerp(u, Grad(p[AA], fx, fy), Grad(p[BA], fx - 1.0f, fy)),
                Lerp(u, Grad(p[AB], fx, fy - 1.0f), Grad(p[BB], fx - 1.0f, fy - 1.0f)));
}

float PerlinNoise::Noise1(float x)
{
    return Noise(x, 0.0f);
}
