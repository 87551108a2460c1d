#pragma once
// The engine's growable bit set: 32-bit words under the set's memory label, bit i in word i / 32
// at position i mod 32. Bits past the bit count in the last word are always 0, so whole words can
// be compared, counted or hashed directly.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"

class dynamic_bitset
{
public:
    using block_type = uint32_t;
    static constexpr size_t bits_per_block = 32;

    explicit dynamic_bitset(const MemLabelId& label) : dynamic_bitset(0, label) {}
    // bitCount zero bits (no words for 0).
    dynamic_bitset(uint64_t bitCount, const MemLabelId& label);
    ~dynamic_bitset();
    dynamic_bitset(const dynamic_bitset&) = delete;
    dynamic_bitset& operator=(const dynamic_bitset&) = delete;

    // Keeps the bits below min(old, new) count; new bits take `value`.
    void resize(uint64_t bitCount, bool value = false);

    uint64_t size() const { return m_BitCount; }
    uint64_t num_blocks() const { return m_BlockCount; }
    const block_type* data() const { return m_Blocks; }

    bool test(uint64_t index) const { return (m_Blocks[index / bits_per_block] >> (index % bits_per_block)) & 1u; }
    void set(uint64_t index, bool value = true)
    {
        const block_type mask = block_type(1) << (index % bits_per_block);
        block_type& block = m_Blocks[index / bits_per_block];
        block = value ? block | mask : block & ~mask;
    }
    void reset(uint64_t index) { set(index, false); }

private:
    MemLabelId m_Label;
    block_type* m_Blocks;
    uint64_t m_BitCount;
    uint64_t m_BlockCount;
};
