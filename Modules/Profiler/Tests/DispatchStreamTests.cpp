#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "Modules/Profiler/Dispatch/DispatchBuffer.h"
#include "Modules/Profiler/Public/PerThreadProfiler.h"
#include "Modules/Profiler/Tests/CaptureReader.h"
#include "Modules/Profiler/Tests/ProfilerRuntimeTestSupport.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Profiler/ProfilerManager.h"

namespace
{
using namespace profiling::proto;

// One memory output with the registry's global data, fed by one per-thread profiler through an
// unthreaded dispatcher.
class DispatchStreamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        profiling::ProfilerManager::Initialize();
        manager = profiling::GetProfilerManagerPtr();
        stream = new MemoryDispatchStream(nullptr, manager, &dispatch.dispatcher);
        thread = new profiling::PerThreadProfiler(&dispatch.dispatcher, kMemProfiler);
        thread->SetDisabled(false);
    }
    void TearDown() override
    {
        delete thread;
        dispatch.dispatcher.Update();
        dispatch.dispatcher.RemoveDispatchStream(stream, 0);
        delete stream;
        profiling::ProfilerManager::Shutdown();
    }
    void Sample(uint32_t markerId)
    {
        thread->EmitSample(kMessageBeginSample, markerId, 1);
        thread->EmitSample(kMessageEndSample, markerId, 2);
        thread->Flush();
    }

    UnthreadedDispatch dispatch;
    profiling::ProfilerManager* manager = nullptr;
    MemoryDispatchStream* stream = nullptr;
    profiling::PerThreadProfiler* thread = nullptr;
};

TEST_F(DispatchStreamTest, AnOutputGetsTheHeaderThenGlobalDataThenTheThreadBlock)
{
    dispatch.dispatcher.AddDispatchStream(stream, 0);
    Sample(5);
    const size_t before = stream->Bytes().size();
    dispatch.dispatcher.Update();
    const unsigned char start[12] = {'Q', 'F', '7', 'K', 1, 0, 8, 0, 0x28, 0x03, 0x22, 0x20};
    ASSERT_GE(stream->Bytes().size(), sizeof(start));
    EXPECT_EQ(memcmp(stream->Bytes().data(), start, sizeof(start)), 0);

    const capture::Capture capture = capture::Read(stream->Bytes());
    ASSERT_TRUE(capture.ok()) << capture.error;
    ASSERT_GE(capture.blocks.size(), 2u);
    EXPECT_EQ(capture.blocks.front().threadId, BlockHeader::kGlobalThreadId);
    EXPECT_EQ(capture.blocks.front().offset, sizeof(Header));
    EXPECT_EQ(capture.categories.size(), size_t(profiling::kCategoriesCount));
    EXPECT_NE(capture.MarkerId("Main Thread"), 0xFFFFFFFFu);
    const std::vector<capture::Message> states = capture.Of(BlockHeader::kGlobalThreadId, kMessageProfilerState);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].enabled, 1u);

    // The thread block went out byte for byte after nothing new to announce.
    const capture::Block& last = capture.blocks.back();
    EXPECT_EQ(last.threadId, thread->GetThreadId());
    EXPECT_EQ(last.offset, before);
    EXPECT_EQ(stream->Bytes().size() - before, 20 + 2 * sizeof(profiling::proto::Sample) + 8);
}

