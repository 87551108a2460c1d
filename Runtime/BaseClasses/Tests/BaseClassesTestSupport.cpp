#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

OXLEN_IMPLEMENT_OBJECT(TestAbstractBase, 90001);
OXLEN_IMPLEMENT_OBJECT(TestShape, 90002);
OXLEN_IMPLEMENT_OBJECT(TestCircle, 90003);
OXLEN_IMPLEMENT_OBJECT(TestBox, 90004);
OXLEN_IMPLEMENT_OBJECT(TestStandalone, 90005);
OXLEN_IMPLEMENT_OBJECT(TestComponent, 90010);
OXLEN_IMPLEMENT_OBJECT(TestOtherComponent, 90011);
OXLEN_IMPLEMENT_OBJECT(TestNamedAsset, 90012);

const MessageIdentifier kTestComponentMessage("TestComponentMessage");

void TestShape::InitializeClass()
{
    g_ClassCallbacks.push_back("TestShape initialize");
}

void TestShape::PostInitializeClass()
{
    g_ClassCallbacks.push_back("TestShape post-initialize");
}

void TestShape::CleanupClass()
{
    g_ClassCallbacks.push_back("TestShape cleanup");
}

void TestStandalone::InitializeClass()
{
    g_ClassCallbacks.push_back("TestStandalone initialize");
}

void TestStandalone::CleanupClass()
{
    g_ClassCallbacks.push_back("TestStandalone cleanup");
}

const ConstVariantRef* TestBox::RegisterAttributes(size_t& count)
{
    static const HasNoReferencesAttribute noReferences;
    static const ConstVariantRef attributes[] = {ConstVariantRef::Of(noReferences)};
    count = 1;
    return attributes;
}

void BaseClassesTest::SetUp()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterBuiltinTypes();
    RegisterOxlenClass<TestStandalone>("Test");
    RegisterOxlenClass<TestShape>("Test");
    RegisterOxlenClass<TestCircle>("Test");
    RegisterOxlenClass<TestBox>("Test");
    RegisterOxlenClass<TestAbstractBase>("Test");
    TypeManager::Get().InitializeAllTypes();
    g_ClassCallbacks.clear();
    TestShape::mainThreadCleanups = 0;
}

void BaseClassesTest::TearDown()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
}

Object* BaseClassesTest::Make(const Oxlen::Type* type)
{
    return Object::Produce(TypeOf<Object>(), type, 0, kMemBaseObject, kCreateRegistered);
}

size_t BaseClassesTest::RegisteredCount()
{
    return Object::ms_IDToPointer->size();
}

namespace
{
void RecordMessage(void* receiver, int messageID, MessageData& data)
{
    TestComponent& component = *static_cast<TestComponent*>(static_cast<Object*>(receiver));
    std::string event =
        component.label + " " + MessageHandler::Get().MessageIDToMessageIdentifier(messageID)->messageName;
    if (data.type == TypeOf<Oxlen::Component>())
        event += " " + static_cast<TestComponent*>(data.GetData<Oxlen::Component*>())->label;
    component.Record(event, component.onMessage);
}
} // namespace

void TestComponent::InitializeClass()
{
    MessageHandler& handler = MessageHandler::Get();
    handler.RegisterMessageCallback(TypeOf<TestComponent>(), kLayerChanged, &RecordMessage, nullptr);
    handler.RegisterMessageCallback(TypeOf<TestComponent>(), kDidRemoveComponent, &RecordMessage,
                                    TypeOf<Oxlen::Component>());
    handler.RegisterMessageCallback(TypeOf<TestComponent>(), kTestComponentMessage, &RecordMessage, nullptr);
}

void TestComponent::Record(const std::string& event, const std::function<void()>& hook)
{
    g_ComponentEvents.push_back(event);
    if (hook)
        hook();
}

void TestComponent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Record(label + " awake " + std::to_string(mode), onAwake);
}

void TestComponent::Deactivate(DeactivateOperation operation)
{
    Record(label + " deactivate " + std::to_string(operation), onDeactivate);
}

void TestComponent::WillDestroyComponent()
{
    Record(label + " will destroy", nullptr);
}

void TestComponent::SupportedMessagesDidChange(uint32_t mask)
{
    Record(label + " messages " + std::to_string(mask), nullptr);
}

void CoreClassesTest::SetUp()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterAllClasses();
    RegisterOxlenClass<TestComponent>("Test");
    RegisterOxlenClass<TestOtherComponent>("Test");
    RegisterOxlenClass<TestNamedAsset>("Test");
    RegisterTestClasses();
    TypeManager::Get().InitializeAllTypes();
    MessageHandler::Get().Initialize(TypeOf<Object>());
    ManagerContextInitializeClasses();
    ExecutionOrderManager::InitializeClass();
    AwakeFromLoadQueue::InitializeClass();
    TypeManager::Get().CallInitializeTypes();
    TypeManager::Get().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
    g_ComponentEvents.clear();
}

void CoreClassesTest::TearDown()
{
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        DestroySingleObject(Object::IDToPointer(*it));
    SetInstanceIDFromPathAndFileIDCallback(nullptr);
    TypeManager::Get().CleanupAllTypes();
    ExecutionOrderManager::CleanupClass();
    MessageHandler::Get().Cleanup();
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
}

Object* CoreClassesTest::MakeObject(const Oxlen::Type* type)
{
    Object* object = Object::Produce(TypeOf<Object>(), type, 0, kMemBaseObject, kCreateRegistered);
    m_Made.push_back(object->GetInstanceID());
    return object;
}

GameObject* CoreClassesTest::MakeGameObject(const char* name, bool active)
{
    GameObject* gameObject = Make<GameObject>();
    gameObject->SetName(name);
    if (active)
        gameObject->Activate();
    return gameObject;
}

MarkerEventRecorder::MarkerEventRecorder(profiling::Marker& marker) : m_Marker(marker)
{
    m_Node.function = &MarkerEventRecorder::OnEvent;
    m_Node.userData = this;
    m_Node.next.store(marker.callbacks.load());
    marker.callbacks.store(&m_Node);
}

MarkerEventRecorder::~MarkerEventRecorder()
{
    m_Marker.callbacks.store(m_Node.next.load());
}

void MarkerEventRecorder::OnEvent(const profiling::Marker*, uint16_t type, uint16_t count,
                                  const ProfilerMarkerData* values, void* userData)
{
    Event event{type, {}, {}};
    for (uint16_t i = 0; i < count; ++i)
    {
        if (values[i].type == kOxlenProfilerMarkerDataTypeString)
            event.texts.push_back(static_cast<const char*>(values[i].ptr));
        else
            event.numbers.push_back(*static_cast<const int32_t*>(values[i].ptr));
    }
    static_cast<MarkerEventRecorder*>(userData)->events.push_back(event);
}
