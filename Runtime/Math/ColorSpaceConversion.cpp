#include "Runtime/Math/ColorSpaceConversion.h"

#include <cmath>

#include "Runtime/Math/Simd/int4.h"

const uint32_t kFP32_to_sRGB8_table[104] = {
    0x0073000D, 0x007A000D, 0x0080000D, 0x0087000D, 0x008D000D, 0x0094000D, 0x009A000D, 0x00A1000D, // 0-7
    0x00A7001A, 0x00B4001A, 0x00C1001A, 0x00CE001A, 0x00DA001A, 0x00E7001A, 0x00F4001A, 0x0101001A, // 8-15
    0x010E0033, 0x01280033, 0x01410033, 0x015B0033, 0x01750033, 0x018F0033, 0x01A80033, 0x01C20033, // 16-23
    0x01DC0067, 0x020F0067, 0x02430067, 0x02760067, 0x02AA0067, 0x02DD0067, 0x03110067, 0x03440067, // 24-31
    0x037800CE, 0x03DF00CE, 0x044600CE, 0x04AD00CE, 0x051400CE, 0x057B00C5, 0x05DD00BC, 0x063B00B5, // 32-39
    0x06970158, 0x07420142, 0x07E30130, 0x087B0120, 0x090B0112, 0x09940106, 0x0A1700FC, 0x0A9500F2, // 40-47
    0x0B0F01CB, 0x0BF401AE, 0x0CCB0195, 0x0D950180, 0x0E56016E, 0x0F0D015E, 0x0FBC0150, 0x10630143, // 48-55
    0x11070264, 0x1238023E, 0x1357021D, 0x14660201, 0x156601E9, 0x165A01D3, 0x174401C0, 0x182401AF, // 56-63
    0x18FE0331, 0x1A9602FE, 0x1C1502D2, 0x1D7E02AD, 0x1ED4028D, 0x201A0270, 0x21520256, 0x227D0240, // 64-71
    0x239F0443, 0x25C003FE, 0x27BF03C4, 0x29A10392, 0x2B6A0367, 0x2D1D0341, 0x2EBE031F, 0x304D0300, // 72-79
    0x31D105B0, 0x34A80555, 0x37520507, 0x39D504C5, 0x3C37048B, 0x3E7C0458, 0x40A8042A, 0x42BD0401, // 80-87
    0x44C20798, 0x488E071E, 0x4C1C06B6, 0x4F76065D, 0x52A50610, 0x55AC05CC, 0x5892058F, 0x5B590559, // 88-95
    0x5E0C0A23, 0x631C0980, 0x67DB08F6, 0x6C55087F, 0x70940818, 0x74A007BD, 0x787D076C, 0x7C330723, // 96-103
};

namespace
{
// 1/2.4 and 1/2.2 as floats.
constexpr float kInverseGamma24 = 0.416666687f;
constexpr float kInverseGamma22 = 0.454545468f;

// 2⁻¹³, the smallest value the table covers, and the float just below 1.
constexpr float kTableMinimum = 1.0f / 8192.0f;
constexpr float kTableMaximum = 0.99999994f;
constexpr int32_t kTableMinimumBits = 0x39000000;

// Three channels' sRGB bytes through the table, four lanes at a time.
math::int4 LinearToGamma8Bit(const math::float4& value)
{
    // max and min return their second operand for NaN, so NaN ends at the minimum.
    const math::float4 clamped = math::clamp(value, math::float4(kTableMinimum), math::float4(kTableMaximum));
    const math::int4 bits = math::as_int4(clamped);
    alignas(16) int32_t index[4];
    math::store((bits - math::int4(kTableMinimumBits)) >> 20, index);
    // Braces: with parentheses clang reads this as a function declaration.
    const math::int4 entry{int32_t(kFP32_to_sRGB8_table[index[0]]), int32_t(kFP32_to_sRGB8_table[index[1]]),
                           int32_t(kFP32_to_sRGB8_table[index[2]]), int32_t(kFP32_to_sRGB8_table[index[3]])};
    const math::int4 bias = (entry >> 16) << 9;
    const math::int4 scale = entry & math::int4(0xFFFF);
    const math::int4 t = (bits >> 12) & math::int4(0xFF);
    // Both factors fit 16 bits with a zero upper half, so the pairwise multiply-add is their product.
    const math::int4 product(_mm_madd_epi16(scale.v, t.v));
    return (bias + product) >> 16;
}

float LinearToGammaExact(float v)
{
    if (v <= 0.0031308f)
        return 12.92f * v;
    if (v <= 1.0f)
        return 1.055f * std::pow(v, kInverseGamma24) - 0.055f;
    return std::pow(v, kInverseGamma22);
}
} // namespace

float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return 12.92f * value;
    if (value < 1.0f)
        return 1.055f * std::pow(value, kInverseGamma24) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, kInverseGamma22);
}

math::pix4 LinearToGammaSpaceLDR_soaN(const math::floatNx4& rgba)
{
    return math::pack_pix4(LinearToGamma8Bit(rgba.x), LinearToGamma8Bit(rgba.y), LinearToGamma8Bit(rgba.z),
                           math::convert_unorm8(rgba.w));
}

math::float4 LinearToGammaSpace_soa1(const math::float4& value)
{
    const math::float4 v = math::max(value, math::float4(0.0f));
    if (!math::any(v > math::float4(1.0f)))
        return math::convert_float4(LinearToGamma8Bit(v)) / math::float4(255.0f);
    alignas(16) float lanes[4];
    math::store(v, lanes);
    return math::float4(LinearToGammaExact(lanes[0]), LinearToGammaExact(lanes[1]), LinearToGammaExact(lanes[2]),
                        LinearToGammaExact(lanes[3]));
}
