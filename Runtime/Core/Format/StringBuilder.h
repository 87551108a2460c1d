#pragma once
// Collects text of unknown final length in a chain of fixed-size blocks, so that appending never
// moves bytes already written, and produces one exactly sized string at the end.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace core
{
class StringBuilder
{
public:
    struct Block
    {
        char* data;
        uint64_t used;
        // A block of capacity 0 is never written into nor freed.
        uint64_t capacity;
    };

    StringBuilder();
    // blockSize must be at least 1.
    StringBuilder(const char* text, const MemLabelId& label, size_t blockSize);
    StringBuilder(const core::string& text, const MemLabelId& label, size_t blockSize);
    ~StringBuilder();

    StringBuilder(const StringBuilder&) = delete;
    StringBuilder& operator=(const StringBuilder&) = delete;

    StringBuilder& append(const char* data, size_t length);
    StringBuilder& append(const char* text);
    StringBuilder& append(signed char value);
    StringBuilder& append(short value);
    StringBuilder& append(int value);
    StringBuilder& append(long long value);
    StringBuilder& append(unsigned char value);
    StringBuilder& append(unsigned short value);
    StringBuilder& append(unsigned int value);
    StringBuilder& append(unsigned long long value);
    // Six digits after the point.
    StringBuilder& append(float value);
    StringBuilder& append(double value);

    // Labelled with the builder's label.
    core::string ToString() const;
    size_t size() const;
    // Frees the blocks; the block size and label stay.
    void clear();

    // Returns where to write next and sets cursor to the end of the writable range. A non-null
    // cursor first records how far the last block has been written. A new block is allocated
    // when there is none yet, or when space is needed and the last block has none left.
    char* UpdateWritePtr(char*& cursor, bool needSpace);

private:
    void FreeBlocks();

    uint64_t m_SizeBeforeLast;
    uint64_t m_BlockSize;
    dynamic_array<Block> m_Blocks;
};
} // namespace core
