// The binding of the runtime carried by this executable, its start-up and its clean-up.
#include <dlfcn.h>
#include <string>
#include <vector>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/NatrunMemoryCallbacks.h"
#include "Runtime/Scripting/Tests/NatrunTestSupport.h"

namespace
{
int s_CallbacksSeeingACompleteTable = 0;

void CheckTableIsComplete()
{
    // The callbacks run after the last lookup.
    if (NatrunBinding::natrun_set_default_thread_affinity != nullptr)
        ++s_CallbacksSeeingACompleteTable;
}

TEST(NatrunBinding, ACompleteBindHoldsEveryFunctionAndRunsTheLoadedCallbacksOnce)
{
    GlobalCallbacks::Get().loadedScriptingRuntime.Register(CheckTableIsComplete);
    LogCapture log;
    EXPECT_TRUE(LoadNatrun(core::string()));
    GlobalCallbacks::Get().loadedScriptingRuntime.Unregister(CheckTableIsComplete);
    EXPECT_EQ(s_CallbacksSeeingACompleteTable, 1);
    EXPECT_TRUE(IsNatrunBound());
    EXPECT_EQ(log.Entries().size(), 0u);
    int bound = 0;
#define NATRUN_CHECK_BOUND(result, name, parameters)                                                                   \
    EXPECT_EQ(reinterpret_cast<void*>(NatrunBinding::name), dlsym(RTLD_DEFAULT, #name)) << #name;                      \
    bound += NatrunBinding::name != nullptr;
    NATRUN_FUNCTIONS(NATRUN_CHECK_BOUND)
#undef NATRUN_CHECK_BOUND
    EXPECT_EQ(bound, 237);
}

TEST(NatrunBinding, StartUpSetsTheUserDataOffsetAndRoutesRuntimeMemoryToTheEngine)
{
    ASSERT_TRUE(EnsureNatrunRunning());
    EXPECT_TRUE(AreNatrunMemoryCallbacksInstalled());
    EXPECT_EQ(g_NatrunClassUserDataOffset, NatrunBinding::natrun_class_get_userdata_offset());
    // The runtime's class records, names and tables live in the wrapper.
    EXPECT_GT(scripting_natrun_get_memory_allocated(), 0u);
}

TEST(NatrunBinding, AfterCleanUpRuntimeAllocationsAreLoggedAndFail)
{
    ASSERT_TRUE(EnsureNatrunRunning());
    CleanupNatrun();
    EXPECT_FALSE(AreNatrunMemoryCallbacksInstalled());
    EXPECT_EQ(NatrunBinding::natrun_domain_get(), nullptr);
    {
        LogCapture log;
        EXPECT_EQ(NatrunBinding::natrun_alloc(16), nullptr);
        EXPECT_EQ(log.Texts(LogType_Log),
                  (std::vector<std::string>{"NATRUN Alloc called with 16 bytes after allocator was destroyed\n"}));
    }
    // The runtime starts again for the tests after this one.
    EXPECT_TRUE(EnsureNatrunRunning());
}

TEST(NatrunBinding, TheRefusingCallbacksNameTheRequestedBytes)
{
    const NatrunMemoryCallbacks& dummy = GetNatrunDummyMemoryCallbacks();
    // Sizes past 32 bits are printed whole.
    const size_t large = size_t(5000000000u);
    LogCapture log;
    EXPECT_EQ(dummy.allocate(large), nullptr);
    EXPECT_EQ(dummy.alignedAllocate(64, 32), nullptr);
    dummy.free(nullptr);
    dummy.alignedFree(nullptr);
    EXPECT_EQ(dummy.zeroedAllocate(4, 8), nullptr);
    EXPECT_EQ(dummy.reallocate(nullptr, 24), nullptr);
    EXPECT_EQ(dummy.alignedReallocate(nullptr, 48, 16), nullptr);
    EXPECT_EQ(log.Texts(LogType_Log), (std::vector<std::string>{
                                          "NATRUN Alloc called with 5000000000 bytes after allocator was destroyed\n",
                                          "NATRUN AlignedAlloc called with 64 bytes after allocator was destroyed\n",
                                          "NATRUN Free after allocator was destroyed\n",
                                          "NATRUN Free after allocator was destroyed\n",
                                          "NATRUN Calloc called with 32 bytes after allocator was destroyed\n",
                                          "NATRUN Realloc called with 24 bytes after allocator was destroyed\n",
                                          "NATRUN AlignedRealloc called with 48 bytes after allocator was destroyed\n",
                                      }));
}

TEST(NatrunBinding, AZeroedAllocationIsZeroAndAligned)
{
    ASSERT_TRUE(EnsureNatrunRunning());
    const NatrunMemoryCallbacks& callbacks = GetNatrunMemoryCallbacks();
    unsigned char* block = static_cast<unsigned char*>(callbacks.zeroedAllocate(4, 8));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(block[i], 0) << i;
    callbacks.free(block);
    // A count and size whose product overflows get nothing.
    EXPECT_EQ(callbacks.zeroedAllocate(SIZE_MAX / 2, 4), nullptr);
}
} // namespace
