#pragma once
// The registry of every type record. Classes register on the main thread during start-up
// (RegisterOxlenClass, the built-in value types, stripped classes); InitializeAllTypes then numbers
// them depth-first once, and from then on the records and the name and id maps are only read, from
// any thread, without locks. Only the placeholder records for unknown persistent ids are added
// later, under their own lock. A type registered after numbering stays unnumbered.
#include <cstdint>

#include "Runtime/BaseClasses/TypeRegistrationDesc.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/VectorMap.h"

namespace Oxlen
{
class Type;
}

class TypeManager
{
public:
    struct TypeCallbackStruct
    {
        TypeRegistrationDesc::ClassCallback initialize;
        TypeRegistrationDesc::ClassCallback postInitialize;
        TypeRegistrationDesc::ClassCallback cleanup;
    };

    static void InitializeGlobalInstance();
    // Destroys the manager and its placeholder records and forgets the numbering.
    static void CleanupGlobalInstance();
    static TypeManager& Get() { return *s_Instance; }
    // Null outside the span between the two above.
    static TypeManager* GetPtr() { return s_Instance; }

    explicit TypeManager(RTTI::RuntimeTypeArray& runtimeTypes);
    ~TypeManager();
    TypeManager(const TypeManager&) = delete;
    TypeManager& operator=(const TypeManager&) = delete;

    // A persistent id registered twice stops the process.
    void RegisterType(const TypeRegistrationDesc& desc);
    void RegisterStrippedType(int32_t persistentTypeID, RTTI* destination, const char* name, const char* namespaceName);
    void RegisterNonObjectType(int32_t persistentTypeID, RTTI* destination, const char* name,
                               const char* namespaceName);

    // Numbers every registered type and fills the attribute maps. More types than the runtime type
    // table holds stop the process before anything is numbered.
    void InitializeAllTypes();
    // The class callbacks: initialise and post-initialise by ascending persistent id, clean-up by
    // descending id.
    void CallInitializeTypes();
    void CallPostInitializeTypes();
    void CleanupAllTypes();

    const RTTI* ClassNameToRTTI(const char* name, bool ignoreCase) const;
    RTTI* PersistentTypeIDToRTTI(int32_t persistentTypeID) const;
    const RTTI* GetDeserializationRTTIStubForPersistentTypeID(int32_t persistentTypeID);
    // Append the type and its descendants in type-index order, the type included.
    void FindAllRTTIDerivedTypes(const RTTI* type, dynamic_array<const Oxlen::Type*>& result,
                                 bool onlyNonAbstract) const;
    void FindAllRTTIDerivedTypes(int32_t persistentTypeID, dynamic_array<int32_t>& result, bool onlyNonAbstract) const;

private:
    class Builder;
    typedef stl_allocator<std::pair<int32_t, TypeCallbackStruct>, kMemBaseObjectId> TypeCallbackAllocator;
    typedef vector_map<int32_t, TypeCallbackStruct, std::less<int32_t>, TypeCallbackAllocator> TypeCallbackMap;

    void RegisterTypeWithoutClass(int32_t persistentTypeID, RTTI* destination, const char* name,
                                  const char* namespaceName, bool isStripped);
    void PlaceNumberedTypes(const Builder& builder);

    RTTI::RuntimeTypeArray& m_RuntimeTypes;
    core::hash_map<int32_t, RTTI*> m_TypesByPersistentID;
    core::hash_map<core::string_ref, const RTTI*> m_TypesByName;
    TypeCallbackMap m_TypeCallbacks;
    core::hash_map<int32_t, RTTI*> m_DeserializationStubs;
    ReadWriteLock m_StubLock;

    static TypeManager* s_Instance;
};

// Forwards to the type manager (module registration code calls this).
void GlobalRegisterType(const TypeRegistrationDesc& desc);
