#pragma once
// GeneralMonoObject: a view of managed memory that holds serializable fields: a managed object, or
// a value embedded at some byte offset of another object's memory (a struct field, an array
// element). Runtime field offsets include the 16-byte object header, so an embedded value's field
// lies at data + offset + field offset - 16. Every reference stored through a view goes through the
// collector's write barrier.
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptingInvocation;

class GeneralMonoObject
{
public:
    GeneralMonoObject() = default;
    GeneralMonoObject(bool isObject, void* data, ScriptingClassPtr klass, int32_t offset)
        : m_IsObject(isObject), m_Data(data), m_Class(klass), m_Offset(offset)
    {
    }
    static GeneralMonoObject ForObject(ScriptingObjectPtr object, ScriptingClassPtr klass)
    {
        return GeneralMonoObject(true, object.GetBackendPointer(), klass, -1);
    }

    bool IsObject() const { return m_IsObject; }
    bool HasData() const { return m_Data != nullptr; }
    void* GetData() const { return m_Data; }
    ScriptingClassPtr GetClass() const { return m_Class; }
    int32_t GetOffset() const { return m_Offset; }
    ScriptingObjectPtr GetObject() const { return ScriptingObjectPtr(static_cast<NatrunObject*>(m_Data)); }

    // The address of a field at the runtime offset; the view must have data.
    void* FieldAddress(int32_t fieldOffset) const;
    ScriptingObjectPtr GetReferenceAt(int32_t fieldOffset) const;
    // Stores a reference at the field through the write barrier.
    void SetValueOnField(int32_t fieldOffset, ScriptingObjectPtr value) const;
    // The object receives the call; an embedded value is called in place.
    void SetTargetOfScriptingInvocation(ScriptingInvocation& invocation) const;

private:
    bool m_IsObject = true;
    void* m_Data = nullptr;
    ScriptingClassPtr m_Class = nullptr;
    int32_t m_Offset = -1;
};

// The object a class-typed field refers to; a null field gets a new, constructed object of the
// field's class (stored into the field when `store` is set). A holder without data gives an empty view.
GeneralMonoObject GetOrCreateObjectStoredInField(ScriptingFieldPtr field, const GeneralMonoObject& holder, bool store);
