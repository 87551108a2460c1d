#pragma once
// The handles of the managed runtime's objects and metadata as native code passes them around.
// Managed references (objects, arrays, strings) are thin wrappers over the runtime's pointer; they
// are filled through the collector's write barrier (ScriptingReferenceWrapper::GetSlot). Metadata
// handles are the runtime's plain pointers; null means none.
#include <cstddef>

#include "Runtime/Scripting/NatrunApi.h"

template <typename Pointer>
class ScriptingReferenceWrapper
{
public:
    constexpr ScriptingReferenceWrapper() = default;
    constexpr ScriptingReferenceWrapper(std::nullptr_t) {}
    constexpr explicit ScriptingReferenceWrapper(Pointer pointer) : m_Pointer(pointer) {}

    Pointer GetBackendPointer() const { return m_Pointer; }
    // The slot that the runtime's write barrier stores into.
    void** GetSlot() { return reinterpret_cast<void**>(&m_Pointer); }
    explicit operator bool() const { return m_Pointer != nullptr; }

    friend bool operator==(ScriptingReferenceWrapper a, ScriptingReferenceWrapper b)
    {
        return a.m_Pointer == b.m_Pointer;
    }
    friend bool operator==(ScriptingReferenceWrapper a, std::nullptr_t) { return a.m_Pointer == nullptr; }

protected:
    Pointer m_Pointer = nullptr;
};

class ScriptingStringPtr;

class ScriptingObjectPtr : public ScriptingReferenceWrapper<NatrunObject*>
{
public:
    using ScriptingReferenceWrapper::ScriptingReferenceWrapper;
    // The same reference seen as a string.
    ScriptingStringPtr ToScriptingString() const;
};

class ScriptingStringPtr : public ScriptingReferenceWrapper<NatrunString*>
{
public:
    using ScriptingReferenceWrapper::ScriptingReferenceWrapper;
    ScriptingObjectPtr ToScriptingObject() const;
};

class ScriptingArrayPtr : public ScriptingReferenceWrapper<NatrunObject*>
{
public:
    using ScriptingReferenceWrapper::ScriptingReferenceWrapper;
};

typedef NatrunClass* ScriptingClassPtr;
typedef const NatrunMethod* ScriptingMethodPtr;
typedef NatrunClassField* ScriptingFieldPtr;
typedef const NatrunType* ScriptingTypePtr;
typedef const NatrunImage* ScriptingImagePtr;
typedef NatrunDomain* ScriptingDomainPtr;
typedef NatrunThread* ScriptingThreadPtr;
typedef NatrunObject* ScriptingSystemTypeObjectPtr;

// What an internal call receives for a managed object, string or array argument: the runtime's raw
// reference, taken into a ScriptingObjectPtr (or string, array) by the wrapper.
typedef NatrunObject ScriptingBackendNativeObjectPtrOpaque;
typedef NatrunString ScriptingBackendNativeStringPtrOpaque;
typedef NatrunObject ScriptingBackendNativeArrayPtrOpaque;
