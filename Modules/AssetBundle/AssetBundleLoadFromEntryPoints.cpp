#include "Modules/AssetBundle/AssetBundleLoadFromEntryPoints.h"

#include "Modules/AssetBundle/AssetBundleLoadFromFileAsyncOperation.h"
#include "Modules/AssetBundle/AssetBundleLoadFromManagedStreamAsyncOperation.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// The bundle of a finished synchronous load; the creator's reference is given up.
AssetBundle* TakeBundle(AssetBundleLoadFromAsyncOperation* operation)
{
    AssetBundle* bundle = operation->GetAssetBundle();
    operation->Release();
    return bundle;
}
} // namespace

AssetBundleLoadFromFileAsyncOperation* LoadFromFileAsync(const core::string& path, uint32_t crc, VFS::FileSize offset)
{
    auto* operation = OXLEN_NEW(AssetBundleLoadFromFileAsyncOperation, kMemDefault)(kMemDefault);
    operation->SetExpectedCrc(crc);
    operation->SetPath(path);
    operation->SetOffset(offset);
    operation->Execute();
    return operation;
}

AssetBundle* LoadFromFile(const core::string& path, uint32_t crc, VFS::FileSize offset)
{
    auto* operation = OXLEN_NEW(AssetBundleLoadFromFileAsyncOperation, kMemTempAlloc)(kMemTempAlloc);
    operation->SetExpectedCrc(crc);
    operation->SetPath(path);
    operation->SetOffset(offset);
    operation->ExecuteSynchronously();
    return TakeBundle(operation);
}

AssetBundleLoadFromMemoryAsyncOperation* LoadFromMemoryAsync(const void* bytes, size_t size, uint32_t crc)
{
    if (size == 0)
        return nullptr;
    auto* operation = OXLEN_NEW(AssetBundleLoadFromMemoryAsyncOperation, kMemDefault)(kMemDefault);
    operation->SetExpectedCrc(crc);
    operation->Execute(bytes, size);
    return operation;
}

AssetBundle* LoadFromMemory(const void* bytes, size_t size, uint32_t crc)
{
    if (size == 0)
        return nullptr;
    auto* operation = OXLEN_NEW(AssetBundleLoadFromMemoryAsyncOperation, kMemDefault)(kMemDefault);
    operation->SetExpectedCrc(crc);
    operation->ExecuteSynchronously(bytes, size);
    return TakeBundle(operation);
}

AssetBundleLoadFromManagedStreamAsyncOperation* LoadFromStreamAsyncInternal(ScriptingObjectPtr stream, uint32_t crc,
                                                                            uint32_t bufferSize)
{
    auto* operation =
        OXLEN_NEW(AssetBundleLoadFromManagedStreamAsyncOperation, kMemDefault)(kMemDefault, stream, bufferSize);
    operation->SetExpectedCrc(crc);
    operation->Execute();
    return operation;
}

AssetBundle* LoadFromStreamInternal(ScriptingObjectPtr stream, uint32_t crc, uint32_t bufferSize)
{
    auto* operation =
        OXLEN_NEW(AssetBundleLoadFromManagedStreamAsyncOperation, kMemDefault)(kMemDefault, stream, bufferSize);
    operation->SetExpectedCrc(crc);
    operation->ExecuteSynchronously();
    return TakeBundle(operation);
}
