#include "Runtime/Scripting/ICallString.h"

#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

int ICallString::Utf16CodeUnits() const
{
    return str == nullptr ? 0 : NatrunBinding::natrun_string_length(str.GetBackendPointer());
}

const uint16_t* ICallString::GetRawCharBuffer() const
{
    return NatrunBinding::natrun_string_chars(str.GetBackendPointer());
}

core::string ICallString::ToUTF8() const
{
    return scripting_icall_string_to_utf8(str);
}
