#pragma once
// Shared by the object tests: a small class tree registered with the type registry, and a fixture
// that starts the start-up records (the type and object registries), registers the tree and the
// built-in value types, numbers them, and cleans everything up afterwards. A second fixture starts
// the engine's classes as the player does, with test components.
//
//   Object
//   +- TestAbstractBase (abstract)   90001
//   |  +- TestBox                    90004, HasNoReferencesAttribute
//   |  +- TestShape                  90002, class callbacks
//   |     +- TestCircle (final)      90003, inherits TestShape's callbacks
//   +- TestStandalone                90005, class callbacks
//
// Siblings are registered out of name order, so numbering has to sort them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Profiler/Marker.h"

class TestAbstractBase : public Object
{
    OXLEN_DECLARE_ABSTRACT_OBJECT(TestAbstractBase, Object)
public:
    TestAbstractBase(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
};

class TestShape : public TestAbstractBase
{
    OXLEN_DECLARE_OBJECT(TestShape, TestAbstractBase)
public:
    TestShape(MemLabelId label, ObjectCreationMode mode) : TestAbstractBase(label, mode) {}

    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override { m_Name = name; }
    void Reset() override { ++resetCount; }
    void MainThreadCleanup() override { ++mainThreadCleanups; }

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    static inline int mainThreadCleanups = 0;
    int resetCount = 0;

private:
    std::string m_Name;
};

class TestCircle final : public TestShape
{
    OXLEN_DECLARE_OBJECT(TestCircle, TestShape)
public:
    TestCircle(MemLabelId label, ObjectCreationMode mode) : TestShape(label, mode) {}
};

class TestBox : public TestAbstractBase
{
    OXLEN_DECLARE_OBJECT(TestBox, TestAbstractBase)
public:
    TestBox(MemLabelId label, ObjectCreationMode mode) : TestAbstractBase(label, mode) {}

    static const ConstVariantRef* RegisterAttributes(size_t& count);
};

class TestStandalone : public Object
{
    OXLEN_DECLARE_OBJECT(TestStandalone, Object)
public:
    TestStandalone(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    static void InitializeClass();
    static void CleanupClass();
};

// The class callbacks of the tree, in the order they ran.
inline std::vector<std::string> g_ClassCallbacks;

// The registries exist, the tree and the built-in types are registered and numbered.
class BaseClassesTest : public testing::Test
{
public:
    // A registered run-time object of the type.
    static Object* Make(const Oxlen::Type* type);
    // The number of registered objects.
    static size_t RegisteredCount();

protected:
    void SetUp() override;
    void TearDown() override;
};

// A component that records, in g_ComponentEvents, what its game object does to it ("<label> awake
// 8", "<label> deactivate 0", "<label> will destroy", "<label> messages 5") and the messages it
// receives ("<label> OnLayersChanged", "<label> OnDidRemoveComponent <removed label>"). Each hook
// runs after the event is recorded.
class TestComponent : public Oxlen::Component
{
    OXLEN_DECLARE_OBJECT(TestComponent, Oxlen::Component)
public:
    TestComponent(MemLabelId label, ObjectCreationMode mode) : Oxlen::Component(label, mode) {}

    // Handles kLayerChanged, kDidRemoveComponent and kTestComponentMessage.
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void WillDestroyComponent() override;
    uint32_t CalculateSupportedMessages() override { return supportedMessages; }
    void SupportedMessagesDidChange(uint32_t mask) override;
    // Records the event and runs the hook.
    void Record(const std::string& event, const std::function<void()>& hook);

    std::string label;
    uint32_t supportedMessages = 0;
    std::function<void()> onAwake;
    std::function<void()> onDeactivate;
    std::function<void()> onMessage;
};

class TestOtherComponent : public TestComponent
{
    OXLEN_DECLARE_OBJECT(TestOtherComponent, TestComponent)
public:
    TestOtherComponent(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}
};

class TestNamedAsset : public NamedObject
{
    OXLEN_DECLARE_OBJECT(TestNamedAsset, NamedObject)
public:
    TestNamedAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

extern const MessageIdentifier kTestComponentMessage;
inline std::vector<std::string> g_ComponentEvents;

// The player's class start-up: every engine class, the test components and the named asset are
// registered and numbered, the messages checked, the manager slots bound, the
// execution-order table made with the awake queue's defaults, the class callbacks run and the message
// tables resolved. Objects made with Make are destroyed afterwards, the newest first, unless a test
// destroyed them.
class CoreClassesTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A derived fixture registers its own classes here, before numbering.
    virtual void RegisterTestClasses() {}

    template <typename T>
    T* Make()
    {
        return static_cast<T*>(MakeObject(TypeOf<T>()));
    }
    // A game object with the name, active or not.
    GameObject* MakeGameObject(const char* name, bool active);
    // A test component with the label, added to the game object.
    template <typename T = TestComponent>
    T* AddTestComponent(GameObject& gameObject, const char* label)
    {
        T* component = Make<T>();
        component->label = label;
        gameObject.AddComponentInternal(component);
        return component;
    }

private:
    Object* MakeObject(const Oxlen::Type* type);

    std::vector<int32_t> m_Made;
};

// Records the events of one marker while it exists: per event its type and the values, each read
// as a 32-bit integer or, for a string, as its text.
class MarkerEventRecorder
{
public:
    struct Event
    {
        uint16_t type;
        std::vector<int32_t> numbers;
        std::vector<std::string> texts;
    };

    explicit MarkerEventRecorder(profiling::Marker& marker);
    ~MarkerEventRecorder();
    MarkerEventRecorder(const MarkerEventRecorder&) = delete;
    MarkerEventRecorder& operator=(const MarkerEventRecorder&) = delete;

    std::vector<Event> events;

private:
    static void OnEvent(const profiling::Marker* marker, uint16_t type, uint16_t count,
                        const ProfilerMarkerData* values, void* userData);

    profiling::Marker& m_Marker;
    profiling::Marker::Callback m_Node;
};
