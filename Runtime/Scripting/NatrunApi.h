#pragma once
// The types of the managed runtime's C interface as the engine sees them: opaque handles, the
// records and callbacks its functions take, and the runtime's fixed numbers the engine relies on
// (object layout, ECMA-335 flags and element-type codes). The functions themselves are listed once
// in NatrunFunctions.h. The runtime (Platform/Natrun) defines the handle types; the engine only
// passes them around.
#include <cstddef>
#include <cstdint>

struct NatrunObject;
struct NatrunString;
struct NatrunArray;
struct NatrunException;
struct NatrunThread;
struct NatrunClass;
struct NatrunMethod;
struct NatrunClassField;
struct NatrunProperty;
struct NatrunEvent;
struct NatrunType;
struct NatrunImage;
struct NatrunAssembly;
struct NatrunDomain;
struct NatrunCustomAttrInfo;
struct NatrunProfiler;
struct NatrunManagedMemorySnapshot;
struct NatrunDebuggerTransport;

// The seven native-memory callbacks, in this order; the runtime keeps the pointer it is given.
struct NatrunMemoryCallbacks
{
    void* (*allocate)(size_t size);
    void* (*alignedAllocate)(size_t size, size_t alignment);
    void (*free)(void* pointer);
    void (*alignedFree)(void* pointer);
    void* (*zeroedAllocate)(size_t count, size_t size);
    void* (*reallocate)(void* pointer, size_t size);
    void* (*alignedReallocate)(void* pointer, size_t size, size_t alignment);
};

// One frame of a managed call stack.
struct NatrunStackFrameInfo
{
    const NatrunMethod* method;
    uintptr_t codeAddress;
};

struct NatrunMethodDebugInfo
{
    const void* codeStart;
    uint32_t codeSize;
    const char* file;
};

// A stretch of the managed heap: `size` bytes from `start`.
struct NatrunHeapChunk
{
    void* start;
    size_t size;
};

typedef void (*NatrunClassCallback)(NatrunClass* klass, void* user);
typedef void (*NatrunTextChunkCallback)(const char* chunk, void* user);
typedef void (*NatrunObjectCallback)(NatrunObject* object, void* user);
typedef void (*NatrunHeapChunkCallback)(const NatrunHeapChunk* chunk, void* user);
typedef void (*NatrunFrameWalkCallback)(const NatrunStackFrameInfo* frame, void* user);
typedef size_t (*NatrunBacktraceCallback)(void** buffer, size_t capacity);
// A strict-barrier runtime reports each allocation before it is used; `kind` is the runtime's
// (0 never scanned, 2 never referenced, 3 scanned by its class's bitmap, others word by word).
typedef void (*NatrunAllocationTracker)(void* start, size_t size, int32_t kind);
typedef void (*NatrunWriteBarrierTracker)(void** slot);
typedef void (*NatrunLivenessRegisterCallback)(NatrunObject** objects, int count, void* user);
typedef void* (*NatrunLivenessReallocateCallback)(void* block, size_t size, void* user);
typedef const char* (*NatrunFindPluginCallback)(const char* name);
typedef void (*NatrunLogCallback)(const char* message);

typedef void (*NatrunProfileShutdownCallback)(NatrunProfiler* profiler);
typedef void (*NatrunProfileMethodCallback)(NatrunProfiler* profiler, const NatrunMethod* method);
typedef void (*NatrunProfileAllocationCallback)(NatrunProfiler* profiler, NatrunObject* object, NatrunClass* klass);
typedef void (*NatrunProfileCollectionCallback)(NatrunProfiler* profiler, int event, int generation);
typedef void (*NatrunProfileHeapResizeCallback)(NatrunProfiler* profiler, int64_t newSize);
typedef void (*NatrunProfileFileIoCallback)(NatrunProfiler* profiler, int kind, int count);
typedef void (*NatrunProfileThreadCallback)(NatrunProfiler* profiler, unsigned long threadId);

// The profiler events that natrun_profiler_set_events switches on.
enum NatrunProfileEvents : int
{
    kNatrunProfileAllocations = 0x80,
    kNatrunProfileCollections = 0x100,
    kNatrunProfileThreads = 0x200,
    kNatrunProfileFileIo = 0x400,
    kNatrunProfileEnterLeave = 0x1000,
};

