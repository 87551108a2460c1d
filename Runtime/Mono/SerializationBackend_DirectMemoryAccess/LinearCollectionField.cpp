#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/LinearCollectionField.h"

#include "Runtime/Scripting/ManagedListLayout.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

namespace
{
constexpr int kTypeCodeArray = 29;
}

LinearCollectionField::LinearCollectionField(const GeneralMonoObject& holder, ScriptingFieldPtr field)
{
    ScriptingTypePtr type = scripting_field_get_type(field);
    if (scripting_type_get_type(type) == kTypeCodeArray)
    {
        m_ArrayField = field;
        m_ArrayHolder = holder;
        m_Kind = kArray;
    }
    else
    {
        ScriptingClassPtr listClass = scripting_class_from_type(type);
        m_ArrayField = Scripting::BackingArrayFieldForListOfT(listClass);
        m_Kind = kList;
        m_ListField = field;
        m_ListHolder = holder;
        // A new list object is stored only once it has its array.
        m_ArrayHolder = GetOrCreateObjectStoredInField(field, holder, false);
        type = m_ArrayField != nullptr ? scripting_field_get_type(m_ArrayField) : nullptr;
    }
    if (type != nullptr)
        m_ElementClass = scripting_type_get_class_or_element_class(type);
}

ArrayInfo LinearCollectionField::GetArray() const
{
    if (!m_ArrayHolder.HasData() || m_ArrayField == nullptr)
        return {ScriptingArrayPtr(), -1};
    ScriptingObjectPtr array = m_ArrayHolder.GetReferenceAt(int32_t(scripting_field_get_offset(m_ArrayField)));
    if (!array)
        return {ScriptingArrayPtr(), -1};
    const ScriptingArrayPtr held(array.GetBackendPointer());
    if (m_Kind == kList)
        return {held, ManagedListLayoutOf(m_ArrayHolder.GetObject()).size};
    return {held, int32_t(scripting_array_length(held))};
}

void LinearCollectionField::SetArray(const ArrayInfo& array) const
{
    if (!m_ArrayHolder.HasData() || m_ArrayField == nullptr)
        return;
    m_ArrayHolder.SetValueOnField(int32_t(scripting_field_get_offset(m_ArrayField)),
                                  ScriptingObjectPtr(array.array.GetBackendPointer()));
    if (m_Kind != kList)
        return;
    ManagedListLayoutOf(m_ArrayHolder.GetObject()).size = array.length < 0 ? 0 : array.length;
    m_ListHolder.SetValueOnField(int32_t(scripting_field_get_offset(m_ListField)), m_ArrayHolder.GetObject());
}
