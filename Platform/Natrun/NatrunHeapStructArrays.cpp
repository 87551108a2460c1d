// Arrays of value types that hold references are a kind of their own, marked element by element:
// only the reference words of each element are traced, where a conservative scan would take any
// word that looks like a pointer. Such an array carries one word after its elements: the element
// layout as a bitmap descriptor of the boxed value (highest bit the first header word).
#include "Platform/Natrun/NatrunHeapStructArrays.h"

#include "Platform/Natrun/NatrunGc.h"
#include "Platform/Natrun/NatrunMetadata.h"
#include "Platform/Natrun/NatrunObjects.h"
#include "Platform/Natrun/NatrunRuntime.h"

#if NATRUN_COLLECTOR_ADDITIONS
#include "Platform/Natrun/NatrunGcAdditions.h"

namespace natrun
{
namespace
{
constexpr size_t kMaxElementWords = 60;
int s_StructArrayMarkProc = -1;

// Sets the bits of the reference words of a value of `klass` that begins `base` bytes into a boxed
// object; false when a reference is not word-aligned or lies beyond what a bitmap describes.
bool AddReferenceBits(const NatrunClass* klass, size_t base, GC_word* bits)
{
    for (const NatrunClassField* field : klass->fields)
    {
        if ((field->flags & (kNatrunFieldAttributeStatic | kNatrunFieldAttributeLiteral)) != 0)
            continue;
        const size_t position = base + field->offset - kNatrunObjectHeaderSize;
        if (IsReferenceType(field->type))
        {
            if (position % sizeof(void*) != 0 || position / sizeof(void*) >= kMaxElementWords + 2)
                return false;
            *bits |= GC_word(1) << (63 - position / sizeof(void*));
        }
        else if (field->type->code == kNatrunTypeValueType && field->type->klass != nullptr &&
                 field->type->klass->hasReferences && !AddReferenceBits(field->type->klass, position, bits))
        {
            return false;
        }
    }
    return true;
}

// The element descriptor of a one-dimensional array of such values, or 0 when the array is
// allocated for conservative scanning.
GC_word StructArrayDescriptor(const NatrunClass* arrayClass)
{
    const NatrunClass* element = arrayClass->elementClass;
    if (s_StructArrayMarkProc < 0 || arrayClass->rank != 1 || element == nullptr || !element->valueType ||
        !element->hasReferences)
        return 0;
    const size_t bytes = static_cast<size_t>(element->instanceSize) - kNatrunObjectHeaderSize;
    if (bytes == 0 || bytes % sizeof(void*) != 0 || bytes / sizeof(void*) > kMaxElementWords)
        return 0;
    GC_word bits = 0;
    if (!AddReferenceBits(element, kNatrunObjectHeaderSize, &bits))
        return 0;
    return bits | GC_DS_BITMAP;
}

GC_word* StructArrayEnd(NatrunArray* array)
{
    const size_t bytes = static_cast<size_t>(array->klass->elementClass->instanceSize) - kNatrunObjectHeaderSize;
    return reinterpret_cast<GC_word*>(static_cast<char*>(ArrayData(array)) + array->length * bytes);
}

// Called by the collector while it marks; environment 1 continues an array at `address`.
struct GC_ms_entry* MarkStructArray(GC_word* address, struct GC_ms_entry* top, struct GC_ms_entry* limit,
                                    GC_word environment)
{
    NatrunArray* array = reinterpret_cast<NatrunArray*>(environment != 0 ? GC_base(address) : address);
    if (array == nullptr || array->klass == nullptr)
        return top;
    GC_word* end = StructArrayEnd(array);
    GC_word* start = environment != 0 ? address : static_cast<GC_word*>(ArrayData(array));
    const unsigned words =
        static_cast<unsigned>((array->klass->elementClass->instanceSize - kNatrunObjectHeaderSize) / sizeof(void*));
    return GC_gcj_vector_mark_proc(top, limit, *end, start, end, words);
}

} // namespace

void InitializeStructArrayKind()
{
    s_StructArrayMarkProc = static_cast<int>(GC_new_proc(MarkStructArray));
    GC_init_gcj_vector(s_StructArrayMarkProc, reinterpret_cast<void*>(MarkStructArray));
}

void* AllocateStructArray(const NatrunClass* arrayClass, size_t size)
{
    const GC_word descriptor = StructArrayDescriptor(arrayClass);
    if (descriptor == 0)
        return nullptr;
    char* array =
        static_cast<char*>(GC_gcj_vector_malloc(size + sizeof(GC_word), const_cast<NatrunClass*>(arrayClass)));
    if (array != nullptr)
        *reinterpret_cast<GC_word*>(array + size) = descriptor;
    return array;
}
} // namespace natrun
#else
namespace natrun
{
void InitializeStructArrayKind() {}

void* AllocateStructArray(const NatrunClass*, size_t)
{
    return nullptr;
}
} // namespace natrun
#endif
