#pragma once
// The asset-bundle module as seen by the rest of the engine. The implementation is installed by its
// module initialisation and cleared at its clean-up; a null pointer means the feature is absent and
// callers skip the work.
class IAssetBundle
{
public:
    virtual ~IAssetBundle() = 0;

    // The namespace under which the files of loaded bundles are reached ("archive:/").
    virtual const char* GetAssetBundleRootPath() const = 0;
};

inline IAssetBundle::~IAssetBundle() = default;

IAssetBundle* GetIAssetBundle();
void SetIAssetBundle(IAssetBundle* implementation);
