#pragma once
// The layouts of managed objects in the collected heap. The engine reads several of them directly
// (object header, array length and elements, string characters, the cached pointer of engine
// objects), so each offset it relies on is fixed here with a static_assert.
#include <cstddef>
#include <cstdint>

#include "Runtime/Scripting/NatrunApi.h"

struct NatrunMonitor;
namespace natrun
{
struct ThreadState;
}

// The managed types derive from the header, which makes them non-standard-layout for offsetof;
// with single, non-virtual inheritance GCC lays them out as the asserts state.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

struct NatrunObject
{
    NatrunClass* klass;
    // Created on the first lock of the object.
    NatrunMonitor* monitor;
};
static_assert(sizeof(NatrunObject) == kNatrunObjectHeaderSize);

// One dimension of a multi-dimensional array.
struct NatrunArrayBounds
{
    uintptr_t length;
    intptr_t lowerBound;
};

struct NatrunArray : NatrunObject
{
    // Null for a one-dimensional array; otherwise one entry per dimension, inside this object.
    NatrunArrayBounds* bounds;
    // Elements in all dimensions.
    uintptr_t length;
};
static_assert(offsetof(NatrunArray, bounds) == kNatrunArrayBoundsOffset);
static_assert(offsetof(NatrunArray, length) == kNatrunArrayLengthOffset);
static_assert(sizeof(NatrunArray) == kNatrunArrayHeaderSize);

// UTF-16 code units follow the length, with a terminating zero unit.
struct NatrunString : NatrunObject
{
    int32_t length;
    uint16_t chars[1];
};
static_assert(offsetof(NatrunString, length) == 16 && offsetof(NatrunString, chars) == 20);
constexpr size_t kNatrunStringCharsOffset = 20;

// System.Exception.
struct NatrunException : NatrunObject
{
    NatrunString* message;
    NatrunException* innerException;
    NatrunString* stackTrace;
    // Used by ArgumentException and its subclasses.
    NatrunString* parameterName;
    // IntPtr[]: the native return addresses where the exception was raised.
    NatrunArray* nativeFrames;
};
static_assert(offsetof(NatrunException, message) == 16);

// System.Threading.Thread: the managed side of an attached thread.
struct NatrunThread : NatrunObject
{
    natrun::ThreadState* state;
    int64_t managedId;
};
static_assert(offsetof(NatrunThread, state) == 16);

// System.RuntimeType: the managed object of a type.
struct NatrunTypeObject : NatrunObject
{
    const NatrunType* type;
};
static_assert(offsetof(NatrunTypeObject, type) == 16);

// System.Reflection.RuntimeFieldInfo: the field's class and the field.
struct NatrunFieldObject : NatrunObject
{
    NatrunClass* reflectedClass;
    NatrunClassField* field;
};
static_assert(offsetof(NatrunFieldObject, field) == 24);

// System.Reflection.RuntimeMethodInfo.
struct NatrunMethodObject : NatrunObject
{
    NatrunClass* reflectedClass;
    const NatrunMethod* method;
};
static_assert(offsetof(NatrunMethodObject, method) == 24);

// OxlenEngine.Object: the managed wrapper of an engine object, its native pointer first.
struct NatrunEngineObject : NatrunObject
{
    void* cachedPtr;
};
static_assert(offsetof(NatrunEngineObject, cachedPtr) == 16);

// System.Collections.Generic.List`1 of any element type.
struct NatrunList : NatrunObject
{
    NatrunArray* items;
    int32_t size;
    int32_t version;
};
static_assert(offsetof(NatrunList, items) == 16 && offsetof(NatrunList, size) == 24);

#pragma GCC diagnostic pop

namespace natrun
{
inline void* ArrayData(NatrunArray* array)
{
    return reinterpret_cast<char*>(array) + kNatrunArrayHeaderSize;
}
} // namespace natrun
