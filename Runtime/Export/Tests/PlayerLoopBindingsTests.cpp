#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"

namespace
{
using PlayerLoopGetCall = ScriptingBackendNativeArrayPtrOpaque*();
using PlayerLoopSetCall = void(ScriptingBackendNativeArrayPtrOpaque*);

// A managed PlayerLoopSystemInternal as the tests write and read it; elements lie at the runtime's
// stride, which may leave off the tail padding.
struct ManagedPlayerLoopEntry
{
    NatrunObject* type;
    NatrunObject* updateDelegate;
    intptr_t updateFunction;
    intptr_t loopConditionFunction;
    int32_t numSubSystems;
};
constexpr size_t kManagedPlayerLoopEntryFields = offsetof(ManagedPlayerLoopEntry, numSubSystems) + sizeof(int32_t);

class PlayerLoopBindingsTest : public ExportBindingsTest
{
protected:
    void TearDown() override
    {
        PlayerLoopCleanup();
        ExportBindingsTest::TearDown();
    }

    static ScriptingClassPtr EntryClass() { return GetCoreScriptingClasses().playerLoopSystemInternal; }
    static int Stride() { return scripting_class_array_element_size(EntryClass()); }
    static ManagedPlayerLoopEntry Read(NatrunObject* array, size_t index)
    {
        ManagedPlayerLoopEntry entry{};
        std::memcpy(&entry, scripting_array_element_ptr(ScriptingArrayPtr(array), int(index), Stride()),
                    kManagedPlayerLoopEntryFields);
        return entry;
    }
    static NatrunObject* Get(const char* member)
    {
        NatrunObject* result = nullptr;
        EXPECT_EQ(RunScript([&] { result = InternalCall<PlayerLoopGetCall>(member)(); }), "");
        return result;
    }
    // A managed loop of (class, slot index or -1, count) entries.
    struct Entry
    {
        ScriptingClassPtr type;
        int slot;
        int32_t numSubSystems;
    };
    static NatrunObject* MakeLoop(const std::vector<Entry>& entries)
    {
        ScriptingArrayPtr array = scripting_array_new(EntryClass(), Stride(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            ManagedPlayerLoopEntry element{};
            if (entries[i].type != nullptr)
                element.type = scripting_class_get_object(entries[i].type);
            if (entries[i].slot >= 0)
                element.updateFunction = reinterpret_cast<intptr_t>(PlayerLoopCallbacks::GetStepSlot(entries[i].slot));
            element.numSubSystems = entries[i].numSubSystems;
            std::memcpy(scripting_array_element_ptr(array, int(i), Stride()), &element, kManagedPlayerLoopEntryFields);
        }
        return array.GetBackendPointer();
    }
    static std::string Set(NatrunObject* loop)
    {
        return RunScript(
            [&] { InternalCall<PlayerLoopSetCall>("OxlenEngine.LowLevel.PlayerLoop::SetPlayerLoopInternal")(loop); });
    }
};

TEST_F(PlayerLoopBindingsTest, TheDefaultLoopReachesScriptsWithClassesSlotsAndConditions)
{
    ASSERT_GE(Stride(), int(kManagedPlayerLoopEntryFields));
    EXPECT_EQ(Stride() % int(sizeof(void*)), 0);
    for (const char* member : {"OxlenEngine.LowLevel.PlayerLoop::GetDefaultPlayerLoopInternal",
                               "OxlenEngine.LowLevel.PlayerLoop::GetCurrentPlayerLoopInternal"})
    {
        NatrunObject* loop = Get(member);
        ASSERT_NE(loop, nullptr) << member;
        ASSERT_EQ(scripting_array_length(ScriptingArrayPtr(loop)), kDefaultPlayerLoopRecordCount) << member;
        EXPECT_EQ(Read(loop, 0).type, nullptr);
        EXPECT_EQ(Read(loop, 0).numSubSystems, 129);
        EXPECT_EQ(scripting_class_from_systemtypeinstance(Read(loop, 1).type), GetCoreScriptingClasses().timeUpdate);
        EXPECT_EQ(Read(loop, 2).updateFunction, reinterpret_cast<intptr_t>(PlayerLoopCallbacks::GetStepSlot(0)));
        EXPECT_EQ(scripting_class_from_systemtypeinstance(Read(loop, 43).type), GetCoreScriptingClasses().fixedUpdate);
        EXPECT_EQ(Read(loop, 43).loopConditionFunction, reinterpret_cast<intptr_t>(&FixedUpdateCondition));
        EXPECT_EQ(Read(loop, 43).numSubSystems, 13);
        EXPECT_EQ(Read(loop, 129).updateFunction,
                  reinterpret_cast<intptr_t>(PlayerLoopCallbacks::GetStepSlot(PlayerLoopCallbacks::kStepCount - 1)));
        for (size_t i = 0; i < kDefaultPlayerLoopRecordCount; ++i)
            EXPECT_EQ(Read(loop, i).updateDelegate, nullptr) << i;
    }
}

TEST_F(PlayerLoopBindingsTest, AScriptsLoopIsReadBackAndAnInconsistentOneRaisesAndStoresNothing)
{
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    ASSERT_EQ(Set(MakeLoop({{nullptr, -1, 2}, {classes.update, -1, 1}, {nullptr, 3, 0}})), "");
    NatrunObject* current = Get("OxlenEngine.LowLevel.PlayerLoop::GetCurrentPlayerLoopInternal");
    ASSERT_EQ(scripting_array_length(ScriptingArrayPtr(current)), 3u);
    EXPECT_EQ(scripting_class_from_systemtypeinstance(Read(current, 1).type), classes.update);
    EXPECT_EQ(Read(current, 2).updateFunction, reinterpret_cast<intptr_t>(PlayerLoopCallbacks::GetStepSlot(3)));
    NativePlayerLoopSystem* const pending = GetPendingPlayerLoop();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending[1].name, core::string("Update"));

    EXPECT_EQ(Set(MakeLoop({{nullptr, -1, 3}, {classes.update, -1, 1}})),
              "System.ArgumentException: The player loop was not set: the root entry counts 3 sub-systems but 1 "
              "entries follow it.");
    EXPECT_EQ(Set(nullptr), "System.ArgumentNullException: Value cannot be null.\nParameter name: loop");
    EXPECT_EQ(GetPendingPlayerLoop(), pending);
}

TEST_F(PlayerLoopBindingsTest, EveryCallIsRefusedOffTheMainThread)
{
    const CallFamily calls = {
        {"GetDefaultPlayerLoopInternal", [](NatrunObject*)
         { InternalCall<PlayerLoopGetCall>("OxlenEngine.LowLevel.PlayerLoop::GetDefaultPlayerLoopInternal")(); }},
        {"GetCurrentPlayerLoopInternal", [](NatrunObject*)
         { InternalCall<PlayerLoopGetCall>("OxlenEngine.LowLevel.PlayerLoop::GetCurrentPlayerLoopInternal")(); }},
        {"SetPlayerLoopInternal", [](NatrunObject*)
         { InternalCall<PlayerLoopSetCall>("OxlenEngine.LowLevel.PlayerLoop::SetPlayerLoopInternal")(nullptr); }},
    };
    ExpectEachRefusedOffTheMainThread(calls, nullptr);
}
} // namespace
