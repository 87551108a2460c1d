// Collector handles: strong ones keep their targets, weak ones are cleared once the target is
// unreachable. The collector scans conservatively (a stale word on a stack may keep an object),
// so weak clearing is checked over many objects.
#include <vector>

#include "Runtime/Scripting/Tests/NatrunTestSupport.h"

using namespace NatrunBinding;

namespace
{
constexpr int kHandleObjectCount = 2000;

// Made in a frame of their own, so that no reference stays in the caller's frame.
__attribute__((noinline)) void MakeWeaklyHeldObjects(NatrunClass* klass, std::vector<uint32_t>& weak,
                                                     std::vector<uint32_t>& strong)
{
    for (int i = 0; i < kHandleObjectCount; ++i)
    {
        NatrunObject* object = natrun_object_new(klass);
        weak.push_back(natrun_gchandle_new_weakref(object, false));
        if (i % 10 == 0)
            strong.push_back(natrun_gchandle_new(object, false));
    }
}

TEST_F(NatrunTest, WeakHandlesClearWhenTheirTargetIsUnreachableAndStrongOnesKeepIt)
{
    NatrunClass* klass = natrunbuild_class_new(TestImage(), "Game", "Token", nullptr, kNatrunTypeAttributePublic);
    natrunbuild_class_add_field(klass, "payload", CorlibType("Int64"), kNatrunFieldAttributePublic);
    std::vector<uint32_t> weak;
    std::vector<uint32_t> strong;
    MakeWeaklyHeldObjects(klass, weak, strong);
    natrun_gc_collect(0);
    natrun_gc_collect(0);
    int cleared = 0;
    int heldAlive = 0;
    for (int i = 0; i < kHandleObjectCount; ++i)
    {
        NatrunObject* target = natrun_gchandle_get_target(weak[static_cast<size_t>(i)]);
        if (i % 10 == 0)
            heldAlive += target != nullptr && target == natrun_gchandle_get_target(strong[static_cast<size_t>(i / 10)]);
        else
            cleared += target == nullptr;
    }
    EXPECT_EQ(heldAlive, kHandleObjectCount / 10);
    EXPECT_GE(cleared, kHandleObjectCount * 9 / 10 * 9 / 10);
    for (uint32_t handle : weak)
        natrun_gchandle_free(handle);
    for (uint32_t handle : strong)
        natrun_gchandle_free(handle);
}

TEST_F(NatrunTest, HandlesAreNeverZeroAndFreedOnesAreReused)
{
    NatrunObject* object = natrun_object_new(CorlibClass("System", "Object"));
    const uint32_t strong = natrun_gchandle_new(object, true);
    const uint32_t weak = natrun_gchandle_new_weakref(object, false);
    EXPECT_NE(strong, 0u);
    EXPECT_NE(weak, 0u);
    EXPECT_NE(strong, weak);
    EXPECT_EQ(natrun_gchandle_get_target(strong), object);
    EXPECT_EQ(natrun_gchandle_get_target(weak), object);
    natrun_gchandle_free(strong);
    natrun_gchandle_free(weak);
    EXPECT_EQ(natrun_gchandle_get_target(strong), nullptr);
    EXPECT_EQ(natrun_gchandle_new(object, false), strong);
    EXPECT_EQ(natrun_gchandle_new_weakref(object, false), weak);
    natrun_gchandle_free(strong);
    natrun_gchandle_free(weak);
    EXPECT_EQ(natrun_gchandle_get_target(0), nullptr);
}

void CountTarget(NatrunObject* object, void* user)
{
    if (object != nullptr)
        ++*static_cast<int*>(user);
}

TEST_F(NatrunTest, EveryLiveHandleIsVisited)
{
    NatrunObject* object = natrun_object_new(CorlibClass("System", "Object"));
    int before = 0;
    natrun_gchandle_foreach_get_target(CountTarget, &before);
    const uint32_t first = natrun_gchandle_new(object, false);
    const uint32_t second = natrun_gchandle_new_weakref(object, false);
    int after = 0;
    natrun_gchandle_foreach_get_target(CountTarget, &after);
    EXPECT_EQ(after, before + 2);
    natrun_gchandle_free(first);
    natrun_gchandle_free(second);
}
} // namespace
