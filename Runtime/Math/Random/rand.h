#pragma once
// Rand: the engine's random generator, xorshift128 over four 32-bit words. Small and fast, the same
// sequence for the same seed on every platform. A plain value without locks: each instance belongs to
// one user (copy it to branch a sequence).
#include <cstdint>

// The four state words, in the order scripts see them.
struct RandState
{
    uint32_t x, y, z, w;
};

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    // x = seed and each later word the previous one times 1812433253 plus 1 (mod 2³²); seed 0 gives
    // {0, 1, 0x6C078966, 0x714ACB3F}.
    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    // The next 32-bit draw.
    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // The low 23 bits of value scaled to [0, 1], both ends included (8388607 gives exactly 1).
    static float GetFloatFromInt(uint32_t value) { return float(value & 0x7FFFFF) * kInverseMantissaRange; }

    // Seeds the state from 16 bytes of system entropy; where the platform has none, from a hash of the
    // time, the timer, the engine version, a process-wide call counter and the process id.
    void RandomizeState();

    RandState GetState() const { return RandState{x, y, z, w}; }
    void SetState(const RandState& state)
    {
        x = state.x;
        y = state.y;
        z = state.z;
        w = state.w;
    }

    // 1/8388607 rounded up to the next float, so that the largest 23-bit value maps to 1.
    static constexpr float kInverseMantissaRange = __builtin_bit_cast(float, 0x34000001u);

private:
    uint32_t x, y, z, w;
};
