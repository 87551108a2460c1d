#pragma once
// RandN: four independent Rand generators in the lanes of int4 registers, for vectorised code (the
// particle system). Lane i produces exactly the sequence of a Rand seeded with the lane's seed. A plain
// value without locks, owned by one user.
#include <cstdint>

#include "Runtime/Math/Random/rand.h"
#include "Runtime/Math/Simd/float4.h"
#include "Runtime/Math/Simd/int4.h"

class RandN
{
public:
    explicit RandN(int32_t seed = 0) { SetSeed(seed); }

    // Lane i is seeded with seed + 367·i (wrapping), as Rand::SetSeed.
    void SetSeed(int32_t seed)
    {
        uint32_t words[4][4];
        for (int lane = 0; lane < 4; ++lane)
        {
            Rand r(uint32_t(seed) + 367u * uint32_t(lane));
            const RandState state = r.GetState();
            words[0][lane] = state.x;
            words[1][lane] = state.y;
            words[2][lane] = state.z;
            words[3][lane] = state.w;
        }
        x = math::load(words[0]);
        y = math::load(words[1]);
        z = math::load(words[2]);
        w = math::load(words[3]);
    }

    // The next draw of each lane.
    math::int4 Get()
    {
        const math::int4 t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // Rand::GetFloatFromInt in each lane.
    static math::float4 GetFloatFromInt(const math::int4& value)
    {
        return math::convert_float4(value & math::int4(0x7FFFFF)) * math::float4(Rand::kInverseMantissaRange);
    }

private:
    // Every lane's x, then every lane's y, z and w.
    math::int4 x, y, z, w;
};
