#pragma once
// LinearCollectionField: the view of an array field or a List<T> field of the core library. A
// list is reached through its backing array; its element count is the 32-bit integer at byte 24
// of the list object. Over a holder without data the view only tells the element class.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/GeneralMonoObject.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"

class LinearCollectionField
{
public:
    LinearCollectionField(const GeneralMonoObject& holder, ScriptingFieldPtr field);

    // {null, -1} without array.
    ArrayInfo GetArray() const;
    // Stores the array back; a list also gets the count and, when new, is stored into its field.
    void SetArray(const ArrayInfo& array) const;
    ScriptingClassPtr GetElementClass() const { return m_ElementClass; }
    bool IsList() const { return m_Kind == kList; }

private:
    enum Kind
    {
        kArray = 0,
        kList = 1,
    };

    ScriptingFieldPtr m_ArrayField = nullptr;
    GeneralMonoObject m_ArrayHolder;
    ScriptingClassPtr m_ElementClass = nullptr;
    Kind m_Kind = kArray;
    ScriptingFieldPtr m_ListField = nullptr;
    GeneralMonoObject m_ListHolder;
};
