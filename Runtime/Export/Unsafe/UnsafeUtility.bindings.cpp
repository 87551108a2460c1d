#include "Runtime/Export/Unsafe/UnsafeUtility.bindings.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/LeakDetection.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Unsafe/ManagedTempMemScope.h"
#include "Runtime/Interfaces/IDSPGraph.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
constexpr const char* kUnsafeUtilitySource = "./Runtime/Export/Unsafe/UnsafeUtility.bindings";

MemLabelId* g_UnsafeUtilityMallocLabel = nullptr;

void CreateUnsafeUtilityMallocLabel(void*)
{
    // The label object itself is the root that Persistent memory is charged to.
    MemLabelId* label = OXLEN_NEW_AUTOLABEL(MemLabelId, kMemNativeArray, "UnsafeUtility", "Malloc(Persistent)");
    *label = MemLabelId(kMemNativeArrayId, get_root_reference(label, kMemNativeArray));
    g_UnsafeUtilityMallocLabel = label;
}

void DestroyUnsafeUtilityMallocLabel(void*)
{
    OXLEN_DELETE(g_UnsafeUtilityMallocLabel, kMemNativeArray);
    g_UnsafeUtilityMallocLabel = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_UnsafeUtilityMallocLabelRecord(CreateUnsafeUtilityMallocLabel,
                                                                     DestroyUnsafeUtilityMallocLabel, 1000);

profiling::Marker s_MallocMarker(profiling::kProfilerCategoryMemory, "UnsafeUtility.Malloc", 0);
profiling::Marker s_FreeMarker(profiling::kProfilerCategoryMemory, "UnsafeUtility.Free", 0);

bool IsTrackedAllocator(int32_t allocator)
{
    return allocator == NativeCollection::kTempJob || allocator == NativeCollection::kPersistent;
}
} // namespace

namespace UnsafeUtility
{
const MemLabelId& GetMallocLabel()
{
    return g_UnsafeUtilityMallocLabel != nullptr ? *g_UnsafeUtilityMallocLabel : kMemNativeArray;
}

void* Malloc(int64_t size, int32_t alignment, int32_t allocator, ScriptingExceptionPtr* exception)
{
    const size_t bytes = static_cast<size_t>(size);
    const size_t align = alignment <= 0 ? 16 : static_cast<size_t>(alignment);
    switch (allocator)
    {
        case NativeCollection::kTemp:
            return ManagedTempMemScope::Allocate(bytes, align);
        case NativeCollection::kTempJob:
            return OXLEN_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, align);
        case NativeCollection::kPersistent:
        {
            ProfilerMarkerScope sample(s_MallocMarker);
            return OXLEN_MALLOC_ALIGNED(GetMallocLabel(), bytes, align);
        }
        case NativeCollection::kAudioKernel:
        {
            ProfilerMarkerScope sample(s_MallocMarker);
            IDSPGraph* graph = GetIDSPGraph();
            if (graph == nullptr)
            {
                DebugStringToFile("DSPGraph module is not loaded", kUnsafeUtilitySource, 146, -1, kLogModeError);
                return nullptr;
            }
            void* memory = graph->AllocateArray(bytes);
            if (memory == nullptr)
                *exception =
                    Scripting::CreateInvalidOperationException("Invalid context for allocating audio kernel memory");
            return memory;
        }
        default:
            return nullptr;
    }
}

void Free(void* pointer, int32_t allocator, ScriptingExceptionPtr* exception)
{
    switch (allocator)
    {
        case NativeCollection::kAudioKernel:
        {
            ProfilerMarkerScope sample(s_FreeMarker);
            IDSPGraph* graph = GetIDSPGraph();
            if (graph == nullptr)
                DebugStringToFile("DSPGraph module is no longer loaded", kUnsafeUtilitySource, 194, -1, kLogModeError);
            else if (!graph->FreeArray(pointer))
                *exception =
                    Scripting::CreateInvalidOperationException("Invalid context for freeing audio kernel memory");
            break;
        }
        case NativeCollection::kPersistent:
        {
            ProfilerMarkerScope sample(s_FreeMarker);
            OXLEN_FREE(GetMallocLabel(), pointer);
            break;
        }
        case NativeCollection::kTempJob:
            OXLEN_FREE(kMemTempJobAlloc, pointer);
            break;
        default:
            break;
    }
}
} // namespace UnsafeUtility

