#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Misc/InputEvent.h"

namespace
{
TEST(InputEvent, StartsAsNoneAndInitIgnoresOnItsDisplay)
{
    InputEvent event;
    EXPECT_EQ(event.type, InputEvent::kTypeNone);
    EXPECT_EQ(event.pressure, 1.0f);
    EXPECT_EQ(event.commandName, nullptr);

    event.type = 4;
    event.keyCode = 13;
    event.SetCommandName("Copy");
    event.penSamples.push_back(PenData());
    event.Init(2);
    EXPECT_EQ(event.type, InputEvent::kTypeIgnore);
    EXPECT_EQ(event.keyCode, 0);
    EXPECT_EQ(event.displayIndex, 2);
    EXPECT_EQ(event.commandName, nullptr);
    EXPECT_EQ(event.penSamples.size(), 1u) << "Init leaves the pen samples";
}

TEST(InputEvent, CopyOwnsItsNameAndStartsWithoutPenSamples)
{
    InputEvent source;
    source.type = 0;
    source.mousePosition = Vector2f(3, 4);
    source.character = 'a';
    source.displayIndex = 1;
    source.SetCommandName("SelectAll");
    source.penSamples.push_back(PenData());
    {
        InputEvent copy(source);
        EXPECT_EQ(copy.type, 0);
        EXPECT_EQ(copy.mousePosition, Vector2f(3, 4));
        EXPECT_EQ(copy.character, 'a');
        EXPECT_EQ(copy.displayIndex, 1);
        ASSERT_NE(copy.commandName, nullptr);
        EXPECT_NE(copy.commandName, source.commandName);
        EXPECT_STREQ(copy.commandName, "SelectAll");
        EXPECT_TRUE(copy.penSamples.empty());
    }
    EXPECT_STREQ(source.commandName, "SelectAll") << "destroying the copy left the source's name";
}

TEST(InputEvent, AssignmentReplacesTheNameAndKeepsTheTargetsPenSamples)
{
    InputEvent source;
    source.button = 2;
    InputEvent target;
    target.SetCommandName("Old");
    target.penSamples.push_back(PenData());
    target = source;
    EXPECT_EQ(target.button, 2);
    EXPECT_EQ(target.commandName, nullptr);
    EXPECT_EQ(target.penSamples.size(), 1u);

    source.SetCommandName("Paste");
    target = source;
    EXPECT_STREQ(target.commandName, "Paste");
    EXPECT_NE(target.commandName, source.commandName);
}

TEST(InputEvent, AssignedToItselfKeepsItsName)
{
    InputEvent event;
    event.SetCommandName("Cut");
    InputEvent& same = event;
    event = same;
    ASSERT_NE(event.commandName, nullptr);
    EXPECT_STREQ(event.commandName, "Cut");
}
} // namespace
