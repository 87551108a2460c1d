#pragma once
// AssetBundleLoadAssetOperation: a script's asynchronous load of assets from a bundle. Created on
// the main thread, where it chooses the candidate entries and their preload objects (the roots);
// registered with the bundle manager while it lives, so that the bundle is not removed while it is
// not done and unloading unused assets keeps its roots; performed on the loading thread, which adds
// the roots' dependencies across bundles and reads them; integrated as every load operation.
#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/ConstantString.h"
#include "Runtime/Utilities/DynamicArray.h"

class AssetBundle;

class AssetBundleLoadAssetOperation final : public LoadOperation
{
public:
    // Queued; the caller owns the returned reference. A null class asks for any object.
    static AssetBundleLoadAssetOperation* LoadAsset(AssetBundle& bundle, const core::string& assetName,
                                                    ScriptingClassPtr requestedClass, bool withSubAssets);

    void Perform() override;

    // The loaded candidates whose managed class fits, in container order (waiting for every load
    // first when this one is not done); with `firstOnly` at most one. Main thread.
    void GetLoadedAssets(dynamic_array<Object*>& out, bool firstOnly);
    Object* GetLoadedAsset();
    dynamic_array<Object*> GetAllLoadedAssets();
    // What this load reads or needs; the collector keeps it while the load is registered.
    void GetGCRoots(dynamic_array<int32_t>& out);

    int32_t GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }

private:
    AssetBundleLoadAssetOperation(AssetBundle& bundle, const core::string& assetName, ScriptingClassPtr requestedClass,
                                  bool withSubAssets);
    ~AssetBundleLoadAssetOperation() override;

    int32_t m_AssetBundleInstanceID;
    ConstantString m_AssetBundleName;
    core::string m_AssetName;
    ScriptingClassPtr m_RequestedClass;
    dynamic_array<PPtr<Object>> m_Candidates;
    dynamic_array<int32_t> m_Roots;
    Mutex m_Mutex;
};
