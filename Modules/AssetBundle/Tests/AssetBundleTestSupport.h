#pragma once
// Shared by the bundle tests: the persistent manager's start-up with the job system and the bundle
// module initialised, and bundles built in memory: serialized files written by the data writer from
// their text, packed by the archive creator into one archive, mounted under "archive:/<name>/" and
// their bundle object read and registered as a finished bundle load leaves it.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/Tests/PersistentManagerTestSupport.h"

class AssetBundle;

struct TestBundleFile
{
    std::string name;
    // The data writer's text; object 1 of the first file is the bundle object.
    std::string text;
};

// An entry of a bundle object's container: path, preload index and size, and the asset's path id.
struct TestBundleEntry
{
    std::string path;
    int preloadIndex;
    int preloadSize;
    std::string asset;
};

// The data writer's text of a bundle object (object 1): its entries, its preload table (references
// into its own file, or "external:pathID") and its dependencies. Scene bundles keep the letter case
// of their paths.
std::string TestBundleObjectText(const std::string& bundleName, const std::vector<TestBundleEntry>& entries,
                                 const std::vector<std::string>& preload,
                                 const std::vector<std::string>& dependencies = {}, bool streamedScenes = false);

class AssetBundleTest : public PersistentManagerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The registered bundle of the files, null (with test failures) when it cannot be built.
    AssetBundle* LoadTestBundle(const std::string& name, const std::vector<TestBundleFile>& files);
    // Where a bundle file is found once mounted.
    static std::string BundleFilePath(const std::string& name, const std::string& file);
    // The instance id of an object of a mounted bundle file.
    static int32_t BundleObjectID(const std::string& name, const std::string& file, long long fileID);

private:
    // Of the bundles loaded here: scene bundles are not among the ones unloading all bundles finds.
    std::vector<int32_t> m_LoadedBundleIDs;
};
