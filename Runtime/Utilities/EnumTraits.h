#pragma once
// The native description of an enum: its value names and values in declaration order.
#include <cstdint>

namespace EnumTraits
{
struct ReflectionInfo
{
    uint64_t count;
    const char* const* names;
    const int32_t* values;          // null: the values are 0 to count - 1
    const char* const* annotations; // null, or one entry per value (entries may be null)
    bool isFlags;                   // values combine as bits

    int32_t ValueAt(uint64_t index) const { return values != nullptr ? values[index] : static_cast<int32_t>(index); }
};

// Specialised by every reflected enum over constant data, so that it is usable during static
// initialisation.
template <typename E>
const ReflectionInfo& GetReflectionInfo();
} // namespace EnumTraits
