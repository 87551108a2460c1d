// The liveness walk the asset collector runs while the managed world is stopped: every reachable
// object of the filter class reported once, through cycles and objects of other classes, from a
// root or from static fields; every buffer it grows comes from the caller's reallocate callback
// and is handed back when the state is freed; a callback that refuses memory ends the walk.
#include <cstdlib>
#include <map>
#include <vector>

#include "Runtime/Scripting/Tests/NatrunTestSupport.h"

using namespace NatrunBinding;

namespace
{
struct LivenessRecord
{
    std::map<NatrunObject*, int> reported;
    std::map<void*, size_t> blocks;
    size_t limit = ~size_t(0);
};

void RecordReported(NatrunObject** objects, int count, void* user)
{
    for (int i = 0; i < count; ++i)
        ++static_cast<LivenessRecord*>(user)->reported[objects[i]];
}

void* TrackedReallocate(void* block, size_t size, void* user)
{
    LivenessRecord& record = *static_cast<LivenessRecord*>(user);
    if (size > record.limit)
        return nullptr;
    if (block != nullptr)
        record.blocks.erase(block);
    void* grown = size != 0 ? std::realloc(block, size) : (std::free(block), nullptr);
    if (grown != nullptr)
        record.blocks[grown] = size;
    return grown;
}

class NatrunLivenessTest : public NatrunTest
{
protected:
    void SetUp() override
    {
        NatrunTest::SetUp();
        node = natrunbuild_class_new(TestImage(), "Liveness", "Node", nullptr, kNatrunTypeAttributePublic);
        next = natrunbuild_class_add_field(node, "next", CorlibType("Object"), kNatrunFieldAttributePublic);
        other = natrunbuild_class_new(TestImage(), "Liveness", "Other", nullptr, kNatrunTypeAttributePublic);
        otherNext = natrunbuild_class_add_field(other, "next", CorlibType("Object"), kNatrunFieldAttributePublic);
        holder = natrunbuild_class_new(TestImage(), "Liveness", "Holder", nullptr, kNatrunTypeAttributePublic);
        kept = natrunbuild_class_add_field(holder, "kept", CorlibType("Object"),
                                           kNatrunFieldAttributePublic | kNatrunFieldAttributeStatic);
    }

    // A cycle of `count` objects linked as they are made, so that the collector, which does not
    // scan the vector, always reaches them from the head on the stack; `odd` is of the other class.
    std::vector<NatrunObject*> MakeCycle(int count, int odd)
    {
        std::vector<NatrunObject*> cycle;
        NatrunObject* head = natrun_object_new(node);
        cycle.push_back(head);
        for (int i = 1; i < count; ++i)
        {
            NatrunObject* made = natrun_object_new(i == odd ? other : node);
            natrun_field_set_value_object(cycle.back(), cycle.size() - 1 == size_t(odd) ? otherNext : next, made);
            cycle.push_back(made);
        }
        natrun_field_set_value_object(cycle.back(), cycle.size() - 1 == size_t(odd) ? otherNext : next, head);
        return cycle;
    }

    void* Allocate(LivenessRecord& record)
    {
        return natrun_oxlen_liveness_allocate_struct(node, 0, &RecordReported, &record, &TrackedReallocate);
    }

    NatrunClass* node = nullptr;
    NatrunClassField* next = nullptr;
    NatrunClass* other = nullptr;
    NatrunClassField* otherNext = nullptr;
    NatrunClass* holder = nullptr;
    NatrunClassField* kept = nullptr;
};

TEST_F(NatrunLivenessTest, EachReachableObjectOfTheClassIsReportedOnceThroughCyclesAndOtherClasses)
{
    // A long chain (so every buffer grows), closed into a cycle, with an object of another class
    // halfway along.
    constexpr int kChain = 5000;
    const std::vector<NatrunObject*> chain = MakeCycle(kChain, kChain / 2);
    const uint32_t pin = natrun_gchandle_new(chain[0], false);
    LivenessRecord record;
    void* state = Allocate(record);
    natrun_oxlen_liveness_calculation_from_root(chain[0], state);
    natrun_oxlen_liveness_calculation_from_root(chain[7], state);
    natrun_oxlen_liveness_finalize(state);
    EXPECT_EQ(record.reported.size(), size_t(kChain - 1));
    for (const auto& entry : record.reported)
        EXPECT_EQ(entry.second, 1);
    EXPECT_EQ(record.reported.count(chain[kChain / 2]), 0u);
    EXPECT_FALSE(record.blocks.empty());
    natrun_oxlen_liveness_free_struct(state);
    EXPECT_TRUE(record.blocks.empty());
    natrun_gchandle_free(pin);
}

TEST_F(NatrunLivenessTest, StaticFieldsAreRoots)
{
    NatrunObject* held = natrun_object_new(node);
    natrun_field_static_set_value(kept, &held);
    LivenessRecord record;
    void* state = Allocate(record);
    natrun_oxlen_liveness_calculation_from_statics(state);
    natrun_oxlen_liveness_finalize(state);
    EXPECT_EQ(record.reported.count(held), 1u);
    natrun_oxlen_liveness_free_struct(state);
    NatrunObject* none = nullptr;
    natrun_field_static_set_value(kept, &none);
}

TEST_F(NatrunLivenessTest, ARefusedBufferEndsTheWalkWithoutLooping)
{
    const std::vector<NatrunObject*> chain = MakeCycle(3000, -1);
    const uint32_t pin = natrun_gchandle_new(chain[0], false);
    LivenessRecord record;
    record.limit = 4096;
    void* state = Allocate(record);
    natrun_oxlen_liveness_calculation_from_root(chain[0], state);
    natrun_oxlen_liveness_finalize(state);
    EXPECT_LT(record.reported.size(), chain.size());
    natrun_oxlen_liveness_free_struct(state);
    EXPECT_TRUE(record.blocks.empty());
    natrun_gchandle_free(pin);
}
} // namespace
