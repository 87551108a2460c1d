#include "Runtime/Export/BootConfig/BootConfigData.bindings.h"

#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
using namespace Marshalling;

// The configuration of the instance: null, or a null pointer, is refused for "_oxlen_self".
BootConfig::Data* ResolveConfig(IntPtrObjectHolder<BootConfig::Data>& self, ScriptingExceptionPtr& exception)
{
    BootConfig::Data* data = self.GetPointer();
    if (data == nullptr)
        exception = Scripting::CreateArgumentNullException("_oxlen_self");
    return data;
}

// void BootConfigData.Append(string key, string value); a null string passes as null.
void BootConfigData_CUSTOM_Append(ScriptingBackendNativeObjectPtrOpaque* self_,
                                  ScriptingBackendNativeStringPtrOpaque* key_,
                                  ScriptingBackendNativeStringPtrOpaque* value_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Append");
    {
        IntPtrObjectHolder<BootConfig::Data> self(self_);
        StringMarshaller key(key_);
        StringMarshaller value(value_);
        if (BootConfig::Data* data = ResolveConfig(self, exception))
            data->Append(key.GetCStringOrNull(), value.GetCStringOrNull());
    }
    RaiseIfSet(exception);
}

// void BootConfigData.Set(string key, string value)
void BootConfigData_CUSTOM_Set(ScriptingBackendNativeObjectPtrOpaque* self_,
                               ScriptingBackendNativeStringPtrOpaque* key_,
                               ScriptingBackendNativeStringPtrOpaque* value_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Set");
    {
        IntPtrObjectHolder<BootConfig::Data> self(self_);
        StringMarshaller key(key_);
        StringMarshaller value(value_);
        if (BootConfig::Data* data = ResolveConfig(self, exception))
            data->Set(key.GetCStringOrNull(), value.GetCStringOrNull());
    }
    RaiseIfSet(exception);
}

// string BootConfigData.GetValue(string key, int index); null past the key's values.
ScriptingBackendNativeStringPtrOpaque* BootConfigData_CUSTOM_GetValue(ScriptingBackendNativeObjectPtrOpaque* self_,
                                                                      ScriptingBackendNativeStringPtrOpaque* key_,
                                                                      int index)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetValue");
    ScriptingStringPtr result;
    {
        IntPtrObjectHolder<BootConfig::Data> self(self_);
        StringMarshaller key(key_);
        if (BootConfig::Data* data = ResolveConfig(self, exception))
        {
            if (const char* value = data->GetValue(key.GetCStringOrNull(), index))
                StoreReference(result, scripting_string_new(value));
        }
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

const InternalCallEntry kBootConfigDataBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.BootConfigData::Append", BootConfigData_CUSTOM_Append),
    OXLEN_INTERNAL_CALL("OxlenEngine.BootConfigData::Set", BootConfigData_CUSTOM_Set),
    OXLEN_INTERNAL_CALL("OxlenEngine.BootConfigData::GetValue", BootConfigData_CUSTOM_GetValue),
};
} // namespace

InternalCallTable GetBootConfigDataBindings()
{
    return MakeInternalCallTable(kBootConfigDataBindings);
}