TEST_F(DispatchStreamTest, RefusedBlocksWaitAndGoOutInOrder)
{
    stream->refuse = true;
    dispatch.dispatcher.AddDispatchStream(stream, 0);
    Sample(1);
    Sample(2);
    dispatch.dispatcher.Update();
    EXPECT_TRUE(stream->Bytes().empty());
    EXPECT_FALSE(stream->IsHeaderWritten());
    EXPECT_EQ(stream->PendingBufferCount(), 3u) << "the global block and both thread blocks";

    stream->refuse = false;
    Sample(3);
    dispatch.dispatcher.Update();
    EXPECT_EQ(stream->PendingBufferCount(), 0u);
    const capture::Capture capture = capture::Read(stream->Bytes());
    ASSERT_TRUE(capture.ok()) << capture.error << ": the header came with the first accepted write";
    std::vector<uint32_t> order;
    for (const capture::Message& message : capture.Of(thread->GetThreadId(), kMessageBeginSample))
        order.push_back(message.markerId);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(DispatchStreamTest, AMarkerCreatedLaterIsAnnouncedBeforeTheNextThreadBlock)
{
    dispatch.dispatcher.AddDispatchStream(stream, 0);
    Sample(1);
    dispatch.dispatcher.Update();
    const size_t before = stream->Bytes().size();
    profiling::Marker* late = manager->CreateMarker(profiling::kProfilerCategoryOther, "Test.Late", 0);
    Sample(late->id);
    dispatch.dispatcher.Update();
    const capture::Capture tail =
        capture::Read(stream->Bytes().substr(0, sizeof(Header)) + stream->Bytes().substr(before));
    ASSERT_TRUE(tail.ok()) << tail.error;
    ASSERT_EQ(tail.blocks.size(), 2u);
    EXPECT_EQ(tail.blocks[0].threadId, BlockHeader::kGlobalThreadId);
    const std::vector<capture::Message> announced = tail.Of(BlockHeader::kGlobalThreadId, kMessageMarkerInfo);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].name, "Test.Late");
    EXPECT_EQ(announced[0].markerId, late->id);
}

TEST_F(DispatchStreamTest, DisablingWritesOrDropsWhatIsQueued)
{
    dispatch.dispatcher.AddDispatchStream(stream, 0);
    dispatch.dispatcher.Update();
    Sample(1);
    dispatch.dispatcher.Disable(0, false);
    capture::Capture capture = capture::Read(stream->Bytes());
    ASSERT_TRUE(capture.ok()) << capture.error;
    EXPECT_EQ(capture.Of(thread->GetThreadId(), kMessageBeginSample).size(), 1u) << "written before disabling";
    EXPECT_EQ(capture.Of(BlockHeader::kGlobalThreadId, kMessageProfilerState).back().enabled, 0u);

    dispatch.dispatcher.Enable(1);
    Sample(2);
    dispatch.dispatcher.Disable(1, true);
    capture = capture::Read(stream->Bytes());
    ASSERT_TRUE(capture.ok()) << capture.error;
    EXPECT_EQ(capture.Of(thread->GetThreadId(), kMessageBeginSample).size(), 1u) << "the queued block was dropped";
    EXPECT_EQ(dispatch.pool.GetAvailableBytes(), 0) << "a discarding disable empties the pool";

    // While disabled, released buffers go straight back to the pool.
    Sample(3);
    EXPECT_EQ(dispatch.pool.GetAvailableBytes(), int64_t(dispatch.pool.GetBufferSize()));
}

TEST_F(DispatchStreamTest, ABufferQueuedAfterItsStreamLeftReachesNoStream)
{
    dispatch.dispatcher.AddDispatchStream(stream, 0);
    dispatch.dispatcher.Update();
    dispatch.dispatcher.RemoveDispatchStream(stream, 0);
    const std::string written = stream->Bytes();
    Sample(1);
    const int64_t available = dispatch.pool.GetAvailableBytes();
    dispatch.dispatcher.Update();
    EXPECT_EQ(stream->Bytes(), written);
    EXPECT_EQ(dispatch.pool.GetAvailableBytes(), available + int64_t(dispatch.pool.GetBufferSize()))
        << "back in the pool";
}
class CapturedObject : public Object
{
    OXLEN_DECLARE_OBJECT(CapturedObject, Object)
public:
    CapturedObject(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    const char* GetName() const override { return "Captured"; }
};

OXLEN_IMPLEMENT_OBJECT(CapturedObject, 91100);

class CapturedComponent : public Oxlen::Component
{
    OXLEN_DECLARE_OBJECT(CapturedComponent, Oxlen::Component)
public:
    CapturedComponent(MemLabelId label, ObjectCreationMode mode) : Oxlen::Component(label, mode) {}
};

OXLEN_IMPLEMENT_OBJECT(CapturedComponent, 91101);

// The type and object registries hold Object, one class and two of its objects, one of them under
// an id that no object's announcement uses, and a game object with one component.
class DispatchStreamObjectsTest : public DispatchStreamTest
{
protected:
    void SetUp() override
    {
        DispatchStreamTest::SetUp();
        TypeManager::InitializeGlobalInstance();
        Object::StaticInitialize();
        RegisterOxlenClass<CapturedObject>("Test");
        RegisterOxlenClass<EditorExtension>("Core");
        RegisterOxlenClass<Oxlen::Component>("Core");
        RegisterOxlenClass<GameObject>("Core");
        RegisterOxlenClass<CapturedComponent>("Test");
        TypeManager::Get().InitializeAllTypes();
        object = Object::Produce(TypeOf<Object>(), TypeOf<CapturedObject>(), 0, kMemBaseObject, kCreateRegistered);
        reserved = Object::Produce(TypeOf<Object>(), TypeOf<CapturedObject>(), -2, kMemBaseObject, kCreateRegistered);
        gameObject = static_cast<GameObject*>(
            Object::Produce(TypeOf<Object>(), TypeOf<GameObject>(), 0, kMemBaseObject, kCreateRegistered));
        component = static_cast<CapturedComponent*>(
            Object::Produce(TypeOf<Object>(), TypeOf<CapturedComponent>(), 0, kMemBaseObject, kCreateRegistered));
        gameObject->SetName("Holder");
        GameObject::AddComponentInternal(*gameObject, *component);
    }
    void TearDown() override
    {
        DestroySingleObject(object);
        DestroySingleObject(reserved);
        DestroySingleObject(component);
        DestroySingleObject(gameObject);
        Object::StaticDestroy();
        TypeManager::CleanupGlobalInstance();
        DispatchStreamTest::TearDown();
    }

