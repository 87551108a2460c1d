#pragma once
// Where scripts open bundles (main thread): from a file (at an offset), from a byte array and from a
// managed stream, each synchronously (the bundle, or null after a logged failure) or asynchronously
// (the running operation with the caller's reference, which the caller releases; the bundle is
// GetAssetBundle once it is done). A CRC of 0 skips the check.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

class AssetBundle;
class AssetBundleLoadFromFileAsyncOperation;
class AssetBundleLoadFromManagedStreamAsyncOperation;
class AssetBundleLoadFromMemoryAsyncOperation;

AssetBundleLoadFromFileAsyncOperation* LoadFromFileAsync(const core::string& path, uint32_t crc, VFS::FileSize offset);
AssetBundle* LoadFromFile(const core::string& path, uint32_t crc, VFS::FileSize offset);
// Null, creating nothing, for an empty array.
AssetBundleLoadFromMemoryAsyncOperation* LoadFromMemoryAsync(const void* bytes, size_t size, uint32_t crc);
AssetBundle* LoadFromMemory(const void* bytes, size_t size, uint32_t crc);
AssetBundleLoadFromManagedStreamAsyncOperation* LoadFromStreamAsyncInternal(ScriptingObjectPtr stream, uint32_t crc,
                                                                            uint32_t bufferSize);
AssetBundle* LoadFromStreamInternal(ScriptingObjectPtr stream, uint32_t crc, uint32_t bufferSize);
