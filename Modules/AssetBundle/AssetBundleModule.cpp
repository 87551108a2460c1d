#include "Modules/AssetBundle/AssetBundleModule.h"

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"

void RegisterAssetBundleClasses()
{
    RegisterOxlenClass<AssetBundle>("AssetBundle");
}

void InitializeAssetBundleModule()
{
}

void CleanupAssetBundleModule()
{
}
