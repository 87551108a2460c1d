#include "Runtime/Export/Scripting/TagManager.bindings.h"

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
using namespace Marshalling;
using ManagedString = ScriptingBackendNativeStringPtrOpaque*;

ScriptingBackendNativeStringPtrOpaque* NewString(const core::string& text)
{
    return scripting_string_new(text.c_str(), static_cast<unsigned>(text.size())).GetBackendPointer();
}

// static string LayerToName(int layer); a layer outside 0..31 is logged by the manager.
ScriptingBackendNativeStringPtrOpaque* LayerMask_CUSTOM_LayerToName(int layer)
{
    OXLEN_SCRIPTING_GUARD("LayerToName");
    const TagManager* tags = GetTagManager();
    return NewString(tags != nullptr ? tags->LayerToString(static_cast<unsigned>(layer)) : core::string());
}

// static int NameToLayer(string layerName): -1 for a name of no layer.
int LayerMask_CUSTOM_NameToLayer(ManagedString layerName_)
{
    OXLEN_SCRIPTING_GUARD("NameToLayer");
    StringMarshaller layerName(layerName_);
    const TagManager* tags = GetTagManager();
    return static_cast<int>(tags != nullptr ? tags->StringToLayer(layerName) : TagManager::kNoTagOrLayer);
}

// static int[] GetSortingLayerIDsInternal()
ScriptingBackendNativeArrayPtrOpaque* SortingLayer_CUSTOM_GetSortingLayerIDsInternal()
{
    OXLEN_SCRIPTING_GUARD("GetSortingLayerIDsInternal");
    const TagManager* tags = GetTagManager();
    const dynamic_array<int> ids = tags != nullptr ? tags->GetSortingLayerIDs() : dynamic_array<int>(kMemTempAlloc);
    return ArrayUnmarshaller<int, int, false>::UnmarshalArray(ids).GetBackendPointer();
}

// static int GetLayerValueFromID(int id)
int SortingLayer_CUSTOM_GetLayerValueFromID(int id)
{
    OXLEN_SCRIPTING_GUARD("GetLayerValueFromID");
    const TagManager* tags = GetTagManager();
    return tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(id) : 0;
}

// static int GetLayerValueFromName(string name)
int SortingLayer_CUSTOM_GetLayerValueFromName(ManagedString name_)
{
    OXLEN_SCRIPTING_GUARD("GetLayerValueFromName");
    StringMarshaller name(name_);
    const TagManager* tags = GetTagManager();
    return tags != nullptr ? tags->GetSortingLayerValueFromName(name) : 0;
}

// static int NameToID(string name)
int SortingLayer_CUSTOM_NameToID(ManagedString name_)
{
    OXLEN_SCRIPTING_GUARD("NameToID");
    StringMarshaller name(name_);
    const TagManager* tags = GetTagManager();
    return tags != nullptr ? tags->GetSortingLayerUniqueIDFromName(name) : 0;
}

// static string IDToName(int id)
ScriptingBackendNativeStringPtrOpaque* SortingLayer_CUSTOM_IDToName(int id)
{
    OXLEN_SCRIPTING_GUARD("IDToName");
    const TagManager* tags = GetTagManager();
    return NewString(tags != nullptr ? tags->GetSortingLayerNameFromUniqueID(id) : core::string());
}

// static bool IsValid(int id)
unsigned char SortingLayer_CUSTOM_IsValid(int id)
{
    OXLEN_SCRIPTING_GUARD("IsValid");
    const TagManager* tags = GetTagManager();
    return tags != nullptr && tags->IsSortingLayerUniqueIDValid(id);
}

const InternalCallEntry kTagManagerBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.LayerMask::LayerToName", LayerMask_CUSTOM_LayerToName),
    OXLEN_INTERNAL_CALL("OxlenEngine.LayerMask::NameToLayer", LayerMask_CUSTOM_NameToLayer),
    OXLEN_INTERNAL_CALL("OxlenEngine.SortingLayer::GetSortingLayerIDsInternal",
                        SortingLayer_CUSTOM_GetSortingLayerIDsInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.SortingLayer::GetLayerValueFromID", SortingLayer_CUSTOM_GetLayerValueFromID),
    OXLEN_INTERNAL_CALL("OxlenEngine.SortingLayer::GetLayerValueFromName", SortingLayer_CUSTOM_GetLayerValueFromName),
    OXLEN_INTERNAL_CALL("OxlenEngine.SortingLayer::NameToID", SortingLayer_CUSTOM_NameToID),
    OXLEN_INTERNAL_CALL("OxlenEngine.SortingLayer::IDToName", SortingLayer_CUSTOM_IDToName),
    OXLEN_INTERNAL_CALL("OxlenEngine.SortingLayer::IsValid", SortingLayer_CUSTOM_IsValid),
};
} // namespace

InternalCallTable GetTagManagerBindings()
{
    return MakeInternalCallTable(kTagManagerBindings);
}
