#include <gtest/gtest.h>

#include "Platform/Apple/ClassRegistry.h"

using namespace apple;

TEST(ClassRegistry, ClassesAreFoundByNameAndAnswerTheirSelectorsOnly)
{
    int loads = 0;
    ASSERT_TRUE(RegisterClass("TestPluginLoader", {{"loadPlugin", [&] { ++loads; }}, {"broken", nullptr}}));
    EXPECT_FALSE(RegisterClass("TestPluginLoader", {})) << "a name is registered once";
    EXPECT_FALSE(RegisterClass("", {}));
    EXPECT_FALSE(RegisterClass(nullptr, {}));

    const Class* loader = LookUpClass("TestPluginLoader");
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->GetName(), "TestPluginLoader");
    EXPECT_TRUE(loader->RespondsToSelector("loadPlugin"));
    EXPECT_FALSE(loader->RespondsToSelector("broken")) << "a method without a body is not kept";
    EXPECT_FALSE(loader->RespondsToSelector(nullptr));
    EXPECT_TRUE(loader->Send("loadPlugin"));
    EXPECT_FALSE(loader->Send("unloadPlugin"));
    EXPECT_EQ(loads, 1);

    EXPECT_EQ(LookUpClass("testpluginloader"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(LookUpClass(nullptr), nullptr);
    EXPECT_TRUE(UnregisterClass("TestPluginLoader"));
    EXPECT_FALSE(UnregisterClass("TestPluginLoader"));
    EXPECT_EQ(LookUpClass("TestPluginLoader"), nullptr);
}
