// Streamed resources: equality, and the path prefix the reading visitors put before the stored
// source, which must not lead out of the prefix's folder.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/File/StreamedResource.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
StreamedResource MakeStreamedResource(const char* source, uint64_t offset, uint64_t size)
{
    StreamedResource resource;
    resource.m_Source = source;
    resource.m_Offset = offset;
    resource.m_Size = size;
    return resource;
}

TEST(StreamedResource, EqualWhenSourceOffsetAndSizeAreEqual)
{
    const StreamedResource resource = MakeStreamedResource("sharedassets0.resource", 64, 128);
    EXPECT_TRUE(resource == MakeStreamedResource("sharedassets0.resource", 64, 128));
    EXPECT_FALSE(resource == MakeStreamedResource("sharedassets0.resource", 64, 129));
    EXPECT_FALSE(resource == MakeStreamedResource("sharedassets0.resource", 65, 128));
    EXPECT_FALSE(resource == MakeStreamedResource("sharedassets1.resource", 64, 128));
}

TEST(StreamedResource, APathPrefixGoesBeforeTheStoredSource)
{
    const struct
    {
        const char* prefix;
        const char* stored;
        const char* source;
    } cases[] = {
        {"/bundle/Data", "sharedassets0.resource", "/bundle/Data/sharedassets0.resource"},
        {"/bundle/Data", "", "/bundle/Data/"},
        {"/bundle/Data", "Raw/./clip..v2.resS", "/bundle/Data/Raw/./clip..v2.resS"},
        {"", "archive:/CAB-1/CAB-1.resS", "archive:/CAB-1/CAB-1.resS"},
        {"", "../elsewhere", "../elsewhere"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.prefix) + " + " + c.stored);
        StreamedResource resource = MakeStreamedResource(c.stored, 8, 16);
        EXPECT_TRUE(resource.ApplyPathPrefix(c.prefix));
        EXPECT_STREQ(resource.m_Source.c_str(), c.source);
        EXPECT_EQ(resource.m_Offset, 8u);
        EXPECT_EQ(resource.m_Size, 16u);
    }
}

TEST(StreamedResource, AStoredSourceThatLeadsOutOfThePrefixIsRefused)
{
    for (const char* stored : {"/etc/passwd", "../secret", "Raw/../../secret", "..", "..\\secret", "\\etc\\passwd",
                               "Raw/..\\..\\secret"})
    {
        SCOPED_TRACE(stored);
        LogCapture log;
        log.Expect(LogType_Error, "leads out of");
        StreamedResource resource = MakeStreamedResource(stored, 8, 16);
        EXPECT_FALSE(resource.ApplyPathPrefix("/bundle/Data"));
        EXPECT_TRUE(resource == StreamedResource());
        EXPECT_EQ(log.Texts(LogType_Error),
                  std::vector<std::string>{"The streamed resource path \"" + std::string(stored) +
                                           "\" leads out of \"/bundle/Data\"; the resource is ignored.\n"});
    }
}
} // namespace
