#include "Runtime/Scripting/Marshalling/ArrayMarshalling.h"
#include "Runtime/Scripting/Marshalling/StringMarshalling.h"

namespace Marshalling
{
StringMarshaller& StringMarshaller::operator=(ScriptingBackendNativeStringPtrOpaque* string)
{
    return *this = ScriptingStringPtr(string);
}

StringMarshaller& StringMarshaller::operator=(ScriptingStringPtr string)
{
    StoreReference(m_String.str, string);
    m_Utf8.clear();
    m_Converted = false;
    return *this;
}

void StringMarshaller::EnsureMarshalled()
{
    if (m_String.str == nullptr || m_Converted)
        return;
    m_Converted = true;
    m_Utf8 = m_String.ToUTF8();
}

StringMarshaller::operator const core::string&()
{
    EnsureMarshalled();
    return m_Utf8;
}

const char* StringMarshaller::GetCStringOrNull()
{
    if (IsNull())
        return nullptr;
    EnsureMarshalled();
    return m_Utf8.c_str();
}

void StringMarshaller::Marshal(core::string& out, StringStructField field)
{
    MarshalStringField(out, field);
}

void MarshalStringField(core::string& out, StringStructField field)
{
    if (field == nullptr)
        return;
    ICallString string{};
    string.str = field;
    out = string.ToUTF8();
}

StringOutMarshaller::StringOutMarshaller(ScriptingBackendNativeStringPtrOpaque** slot)
    : m_Native(kMemTempAlloc), m_Slot(slot), m_SlotAbsent(slot == nullptr)
{
}

StringOutMarshaller::~StringOutMarshaller()
{
    if (m_SlotAbsent)
        return;
    ScriptingStringPtr written = scripting_string_new(m_Native.c_str(), static_cast<unsigned>(m_Native.size()));
    scripting_gc_wbarrier_set_field(nullptr, reinterpret_cast<void**>(m_Slot), written.ToScriptingObject());
}

StringOutMarshaller::operator core::string&()
{
    if (!m_SlotAbsent)
    {
        m_Native.clear();
        MarshalStringField(m_Native, ScriptingStringPtr(*m_Slot));
    }
    return m_Native;
}

bool GetListItems(ScriptingObjectPtr list, ScriptingArrayPtr& items, int32_t& count)
{
    if (list == nullptr)
        return false;
    ScriptingClassPtr klass = scripting_object_get_class(list);
    ScriptingFieldPtr itemsField = scripting_class_get_field_from_name(klass, "_items");
    ScriptingFieldPtr sizeField = scripting_class_get_field_from_name(klass, "_size");
    if (itemsField == nullptr || sizeField == nullptr)
        return false;
    ScriptingObjectPtr backing;
    scripting_field_get_value(list, itemsField, backing.GetSlot());
    StoreReference(items, ScriptingArrayPtr(backing.GetBackendPointer()));
    scripting_field_get_value(list, sizeField, &count);
    return true;
}
} // namespace Marshalling
