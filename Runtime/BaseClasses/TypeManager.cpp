#include "Runtime/BaseClasses/TypeManager.h"

#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/BaseClasses/TypeManagerBuilder.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringComparison.h"

TypeManager* TypeManager::s_Instance = nullptr;

namespace
{
constinit RTTI::RuntimeTypeArray s_RuntimeTypes = {};

// Attribute type -> its map entry, for the attribute types that have one.
typedef core::hash_map<const RTTI*, detail::AttributeMapEntry*> AttributeLookupMap;

void CreateAttributeLookupMap(AttributeLookupMap& map)
{
    for (detail::AttributeMapEntry* entry = detail::AttributeMapEntry::s_head; entry != nullptr; entry = entry->next)
    {
        // A numbering that ran before (an earlier engine run) leaves no bits behind.
        memset(entry->typeBits, 0, sizeof(entry->typeBits));
        map.insert(entry->attributeType, entry);
    }
}

// Calls append for the type and each of its descendants in index order, after reserving the places.
// Stripped and unnumbered types have no subtree.
template <typename Result, typename Append>
void ForEachDerivedType(const RTTI::RuntimeTypeArray& types, const RTTI* type, bool onlyNonAbstract, Result& result,
                        Append append)
{
    if (type->typeIndex == RTTI::kUnassignedTypeIndex)
        return;
    result.reserve(result.size() + type->descendantCount);
    const uint32_t end = type->typeIndex + type->descendantCount;
    for (uint32_t i = type->typeIndex; i < end; ++i)
    {
        if (!onlyNonAbstract || !types.types[i]->isAbstract)
            append(types.types[i]);
    }
}
} // namespace

RTTI::RuntimeTypeArray& RTTI::GetRuntimeTypes()
{
    return s_RuntimeTypes;
}

core::string RTTI::GetFullName() const
{
    core::string name(kMemTempAlloc);
    if (namespaceName != nullptr && namespaceName[0] != '\0')
        name.append(namespaceName).append("::");
    name.append(className);
    return name;
}

void GlobalRegisterType(const TypeRegistrationDesc& desc)
{
    TypeManager::Get().RegisterType(desc);
}

TypeManager::TypeManager(RTTI::RuntimeTypeArray& runtimeTypes)
    : m_RuntimeTypes(runtimeTypes), m_TypesByPersistentID(kMemBaseObject), m_TypesByName(kMemBaseObject),
      m_TypeCallbacks(std::less<int32_t>(), TypeCallbackAllocator(kMemBaseObject)),
      m_DeserializationStubs(kMemBaseObject)
{
}

TypeManager::~TypeManager()
{
    for (auto& stub : m_DeserializationStubs)
    {
        Oxlen::Type* record = static_cast<Oxlen::Type*>(stub.second);
        OXLEN_DELETE(record, kMemBaseObject);
    }
    // Records outlive the manager (they are statics of their classes): none keeps a number that a
    // later registry would not have given it.
    for (auto& entry : m_TypesByPersistentID)
    {
        entry.second->typeIndex = RTTI::kUnassignedTypeIndex;
        entry.second->descendantCount = 0;
    }
    m_RuntimeTypes.count = 0;
    memset(m_RuntimeTypes.types, 0, sizeof(m_RuntimeTypes.types));
}

void TypeManager::InitializeGlobalInstance()
{
    s_Instance = OXLEN_NEW_AUTOLABEL(TypeManager, kMemBaseObject, "Managers", "RTTI", RTTI::GetRuntimeTypes());
}

void TypeManager::CleanupGlobalInstance()
{
    OXLEN_DELETE(s_Instance, kMemBaseObject);
}

void TypeManager::RegisterType(const TypeRegistrationDesc& desc)
{
    const int32_t id = desc.image.persistentTypeID;
    auto registered = m_TypesByPersistentID.find(id);
    if (registered != m_TypesByPersistentID.end())
    {
        FatalErrorMsg("ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.", id,
                      desc.image.className, registered->second->className);
        return;
    }
    *desc.destination = desc.image;
    m_TypesByPersistentID.insert(id, desc.destination);
    if (desc.initializeClass != nullptr || desc.postInitializeClass != nullptr || desc.cleanupClass != nullptr)
        m_TypeCallbacks[id] = TypeCallbackStruct{desc.initializeClass, desc.postInitializeClass, desc.cleanupClass};
    if (!desc.image.isStripped)
        m_TypesByName.insert_or_assign(core::string_ref(desc.image.className), desc.destination);
}

void TypeManager::RegisterTypeWithoutClass(int32_t persistentTypeID, RTTI* destination, const char* name,
                                           const char* namespaceName, bool isStripped)
{
    TypeRegistrationDesc desc = {kUnregisteredRTTI, destination, nullptr, nullptr, nullptr};
    desc.image.className = name;
    desc.image.namespaceName = namespaceName;
    desc.image.persistentTypeID = persistentTypeID;
    desc.image.isStripped = isStripped;
    RegisterType(desc);
}