    Object* object = nullptr;
    Object* reserved = nullptr;
    GameObject* gameObject = nullptr;
    CapturedComponent* component = nullptr;
};

TEST_F(DispatchStreamObjectsTest, TypesAndObjectsAreAnnouncedOnce)
{
    dispatch.dispatcher.AddDispatchStream(stream, 0);
    Sample(1);
    dispatch.dispatcher.Update();
    Sample(2);
    dispatch.dispatcher.Update();
    const capture::Capture capture = capture::Read(stream->Bytes());
    ASSERT_TRUE(capture.ok()) << capture.error;

    const std::vector<capture::Message> types = capture.Of(BlockHeader::kGlobalThreadId, kMessageTypeInfo);
    ASSERT_EQ(types.size(), 6u);
    EXPECT_EQ(types[0].typeIndex, 0u);
    EXPECT_EQ(types[0].baseTypeIndex, -1);
    EXPECT_EQ(types[0].name, "Object");
    EXPECT_EQ(types[1].typeIndex, 1u);
    EXPECT_EQ(types[1].baseTypeIndex, 0);
    EXPECT_EQ(types[1].name, "CapturedObject");

    std::map<int32_t, capture::Message> objects;
    for (const capture::Message& message : capture.Of(BlockHeader::kGlobalThreadId, kMessageObjectInfo))
        objects.emplace(message.instanceId, message);
    ASSERT_EQ(objects.size(), 3u) << "the id -2 is left out";
    const capture::Message& captured = objects[object->GetInstanceID()];
    const AllocationRootWithSalt root = object->GetMemoryLabel().rootReference;
    EXPECT_EQ(captured.gameObjectId, 0);
    EXPECT_EQ(captured.name, "Captured");
    EXPECT_EQ(captured.typeIndex, TypeOf<CapturedObject>()->typeIndex);
    EXPECT_EQ(captured.fileIndex, 0);
    EXPECT_EQ(captured.localId, 0);
    EXPECT_EQ(captured.rootSalt, root.m_Salt);
    EXPECT_EQ(captured.rootIndex, root.m_RootReferenceIndex);
    EXPECT_EQ(objects[gameObject->GetInstanceID()].gameObjectId, 0);
    EXPECT_EQ(objects[component->GetInstanceID()].gameObjectId, gameObject->GetInstanceID())
        << "a component names its game object";
    EXPECT_EQ(objects[component->GetInstanceID()].name, "Holder");
}

TEST_F(DispatchStreamObjectsTest, AStreamMarkedWrittenAnnouncesNoObjects)
{
    // The header counts as written too, so the bytes are searched rather than parsed.
    stream->SetGlobalDataWritten();
    dispatch.dispatcher.AddDispatchStream(stream, 0);
    Sample(1);
    dispatch.dispatcher.Update();
    ASSERT_FALSE(stream->Bytes().empty());
    EXPECT_EQ(stream->Bytes().find("Captured"), std::string::npos);
}
} // namespace
