#pragma once
// Converter_SimpleNativeClass<V>: between a managed wrapper that owns a native value V through its
// first field (AnimationCurve, Gradient) and a copy of that value, for a field of a view or an
// element of a managed array. A wrapper without a native value is neither read into nor written
// from; a null field reads a new wrapper's values (not stored) and a null element the native
// defaults. Included by the sources of command functions only.
#include <cstring>

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/GeneralMonoObject.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

class TransferBase;

template <class V>
struct Converter_SimpleNativeClass
{
    typedef V Native;
    static constexpr int kObjectHeaderSize = 16;
    static int ElementSize(ScriptingClassPtr) { return 8; }
    static Native FromField(const GeneralMonoObject& holder, const StaticTransferFieldInfo& field)
    {
        ScriptingObjectPtr wrapper = holder.GetReferenceAt(field.offset);
        return NativeValueOf(wrapper ? wrapper : NewWrapper(field.klass));
    }
    static void ToField(const GeneralMonoObject& holder, const StaticTransferFieldInfo& field, const Native& value,
                        TransferBase&)
    {
        holder.SetValueOnField(field.offset,
                               NativeToScripting(value, holder.GetReferenceAt(field.offset), field.klass));
    }
    static Native FromElement(const ArrayInfo& array, int32_t index, ScriptingClassPtr)
    {
        return NativeValueOf(Scripting::GetScriptingArrayObjectElementNoRefImpl(array.array, index));
    }
    static void ToElement(const ArrayInfo& array, int32_t index, const Native& value, ScriptingClassPtr klass,
                          TransferBase&)
    {
        Scripting::SetScriptingArrayObjectElementImpl(
            array.array, index,
            NativeToScripting(value, Scripting::GetScriptingArrayObjectElementNoRefImpl(array.array, index), klass));
    }

    static V* NativeObjectOf(ScriptingObjectPtr wrapper)
    {
        if (!wrapper)
            return nullptr;
        V* native;
        memcpy(&native, static_cast<char*>(static_cast<void*>(wrapper.GetBackendPointer())) + kObjectHeaderSize,
               sizeof(native));
        return native;
    }
    static V NativeValueOf(ScriptingObjectPtr wrapper)
    {
        const V* native = NativeObjectOf(wrapper);
        return native != nullptr ? *native : V();
    }
    static ScriptingObjectPtr NewWrapper(ScriptingClassPtr klass)
    {
        ScriptingObjectPtr wrapper = scripting_object_new(klass);
        Scripting::RuntimeObjectInitLogException(wrapper);
        return wrapper;
    }
    // The value into the held wrapper, or into a new one; the wrapper to store.
    static ScriptingObjectPtr NativeToScripting(const V& value, ScriptingObjectPtr held, ScriptingClassPtr klass)
    {
        ScriptingObjectPtr wrapper = held ? held : NewWrapper(klass);
        if (V* native = NativeObjectOf(wrapper))
            *native = value;
        return wrapper;
    }
};
