#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class ScriptMessagesTest : public ScriptComponentTest
{
protected:
    // A game object with a transform under the parent, with a script recording its messages.
    GameObject* MakeMessaged(const char* name, GameObject* parent, bool active = true)
    {
        GameObject* gameObject = MakeGameObject(name, active);
        Transform* transform = Make<Transform>();
        gameObject->AddComponentInternal(transform);
        if (parent != nullptr)
            transform->SetParent(parent->GetTransform());
        AddScript(*gameObject, "Messages");
        return gameObject;
    }
    // How many game objects received the message.
    static size_t Received()
    {
        const std::string events = TakeEvents();
        size_t count = 0;
        for (size_t at = events.find("OnWillRenderObject"); at != std::string::npos;
             at = events.find("OnWillRenderObject", at + 1))
            ++count;
        return count;
    }
};

TEST_F(ScriptMessagesTest, EachFormReachesTheActiveGameObjectsOfItsDirection)
{
    GameObject* root = MakeMessaged("Root", nullptr);
    GameObject* middle = MakeMessaged("Middle", root);
    GameObject* leaf = MakeMessaged("Leaf", middle);
    MakeMessaged("Sleeping", middle, false);
    const struct
    {
        void (*send)(GameObject&, const char*, ScriptingObjectPtr);
        GameObject* from;
        size_t reached;
    } rows[] = {
        {&Scripting::SendScriptingMessage, middle, 1},      {&Scripting::SendScriptingMessageUpwards, leaf, 3},
        {&Scripting::SendScriptingMessageUpwards, root, 1}, {&Scripting::BroadcastScriptingMessage, root, 3},
        {&Scripting::BroadcastScriptingMessage, leaf, 1},
    };
    for (const auto& row : rows)
    {
        row.send(*row.from, "OnWillRenderObject", ScriptingObjectPtr());
        EXPECT_EQ(Received(), row.reached) << row.from->GetName();
    }
    Scripting::SendScriptingMessage(*middle, "NoSuchMethod", ScriptingObjectPtr());
    EXPECT_EQ(TakeEvents(), "") << "a script without the method is skipped";
}

TEST_F(ScriptMessagesTest, AnInactiveGameObjectHearsNothing)
{
    GameObject* sleeping = MakeMessaged("Sleeping", nullptr, false);
    Scripting::SendScriptingMessage(*sleeping, "OnWillRenderObject", ScriptingObjectPtr());
    Scripting::BroadcastScriptingMessage(*sleeping, "OnWillRenderObject", ScriptingObjectPtr());
    EXPECT_EQ(Received(), 0u);
}
} // namespace
