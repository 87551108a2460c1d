#pragma once
// Ken Perlin's improved noise in two dimensions (the three-dimensional field at z = 0), mirrored at
// both axes, for terrain detail and tree placement in jobs: table lookups and arithmetic only, pure
// and safe on any thread. Results lie roughly in [-0.69, 0.79].
class PerlinNoise
{
public:
    // NaN or infinite coordinates give NaN. Coordinates whose magnitude reaches 2³¹ are whole
    // multiples of the 256-cell period and give the value at the lattice point.
    static float Noise(float x, float y);
    // Noise(x, 0).
    static float Noise1(float x);
};
