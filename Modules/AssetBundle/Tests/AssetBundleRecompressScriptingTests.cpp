// What scripts get from asking for a recompression into a form that cannot be a recompression's
// target: an argument exception naming the compression, and no operation.
#include <string>

#include <gtest/gtest.h>

#include "Modules/AssetBundle/AssetBundleRecompressOperation.h"
#include "Modules/AssetBundle/Tests/AssetBundleTestSupport.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingAssemblies.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class AssetBundleRecompressScriptingTest : public AssetBundleTest
{
protected:
    void SetUp() override
    {
        AssetBundleTest::SetUp();
        ASSERT_TRUE(EnsureNatrunRunning());
        ASSERT_TRUE(LoadScriptingAssemblies(NatrunTestDataFolder()));
        Make<MonoManager>()->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
};

TEST_F(AssetBundleRecompressScriptingTest, StreamCompressionsRaiseAnArgumentException)
{
    for (CompressionType type : {kCompressionLzma, kCompressionLz4HC})
    {
        SCOPED_TRACE(int(type));
        LogCapture log;
        BuildCompression method;
        method.compression = type;
        ScriptingExceptionPtr exception;
        EXPECT_EQ(RecompressAssetBundleAsync_Internal(core::string(temp.Path("in").c_str()),
                                                      core::string(temp.Path("out").c_str()), method, 0,
                                                      kNormalPriority, &exception),
                  ScriptingObjectPtr());
        EXPECT_EQ(DescribeManagedException(exception),
                  "System.ArgumentException: The selected Compression Method " + std::to_string(int(type)) +
                      " cannot be used for Recompression");
        EXPECT_TRUE(log.Entries().empty());
    }
}
} // namespace
