#pragma once
// The asset-bundle module's parts in the module table: its classes, and at initialisation the
// published bundle interface and the unloading of every bundle before all objects are cleaned up
// at shutdown (both withdrawn again at clean-up).
void RegisterAssetBundleClasses();
void InitializeAssetBundleModule();
void CleanupAssetBundleModule();
