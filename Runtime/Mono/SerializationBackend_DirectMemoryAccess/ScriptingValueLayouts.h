#pragma once
// The managed layouts of the value types that the raw-stream commands move: the memory of the value
// in a managed object or array, whatever its stored form.
#include <cstddef>
#include <cstdint>

// N bytes of plain data, stored as they are.
template <size_t N>
struct BlittableBytes
{
    uint8_t bytes[N];
};
// Stored as the decimal text of its id.
struct PropertyNameValue
{
    int32_t id;
};
// Held column by column, stored row by row.
struct Matrix4x4Value
{
    float m[16];
};
