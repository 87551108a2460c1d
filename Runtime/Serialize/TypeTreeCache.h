#pragma once
// TypeTreeCache: the generated type trees of running types, shared by reference count and keyed by
// a 32-bit hash of what determines a layout (native type, transfer flags, managed class and its
// signature). Lookups run on any thread under a reader lock; generations insert one at a time.
// Emptied whenever the managed domain unloads; a tree handed out keeps its data alive after that.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/TransferFlags.h"

class GenerateTypeTreeTransfer;
class Object;
class TypeTree;
class TypeTreeShareableData;

namespace TypeTreeCache
{
constexpr uint32_t kKeySeed = 0x8f37154b;
constexpr size_t kExpectedEntries = 42;

// Hashed as it lies in memory: the first 28 bytes, without the tail padding. Entries are found by
// the hash and told apart by the whole key.
struct CacheKey
{
    uint64_t managedTypeSignature;
    uint64_t flags;
    // The complement of the class handle; 0 for none.
    uint64_t managedClass;
    int32_t persistentTypeID;
};
constexpr size_t kCacheKeyHashedBytes = 28;
static_assert(offsetof(CacheKey, flags) == 8 && offsetof(CacheKey, managedClass) == 16 &&
                  offsetof(CacheKey, persistentTypeID) == 24,
              "the key's hashed fields lie in these 28 bytes");
uint32_t CacheKeyValue(const CacheKey& key);

// A cached tree. Each copy holds its own reference on the data, so a value read under the cache's
// reader lock stays alive when the cache is cleared before the reader uses it.
struct CachedTypeTreeData
{
    CachedTypeTreeData() = default;
    CachedTypeTreeData(bool invalid, TransferInstructionFlags flags, TypeTreeShareableData* data);
    CachedTypeTreeData(const CachedTypeTreeData& other);
    CachedTypeTreeData& operator=(const CachedTypeTreeData& other);
    ~CachedTypeTreeData() { Release(); }

    // Drops this copy's reference.
    void Release();

    bool invalid = true;
    TransferInstructionFlags flags = kNoTransferInstructionFlags;
    TypeTreeShareableData* data = nullptr;
};
extern const CachedTypeTreeData s_InvalidCacheItem;

// Each fills `out` with the tree (shared from the cache or generated) and returns whether it may be
// cached; null input gives a tree with only its root and false.
bool GetTypeTree(const Object* object, TransferInstructionFlags flags, TypeTree& out);
bool GetTypeTree(ScriptingObjectPtr object, TransferInstructionFlags flags, TypeTree& out);
bool GetTypeTree(ScriptingClassPtr klass, TransferInstructionFlags flags, TypeTree& out);
// False with a root-only tree when no loaded assembly has the class.
bool GetTypeTree(const core::string& className, const core::string& nameSpace, const core::string& assemblyName,
                 TransferInstructionFlags flags, TypeTree& out);

// Describes a managed instance's fields under the open root (the managed-object serialization
// installs it; without it managed trees hold only their root). `instance` may be null.
typedef void ManagedFieldsTransfer(GenerateTypeTreeTransfer& transfer, ScriptingObjectPtr instance,
                                   ScriptingClassPtr klass);
void SetManagedFieldsTransfer(ManagedFieldsTransfer* transfer);

void Reset();
void OnRuntimeInitialized(void* = nullptr);
void OnRuntimeUninitialized(void* = nullptr);
} // namespace TypeTreeCache
