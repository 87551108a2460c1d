#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"

namespace
{
class EventManagerTest : public BaseClassesTest
{
protected:
    struct Listener
    {
        EventManagerTest* test;
        std::string name;
        // Removed from the sender's list by this listener's callback, when set.
        Listener* removes = nullptr;
    };

    static void Record(void* userData, void* sender, int event)
    {
        Listener* listener = static_cast<Listener*>(userData);
        listener->test->calls.push_back(listener->name + " " + std::to_string(event));
        if (listener->removes != nullptr)
            static_cast<Object*>(sender)->RemoveEvent(&Record, listener->removes);
    }

    std::vector<std::string> calls;
};

TEST_F(EventManagerTest, DestroyingAnObjectTellsEachListenerOnceNewestFirst)
{
    Listener first{this, "first"};
    Listener second{this, "second"};
    Object* shape = Make(TypeOf<TestShape>());
    shape->AddEvent(&Record, &first);
    shape->AddEvent(&Record, &second);
    DestroySingleObject(shape);
    EXPECT_EQ(calls, (std::vector<std::string>{"second 2", "first 2"}));
}

TEST_F(EventManagerTest, AListenerRemovedByAnEarlierCallbackIsSkipped)
{
    Listener first{this, "first"};
    Listener second{this, "second", &first};
    Listener third{this, "third"};
    third.removes = &third;
    Object* shape = Make(TypeOf<TestShape>());
    shape->AddEvent(&Record, &first);
    shape->AddEvent(&Record, &second);
    shape->AddEvent(&Record, &third);
    shape->InvokeEvent(kBecameVisibleEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"third 0", "second 0"}));
    EXPECT_FALSE(shape->HasEvent(&Record, &first));
    EXPECT_FALSE(shape->HasEvent(&Record, &third)) << "a callback may remove itself";
    EXPECT_TRUE(shape->HasEvent(&Record, &second));

    calls.clear();
    shape->InvokeEvent(kBecameInvisibleEvent);
    EXPECT_EQ(calls, (std::vector<std::string>{"second 1"}));
    shape->RemoveEvent(&Record, &second);
    EXPECT_FALSE(shape->HasEvent(&Record, &second));
    DestroySingleObject(shape);
    EXPECT_EQ(calls.size(), 1u);
}
} // namespace
