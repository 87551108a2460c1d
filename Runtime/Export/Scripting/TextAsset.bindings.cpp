#include "Runtime/Export/Scripting/TextAsset.bindings.h"

#include <cstdint>

#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/TextAsset.h"

namespace
{
using namespace Marshalling;

// The asset of the instance, or null with the NullReferenceException in the slot.
TextAsset* ResolveTextAsset(EngineObjectHolder<TextAsset>& self, ScriptingExceptionPtr& exception)
{
    TextAsset* asset = self.Resolve();
    if (asset == nullptr)
        exception = Scripting::CreateNullExceptionObject(self.GetReference());
    return asset;
}

// byte[] TextAsset.bytes { get; }
ScriptingBackendNativeArrayPtrOpaque* TextAsset_Get_Custom_PropBytes(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("get_bytes");
    ScriptingArrayPtr result;
    {
        EngineObjectHolder<TextAsset> self(self_);
        if (TextAsset* asset = ResolveTextAsset(self, exception))
            StoreReference(result, asset->GetBytes());
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// byte[] TextAsset.GetPreviewBytes(int maxByteCount); a negative count, widened with its sign, is
// above every length.
ScriptingBackendNativeArrayPtrOpaque* TextAsset_CUSTOM_GetPreviewBytes(ScriptingBackendNativeObjectPtrOpaque* self_,
                                                                       int maxByteCount)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetPreviewBytes");
    ScriptingArrayPtr result;
    {
        EngineObjectHolder<TextAsset> self(self_);
        if (TextAsset* asset = ResolveTextAsset(self, exception))
            StoreReference(result, asset->GetPreviewBytes(static_cast<size_t>(static_cast<int64_t>(maxByteCount))));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// static void TextAsset.Internal_CreateInstance(TextAsset self, string text)
void TextAsset_CUSTOM_Internal_CreateInstance(ScriptingBackendNativeObjectPtrOpaque* self_,
                                              ScriptingBackendNativeStringPtrOpaque* text_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Internal_CreateInstance");
    {
        ScriptingObjectPtr self(self_);
        StringMarshaller text(text_);
        if (self == nullptr)
            exception = Scripting::CreateNullExceptionObject(self);
        else
            TextAsset::Internal_CreateInstance(self, text.GetString());
    }
    RaiseIfSet(exception);
}

// IntPtr TextAsset.GetDataPtr()
void* TextAsset_CUSTOM_GetDataPtr(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetDataPtr");
    const void* result = nullptr;
    {
        EngineObjectHolder<TextAsset> self(self_);
        if (TextAsset* asset = ResolveTextAsset(self, exception))
            result = asset->GetText().data();
    }
    RaiseIfSet(exception);
    return const_cast<void*>(result);
}

// long TextAsset.GetDataSize()
int64_t TextAsset_CUSTOM_GetDataSize(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetDataSize");
    int64_t result = 0;
    {
        EngineObjectHolder<TextAsset> self(self_);
        if (TextAsset* asset = ResolveTextAsset(self, exception))
            result = static_cast<int64_t>(asset->GetText().size());
    }
    RaiseIfSet(exception);
    return result;
}

const InternalCallEntry kTextAssetBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.TextAsset::get_bytes", TextAsset_Get_Custom_PropBytes),
    OXLEN_INTERNAL_CALL("OxlenEngine.TextAsset::GetPreviewBytes", TextAsset_CUSTOM_GetPreviewBytes),
    OXLEN_INTERNAL_CALL("OxlenEngine.TextAsset::Internal_CreateInstance", TextAsset_CUSTOM_Internal_CreateInstance),
    OXLEN_INTERNAL_CALL("OxlenEngine.TextAsset::GetDataPtr", TextAsset_CUSTOM_GetDataPtr),
    OXLEN_INTERNAL_CALL("OxlenEngine.TextAsset::GetDataSize", TextAsset_CUSTOM_GetDataSize),
};
} // namespace

InternalCallTable GetTextAssetBindings()
{
    return MakeInternalCallTable(kTextAssetBindings);
}
