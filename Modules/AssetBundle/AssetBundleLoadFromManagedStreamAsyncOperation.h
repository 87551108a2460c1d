#pragma once
// AssetBundleLoadFromManagedStreamAsyncOperation ("IO.Stream"): a bundle read from a managed
// System.IO.Stream, through a file over the stream. An archive readable in place is read from the
// stream where it is; any other is read from it in pieces of at most 128 KiB and converted on the
// reading thread. Holds the stream strongly until it is destroyed.
#include <cstdint>

#include "Modules/AssetBundle/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

class AssetBundleLoadFromManagedStreamAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    // A buffer size of 0 takes the stream file's default.
    AssetBundleLoadFromManagedStreamAsyncOperation(MemLabelId label, ScriptingObjectPtr stream, uint32_t bufferSize);

    void Execute();
    void ExecuteSynchronously();

protected:
    ~AssetBundleLoadFromManagedStreamAsyncOperation() override;

private:
    int LoadArchive();
    void ConvertArchive();
    static void LoadArchiveJob(void* operation);
    static void ConvertArchiveJob(void* operation);
    FileSystemEntry CreateStreamEntry();

    ScriptingObjectPtr m_Stream;
    ScriptingGCHandle m_StreamHandle;
    uint32_t m_ReadBufferSize;
    ScriptingDomainPtr m_Domain;
};
