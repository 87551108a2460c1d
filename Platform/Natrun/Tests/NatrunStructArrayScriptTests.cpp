// A script of ScriptTests.dll that holds objects only through an array of value types with
// references: the collector keeps them while the array lives, lets them go with it, and the
// runtime's heap ranges cover them.
#include <dlfcn.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Scripting/Tests/NatrunTestSupport.h"

using namespace NatrunBinding;

namespace
{
constexpr int32_t kSlots = 3000;

class NatrunStructArrayScript : public NatrunTest
{
protected:
    void SetUp() override
    {
        NatrunTest::SetUp();
        const NatrunAssembly* assembly = natrun_domain_assembly_open(natrun_domain_get(), "ScriptTests.dll");
        ASSERT_NE(assembly, nullptr);
        m_Holder = natrun_class_from_name(natrun_assembly_get_image(assembly), "ScriptTests", "StructArrayHolder");
        ASSERT_NE(m_Holder, nullptr);
    }

    NatrunObject* Call(const char* name, int32_t* argument = nullptr)
    {
        const NatrunMethod* method = natrun_class_get_method_from_name(m_Holder, name, argument != nullptr ? 1 : 0);
        void* arguments[] = {argument};
        NatrunException* exception = nullptr;
        NatrunObject* result = natrun_runtime_invoke(method, nullptr, arguments, &exception);
        EXPECT_EQ(exception, nullptr) << name;
        return result;
    }

    // Apart from the test's own frame, so that no copy of a target stays on the scanned stack.
    __attribute__((noinline)) std::vector<uint32_t> WeakHandlesOfTargets()
    {
        std::vector<uint32_t> handles;
        for (int32_t i = 0; i < kSlots; ++i)
            handles.push_back(natrun_gchandle_new_weakref(Call("Target", &i), false));
        return handles;
    }

    NatrunClass* m_Holder = nullptr;
};

size_t LiveTargets(const std::vector<uint32_t>& handles)
{
    size_t alive = 0;
    for (uint32_t handle : handles)
        alive += natrun_gchandle_get_target(handle) != nullptr;
    return alive;
}

using HeapSectionCallback = void (*)(void*, void*, void*);
using ForeachHeapSection = void (*)(void*, HeapSectionCallback);

void AddRange(void* user, void* start, void* end)
{
    static_cast<std::vector<std::pair<char*, char*>>*>(user)->emplace_back(static_cast<char*>(start),
                                                                           static_cast<char*>(end));
}

TEST_F(NatrunStructArrayScript, ItsTargetsLiveAsLongAsTheArray)
{
#if !NATRUN_COLLECTOR_ADDITIONS
    GTEST_SKIP() << "the runtime links the shared collector (OXLEN_NATRUN_SHARED_COLLECTOR): such arrays are "
                    "scanned conservatively";
#endif
    int32_t count = kSlots;
    Call("Fill", &count);
    const std::vector<uint32_t> handles = WeakHandlesOfTargets();
    for (int i = 0; i < 3; ++i)
        natrun_gc_collect(0);
    EXPECT_EQ(LiveTargets(handles), size_t(kSlots));

    // Every live object lies inside one of the heap's used ranges.
    const auto foreachSection = reinterpret_cast<ForeachHeapSection>(dlsym(RTLD_DEFAULT, "GC_foreach_heap_section"));
    ASSERT_NE(foreachSection, nullptr);
    std::vector<std::pair<char*, char*>> ranges;
    natrun_stop_gc_world();
    foreachSection(&ranges, AddRange);
    natrun_start_gc_world();
    auto covered = [&](NatrunObject* object)
    {
        const char* address = reinterpret_cast<const char*>(object);
        for (const auto& [start, end] : ranges)
        {
            if (address >= start && address + sizeof(void*) <= end)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(covered(Call("Array")));
    size_t uncovered = 0;
    for (uint32_t handle : handles)
        uncovered += !covered(natrun_gchandle_get_target(handle));
    EXPECT_EQ(uncovered, 0u);

    Call("Drop");
    for (int i = 0; i < 3; ++i)
        natrun_gc_collect(0);
    EXPECT_EQ(LiveTargets(handles), 0u);
    for (uint32_t handle : handles)
        natrun_gchandle_free(handle);
}
} // namespace
