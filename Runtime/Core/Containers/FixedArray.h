#pragma once
// fixed_array<T, N>: an inline array of exactly N elements, a plain value with lexicographic
// comparison.
#include <array>
#include <cstddef>

template <typename T, size_t N>
using fixed_array = std::array<T, N>;