void TypeManager::RegisterStrippedType(int32_t persistentTypeID, RTTI* destination, const char* name,
                                       const char* namespaceName)
{
    RegisterTypeWithoutClass(persistentTypeID, destination, name, namespaceName, true);
}

void TypeManager::RegisterNonObjectType(int32_t persistentTypeID, RTTI* destination, const char* name,
                                        const char* namespaceName)
{
    RegisterTypeWithoutClass(persistentTypeID, destination, name, namespaceName, false);
}

void TypeManager::InitializeAllTypes()
{
    // A second numbering would hand out the indices of the first again.
    if (m_RuntimeTypes.count != 0)
    {
        ErrorString("The types are numbered already.");
        return;
    }
    Builder builder;
    builder.Build(&TypeContainer<Object>::rtti, m_TypesByPersistentID);
    const size_t typeCount = builder.GetNodes().size();
    if (typeCount > RTTI::kMaxRuntimeTypeCount)
    {
        // Numbering would write past the runtime type table and the per-type bit sets.
        FatalErrorMsg("%u types are registered, but the type registry can number at most %u types.",
                      unsigned(typeCount), unsigned(RTTI::kMaxRuntimeTypeCount));
        return;
    }
    m_RuntimeTypes.count = int32_t(builder.Number());
    PlaceNumberedTypes(builder);
}

void TypeManager::PlaceNumberedTypes(const Builder& builder)
{
    AttributeLookupMap attributeMaps(kMemTempAlloc);
    CreateAttributeLookupMap(attributeMaps);
    for (const Builder::Node& node : builder.GetNodes())
    {
        RTTI* type = node.type;
        m_RuntimeTypes.types[type->typeIndex] = type;
        for (size_t i = 0; i < type->attributeCount; ++i)
        {
            auto entry = attributeMaps.find(type->attributes[i].type);
            if (entry != attributeMaps.end())
                entry->second->Set(type->typeIndex);
        }
    }
}

void TypeManager::CallInitializeTypes()
{
    for (const auto& entry : m_TypeCallbacks)
    {
        if (entry.second.initialize != nullptr)
            entry.second.initialize();
    }
}

void TypeManager::CallPostInitializeTypes()
{
    for (const auto& entry : m_TypeCallbacks)
    {
        if (entry.second.postInitialize != nullptr)
            entry.second.postInitialize();
    }
}

void TypeManager::CleanupAllTypes()
{
    for (auto entry = m_TypeCallbacks.end(); entry != m_TypeCallbacks.begin();)
    {
        --entry;
        if (entry->second.cleanup != nullptr)
            entry->second.cleanup();
    }
}

const RTTI* TypeManager::ClassNameToRTTI(const char* name, bool ignoreCase) const
{
    if (!ignoreCase)
    {
        auto found = m_TypesByName.find(core::string_ref(name));
        return found != m_TypesByName.end() ? found->second : nullptr;
    }
    for (const auto& entry : m_TypesByName)
    {
        if (StrICmp(entry.second->className, name) == 0)
            return entry.second;
    }
    return nullptr;
}

RTTI* TypeManager::PersistentTypeIDToRTTI(int32_t persistentTypeID) const
{
    auto found = m_TypesByPersistentID.find(persistentTypeID);
    return found != m_TypesByPersistentID.end() ? found->second : nullptr;
}

const RTTI* TypeManager::GetDeserializationRTTIStubForPersistentTypeID(int32_t persistentTypeID)
{
    {
        AutoReadLockT<ReadWriteLock> lock(m_StubLock);
        auto found = m_DeserializationStubs.find(persistentTypeID);
        if (found != m_DeserializationStubs.end())
            return found->second;
    }
    AutoWriteLockT<ReadWriteLock> lock(m_StubLock);
    // Another thread may have added it between the two locks.
    auto found = m_DeserializationStubs.find(persistentTypeID);
    if (found != m_DeserializationStubs.end())
        return found->second;
    Oxlen::Type* stub = OXLEN_NEW(Oxlen::Type, kMemBaseObject){kUnregisteredRTTI};
    stub->persistentTypeID = persistentTypeID;
    m_DeserializationStubs.insert(persistentTypeID, stub);
    return stub;
}

void TypeManager::FindAllRTTIDerivedTypes(const RTTI* type, dynamic_array<const Oxlen::Type*>& result,
                                          bool onlyNonAbstract) const
{
    ForEachDerivedType(m_RuntimeTypes, type, onlyNonAbstract, result,
                       [&result](const RTTI* derived) { result.push_back(Oxlen::Type::FromRTTI(derived)); });
}

void TypeManager::FindAllRTTIDerivedTypes(int32_t persistentTypeID, dynamic_array<int32_t>& result,
                                          bool onlyNonAbstract) const
{
    const RTTI* type = PersistentTypeIDToRTTI(persistentTypeID);
    if (type == nullptr)
        return;
    ForEachDerivedType(m_RuntimeTypes, type, onlyNonAbstract, result,
                       [&result](const RTTI* derived) { result.push_back(derived->persistentTypeID); });
}
