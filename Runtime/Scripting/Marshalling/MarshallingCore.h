#pragma once
// The pieces every conversion between the managed and the native form of a value shares: the kinds
// of managed array elements and struct fields that are references, the managed class of an element
// or mirror type, the write-barrier store of a managed reference, and the element converter that
// Marshal (managed to native) and Unmarshal (native to managed) use.
//
// A managed value type `T` has a native mirror named with two trailing underscores (`Vector3__`): a
// plain record with the managed declaration's fields, widths and alignment, so that it can be read
// and written in place. A mirror names its managed class with three constants, kAssembly,
// kNamespace and kName ("OxlenEngine.CoreModule.dll", "OxlenEngine", "Vector3").
//
// Converter<Managed, Native> copies bit for bit by default (the two must then have one size); the
// owner of a type that needs field-by-field conversion specialises it with
//   static void Marshal(Native& out, const Managed& in, ScriptingExceptionPtr* exception);
//   static void Unmarshal(Managed& out, const Native& in);
// where Unmarshal writes into managed memory and so stores references with StoreReference.
#include <cstring>
#include <type_traits>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace Marshalling
{
// Array elements that are managed references: a wrapper of the engine object type T; any managed
// object, kept opaque; a managed object that owns a native T* in its first field.
template <typename T>
struct OxlenObjectArrayElement
{
    ScriptingObjectPtr reference;
};
struct ManagedObjectArrayElement
{
    ScriptingObjectPtr reference;
};
template <typename T>
struct IntPtrObjectArrayElement
{
    ScriptingObjectPtr reference;
};

// Struct fields that are references: a managed string, a wrapper of the engine object type T.
using StringStructField = ScriptingStringPtr;
template <typename T>
struct OxlenObjectStructField
{
    ScriptingObjectPtr reference;
};

static_assert(sizeof(OxlenObjectArrayElement<Object>) == sizeof(void*));
static_assert(sizeof(StringStructField) == sizeof(void*));

// Stores a managed reference into managed memory or a marshaller's member.
inline void StoreReference(ScriptingObjectPtr& slot, ScriptingObjectPtr value)
{
    scripting_gc_wbarrier_set_field(nullptr, slot.GetSlot(), value);
}
inline void StoreReference(ScriptingStringPtr& slot, ScriptingStringPtr value)
{
    scripting_gc_wbarrier_set_field(nullptr, slot.GetSlot(), value.ToScriptingObject());
}
inline void StoreReference(ScriptingArrayPtr& slot, ScriptingArrayPtr value)
{
    scripting_gc_wbarrier_set_field(nullptr, slot.GetSlot(), ScriptingObjectPtr(value.GetBackendPointer()));
}

// The native object behind a wrapper when it is a T, else null.
template <typename T>
T* CachedObjectOfType(ScriptingObjectPtr wrapper)
{
    Object* object = Scripting::GetCachedPtrFromScriptingWrapper(wrapper);
    return object != nullptr && object->IsDerivedFrom<T>() ? static_cast<T*>(object) : nullptr;
}

// The wrapper of the object an id names: id 0 gives null; an object that is not loaded is loaded;
// one that cannot be had gives null.
template <typename T>
ScriptingObjectPtr WrapperOf(const PPtr<T>& object)
{
    return object.GetInstanceID() == 0 ? ScriptingObjectPtr() : Scripting::ScriptingWrapperFor(static_cast<T*>(object));
}

// The managed class of an element or mirror type.
template <typename Managed>
struct ManagedClassOf
{
    static ScriptingClassPtr Get() { return RequireType(Managed::kAssembly, Managed::kNamespace, Managed::kName); }
};

#define OXLEN_MARSHALLING_COMMON_CLASS(Type, entry)                                                                    \
    template <>                                                                                                        \
    struct ManagedClassOf<Type>                                                                                        \
    {                                                                                                                  \
        static ScriptingClassPtr Get() { return GetCommonScriptingClasses().entry; }                                   \
    };
OXLEN_MARSHALLING_COMMON_CLASS(bool, boolean)
OXLEN_MARSHALLING_COMMON_CLASS(unsigned char, byte)
OXLEN_MARSHALLING_COMMON_CLASS(signed char, sByte)
OXLEN_MARSHALLING_COMMON_CLASS(short, int16)
OXLEN_MARSHALLING_COMMON_CLASS(unsigned short, uInt16)
OXLEN_MARSHALLING_COMMON_CLASS(int, int32)
OXLEN_MARSHALLING_COMMON_CLASS(unsigned int, uInt32)
OXLEN_MARSHALLING_COMMON_CLASS(long long, int64)
OXLEN_MARSHALLING_COMMON_CLASS(unsigned long long, uInt64)
OXLEN_MARSHALLING_COMMON_CLASS(float, floatSingle)
OXLEN_MARSHALLING_COMMON_CLASS(double, floatDouble)
OXLEN_MARSHALLING_COMMON_CLASS(ManagedObjectArrayElement, systemObject)
OXLEN_MARSHALLING_COMMON_CLASS(StringStructField, string)
#undef OXLEN_MARSHALLING_COMMON_CLASS

// Engine objects: the class the scripting manager holds for the native type.
template <typename T>
struct ManagedClassOf<OxlenObjectArrayElement<T>>
{
    static ScriptingClassPtr Get() { return Scripting::ScriptingWrapperClassForNativeType(TypeOf<T>()); }
};

// The managed class whose instances carry a T* in their first field; its owner specialises it.
template <typename T>
struct IntPtrObjectClass;

template <typename T>
struct ManagedClassOf<IntPtrObjectArrayElement<T>>
{
    static ScriptingClassPtr Get() { return IntPtrObjectClass<T>::Get(); }
};

// The native pointer in the first field of a native-pointer object; null for a null object.
inline void* IntPtrObjectPointer(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    void* pointer = nullptr;
    std::memcpy(&pointer, reinterpret_cast<char*>(object.GetBackendPointer()) + scripting_object_header_size(),
                sizeof(pointer));
    return pointer;
}

template <typename T>
struct IntPtrObjectUnmarshaller
{
    // Null for a null pointer; otherwise a new object of the class (no constructor runs) whose first
    // field holds the pointer.
    static ScriptingObjectPtr ConstructObject(T* native)
    {
        if (native == nullptr)
            return ScriptingObjectPtr();
        ScriptingObjectPtr object = scripting_object_new(IntPtrObjectClass<T>::Get());
        if (object == nullptr)
            return object;
        void* pointer = native;
        std::memcpy(reinterpret_cast<char*>(object.GetBackendPointer()) + scripting_object_header_size(), &pointer,
                    sizeof(pointer));
        return object;
    }
};

// Bit for bit, for types of one layout.
template <typename Managed, typename Native>
struct Converter
{
    static_assert(sizeof(Managed) == sizeof(Native), "a bit-for-bit conversion needs one size");
    static_assert(std::is_trivially_copyable_v<Managed> && std::is_trivially_copyable_v<Native>);
    static void Marshal(Native& out, const Managed& in, ScriptingExceptionPtr*)
    {
        std::memcpy(static_cast<void*>(&out), &in, sizeof(out));
    }
    static void Unmarshal(Managed& out, const Native& in) { std::memcpy(static_cast<void*>(&out), &in, sizeof(out)); }
};

// A managed bool is one byte: true when it is not 0; written as 0 or 1.
template <>
struct Converter<unsigned char, bool>
{
    static void Marshal(bool& out, const unsigned char& in, ScriptingExceptionPtr*) { out = in != 0; }
    static void Unmarshal(unsigned char& out, const bool& in) { out = in ? 1 : 0; }
};

// Engine objects by instance id (0 for null or a wrapper without native object) or by pointer.
template <typename T>
struct Converter<OxlenObjectArrayElement<T>, PPtr<T>>
{
    static void Marshal(PPtr<T>& out, const OxlenObjectArrayElement<T>& in, ScriptingExceptionPtr*)
    {
        out.SetInstanceID(Scripting::GetInstanceIDFor(in.reference));
    }
    static void Unmarshal(OxlenObjectArrayElement<T>& out, const PPtr<T>& in)
    {
        StoreReference(out.reference, WrapperOf(in));
    }
};
template <typename T>
struct Converter<OxlenObjectArrayElement<T>, T*>
{
    static void Marshal(T*& out, const OxlenObjectArrayElement<T>& in, ScriptingExceptionPtr*)
    {
        out = CachedObjectOfType<T>(in.reference);
    }
    static void Unmarshal(OxlenObjectArrayElement<T>& out, T* const& in)
    {
        StoreReference(out.reference, Scripting::ScriptingWrapperFor(in));
    }
};
template <typename T>
struct Converter<OxlenObjectStructField<T>, PPtr<T>>
{
    static void Marshal(PPtr<T>& out, const OxlenObjectStructField<T>& in, ScriptingExceptionPtr*)
    {
        out.SetInstanceID(Scripting::GetInstanceIDFor(in.reference));
    }
    static void Unmarshal(OxlenObjectStructField<T>& out, const PPtr<T>& in)
    {
        StoreReference(out.reference, WrapperOf(in));
    }
};

// Opaque managed objects stay managed references.
template <>
struct Converter<ManagedObjectArrayElement, ScriptingObjectPtr>
{
    static void Marshal(ScriptingObjectPtr& out, const ManagedObjectArrayElement& in, ScriptingExceptionPtr*)
    {
        StoreReference(out, in.reference);
    }
    static void Unmarshal(ManagedObjectArrayElement& out, const ScriptingObjectPtr& in)
    {
        StoreReference(out.reference, in);
    }
};

// Native-pointer objects: the pointer in, a new managed object out.
template <typename T>
struct Converter<IntPtrObjectArrayElement<T>, T*>
{
    static void Marshal(T*& out, const IntPtrObjectArrayElement<T>& in, ScriptingExceptionPtr*)
    {
        out = static_cast<T*>(IntPtrObjectPointer(in.reference));
    }
    static void Unmarshal(IntPtrObjectArrayElement<T>& out, T* const& in)
    {
        StoreReference(out.reference, IntPtrObjectUnmarshaller<T>::ConstructObject(in));
    }
};

// Strings: the UTF-8 of the managed string (a null one leaves the native string unchanged); a new
// managed string from the native bytes.
void MarshalStringField(core::string& out, StringStructField field);
template <>
struct Converter<StringStructField, core::string>
{
    static void Marshal(core::string& out, const StringStructField& in, ScriptingExceptionPtr*)
    {
        MarshalStringField(out, in);
    }
    static void Unmarshal(StringStructField& out, const core::string& in)
    {
        StoreReference(out, scripting_string_new(in.c_str(), static_cast<unsigned>(in.size())));
    }
};

// Managed struct to native struct, field by field.
template <typename Native, typename Managed>
void Marshal(Native& out, const Managed& in, ScriptingExceptionPtr* exception)
{
    Converter<Managed, Native>::Marshal(out, in, exception);
}

// The native value of a managed struct.
template <typename Native, typename Managed>
Native MarshalValue(const Managed& in)
{
    Native out;
    Converter<Managed, Native>::Marshal(out, in, nullptr);
    return out;
}

// Native struct to managed struct, field by field.
template <typename Managed, typename Native>
void Unmarshal(Managed& out, const Native& in)
{
    Converter<Managed, Native>::Unmarshal(out, in);
}
} // namespace Marshalling
