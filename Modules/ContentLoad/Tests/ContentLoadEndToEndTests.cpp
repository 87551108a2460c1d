// The engine's front end over the real back end, on content sets the data writer wrote: a file and
// its dependency load, integrate and unload; a missing file, an empty one and one that is not a
// serialized file fail, and every wait for them ends.
#include <string>

#include <gtest/gtest.h>

#include "Modules/ContentLoad/ContentLoadFrontend.h"
#include "Modules/ContentLoad/Tests/ContentLoadBackendTestSupport.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"

namespace
{
class ContentLoadEndToEndTest : public ContentLoadBackendTest
{
protected:
    void SetUp() override
    {
        ContentLoadBackendTest::SetUp();
        ShutdownContentLoadSystem();
        InitializeContentLoadSystem();
    }
    void TearDown() override
    {
        ShutdownContentLoadSystem();
        ContentLoadBackendTest::TearDown();
    }

    static ContentLoadFrontend& Frontend() { return *GetContentLoadFrontend(); }
    ContentFileId LoadFile(const std::string& name, const std::vector<ContentFileId>& dependencies = {})
    {
        ScriptingExceptionPtr exception;
        const ContentFileId id = Frontend().LoadContentFileAsync(1, ContentPath(name), dependencies.data(),
                                                                 dependencies.size(), JobFence(), &exception);
        EXPECT_FALSE(exception.IsSet());
        return id;
    }
    static ContentTestAsset* Integrated(ContentFileId id, int64_t localFileID)
    {
        return static_cast<ContentTestAsset*>(Object::IDToPointer(Frontend().ContentFile_GetObject(id, localFileID)));
    }
};

std::string EndToEndAsset(int64_t id, const std::string& name, const std::string& target)
{
    return "object " + std::to_string(id) + " ContentTestAsset\n  m_Name: \"" + name + "\"\n  m_Target: " + target +
           "\n  m_Data: \"\"\n";
}

TEST_F(ContentLoadEndToEndTest, AFileAndItsDependencyLoadIntegrateAndUnload)
{
    WriteContentSet("content \"dep.content\"\n" + EndToEndAsset(5, "dep", "{file: 0, id: 0}") +
                    "content \"main.content\"\nexternal \"dep.content\"\n" +
                    EndToEndAsset(1, "main", "{file: 1, id: 5}"));
    const ContentFileId dep = LoadFile("dep.content");
    const ContentFileId main = LoadFile("main.content", {dep});
    EXPECT_TRUE(Frontend().WaitForLoadCompletion(main, 0));
    // Dependencies, requested first, are integrated first.
    EXPECT_EQ(Frontend().ContentFile_GetLoadingStatus(dep), kContentLoadCompleted);
    EXPECT_EQ(Frontend().ContentFile_GetLoadingStatus(main), kContentLoadCompleted);
    ContentTestAsset* asset = Integrated(main, 1);
    ASSERT_NE(asset, nullptr);
    EXPECT_STREQ(asset->GetName(), "main");
    EXPECT_EQ(asset->m_Target.GetInstanceID(), Frontend().ContentFile_GetObject(dep, 5));
    ASSERT_NE(Integrated(dep, 5), nullptr);

    ScriptingExceptionPtr exception;
    const JobFence mainUnload = Frontend().ContentFile_UnloadAsync(main, &exception);
    const JobFence depUnload = Frontend().ContentFile_UnloadAsync(dep, &exception);
    EXPECT_FALSE(exception.IsSet());
    EXPECT_TRUE(Frontend().WaitForJobCompletion(mainUnload, 0));
    EXPECT_TRUE(Frontend().WaitForJobCompletion(depUnload, 0));
}

TEST_F(ContentLoadEndToEndTest, WaitsForFilesThatFailEnd)
{
    log.Expect(LogType_Error, "FileStreamer could not find the file");
    log.Expect(LogType_Error, "ContentFile");
    WriteRawFile(temp.Path("empty.content"), "");
    WriteRawFile(temp.Path("junk.content"), std::string(200, 'x'));
    for (const char* name : {"missing.content", "empty.content", "junk.content"})
    {
        const ContentFileId id = LoadFile(name);
        EXPECT_TRUE(Frontend().WaitForLoadCompletion(id, 0)) << name;
        EXPECT_EQ(Frontend().ContentFile_GetLoadingStatus(id), kContentLoadFailed) << name;
        ScriptingExceptionPtr exception;
        EXPECT_TRUE(Frontend().WaitForJobCompletion(Frontend().ContentFile_UnloadAsync(id, &exception), 0)) << name;
    }
}
} // namespace
