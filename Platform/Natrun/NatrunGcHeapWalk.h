#pragma once
// The walk behind GC_foreach_heap_section, apart from the collector's state so that it can be
// checked on hand-built heaps. Heap sections that meet in memory form one range, whatever their
// order in the table: the heap grows downwards as often as upwards, and a large object may cross
// from one section into the next, so a range may not begin at a section that continues another.
// Within a range, the stretches between free blocks whose first block is in use are reported, in
// address order.
//
// Heap needs: SectionCount(), SectionStart(i), SectionBytes(i) (as char*, size_t);
// LowestFreeBlockAtOrAbove(char* address, size_t* bytes) -> char* or null; IsUsedBlock(char*).
// The walk allocates nothing: it runs while the collector holds its lock.
#include <cstddef>

namespace natrun
{
template <typename Heap, typename Visit>
void WalkUsedHeapRanges(const Heap& heap, Visit&& visit)
{
    const size_t count = heap.SectionCount();
    char* lastStart = nullptr;
    for (;;)
    {
        // The lowest section above those already walked.
        size_t lowest = count;
        for (size_t i = 0; i < count; ++i)
        {
            char* candidate = heap.SectionStart(i);
            if ((lastStart == nullptr || candidate > lastStart) &&
                (lowest == count || candidate < heap.SectionStart(lowest)))
                lowest = i;
        }
        if (lowest == count)
            break;
        char* start = heap.SectionStart(lowest);
        char* end = start + heap.SectionBytes(lowest);
        lastStart = start;
        for (bool grown = true; grown;)
        {
            grown = false;
            for (size_t i = 0; i < count; ++i)
            {
                if (heap.SectionStart(i) == end && heap.SectionBytes(i) != 0)
                {
                    lastStart = end;
                    end += heap.SectionBytes(i);
                    grown = true;
                }
            }
        }

        while (start < end)
        {
            size_t freeBytes = 0;
            char* freeBlock = heap.LowestFreeBlockAtOrAbove(start, &freeBytes);
            if (freeBlock == nullptr || freeBlock >= end)
            {
                if (heap.IsUsedBlock(start))
                    visit(start, end);
                break;
            }
            if (start != freeBlock && heap.IsUsedBlock(start))
                visit(start, freeBlock);
            start = freeBlock + freeBytes;
        }
    }
}
} // namespace natrun
