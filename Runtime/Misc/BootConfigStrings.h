#pragma once
// Text comparison for boot configuration keys and option values. Only the ASCII letters A to Z
// fold, so the result never depends on the C locale.
#include <cstddef>

namespace BootConfig
{
// Compares at most length bytes, stopping after a terminator common to both texts.
int StrNICmp(const char* a, const char* b, size_t length);

// Whole-text comparison: true when both texts are equal ignoring ASCII letter case.
bool StrIEquals(const char* a, const char* b);
} // namespace BootConfig
