#pragma once
// Structs written back after a call, managed objects made from native values, and the holders of
// the engine-object and native-pointer arguments of internal calls.
#include <cstring>
#include <type_traits>

#include "Runtime/Scripting/Marshalling/MarshallingCore.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace Marshalling
{
// An `out` struct: native code fills the native value; the marshaller's end writes it into the
// managed struct, unless the managed address is absent.
template <typename Managed, typename Native>
class OutMarshaller
{
public:
    explicit OutMarshaller(Managed* address) : m_Address(address), m_Present(address != nullptr) {}
    ~OutMarshaller()
    {
        if (m_Present && m_Address != nullptr)
            Unmarshal(*m_Address, m_Native);
    }
    OutMarshaller(const OutMarshaller&) = delete;
    OutMarshaller& operator=(const OutMarshaller&) = delete;

    operator Native&() { return m_Native; }
    Native& GetNative() { return m_Native; }

private:
    Managed* m_Address;
    Native m_Native{};
    bool m_Present;
};

// A result that is a managed class laid out like the mirror: a new object (no constructor runs)
// whose instance fields receive the mirror's bytes. The mirror holds no managed references.
template <typename Managed>
class ManagedObjectAsStructUnmarshaller
{
    static_assert(std::is_trivially_copyable_v<Managed>);

public:
    explicit ManagedObjectAsStructUnmarshaller(const Managed& value)
    {
        StoreReference(m_Object, scripting_object_new(ManagedClassOf<Managed>::Get()));
        if (m_Object != nullptr)
            std::memcpy(reinterpret_cast<char*>(m_Object.GetBackendPointer()) + scripting_object_header_size(), &value,
                        sizeof(Managed));
    }
    ManagedObjectAsStructUnmarshaller(const ManagedObjectAsStructUnmarshaller&) = delete;
    ManagedObjectAsStructUnmarshaller& operator=(const ManagedObjectAsStructUnmarshaller&) = delete;

    operator ScriptingObjectPtr() const { return m_Object; }

private:
    ScriptingObjectPtr m_Object;
};

// An engine object placed into a managed struct field: its wrapper, or the managed reference held
// when there is no native object.
template <typename T>
class OxlenObjectUnmarshaller
{
public:
    explicit OxlenObjectUnmarshaller(T* native, ScriptingObjectPtr fallback = ScriptingObjectPtr()) : m_Native(native)
    {
        StoreReference(m_Fallback, fallback);
    }
    OxlenObjectUnmarshaller(const OxlenObjectUnmarshaller&) = delete;
    OxlenObjectUnmarshaller& operator=(const OxlenObjectUnmarshaller&) = delete;

    operator OxlenObjectStructField<T>() const
    {
        OxlenObjectStructField<T> field;
        StoreReference(field.reference, m_Native != nullptr ? Scripting::ScriptingWrapperFor(m_Native) : m_Fallback);
        return field;
    }

private:
    T* m_Native;
    ScriptingObjectPtr m_Fallback;
};

// An engine-object argument of an internal call: the managed reference and, once resolved, the
// native object behind it (null for a null reference and for a wrapper whose object was destroyed).
template <typename T>
class EngineObjectHolder
{
public:
    explicit EngineObjectHolder(ScriptingBackendNativeObjectPtrOpaque* reference)
    {
        StoreReference(m_Reference, ScriptingObjectPtr(reference));
    }
    EngineObjectHolder(const EngineObjectHolder&) = delete;
    EngineObjectHolder& operator=(const EngineObjectHolder&) = delete;

    // Resolves at most once per call.
    T* Resolve()
    {
        if (!m_Resolved)
        {
            m_Object = static_cast<T*>(Scripting::GetCachedPtrFromScriptingWrapper(m_Reference));
            m_Resolved = true;
        }
        return m_Object;
    }
    ScriptingObjectPtr GetReference() const { return m_Reference; }

private:
    ScriptingObjectPtr m_Reference;
    T* m_Object = nullptr;
    bool m_Resolved = false;
};

// The instance of a class whose managed objects own a native T* in their first field.
template <typename T>
class IntPtrObjectHolder
{
public:
    explicit IntPtrObjectHolder(ScriptingBackendNativeObjectPtrOpaque* reference)
    {
        StoreReference(m_Reference, ScriptingObjectPtr(reference));
    }
    IntPtrObjectHolder(const IntPtrObjectHolder&) = delete;
    IntPtrObjectHolder& operator=(const IntPtrObjectHolder&) = delete;

    // Null for a null reference or a null pointer.
    T* GetPointer() const { return static_cast<T*>(IntPtrObjectPointer(m_Reference)); }
    // The pointer; a null one leaves an ArgumentNullException for "_oxlen_self" in the slot.
    T* Resolve(ScriptingExceptionPtr& exception) const
    {
        T* pointer = GetPointer();
        if (pointer == nullptr)
            exception = Scripting::CreateArgumentNullException("_oxlen_self");
        return pointer;
    }
    ScriptingObjectPtr GetReference() const { return m_Reference; }

private:
    ScriptingObjectPtr m_Reference;
};
} // namespace Marshalling
