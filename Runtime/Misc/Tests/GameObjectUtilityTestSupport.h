#pragma once
// The game-object utilities' fixture: the engine's classes and the test components, a small set of
// requirement and conflict rows between test classes, and the batch-deletion thread.
//
//   TestRigidbody       requires Transform
//   TestJoint      requires TestRigidbody
//   TestRigidbody2D     conflicts with TestRigidbody (both ways)
//   TestAudioBase  (abstract) with TestAudioSourceA and TestAudioSourceB
//   TestAudioFilter requires TestAudioBase
//   TestBoxCollider is registered as "BoxCollider", a class allowed more than once
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"

class TestRigidbody : public TestComponent
{
    OXLEN_DECLARE_OBJECT(TestRigidbody, TestComponent)
public:
    TestRigidbody(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}
};

class TestJoint : public TestComponent
{
    OXLEN_DECLARE_OBJECT(TestJoint, TestComponent)
public:
    TestJoint(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}
};

class TestRigidbody2D : public TestComponent
{
    OXLEN_DECLARE_OBJECT(TestRigidbody2D, TestComponent)
public:
    TestRigidbody2D(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}
};

class TestAudioBase : public TestComponent
{
    OXLEN_DECLARE_ABSTRACT_OBJECT(TestAudioBase, TestComponent)
public:
    TestAudioBase(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}
};

class TestAudioSourceA : public TestAudioBase
{
    OXLEN_DECLARE_OBJECT(TestAudioSourceA, TestAudioBase)
public:
    TestAudioSourceA(MemLabelId label, ObjectCreationMode mode) : TestAudioBase(label, mode) {}
};

class TestAudioSourceB : public TestAudioBase
{
    OXLEN_DECLARE_OBJECT(TestAudioSourceB, TestAudioBase)
public:
    TestAudioSourceB(MemLabelId label, ObjectCreationMode mode) : TestAudioBase(label, mode) {}
};

class TestAudioFilter : public TestComponent
{
    OXLEN_DECLARE_OBJECT(TestAudioFilter, TestComponent)
public:
    TestAudioFilter(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}
};

class TestBoxCollider : public TestComponent
{
    OXLEN_DECLARE_OBJECT(TestBoxCollider, TestComponent)
public:
    TestBoxCollider(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}
};

// Destroys itself when its game object first awakens it, as a script may.
class TestSelfDestroying : public TestComponent
{
    OXLEN_DECLARE_OBJECT(TestSelfDestroying, TestComponent)
public:
    TestSelfDestroying(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
};

class GameObjectUtilityTest : public CoreClassesTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    void RegisterTestClasses() override;

    // An active game object with a transform, under the parent when given.
    GameObject* MakeNode(const char* name, GameObject* parent = nullptr);
    // An active game object without components.
    GameObject* MakeBare(const char* name);
    // Destroyed at the end of the test unless it was destroyed already.
    GameObject* Track(GameObject* go);

private:
    std::vector<int32_t> m_Tracked;
};
