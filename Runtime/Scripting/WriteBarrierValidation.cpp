#include "Runtime/Scripting/WriteBarrierValidation.h"

#include <execinfo.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Utilities/RuntimeStatic.h"

using namespace NatrunBinding;

namespace
{
constexpr int kStackFrames = 32;
constexpr int kSkippedFrames = 2;
constexpr size_t kObjectHeaderSize = 16;
constexpr size_t kArrayHeaderSize = 32;
constexpr size_t kDetailedOffsetLimit = 4096;
// Element types of the ECMA-335 metadata.
constexpr int kTypePointer = 15;
constexpr int kTypeValueType = 17;
constexpr int kTypeClass = 18;
constexpr int kTypeGenericInstance = 21;
constexpr int kTypeNativeInteger = 24;
constexpr int kTypeSzArray = 29;
constexpr int kTypeObject = 28;
// Nested value types are followed this deep; a layout that recurses further counts as a reference.
constexpr int kMaxDecisionDepth = 16;

struct AllocationInfo
{
    uint64_t size;
    void* frames[kStackFrames];
    int frameCount;
    int32_t kind;
};

template <typename T>
using RuntimeAllocator = stl_allocator<T, kMemScriptingNativeRuntimeId>;
using AllocationMap = std::map<uintptr_t, AllocationInfo, std::greater<uintptr_t>,
                               RuntimeAllocator<std::pair<const uintptr_t, AllocationInfo>>>;
using ReferenceMap = std::unordered_map<void**, void*, std::hash<void**>, std::equal_to<void**>,
                                        RuntimeAllocator<std::pair<void** const, void*>>>;

struct Allocations
{
    explicit Allocations(const MemLabelId& label) : map(RuntimeAllocator<AllocationMap::value_type>(label)) {}
    std::mutex mutex;
    AllocationMap map;
    uintptr_t lowest = UINTPTR_MAX;
    uintptr_t highest = 0;
};

struct References
{
    explicit References(const MemLabelId& label)
        : map(0, std::hash<void**>(), std::equal_to<void**>(), RuntimeAllocator<ReferenceMap::value_type>(label))
    {
    }
    std::mutex mutex;
    ReferenceMap map;
};

RuntimeStatic<Allocations, true> s_Allocations(kMemScriptingNativeRuntimeId, 16);
RuntimeStatic<References, true> s_References(kMemScriptingNativeRuntimeId, 16);
bool s_InstrumentationEnabled = false;

// The recorded allocation that holds the address, or null.
const std::pair<const uintptr_t, AllocationInfo>* AllocationHolding(const AllocationMap& map, uintptr_t address)
{
    // Descending order: the first start not above the address.
    const auto found = map.lower_bound(address);
    if (found == map.end() || found->first + found->second.size <= address)
        return nullptr;
    return &*found;
}

bool IsValidObject(uintptr_t start, const AllocationInfo& info)
{
    if (info.kind == kAllocationKindNeverReferenced || info.size < kObjectHeaderSize)
        return false;
    NatrunClass* klass = natrun_object_get_class(reinterpret_cast<NatrunObject*>(start));
    if (klass == nullptr)
        return false;
    const char* name = natrun_class_get_name(klass);
    return name != nullptr && name[0] != '\0';
}

std::string NameOfClass(NatrunClass* klass)
{
    std::string enclosing;
    for (NatrunClass* outer = natrun_class_get_declaring_type(klass); outer != nullptr;
         outer = natrun_class_get_declaring_type(outer))
        enclosing = std::string(natrun_class_get_name(outer)) + "/" + enclosing;
    return std::string(natrun_class_get_namespace(klass)) + "::" + enclosing + natrun_class_get_name(klass);
}

std::string NameOfObject(uintptr_t start, const AllocationInfo& info)
{
    if (!IsValidObject(start, info))
        return std::string();
    return NameOfClass(natrun_object_get_class(reinterpret_cast<NatrunObject*>(start)));
}

int TypeCodeOf(NatrunClass* klass)
{
    return natrun_type_get_type(natrun_class_get_type(klass));
}

size_t ValueBytes(NatrunClass* klass)
{
    uint32_t alignment = 0;
    const int32_t size = natrun_class_value_size(klass, &alignment);
    return size > 0 ? static_cast<size_t>(size) : sizeof(void*);
}

bool DecideForClass(NatrunClass* klass, size_t offset, int depth);

// The instance field covering the offset, its first and end offset.
NatrunClassField* FieldCovering(NatrunClass* klass, size_t offset, size_t* first)
{
    for (NatrunClass* current = klass; current != nullptr; current = natrun_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (NatrunClassField* field = natrun_class_get_fields(current, &iterator))
        {
            if ((natrun_field_get_flags(field) & kNatrunFieldAttributeStatic) != 0)
                continue;
            const size_t start = natrun_field_get_offset(field);
            const NatrunType* type = natrun_field_get_type(field);
            const bool valueType = natrun_type_get_type(type) == kTypeValueType;
            const size_t bytes = valueType
                                     ? natrun_class_instance_size(natrun_class_from_type(type)) - kObjectHeaderSize
                                     : sizeof(void*);
            if (offset >= start && offset < start + bytes)
            {
                *first = start;
                return field;
            }
        }
    }
    return nullptr;
}

void PrintCandidateFields(NatrunClass* klass)
{
    for (NatrunClass* current = klass; current != nullptr; current = natrun_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (NatrunClassField* field = natrun_class_get_fields(current, &iterator))
        {
            if ((natrun_field_get_flags(field) & kNatrunFieldAttributeStatic) != 0)
                continue;
            NatrunClass* fieldClass = natrun_class_from_type(natrun_field_get_type(field));
            const size_t start = natrun_field_get_offset(field);
            const size_t bytes = natrun_type_get_type(natrun_field_get_type(field)) == kTypeValueType
                                     ? natrun_class_instance_size(fieldClass) - kObjectHeaderSize
                                     : sizeof(void*);
            printf_console("Candidate field: %s %s %zx-%zx\n",
                           fieldClass != nullptr ? natrun_class_get_name(fieldClass) : "", natrun_field_get_name(field),
                           start, start + bytes);
        }
    }
}

bool DecideForFields(NatrunClass* klass, size_t offset, int depth)
{
    size_t first = 0;
    if (NatrunClassField* field = FieldCovering(klass, offset, &first))
    {
        const NatrunType* type = natrun_field_get_type(field);
        NatrunClass* fieldClass = natrun_class_from_type(type);
        const int code = natrun_type_get_type(type);
        if ((code == kTypeValueType || code == kTypePointer) && fieldClass != nullptr)
            return DecideForClass(fieldClass, offset - first + kObjectHeaderSize, depth + 1);
        printf_console("Field: %s %s\n", fieldClass != nullptr ? natrun_class_get_name(fieldClass) : "",
                       natrun_field_get_name(field));
        return true;
    }
    printf_console("Can't figure out what is at offset %zx of %s.\n", offset, natrun_class_get_name(klass));
    PrintCandidateFields(klass);
    if (!natrun_class_is_valuetype(klass))
        return true;
    const size_t element = ValueBytes(klass);
    if (offset < kArrayHeaderSize)
        return true;
    return DecideForClass(klass, (offset - kArrayHeaderSize) % element + kObjectHeaderSize, depth + 1);
}

bool DecideForClass(NatrunClass* klass, size_t offset, int depth)
{
    if (depth > kMaxDecisionDepth)
        return true;
    const int code = TypeCodeOf(klass);
    if ((code >= 1 && code <= 15) || code == kTypeNativeInteger)
        return false;
    switch (code)
    {
        case kTypeValueType:
        case kTypeClass:
        case kTypeGenericInstance:
        case kTypeObject:
            return DecideForFields(klass, offset, depth);
        case kTypeSzArray:
        {
            NatrunClass* element = natrun_class_get_element_class(klass);
            if (element == nullptr || !natrun_class_is_valuetype(element))
                return true;
            if (offset < kArrayHeaderSize)
                return false;
            return DecideForClass(element, (offset - kArrayHeaderSize) % ValueBytes(element) + kObjectHeaderSize,
                                  depth + 1);
        }
        default:
            ErrorString("Unknown scripting type.\n");
            return false;
    }
}

bool ShouldTreatAsReference(uintptr_t start, const AllocationInfo& info, uintptr_t slot)
{
    if (!IsValidObject(start, info))
        return true;
    return DecideForClass(natrun_object_get_class(reinterpret_cast<NatrunObject*>(start)), slot - start, 0);
}

std::string StackTraceText(const AllocationInfo& info)
{
    if (info.frameCount <= 0)
        return "n/a";
    std::string text;
    char** symbols = backtrace_symbols(info.frames, info.frameCount);
    for (int i = 0; i < info.frameCount; ++i)
    {
        text += symbols != nullptr ? symbols[i] : "?";
        text += '\n';
    }
    std::free(symbols);
    return text;
}

void LogDetails(uintptr_t start, const AllocationInfo& info, uintptr_t slot,
                const std::pair<const uintptr_t, AllocationInfo>& target)
{
    const size_t offset = slot - start;
    if (offset >= kDetailedOffsetLimit)
        return;
    printf_console("In object %p (%s) with size %zx at offset %zx, allocated at \n%s\n", reinterpret_cast<void*>(start),
                   NameOfObject(start, info).c_str(), static_cast<size_t>(info.size), offset,
                   StackTraceText(info).c_str());
    printf_console("Points to object %p of type (%s)\n", reinterpret_cast<void*>(target.first),
                   NameOfObject(target.first, target.second).c_str());
}

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Formatted(const char* format, ...)
{
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

// Kind 3 objects are scanned where their class's bitmap says; the bitmap is the class's reference
// words as a collector bitmap descriptor (highest bit the first word, tag 01), absent for classes of
// more words than a descriptor holds.
uint64_t ClassDescriptor(uintptr_t start)
{
    NatrunClass* klass = natrun_object_get_class(reinterpret_cast<NatrunObject*>(start));
    if (klass == nullptr)
        return 0;
    const size_t entries = natrun_class_get_bitmap_size(klass);
    if (entries != 1 || natrun_class_instance_size(klass) > 62 * 8)
        return 0;
    size_t bitmap = 0;
    natrun_class_get_bitmap(klass, &bitmap);
    uint64_t descriptor = 1;
    for (int word = 0; word < 62; ++word)
    {
        if ((bitmap >> word) & 1)
            descriptor |= uint64_t(1) << (63 - word);
    }
    return descriptor;
}
} // namespace

void SetupGCInstrumentation()
{
    natrun_gc_set_external_allocation_tracker(TrackAllocation);
    natrun_gc_set_external_wbarrier_tracker(TrackWBarrier);
    s_InstrumentationEnabled = true;
}

bool GCInstrumentationIsEnabled()
{
    return s_InstrumentationEnabled;
}

void TrackAllocation(void* start, size_t size, int32_t kind)
{
    Allocations& allocations = *s_Allocations;
    std::lock_guard<std::mutex> lock(allocations.mutex);
    const uintptr_t address = reinterpret_cast<uintptr_t>(start);
    AllocationInfo& info = allocations.map[address];
    info.size = size;
    info.kind = kind;
    void* frames[kStackFrames + kSkippedFrames];
    const int captured = backtrace(frames, kStackFrames + kSkippedFrames);
    info.frameCount = captured > kSkippedFrames ? captured - kSkippedFrames : 0;
    std::memcpy(info.frames, frames + kSkippedFrames, sizeof(void*) * info.frameCount);
    std::memset(start, 0, size);
    if (address < allocations.lowest)
        allocations.lowest = address;
    if (address + size > allocations.highest)
        allocations.highest = address + size;
}

void TrackWBarrier(void** slot)
{
    References& references = *s_References;
    std::lock_guard<std::mutex> lock(references.mutex);
    references.map[slot] = *slot;
}

void VerifyHeapIfNeeded()
{
    if (!s_InstrumentationEnabled)
        return;
    Allocations& allocations = *s_Allocations;
    References& references = *s_References;
    std::lock_guard<std::mutex> allocationLock(allocations.mutex);
    std::lock_guard<std::mutex> referenceLock(references.mutex);

    std::string report = "##otp:{\"type\":\"WriteBarriers\",\"missingBarriers\":[";
    bool first = true;
    auto addFinding = [&](const std::string& finding)
    {
        report += first ? "\"" : ",\"";
        report += finding;
        report += '"';
        first = false;
    };
    // The count is a size: "%d" would take it for an int.
    printf_console("Verifying heap from %llx to %llx with %zu allocations.\n",
                   static_cast<unsigned long long>(allocations.lowest),
                   static_cast<unsigned long long>(allocations.highest), allocations.map.size());
    size_t count = 0;
    for (const auto& entry : allocations.map)
    {
        if (count % 1000 == 0)
            printf_console("checking #%zu\n", count);
        ++count;
        const uintptr_t start = entry.first;
        const AllocationInfo& info = entry.second;
        if (info.kind == kAllocationKindNeverScanned)
            continue;
        const uint64_t descriptor = info.kind == kAllocationKindClassBitmap ? ClassDescriptor(start) : 0;
        const bool hasBitmap = (descriptor & 3) == 1;
        for (size_t offset = kObjectHeaderSize; offset + sizeof(void*) <= info.size; offset += sizeof(void*))
        {
            const size_t word = offset / sizeof(void*);
            if (hasBitmap && (word >= 62 || ((descriptor >> (63 - word)) & 1) == 0))
                continue;
            void** slot = reinterpret_cast<void**>(start + offset);
            void* value = *slot;
            const uintptr_t address = reinterpret_cast<uintptr_t>(value);
            if (address < allocations.lowest || address >= allocations.highest)
                continue;
            const auto* target = AllocationHolding(allocations.map, address);
            if (target == nullptr || target->first == start || target->second.kind == kAllocationKindNeverReferenced)
                continue;
            const auto tracked = references.map.find(slot);
            if (tracked == references.map.end())
            {
                if (!ShouldTreatAsReference(start, info, reinterpret_cast<uintptr_t>(slot)))
                    continue;
                addFinding(Formatted("%p looks like a reference to %p, but was not found in tracked references",
                                     static_cast<void*>(slot), value));
                printf_console("%p looks like a reference to %p, but was not found in tracked references\n",
                               static_cast<void*>(slot), value);
                LogDetails(start, info, reinterpret_cast<uintptr_t>(slot), *target);
            }
            else if (tracked->second != value)
            {
                if (!ShouldTreatAsReference(start, info, reinterpret_cast<uintptr_t>(slot)))
                    continue;
                addFinding(Formatted("%p does not match tracked value (%p!=%p).", static_cast<void*>(slot),
                                     tracked->second, value));
                printf_console("%p does not match tracked value (%p!=%p).\n", static_cast<void*>(slot), tracked->second,
                               value);
                LogDetails(start, info, reinterpret_cast<uintptr_t>(slot), *target);
            }
        }
    }
    report += "]}";
    allocations.map.clear();
    allocations.lowest = UINTPTR_MAX;
    allocations.highest = 0;
    references.map.clear();
    LogString(report.c_str());
}
