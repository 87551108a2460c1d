#include "Runtime/Serialize/PersistentTypeIDRemapping.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Serialize/SerializedFileFormatMetadata.h"
#include "Runtime/Serialize/TypeTree.h"

core::hash_map<int, int>* SerializedFileManager::s_RuntimeRemap = nullptr;

namespace
{
typedef core::hash_map<int, int> RemapTable;

// The built-in resources' object that stood for the script of what is now a built-in type.
constexpr long long kBuiltinScriptLocalID = 12000;
constexpr int kBuiltinScriptReplacementPersistentTypeID = 218;
constexpr char kBuiltinResourcesPathName[] = "library/oxlen default resources";
const OxlenGUID kBuiltinResourcesGUID(0, 0, 14, 0);

void AddRemapsOf(const Oxlen::Type& type, core::hash_map<int, int>& remap)
{
    Oxlen::TypeAttributes attributes;
    type.GetAttributes(attributes);
    for (Oxlen::TypeAttributesIterator it(attributes); it.IsValid(); it.Next())
    {
        const ConstVariantRef& attribute = it.GetCurrent();
        if (attribute.type == TypeOf<LegacyPersistentTypeIDAttribute>())
            remap.insert_or_assign(
                static_cast<const LegacyPersistentTypeIDAttribute*>(attribute.value)->persistentTypeID,
                type.persistentTypeID);
        else if (attribute.type == TypeOf<RuntimeRemapFromPersistentTypeIDAttribute>())
            remap.insert_or_assign(
                static_cast<const RuntimeRemapFromPersistentTypeIDAttribute*>(attribute.value)->persistentTypeID,
                type.persistentTypeID);
    }
}

// The object's new persistent type id, or -1 when it keeps its type.
int NewPersistentTypeIDOf(const SerializedFileMetadata& metadata, const SerializedType& type)
{
    if (type.m_Type == nullptr || HasAttribute<ManagedObjectHostAttribute>(type.m_Type))
    {
        if (type.m_ScriptTypeIndex < 0)
            return -1;
        const LocalSerializedObjectIdentifier& script = metadata.m_ScriptTypes[size_t(type.m_ScriptTypeIndex)];
        if (script.localSerializedFileIndex <= 0)
            return -1;
        return RemapToBuiltinPersistentTypeID(metadata.m_Externals[size_t(script.localSerializedFileIndex - 1)],
                                              script.localIdentifierInFile);
    }
    const int id = type.m_Type->persistentTypeID;
    const int remapped = RemapPersistentTypeIDToNewPersistentTypeID(id, true);
    return remapped != id ? remapped : -1;
}
} // namespace

void SerializedFileManager::Initialize()
{
    if (s_RuntimeRemap == nullptr)
        s_RuntimeRemap = OXLEN_NEW(RemapTable, kMemHashMap)(kMemHashMap);
    const RTTI::RuntimeTypeArray& types = RTTI::GetRuntimeTypes();
    for (int32_t i = 0; i < types.count; ++i)
        AddRemapsOf(*Oxlen::Type::FromRTTI(types.types[i]), *s_RuntimeRemap);
}

void SerializedFileManager::Cleanup()
{
    OXLEN_DELETE(s_RuntimeRemap, kMemHashMap);
}

int RemapPersistentTypeIDToNewPersistentTypeID(int persistentTypeID, bool)
{
    if (persistentTypeID < 0)
        return -1;
    if (SerializedFileManager::s_RuntimeRemap == nullptr)
        return persistentTypeID;
    const auto found = SerializedFileManager::s_RuntimeRemap->find(persistentTypeID);
    return found != SerializedFileManager::s_RuntimeRemap->end() ? found->second : persistentTypeID;
}

bool TypeNeedsRemappingToNewTypeForBuild(const Oxlen::Type* type)
{
    if (type == nullptr)
        return false;
    return RemapPersistentTypeIDToNewPersistentTypeID(type->persistentTypeID, true) != type->persistentTypeID;
}

const Oxlen::Type* FindTypeOrGetStubForPersistentTypeID(int persistentTypeID)
{
    if (persistentTypeID == -1)
        return nullptr;
    if (const Oxlen::Type* type = Oxlen::Type::FindTypeByPersistentTypeID(persistentTypeID))
        return type;
    return Oxlen::Type::GetDeserializationStubForPersistentTypeID(persistentTypeID);
}

int RemapToBuiltinPersistentTypeID(const FileIdentifier& external, long long localID)
{
    if (localID != kBuiltinScriptLocalID)
        return -1;
    if (external.pathName == kBuiltinResourcesPathName || external.guid == kBuiltinResourcesGUID)
        return kBuiltinScriptReplacementPersistentTypeID;
    return -1;
}

int FindOrCreateSerializedTypeForOxlenType(dynamic_array<SerializedType>& types, const Oxlen::Type* type,
                                           bool isStripped, int16_t scriptTypeIndex, int replacedIndex)
{
    const int32_t id = type != nullptr ? type->persistentTypeID : -1;
    const bool replacedHasID = replacedIndex < 0 || types[size_t(replacedIndex)].GetPersistentTypeID() == id;
    for (size_t i = 0; replacedHasID && i < types.size(); ++i)
    {
        const SerializedType& candidate = types[i];
        if (candidate.GetPersistentTypeID() == id && candidate.m_IsStrippedType == isStripped &&
            candidate.m_ScriptTypeIndex == scriptTypeIndex)
            return int(i);
    }
    SerializedType& created = types.emplace_back();
    created.m_Type = type;
    created.m_IsStrippedType = isStripped;
    created.m_ScriptTypeIndex = scriptTypeIndex;
    if (replacedIndex >= 0)
    {
        const SerializedType& replaced = types[size_t(replacedIndex)];
        created.m_OldTypeHash = replaced.m_OldTypeHash;
        // The stored layout is what the data was written with, whatever hash came with it (files
        // before version 13 store none).
        if (replaced.m_OldType != nullptr)
            created.m_OldType = OXLEN_NEW(TypeTree, kMemTypeTree)(replaced.m_OldType->GetData(), kMemTypeTree);
    }
    return int(types.size() - 1);
}

void PatchRemapDeprecatedClasses(SerializedFileMetadata& metadata)
{
    for (SerializedObjectRecord& object : metadata.m_Objects)
    {
        const int newID = NewPersistentTypeIDOf(metadata, metadata.m_Types[object.typeIndex]);
        if (newID == -1)
            continue;
        // Copied: appending a record may move the records.
        const bool isStripped = metadata.m_Types[object.typeIndex].m_IsStrippedType;
        object.typeIndex = uint32_t(FindOrCreateSerializedTypeForOxlenType(
            metadata.m_Types, FindTypeOrGetStubForPersistentTypeID(newID), isStripped, -1, int(object.typeIndex)));
    }
}