// Collection events reported to the profiler's collection callback: the collector's own event codes,
// in the order a collection passes them.
enum NatrunCollectionEvent : int
{
    kNatrunCollectionStart = 0,
    kNatrunCollectionEnd = 5,
    kNatrunCollectionPreStopWorld = 6,
    kNatrunCollectionPostStartWorld = 9,
};

// The object layout of this 64-bit runtime.
constexpr int kNatrunObjectHeaderSize = 16;
constexpr int kNatrunArrayBoundsOffset = 16;
constexpr int kNatrunArrayLengthOffset = 24;
constexpr int kNatrunArrayHeaderSize = 32;
constexpr int kNatrunAllocationGranularity = 16;
// The longest string, in UTF-16 code units.
constexpr int32_t kNatrunStringMaxLength = 0x3FFFFFDF;

// Element-type codes of ECMA-335 (II.23.1.16), as natrun_type_get_type returns them.
enum NatrunTypeCode : int
{
    kNatrunTypeEnd = 0x00,
    kNatrunTypeVoid = 0x01,
    kNatrunTypeBoolean = 0x02,
    kNatrunTypeChar = 0x03,
    kNatrunTypeI1 = 0x04,
    kNatrunTypeU1 = 0x05,
    kNatrunTypeI2 = 0x06,
    kNatrunTypeU2 = 0x07,
    kNatrunTypeI4 = 0x08,
    kNatrunTypeU4 = 0x09,
    kNatrunTypeI8 = 0x0a,
    kNatrunTypeU8 = 0x0b,
    kNatrunTypeR4 = 0x0c,
    kNatrunTypeR8 = 0x0d,
    kNatrunTypeString = 0x0e,
    kNatrunTypePointer = 0x0f,
    kNatrunTypeByRef = 0x10,
    kNatrunTypeValueType = 0x11,
    kNatrunTypeClass = 0x12,
    kNatrunTypeVar = 0x13,
    kNatrunTypeArray = 0x14,
    kNatrunTypeGenericInst = 0x15,
    kNatrunTypeTypedByRef = 0x16,
    kNatrunTypeIntPtr = 0x18,
    kNatrunTypeUIntPtr = 0x19,
    kNatrunTypeFunctionPointer = 0x1b,
    kNatrunTypeObject = 0x1c,
    kNatrunTypeSzArray = 0x1d,
    kNatrunTypeMethodVar = 0x1e,
};

// Type attributes of ECMA-335 (II.23.1.15), as natrun_class_get_flags returns them.
enum NatrunTypeAttributes : uint32_t
{
    kNatrunTypeAttributePublic = 0x00000001,
    kNatrunTypeAttributeNestedPublic = 0x00000002,
    kNatrunTypeAttributeSequentialLayout = 0x00000008,
    kNatrunTypeAttributeInterface = 0x00000020,
    kNatrunTypeAttributeAbstract = 0x00000080,
    kNatrunTypeAttributeSealed = 0x00000100,
    kNatrunTypeAttributeSerializable = 0x00002000,
};

// Field attributes of ECMA-335 (II.23.1.5).
enum NatrunFieldAttributes : uint32_t
{
    kNatrunFieldAttributePrivate = 0x0001,
    kNatrunFieldAttributeFamily = 0x0004,
    kNatrunFieldAttributePublic = 0x0006,
    kNatrunFieldAttributeStatic = 0x0010,
    kNatrunFieldAttributeInitOnly = 0x0020,
    kNatrunFieldAttributeLiteral = 0x0040,
    kNatrunFieldAttributeNotSerialized = 0x0080,
};

// Method attributes of ECMA-335 (II.23.1.10).
enum NatrunMethodAttributes : uint32_t
{
    kNatrunMethodAttributePrivate = 0x0001,
    kNatrunMethodAttributePublic = 0x0006,
    kNatrunMethodAttributeStatic = 0x0010,
    kNatrunMethodAttributeVirtual = 0x0040,
    kNatrunMethodAttributeAbstract = 0x0400,
};

// Parameter attributes of ECMA-335 (II.23.1.13), carried by a parameter's type.
enum NatrunParamAttributes : uint32_t
{
    kNatrunParamAttributeIn = 0x0001,
    kNatrunParamAttributeOut = 0x0002,
};