namespace
{
using ObjectArg = ScriptingBackendNativeObjectPtrOpaque*;

// The null checks of the memory operations: the parameter whose pointer is null while bytes are
// touched; negative lengths are refused before that.
bool CheckRange(int64_t size, const void* first, const char* firstName, const void* second, const char* secondName,
                ScriptingExceptionPtr* exception)
{
    if (size < 0)
        *exception = Scripting::CreateArgumentException("The size must not be negative, but is %lld.",
                                                        static_cast<long long>(size));
    else if (size > 0 && first == nullptr)
        *exception = Scripting::CreateArgumentNullException(firstName);
    else if (size > 0 && second == nullptr && secondName != nullptr)
        *exception = Scripting::CreateArgumentNullException(secondName);
    return !exception->IsSet();
}

// static int UnsafeUtility.GetFieldOffsetInStruct(FieldInfo field), GetFieldOffsetInClass
int32_t UnsafeUtility_CUSTOM_GetFieldOffsetInStruct(ObjectArg field)
{
    return static_cast<int32_t>(
               scripting_field_get_offset(scripting_field_from_reflectionfieldinstance(ScriptingObjectPtr(field)))) -
           scripting_object_header_size();
}

int32_t UnsafeUtility_CUSTOM_GetFieldOffsetInClass(ObjectArg field)
{
    return static_cast<int32_t>(
        scripting_field_get_offset(scripting_field_from_reflectionfieldinstance(ScriptingObjectPtr(field))));
}

// Pins the object with a strong handle whose runtime value goes to `handle`.
char* PinObject(ObjectArg object, uint64_t* handle)
{
    ScriptingGCHandle pin;
    pin.Acquire(ScriptingObjectPtr(object), GCHANDLE_STRONG);
    *handle = ScriptingGCHandle::ToScriptingBackendNativeGCHandle(pin);
    return reinterpret_cast<char*>(object);
}

// static void* UnsafeUtility.PinSystemArrayAndGetAddress(object target, out ulong gcHandle)
void* UnsafeUtility_CUSTOM_PinSystemArrayAndGetAddress(ObjectArg array, uint64_t* handle)
{
    return PinObject(array, handle) + scripting_array_object_header_size();
}

// static void* UnsafeUtility.PinSystemObjectAndGetAddress(object target, out ulong gcHandle)
void* UnsafeUtility_CUSTOM_PinSystemObjectAndGetAddress(ObjectArg object, uint64_t* handle)
{
    return PinObject(object, handle);
}

// static void UnsafeUtility.ReleaseGCObject(ulong gcHandle)
void UnsafeUtility_CUSTOM_ReleaseGCObject(uint64_t handle)
{
    ScriptingGCHandle pin;
    pin.FromScriptingBackendNativeGCHandle(handle);
    pin.Release();
}

// static void UnsafeUtility.CopyObjectAddressToPtr(object target, void* dstPtr)
void UnsafeUtility_CUSTOM_CopyObjectAddressToPtr(ObjectArg object, void* destination)
{
    ScriptingExceptionPtr exception;
    if (destination == nullptr)
        exception = Scripting::CreateArgumentNullException("dstPtr");
    else
        scripting_gc_wbarrier_set_field(ScriptingObjectPtr(), static_cast<void**>(destination),
                                        ScriptingObjectPtr(object));
    RaiseIfSet(exception);
}

// static int UnsafeUtility.CheckForLeaks(), ForgiveLeaks()
int32_t UnsafeUtility_CUSTOM_CheckForLeaks()
{
    return static_cast<int32_t>(LeakDetection::CheckForLeaks());
}

int32_t UnsafeUtility_CUSTOM_ForgiveLeaks()
{
    return static_cast<int32_t>(LeakDetection::ForgiveLeaks());
}

// static NativeLeakDetectionMode UnsafeUtility.GetLeakDetectionMode(), SetLeakDetectionMode(mode)
int32_t UnsafeUtility_CUSTOM_GetLeakDetectionMode()
{
    return LeakDetection::GetMode();
}

void UnsafeUtility_CUSTOM_SetLeakDetectionMode(int32_t mode)
{
    LeakDetection::SetMode(static_cast<NativeCollection::NativeLeakDetectionMode>(mode));
}

// static int UnsafeUtility.LeakRecord(IntPtr handle, LeakCategory category, int callstacksToSkip)
int32_t UnsafeUtility_CUSTOM_LeakRecord(void* pointer, int32_t category, int32_t framesToSkip)
{
    return LeakDetection::Record(pointer, static_cast<NativeCollection::LeakCategory>(category), framesToSkip);
}

// static int UnsafeUtility.LeakErase(IntPtr handle, LeakCategory category)
int32_t UnsafeUtility_CUSTOM_LeakErase(void* pointer, int32_t category)
{
    return LeakDetection::Erase(pointer, static_cast<NativeCollection::LeakCategory>(category));
}

// static void* UnsafeUtility.MallocTracked(long size, int alignment, Allocator allocator, int callstacksToSkip)
void* UnsafeUtility_CUSTOM_MallocTracked(int64_t size, int32_t alignment, int32_t allocator, int32_t framesToSkip)
{
    ScriptingExceptionPtr exception;
    void* memory = UnsafeUtility::Malloc(size, alignment, allocator, &exception);
    if (IsTrackedAllocator(allocator))
        LeakDetection::Record(memory, LeakDetection::AllocatorToLeakCategory(allocator), framesToSkip + 1);
    RaiseIfSet(exception);
    return memory;
}

// static void UnsafeUtility.FreeTracked(void* memory, Allocator allocator)
void UnsafeUtility_CUSTOM_FreeTracked(void* pointer, int32_t allocator)
{
    ScriptingExceptionPtr exception;
    if (IsTrackedAllocator(allocator))
        LeakDetection::Erase(pointer, LeakDetection::AllocatorToLeakCategory(allocator));
    UnsafeUtility::Free(pointer, allocator, &exception);
    RaiseIfSet(exception);
}

// static void* UnsafeUtility.Malloc(long size, int alignment, Allocator allocator)
void* UnsafeUtility_CUSTOM_Malloc(int64_t size, int32_t alignment, int32_t allocator)
{
    ScriptingExceptionPtr exception;
    void* memory = UnsafeUtility::Malloc(size, alignment, allocator, &exception);
    RaiseIfSet(exception);
    return memory;
}

// static void UnsafeUtility.Free(void* memory, Allocator allocator)
void UnsafeUtility_CUSTOM_Free(void* pointer, int32_t allocator)
{
    ScriptingExceptionPtr exception;
    UnsafeUtility::Free(pointer, allocator, &exception);
    RaiseIfSet(exception);
}

// static void UnsafeUtility.MemCpy(void* destination, void* source, long size)
void UnsafeUtility_CUSTOM_MemCpy(void* destination, const void* source, int64_t size)
{
    ScriptingExceptionPtr exception;
    if (CheckRange(size, destination, "destination", source, "source", &exception) && size > 0)
        memcpy(destination, source, static_cast<size_t>(size));
    RaiseIfSet(exception);
}

// static void UnsafeUtility.MemMove(void* destination, void* source, long size)
void UnsafeUtility_CUSTOM_MemMove(void* destination, const void* source, int64_t size)
{
    ScriptingExceptionPtr exception;
    if (CheckRange(size, destination, "destination", source, "source", &exception) && size > 0)
        memmove(destination, source, static_cast<size_t>(size));
    RaiseIfSet(exception);
}

// static void UnsafeUtility.MemSet(void* destination, byte value, long size)
void UnsafeUtility_CUSTOM_MemSet(void* destination, uint8_t value, int64_t size)
{
    ScriptingExceptionPtr exception;
    if (CheckRange(size, destination, "destination", nullptr, nullptr, &exception) && size > 0)
        memset(destination, value, static_cast<size_t>(size));
    RaiseIfSet(exception);
}

// static int UnsafeUtility.MemCmp(void* ptr1, void* ptr2, long size)
int32_t UnsafeUtility_CUSTOM_MemCmp(const void* first, const void* second, int64_t size)
{
    ScriptingExceptionPtr exception;
    int32_t result = 0;
    if (CheckRange(size, first, "ptr1", second, "ptr2", &exception) && size > 0)
        result = memcmp(first, second, static_cast<size_t>(size));
    RaiseIfSet(exception);
    return result;
}

// static void UnsafeUtility.MemCpyReplicate(void* destination, void* source, int size, int count)
void UnsafeUtility_CUSTOM_MemCpyReplicate(void* destination, const void* source, int32_t size, int32_t count)
{
    ScriptingExceptionPtr exception;
    if (count < 0)
        exception = Scripting::CreateArgumentException("The count must not be negative, but is %d.", count);
    else if (count > 0 && CheckRange(size, destination, "destination", source, "source", &exception) && size > 0)
    {
        char* bytes = static_cast<char*>(destination);
        memcpy(bytes, source, static_cast<size_t>(size));
        // Doubling copies from the start of the destination, capped once a chunk reaches 1 KiB.
        const size_t total = static_cast<size_t>(size) * static_cast<size_t>(count);
        size_t done = static_cast<size_t>(size);
        size_t chunk = static_cast<size_t>(size);
        while (done < total)
        {
            const size_t copy = std::min(chunk, total - done);
            memcpy(bytes + done, bytes, copy);
            done += copy;
            if (chunk < 1024)
                chunk *= 2;
        }
    }
    RaiseIfSet(exception);
}

// static void UnsafeUtility.MemCpyStride(void* destination, int destinationStride, void* source, int sourceStride,
//                                        int elementSize, int count)
void UnsafeUtility_CUSTOM_MemCpyStride(void* destination, int32_t destinationStride, const void* source,
                                       int32_t sourceStride, int32_t elementSize, int32_t count)
{
    ScriptingExceptionPtr exception;
    if (count < 0 || elementSize < 0)
        exception = Scripting::CreateArgumentException("The element size and count must not be negative, but are "
                                                       "%d and %d.",
                                                       elementSize, count);
    else if (count > 0 && CheckRange(elementSize, destination, "destination", source, "source", &exception) &&
             elementSize > 0)
    {
        if (destinationStride == elementSize && sourceStride == elementSize)
            memcpy(destination, source, static_cast<size_t>(elementSize) * static_cast<size_t>(count));
        else
        {
            char* to = static_cast<char*>(destination);
            const char* from = static_cast<const char*>(source);
            for (int32_t i = 0; i < count; ++i, to += destinationStride, from += sourceStride)
                memcpy(to, from, static_cast<size_t>(elementSize));
        }
    }
    RaiseIfSet(exception);
}

ScriptingTypePtr TypeOf(ObjectArg typeObject)
{
    return scripting_class_get_type(scripting_class_from_systemtypeinstance(typeObject));
}

// static int UnsafeUtility.SizeOf(Type type)
int32_t UnsafeUtility_CUSTOM_SizeOf(ObjectArg typeObject)
{
    return static_cast<int32_t>(scripting_type_object_get_blittable_struct_sizeof(typeObject));
}

// static bool UnsafeUtility.IsBlittable(Type type), IsUnmanaged, IsValidNativeContainerElementType
unsigned char UnsafeUtility_CUSTOM_IsBlittable(ObjectArg typeObject)
{
    return scripting_class_is_blittable(scripting_class_from_systemtypeinstance(typeObject)) ? 1 : 0;
}

unsigned char UnsafeUtility_CUSTOM_IsUnmanaged(ObjectArg typeObject)
{
    return Scripting::IsUnmanaged(TypeOf(typeObject)) ? 1 : 0;
}

unsigned char UnsafeUtility_CUSTOM_IsValidNativeContainerElementType(ObjectArg typeObject)
{
    return Scripting::IsValidNativeContainerElementType(TypeOf(typeObject)) ? 1 : 0;
}

// static int UnsafeUtility.GetScriptingTypeFlags(Type type)
int32_t UnsafeUtility_CUSTOM_GetScriptingTypeFlags(ObjectArg typeObject)
{
    return Scripting::GetScriptingTypeFlags(TypeOf(typeObject));
}

// static void UnsafeUtility.LogError(string msg, string filename, int linenumber)
void UnsafeUtility_CUSTOM_LogError(ScriptingBackendNativeStringPtrOpaque* message_,
                                   ScriptingBackendNativeStringPtrOpaque* file_, int32_t line)
{
    Marshalling::StringMarshaller message(message_);
    Marshalling::StringMarshaller file(file_);
    DebugStringToFile(message.GetString().c_str(), file.GetString().c_str(), line, -1, 0x40100);
}

#define OXLEN_UNSAFE_UTILITY_CALL(member)                                                                              \
    OXLEN_INTERNAL_CALL("Oxlen.Collections.LowLevel.Unsafe.UnsafeUtility::" #member, UnsafeUtility_CUSTOM_##member)

const InternalCallEntry kUnsafeUtilityBindings[] = {
    OXLEN_UNSAFE_UTILITY_CALL(GetFieldOffsetInStruct),
    OXLEN_UNSAFE_UTILITY_CALL(GetFieldOffsetInClass),
    OXLEN_UNSAFE_UTILITY_CALL(PinSystemArrayAndGetAddress),
    OXLEN_UNSAFE_UTILITY_CALL(PinSystemObjectAndGetAddress),
    OXLEN_UNSAFE_UTILITY_CALL(ReleaseGCObject),
    OXLEN_UNSAFE_UTILITY_CALL(CopyObjectAddressToPtr),
    OXLEN_UNSAFE_UTILITY_CALL(CheckForLeaks),
    OXLEN_UNSAFE_UTILITY_CALL(ForgiveLeaks),
    OXLEN_UNSAFE_UTILITY_CALL(GetLeakDetectionMode),
    OXLEN_UNSAFE_UTILITY_CALL(SetLeakDetectionMode),
    OXLEN_UNSAFE_UTILITY_CALL(LeakRecord),
    OXLEN_UNSAFE_UTILITY_CALL(LeakErase),
    OXLEN_UNSAFE_UTILITY_CALL(MallocTracked),
    OXLEN_UNSAFE_UTILITY_CALL(FreeTracked),
    OXLEN_UNSAFE_UTILITY_CALL(Malloc),
    OXLEN_UNSAFE_UTILITY_CALL(Free),
    OXLEN_UNSAFE_UTILITY_CALL(MemCpy),
    OXLEN_UNSAFE_UTILITY_CALL(MemCpyReplicate),
    OXLEN_UNSAFE_UTILITY_CALL(MemCpyStride),
    OXLEN_UNSAFE_UTILITY_CALL(MemMove),
    OXLEN_UNSAFE_UTILITY_CALL(MemSet),
    OXLEN_UNSAFE_UTILITY_CALL(MemCmp),
    OXLEN_UNSAFE_UTILITY_CALL(SizeOf),
    OXLEN_UNSAFE_UTILITY_CALL(IsBlittable),
    OXLEN_UNSAFE_UTILITY_CALL(IsUnmanaged),
    OXLEN_UNSAFE_UTILITY_CALL(IsValidNativeContainerElementType),
    OXLEN_UNSAFE_UTILITY_CALL(GetScriptingTypeFlags),
    OXLEN_UNSAFE_UTILITY_CALL(LogError),
};
#undef OXLEN_UNSAFE_UTILITY_CALL
} // namespace

InternalCallTable GetUnsafeUtilityBindings()
{
    return MakeInternalCallTable(kUnsafeUtilityBindings);
}
