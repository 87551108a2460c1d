#pragma once
// Shared by the bundle tests: the persistent manager's start-up with the bundle module initialised,
// and bundles built in memory: serialized files written by the data writer from their text, packed
// by the archive creator into one archive, mounted under "archive:/<name>/" and their bundle object
// read and registered as a finished bundle load leaves it.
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
    // Text of a bundle object: its entries (path, preload index, size, path id), preload path ids
    // (in this file unless "file:id" is given) and dependencies.
    struct Entry
    {
        std::string path;
        int preloadIndex;
        int preloadSize;
        std::string asset;
    };
    static std::string BundleObjectText(const std::string& bundleName, const std::vector<Entry>& entries,
                                        const std::vector<std::string>& preload,
                                        const std::vector<std::string>& dependencies = {},
                                        bool streamedScenes = false);

private:
    // Of the bundles loaded here: scene bundles are not among the ones unloading all bundles finds.
    std::vector<int32_t> m_LoadedBundleIDs;
};
