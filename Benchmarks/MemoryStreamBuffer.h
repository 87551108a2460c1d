#pragma once
// An input buffer over bytes in memory, without a copy: what cereal's archives read from in the
// benchmarks that time them.
#include <cstddef>
#include <streambuf>

class MemoryStreamBuffer : public std::streambuf
{
public:
    MemoryStreamBuffer(const char* begin, size_t size)
    {
        char* first = const_cast<char*>(begin);
        setg(first, first, first + size);
    }
};
