#pragma once
// Bounded copies of C strings and the length of text held in fixed character arrays.
#include <cstddef>

// Copies min(srcLength, dstCapacity - 1) bytes and a terminating NUL; returns the number copied.
// A capacity of 0 copies and writes nothing.
size_t strcpy_truncate(char* dst, const char* src, size_t dstCapacity, size_t srcLength);

template <typename T>
struct string_traits;

template <size_t N>
struct string_traits<char[N]>
{
    // The position of the first NUL, or N when there is none.
    static size_t get_size(const char (&array)[N])
    {
        for (size_t i = 0; i < N; ++i)
        {
            if (array[i] == '\0')
                return i;
        }
        return N;
    }
};
