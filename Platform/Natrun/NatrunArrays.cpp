// Arrays: a 32-byte header (object header, bounds, total length) and the elements from byte 32.
// A multi-dimensional array keeps its bounds inside the same object, after the elements.
#include <cstdio>
#include <cstring>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunProfiling.h"
#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
namespace
{
// Arrays of more than 2 GB are refused.
constexpr uint64_t kMaxArrayBytes = 0x7FFFFFFFull;

uint32_t ElementSize(const NatrunClass* arrayClass)
{
    return ValueSizeOf(&arrayClass->elementClass->byValue, nullptr);
}

NatrunArray* NewArray(NatrunClass* arrayClass, const uintptr_t* lengths, const intptr_t* lowerBounds)
{
    if (arrayClass == nullptr || arrayClass->rank < 1 || lengths == nullptr)
        return nullptr;
    const int rank = arrayClass->rank;
    const uint64_t elementSize = ElementSize(arrayClass);
    uint64_t total = 1;
    for (int i = 0; i < rank; ++i)
    {
        if (lengths[i] > kMaxArrayBytes || (total *= lengths[i]) * elementSize > kMaxArrayBytes)
        {
            fprintf(stderr, "natrun: an array of class %s is too large\n", arrayClass->name.c_str());
            return nullptr;
        }
    }
    const uint64_t dataBytes = (total * elementSize + 7) / 8 * 8;
    const uint64_t boundsBytes = rank > 1 ? sizeof(NatrunArrayBounds) * static_cast<uint64_t>(rank) : 0;
    const size_t size = static_cast<size_t>(kNatrunArrayHeaderSize + dataBytes + boundsBytes);
    NatrunArray* array = static_cast<NatrunArray*>(AllocateObjectUnreported(arrayClass, size));
    if (array == nullptr)
        return nullptr;
    array->length = static_cast<uintptr_t>(total);
    if (rank > 1)
    {
        array->bounds = reinterpret_cast<NatrunArrayBounds*>(static_cast<char*>(ArrayData(array)) + dataBytes);
        for (int i = 0; i < rank; ++i)
        {
            array->bounds[i].length = lengths[i];
            array->bounds[i].lowerBound = lowerBounds != nullptr ? lowerBounds[i] : 0;
        }
    }
    ReportAllocation(array, array->klass);
    return array;
}
} // namespace
} // namespace natrun

using namespace natrun;

extern "C"
{
    NatrunClass* natrun_array_class_get(NatrunClass* elementClass, uint32_t rank)
    {
        return ArrayClass(elementClass, rank);
    }

    NatrunClass* natrun_bounded_array_class_get(NatrunClass* elementClass, uint32_t rank, bool)
    {
        // Lower bounds live in each array, so bounded and unbounded arrays share their class.
        return ArrayClass(elementClass, rank);
    }

    uint32_t natrun_array_length(NatrunArray* array)
    {
        return array != nullptr ? static_cast<uint32_t>(array->length) : 0;
    }

    uint32_t natrun_array_get_byte_length(NatrunArray* array)
    {
        return array != nullptr ? static_cast<uint32_t>(array->length * ElementSize(array->klass)) : 0;
    }

    NatrunArray* natrun_array_new(NatrunClass* elementClass, uintptr_t length)
    {
        return NewArray(ArrayClass(elementClass, 1), &length, nullptr);
    }

    NatrunArray* natrun_array_new_specific(NatrunClass* arrayClass, uintptr_t length)
    {
        if (arrayClass == nullptr || arrayClass->rank != 1)
            return nullptr;
        return NewArray(arrayClass, &length, nullptr);
    }

    NatrunArray* natrun_array_new_full(NatrunClass* arrayClass, uintptr_t* lengths, intptr_t* lowerBounds)
    {
        return NewArray(arrayClass, lengths, lowerBounds);
    }

    int natrun_array_element_size(const NatrunClass* arrayClass)
    {
        return arrayClass != nullptr && arrayClass->elementClass != nullptr ? static_cast<int>(ElementSize(arrayClass))
                                                                            : 0;
    }
}
