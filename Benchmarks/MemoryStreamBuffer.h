#pragma once
// Buffers over bytes in memory, without a copy: what cereal's archives read from and write into in
// the benchmarks that time them.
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

// Writes into memory of a fixed size; what does not fit is dropped.
class OutputMemoryStreamBuffer : public std::streambuf
{
public:
    OutputMemoryStreamBuffer(char* begin, size_t size) { setp(begin, begin + size); }
};
