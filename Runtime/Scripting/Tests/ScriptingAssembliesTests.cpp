#include <string>

#include <gtest/gtest.h>

#include "Runtime/Scripting/ScriptingAssemblies.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
bool ParseAssemblyList(const std::string& text, ScriptingAssemblies& out)
{
    return ParseScriptingAssemblies(text.data(), text.size(), out);
}

TEST(ScriptingAssemblies, AListGivesOneKindPerNameInOrder)
{
    ScriptingAssemblies assemblies;
    ASSERT_TRUE(ParseAssemblyList(" {\"types\": [4, 16], \"other\": {\"x\": [true, null, -1.5e3]}, \"names\": "
                                  "[\"Engine.dll\", \"G\\u00e9me.dll\"]}\n",
                                  assemblies));
    ASSERT_EQ(assemblies.names.size(), 2u);
    EXPECT_EQ(assemblies.names[0], "Engine.dll");
    EXPECT_EQ(assemblies.names[1], "G\xc3\xa9me.dll");
    ASSERT_EQ(assemblies.types.size(), 2u);
    EXPECT_EQ(assemblies.types[0], 4);
    EXPECT_EQ(assemblies.types[1], 16);
}

TEST(ScriptingAssemblies, AMalformedListIsRefusedWithItsFaultAndLeavesTheOldOne)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "unexpected end of text at byte 0"},
        {"{\"names\": [\"A.dll\"]}", "no \"types\" member"},
        {"{\"types\": [1]}", "no \"names\" member"},
        {"{\"names\": [\"A.dll\", \"B.dll\"], \"types\": [1]}", "\"names\" and \"types\" differ in length"},
        {"{\"names\": [1], \"types\": [1]}", "a name that is not a string"},
        {"{\"names\": [\"A\"], \"types\": [\"1\"]}", "a kind that is not a number"},
        {"{\"names\": [\"A\"], \"types\": [4294967296]}", "a kind that is not a 32-bit integer"},
        {"{\"names\": [\"A\"], \"types\": [1.5]}", "a kind that is not a 32-bit integer"},
        {"{\"names\": [\"A\"], \"names\": [\"B\"], \"types\": [1]}", "repeated member"},
        {"{\"names\": [\"A\\ud800\"], \"types\": [1]}", "lone high surrogate"},
        {"{\"names\": [\"A\"], \"types\": [1]} x", "text after the document"},
        {"{\"names\": [\"A\"], \"types\": [1", "unexpected end of text"},
        {"{\"names\": [\"A\x01\"], \"types\": [1]}", "control character in a string"},
        {"{\"names\": [\"A\"], \"types\": [01]}", "unexpected character at byte 28"},
        {"{\"names\": [\"A\"], \"types\": [-]}", "bad number"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        ScriptingAssemblies assemblies;
        assemblies.names.push_back(core::string("Old.dll"));
        assemblies.types.push_back(2);
        LogCapture log;
        log.Expect(LogType_Error, std::string("ScriptingAssemblies.json: ") + c.error);
        EXPECT_FALSE(ParseAssemblyList(c.text, assemblies));
        EXPECT_EQ(log.Count(LogType_Error), 1u);
        ASSERT_EQ(assemblies.names.size(), 1u);
        EXPECT_EQ(assemblies.names[0], "Old.dll");
        EXPECT_EQ(assemblies.types[0], 2);
    }
}

TEST(ScriptingAssemblies, DeeplyNestedSkippedMembersAreRefusedNotRecursedInto)
{
    const std::string text = "{\"x\": " + std::string(100000, '[') + "}";
    ScriptingAssemblies assemblies;
    LogCapture log;
    log.Expect(LogType_Error, "nested too deeply");
    EXPECT_FALSE(ParseAssemblyList(text, assemblies));
}

TEST(ScriptingAssemblies, AMissingFileIsLogged)
{
    FileSystem::Start();
    {
        LogCapture log;
        log.Expect(LogType_Error, "The assembly list '/nonexistent/ScriptingAssemblies.json' cannot be read");
        EXPECT_FALSE(LoadScriptingAssemblies("/nonexistent"));
    }
    FileSystem::Shutdown();
}
} // namespace
