#pragma once
// Helpers for the allocators whose blocks carry the allocation header: the indentation of their
// statistics lines and finding a block's header from its raw start during a walk.
#include <cstddef>

// The 4 x indent spaces that start every statistics line of an allocator.
class StatisticsIndent
{
public:
    explicit StatisticsIndent(int indent);
    const char* c_str() const { return m_Text; }

private:
    char m_Text[128];
};

// The caller's pointer of a live block whose raw memory starts at rawStart. When the first 32-bit
// word has bit 0 set, padding precedes the header: its 0xAB words are skipped, then the padding
// count word. The padding length goes to `padding`.
void* FindBlockFromRawStart(const void* rawStart, size_t& padding);
