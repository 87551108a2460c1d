#pragma once
// Arrays of value types holding references, in the collector's vector kind where the runtime
// carries the collector additions: their elements' reference words are traced and nothing else.
#include <cstddef>

struct NatrunClass;

namespace natrun
{
// Defines the kind and its mark procedure; once, after the collector is initialised.
void InitializeStructArrayKind();
// A zeroed block of `size` bytes (plus the layout word after it) with the class in its first word,
// or null when the array is not one of these (or the additions are absent): the caller then
// allocates it as any other object.
void* AllocateStructArray(const NatrunClass* arrayClass, size_t size);
} // namespace natrun
