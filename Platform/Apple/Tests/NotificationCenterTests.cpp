#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Apple/AppleValues.h"
#include "Platform/Apple/NotificationCenter.h"

using namespace apple;

TEST(NotificationCenter, ObserversHearTheirNameInOrderWithTheUserInfo)
{
    NotificationCenter center;
    std::vector<std::string> heard;
    const auto quit = center.AddObserver("quit", [&](const Notification& n) { heard.push_back("quit:" + n.name); });
    center.AddObserver(nullptr, [&](const Notification& n) { heard.push_back("all:" + n.name); });
    center.AddObserver("connect",
                       [&](const Notification& n)
                       {
                           const String* device = n.userInfo ? n.userInfo->GetAs<String>("device") : nullptr;
                           heard.push_back("connect:" + (device != nullptr ? device->GetUTF8() : "?") + ":" +
                                           (n.object ? n.object->Description() : "none"));
                       });

    Ref<Dictionary> info = Dictionary::Create();
    info->Set("device", String::FromUTF8("pad"));
    EXPECT_EQ(center.Post("quit"), 2u);
    EXPECT_EQ(center.Post("connect", Number::FromInt(3), info), 2u);
    EXPECT_EQ(center.Post("other"), 1u);
    EXPECT_EQ(heard, (std::vector<std::string>{"quit:quit", "all:quit", "all:connect", "connect:pad:3", "all:other"}));

    EXPECT_TRUE(center.RemoveObserver(quit));
    EXPECT_FALSE(center.RemoveObserver(quit));
    EXPECT_FALSE(center.RemoveObserver(0));
    EXPECT_EQ(center.Post("quit"), 1u);
}

TEST(NotificationCenter, AnObserverMayRemoveItselfWhileAPostRuns)
{
    NotificationCenter center;
    int first = 0;
    int second = 0;
    NotificationCenter::ObserverToken token = 0;
    token = center.AddObserver("tick",
                               [&](const Notification&)
                               {
                                   ++first;
                                   center.RemoveObserver(token);
                                   center.AddObserver("tick", [&](const Notification&) { ++second; });
                               });
    center.AddObserver("tick", [&](const Notification&) { ++second; });
    EXPECT_EQ(center.Post("tick"), 2u) << "changes apply from the next post";
    EXPECT_EQ(center.Post("tick"), 2u);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 3);
}
