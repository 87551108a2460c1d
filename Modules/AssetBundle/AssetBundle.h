#pragma once
// AssetBundle: the table of contents of a loaded bundle. It maps asset paths to the objects that
// hold them, lists per asset the objects to load before it (the preload table), names the bundles
// this one depends on and, for a scene bundle, the scenes' hashed file names. After every transfer
// it rebuilds its lookup tables (short names, instance id -> entry and type). Read on the loading
// thread, queried on the main thread and by the loading thread's preload closure; it is not
// changed once it has been read, except for `m_IsUnloaded`, which the main thread sets.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/ConstantString.h"
#include "Runtime/Utilities/DynamicArray.h"

class ArchiveStorageReader;
class AssetBundleLoadAssetOperation;
class AssetBundleUnloadOperation;
class ScriptingExceptionPtr;

class AssetBundle : public NamedObject
{
    OXLEN_DECLARE_OBJECT(AssetBundle, NamedObject)
public:
    // The mount root of every loaded bundle's files.
    static constexpr const char* kAssetBundleRootPath = "archive:/";

    // `m_PathFlags` bits.
    enum PathFlags : int32_t
    {
        kPathFlagNames = 1,
        kPathFlagFileNames = 2,
        kPathFlagCaseInsensitive = 4,
        kPathFlagsDefault = 7,
    };

    struct AssetInfo
    {
        int32_t preloadIndex = 0;
        int32_t preloadSize = 0;
        PPtr<Object> asset;

        static const char* GetTypeString() { return "AssetInfo"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    typedef std::multimap<core::string, AssetInfo, std::less<>,
                          stl_allocator<std::pair<const core::string, AssetInfo>, kMemFileId>>
        AssetMap;
    typedef AssetMap::const_iterator iterator;
    typedef std::pair<iterator, iterator> range;

    AssetBundle(MemLabelId label, ObjectCreationMode mode);

    // The fields, then the lookup tables rebuilt, for every visitor.
    OXLEN_DECLARE_OBJECT_SERIALIZE()

    void BuildLookupAndNameContainerFromPathContainer();

    // Entries of the container (or of a short-name table) for the path; empty when none match.
    range GetPathRange(core::string_ref path) const;
    range GetAll() const { return range(m_Container.begin(), m_Container.end()); }
    bool Contains(core::string_ref path) const;

    // Appends the preload objects of the entry whose asset is the instance id; false when the
    // bundle has no such entry. A range that lies outside the preload table is refused with an
    // error naming the bundle: the asset then loads without it.
    bool GetPreloadData(int32_t instanceID, dynamic_array<int32_t>& out) const;
    // Appends the preload-table ids of the entry's range (checked as above).
    void AppendPreloadRange(const AssetInfo& info, dynamic_array<int32_t>& out) const;
    bool GetSceneHash(const core::string& scenePath, core::string& hash) const;
    // The registered type of the object stored for the asset, null when unknown.
    const Oxlen::Type* GetAssetType(int32_t instanceID) const;
    bool GetIsStreamedSceneAssetBundle() const { return m_IsStreamedSceneAssetBundle; }
    // Empty once unloaded.
    dynamic_array<core::string> GetAllAssetNames() const;
    dynamic_array<core::string> GetAllScenePaths() const;

    // What scripts call (AssetBundleScriptMembers.cpp), main thread. A scene bundle, then an unloaded
    // bundle, is refused with an InvalidOperationException in the slot; the result is then empty.
    // A null type asks for any object.
    Object* LoadAsset_Internal(const core::string& name, ScriptingSystemTypeObjectPtr type,
                               ScriptingExceptionPtr* exception);
    // The caller owns the returned reference (null when refused).
    AssetBundleLoadAssetOperation* LoadAssetAsync_Internal(const core::string& name, ScriptingSystemTypeObjectPtr type,
                                                           ScriptingExceptionPtr* exception);
    dynamic_array<Object*> LoadAssetWithSubAssets_Internal(const core::string& name, ScriptingSystemTypeObjectPtr type,
                                                           ScriptingExceptionPtr* exception);
    AssetBundleLoadAssetOperation* LoadAssetWithSubAssetsAsync_Internal(const core::string& name,
                                                                        ScriptingSystemTypeObjectPtr type,
                                                                        ScriptingExceptionPtr* exception);
    // Refused once unloaded; the bundle is then marked unloaded before it goes.
    void Unload(bool unloadAllLoadedObjects, ScriptingExceptionPtr* exception);
    AssetBundleUnloadOperation* UnloadAsync(bool unloadAllLoadedObjects, ScriptingExceptionPtr* exception);

    dynamic_array<PPtr<Object>> m_PreloadTable;
    AssetMap m_Container;
    AssetInfo m_MainAsset;
    uint32_t m_RuntimeCompatibility = 0;
    ConstantString m_AssetBundleName;
    dynamic_array<ConstantString> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;
    bool m_ExplicitDataLayout = false;
    int32_t m_PathFlags = kPathFlagsDefault;
    core::hash_map<core::string, core::string> m_SceneHashes;

    AssetMap m_NameContainer;
    AssetMap m_FileNameContainer;
    core::hash_map<int32_t, const AssetInfo*> m_InstanceIDToAssetInfo;
    core::hash_map<int32_t, const Oxlen::Type*> m_InstanceIDToType;

    // Held with one reference by the bundle; set by the creation operation.
    ArchiveStorageReader* m_ArchiveReader = nullptr;
    core::string m_OwnedArchivePath;
    bool m_OwnedArchivePathIsCached = false;
    bool m_IsUnloaded = false;

protected:
    ~AssetBundle() override = default;

private:
    // Refuses what a script may not do with this bundle; true when refused.
    bool RefuseLoad(ScriptingExceptionPtr* exception) const;
    bool RefuseUnload(ScriptingExceptionPtr* exception) const;
    template <class TransferFunction>
    void TransferVersion1(TransferFunction& transfer);
    // The bundle's name for messages: its bundle name, else its object name.
    const char* GetMessageName() const;
};

// Container keys (unless a scene bundle), duplicates listed once.
void GetAllAssetNamesFromAssetBundle(const AssetBundle& bundle, dynamic_array<core::string>& out);
// Container keys of a scene bundle, duplicates kept; nothing for any other bundle.
void GetAllScenePathsFromAssetBundle(const AssetBundle& bundle, dynamic_array<core::string>& out);

// False with the message when the bundle's data is not usable by this runtime.
bool TestAssetBundleCompatibility(const AssetBundle& bundle, const core::string& bundleName, core::string& outError);
// False with the message when a serialized file of the bundle holds types of another layout
// (files with type trees always pass: their reading adapts).
bool TestAssetBundleCompatibility(const core::string& serializedFilePath, const core::string& bundleName,
                                  core::string& outError);
