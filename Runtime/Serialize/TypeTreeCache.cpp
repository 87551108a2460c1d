#include "Runtime/Serialize/TypeTreeCache.h"

#include <cstring>

#include <xxhash.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeQueries.h"
#include "Runtime/Threads/ConcurrentCache.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace TypeTreeCache
{
namespace
{
struct CacheKeyHash
{
    uint32_t operator()(const CacheKey& key) const { return CacheKeyValue(key); }
};
// The whole key decides a hit: two layouts whose keys merely hash alike keep their own entries.
struct CacheKeyEqual
{
    bool operator()(const CacheKey& a, const CacheKey& b) const { return memcmp(&a, &b, kCacheKeyHashedBytes) == 0; }
};

ConcurrentCache<CacheKey, CachedTypeTreeData, CacheKeyHash, CacheKeyEqual> s_Cache(kMemTypeTree, 0, false);
ManagedFieldsTransfer* s_ManagedFieldsTransfer = nullptr;

RegisterRuntimeInitializeAndCleanup s_TypeTreeCacheRecord(OnRuntimeInitialized, OnRuntimeUninitialized, -999);

uint64_t ComplementOf(ScriptingClassPtr klass)
{
    return klass != nullptr ? ~uint64_t(reinterpret_cast<uintptr_t>(klass)) : 0;
}

CacheKey ManagedKey(ScriptingClassPtr klass, TransferInstructionFlags flags, int32_t persistentTypeID)
{
    CacheKey key = {};
    key.managedTypeSignature = klass != nullptr ? TypeTreeQueries::GenerateTypeTreeSignature(klass) : 0;
    key.flags = flags;
    key.managedClass = ComplementOf(klass);
    key.persistentTypeID = persistentTypeID;
    return key;
}

bool ShareCached(const CacheKey& key, TypeTree& out)
{
    const CachedTypeTreeData cached = s_Cache.Find(key);
    if (cached.data == nullptr)
        return false;
    out = TypeTree(cached.data, kMemTypeTree);
    return true;
}

// The cache takes its own reference only when it stores the entry; a key inserted meanwhile by
// another thread keeps its entry, and the caller keeps its own tree.
void InsertGenerated(const CacheKey& key, TransferInstructionFlags flags, const TypeTree& tree)
{
    s_Cache.Insert(key, CachedTypeTreeData(false, flags, tree.GetData()));
}

// The managed instance's tree: root "Base" typed with the class name, then its fields.
void GenerateManaged(ScriptingObjectPtr instance, ScriptingClassPtr klass, TransferInstructionFlags flags,
                     TypeTree& out)
{
    out = TypeTree(kMemTypeTree);
    GenerateTypeTreeTransfer transfer(out, flags, nullptr, 0);
    transfer.SetScriptingObject(instance, instance != nullptr ? scripting_class_instance_size(klass) : 0);
    transfer.BeginTransfer("Base", scripting_class_get_name(klass), nullptr, kMetaNone);
    if (s_ManagedFieldsTransfer != nullptr)
        s_ManagedFieldsTransfer(transfer, instance, klass);
    transfer.EndTransfer();
}

bool GetManagedTypeTree(ScriptingObjectPtr instance, ScriptingClassPtr klass, TransferInstructionFlags flags,
                        TypeTree& out)
{
    const CacheKey key = ManagedKey(klass, flags, 0);
    if (ShareCached(key, out))
        return true;
    GenerateManaged(instance, klass, flags, out);
    InsertGenerated(key, flags, out);
    return true;
}
} // namespace

const CachedTypeTreeData s_InvalidCacheItem;

uint32_t CacheKeyValue(const CacheKey& key)
{
    return XXH32(&key, kCacheKeyHashedBytes, kKeySeed);
}

CachedTypeTreeData::CachedTypeTreeData(bool invalid_, TransferInstructionFlags flags_, TypeTreeShareableData* data_)
    : invalid(invalid_), flags(flags_), data(data_)
{
    if (data != nullptr)
        data->AddRef();
}

CachedTypeTreeData::CachedTypeTreeData(const CachedTypeTreeData& other)
    : CachedTypeTreeData(other.invalid, other.flags, other.data)
{
}

CachedTypeTreeData& CachedTypeTreeData::operator=(const CachedTypeTreeData& other)
{
    if (other.data != nullptr)
        other.data->AddRef();
    Release();
    invalid = other.invalid;
    flags = other.flags;
    data = other.data;
    return *this;
}

void CachedTypeTreeData::Release()
{
    if (data != nullptr)
        data->Release();
    data = nullptr;
}

bool GetTypeTree(const Object* object, TransferInstructionFlags flags, TypeTree& out)
{
    if (object == nullptr)
    {
        out = TypeTree(kMemTypeTree);
        return false;
    }
    const IManagedObjectHost* host = IManagedObjectHost::ReinterpretCast(object);
    const ScriptingObjectPtr instance = host != nullptr ? host->GetManagedInstance() : ScriptingObjectPtr();
    const ScriptingClassPtr klass = instance != nullptr ? scripting_object_get_class(instance) : nullptr;
    const CacheKey key = ManagedKey(klass, flags, object->GetType()->persistentTypeID);
    if (ShareCached(key, out))
        return true;

    out = TypeTree(kMemTypeTree);
    Object& target = const_cast<Object&>(*object);
    GenerateTypeTreeTransfer transfer(out, flags, &target, object->GetType()->instanceSize);
    if (instance != nullptr)
        transfer.SetScriptingObject(instance, scripting_class_instance_size(klass));
    target.VirtualRedirectTransfer(transfer);
    const bool cachable = host == nullptr || host->GeneratedTypeTreeIsCachable();
    if (cachable)
        InsertGenerated(key, flags, out);
    return cachable;
}

bool GetTypeTree(ScriptingObjectPtr object, TransferInstructionFlags flags, TypeTree& out)
{
    if (object == nullptr)
    {
        out = TypeTree(kMemTypeTree);
        return false;
    }
    return GetManagedTypeTree(object, scripting_object_get_class(object), flags, out);
}

bool GetTypeTree(ScriptingClassPtr klass, TransferInstructionFlags flags, TypeTree& out)
{
    if (klass == nullptr)
    {
        out = TypeTree(kMemTypeTree);
        return false;
    }
    const CacheKey key = ManagedKey(klass, flags, 0);
    if (ShareCached(key, out))
        return true;
    const ScriptingObjectPtr instance = scripting_object_new(klass);
    if (instance == nullptr)
    {
        const char* nameSpace = scripting_class_get_namespace(klass);
        if (nameSpace[0] != '\0')
            WarningStringMsg("The class '%s.%s' could not be instantiated!", nameSpace,
                             scripting_class_get_name(klass));
        else
            WarningStringMsg("The class '%s' could not be instantiated!", scripting_class_get_name(klass));
    }
    GenerateManaged(instance, klass, flags, out);
    InsertGenerated(key, flags, out);
    return true;
}

bool GetTypeTree(const core::string& className, const core::string& nameSpace, const core::string& assemblyName,
                 TransferInstructionFlags flags, TypeTree& out)
{
    const NatrunAssembly* assembly =
        IsNatrunBound() && scripting_domain_get() != nullptr
            ? NatrunBinding::natrun_domain_assembly_open(scripting_domain_get(), assemblyName.c_str())
            : nullptr;
    const ScriptingClassPtr klass = assembly != nullptr
                                        ? scripting_class_from_name(NatrunBinding::natrun_assembly_get_image(assembly),
                                                                    nameSpace.c_str(), className.c_str())
                                        : nullptr;
    return GetTypeTree(klass, flags, out);
}

void SetManagedFieldsTransfer(ManagedFieldsTransfer* transfer)
{
    s_ManagedFieldsTransfer = transfer;
}

void Reset()
{
    s_Cache.Clear(false, true);
}

void OnRuntimeInitialized(void*)
{
    s_Cache.Init(kMemTypeTree, kExpectedEntries);
    CallbackArray& domainUnload = GlobalCallbacks::Get().domainUnloadComplete;
    if (!domainUnload.IsRegistered(&Reset))
        domainUnload.Register(&Reset);
}

void OnRuntimeUninitialized(void*)
{
    GlobalCallbacks::Get().domainUnloadComplete.Unregister(&Reset);
    s_Cache.Clear(true, false);
}
} // namespace TypeTreeCache
