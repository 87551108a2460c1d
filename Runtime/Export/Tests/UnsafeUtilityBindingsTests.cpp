#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Allocator/LeakDetection.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Export/Unsafe/ManagedTempMemScope.h"
#include "Runtime/Export/Unsafe/UnsafeUtility.bindings.h"
#include "Runtime/Interfaces/IDSPGraph.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
#define UNSAFE_UTILITY(member) "Oxlen.Collections.LowLevel.Unsafe.UnsafeUtility::" member

using UnsafeMallocCall = void*(int64_t, int32_t, int32_t);
using UnsafeFreeCall = void(void*, int32_t);
using UnsafeMallocTrackedCall = void*(int64_t, int32_t, int32_t, int32_t);
using UnsafeCopyCall = void(void*, const void*, int64_t);
using UnsafeSetCall = void(void*, uint8_t, int64_t);
using UnsafeCompareCall = int32_t(const void*, const void*, int64_t);
using UnsafeReplicateCall = void(void*, const void*, int32_t, int32_t);
using UnsafeStrideCall = void(void*, int32_t, const void*, int32_t, int32_t, int32_t);
using UnsafeCountCall = int32_t();
using UnsafeModeCall = void(int32_t);
using UnsafeObjectToPtrCall = void(ScriptingBackendNativeObjectPtrOpaque*, void*);
using UnsafeLogErrorCall = void(ScriptingBackendNativeStringPtrOpaque*, ScriptingBackendNativeStringPtrOpaque*,
                                int32_t);

using UnsafeUtilityBindingsTest = ExportBindingsTest;

TEST_F(UnsafeUtilityBindingsTest, MallocAndFreeByAllocatorKind)
{
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      auto* mallocCall = InternalCall<UnsafeMallocCall>(UNSAFE_UTILITY("Malloc"));
                      auto* freeCall = InternalCall<UnsafeFreeCall>(UNSAFE_UTILITY("Free"));
                      for (int32_t alignment : {0, -1, -7, 16})
                          for (int32_t allocator : {NativeCollection::kTempJob, NativeCollection::kPersistent})
                          {
                              SCOPED_TRACE(testing::Message()
                                           << "alignment " << alignment << ", allocator " << allocator);
                              void* memory = mallocCall(100, alignment, allocator);
                              ASSERT_NE(memory, nullptr);
                              EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % 16, 0u);
                              memset(memory, 1, 100);
                              freeCall(memory, allocator);
                          }
                      for (int32_t allocator :
                           std::initializer_list<int32_t>{NativeCollection::kInvalid, NativeCollection::kNone, 99})
                          EXPECT_EQ(mallocCall(100, 16, allocator), nullptr) << allocator;

                      // Temp memory comes from the scope and goes with it; freeing it does nothing.
                      ManagedTempMemScope scope(false);
                      const size_t used = scope.GetAllocator().GetBytesUsed();
                      void* temp = mallocCall(512, 0, NativeCollection::kTemp);
                      ASSERT_NE(temp, nullptr);
                      freeCall(temp, NativeCollection::kTemp);
                      EXPECT_GT(scope.GetAllocator().GetBytesUsed(), used);
                  }),
              "");
}

TEST_F(UnsafeUtilityBindingsTest, TrackedAllocationsAreRecordedForTempJobAndPersistentOnly)
{
    const NativeCollection::NativeLeakDetectionMode previous = LeakDetection::GetMode();
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<UnsafeModeCall>(UNSAFE_UTILITY("SetLeakDetectionMode"))(
                          NativeCollection::kNativeLeakDetectionEnabledWithStackTrace);
                      EXPECT_EQ(InternalCall<UnsafeCountCall>(UNSAFE_UTILITY("GetLeakDetectionMode"))(),
                                NativeCollection::kNativeLeakDetectionEnabledWithStackTrace);
                      auto* mallocTracked = InternalCall<UnsafeMallocTrackedCall>(UNSAFE_UTILITY("MallocTracked"));
                      auto* freeTracked = InternalCall<UnsafeFreeCall>(UNSAFE_UTILITY("FreeTracked"));
                      auto* forgive = InternalCall<UnsafeCountCall>(UNSAFE_UTILITY("ForgiveLeaks"));

                      void* freed = mallocTracked(32, 16, NativeCollection::kPersistent, 0);
                      freeTracked(freed, NativeCollection::kPersistent);
                      EXPECT_EQ(forgive(), 0);

                      void* tempJob = mallocTracked(32, 16, NativeCollection::kTempJob, 0);
                      void* persistent = mallocTracked(32, 16, NativeCollection::kPersistent, 0);
                      ManagedTempMemScope scope(false);
                      void* temp = mallocTracked(32, 16, NativeCollection::kTemp, 0);
                      EXPECT_EQ(forgive(), 2);
                      // A Temp block has no record to erase and is not freed.
                      freeTracked(temp, NativeCollection::kTemp);
                      UnsafeUtility::Free(tempJob, NativeCollection::kTempJob, nullptr);
                      UnsafeUtility::Free(persistent, NativeCollection::kPersistent, nullptr);
                  }),
              "");
    LeakDetection::SetMode(previous);
}

struct UnsafeNullCase
{
    const char* name;
    std::function<void(char* buffer)> call;
    const char* parameter; // null: nothing is raised
};

TEST_F(UnsafeUtilityBindingsTest, NullPointersRaiseOnlyWhenBytesWouldBeTouched)
{
    auto* copy = InternalCall<UnsafeCopyCall>(UNSAFE_UTILITY("MemCpy"));
    auto* move = InternalCall<UnsafeCopyCall>(UNSAFE_UTILITY("MemMove"));
    auto* set = InternalCall<UnsafeSetCall>(UNSAFE_UTILITY("MemSet"));
    auto* compare = InternalCall<UnsafeCompareCall>(UNSAFE_UTILITY("MemCmp"));
    auto* replicate = InternalCall<UnsafeReplicateCall>(UNSAFE_UTILITY("MemCpyReplicate"));
    auto* stride = InternalCall<UnsafeStrideCall>(UNSAFE_UTILITY("MemCpyStride"));
    const std::vector<UnsafeNullCase> cases = {
        {"MemCpy size 0", [&](char*) { copy(nullptr, nullptr, 0); }, nullptr},
        {"MemCpy destination", [&](char* b) { copy(nullptr, b, 4); }, "destination"},
        {"MemCpy source", [&](char* b) { copy(b, nullptr, 4); }, "source"},
        {"MemMove size 0", [&](char*) { move(nullptr, nullptr, 0); }, nullptr},
        {"MemMove destination", [&](char* b) { move(nullptr, b, 4); }, "destination"},
        {"MemMove source", [&](char* b) { move(b, nullptr, 4); }, "source"},
        {"MemSet size 0", [&](char*) { set(nullptr, 7, 0); }, nullptr},
        {"MemSet destination", [&](char*) { set(nullptr, 7, 4); }, "destination"},
        {"MemCmp size 0", [&](char*) { EXPECT_EQ(compare(nullptr, nullptr, 0), 0); }, nullptr},
        {"MemCmp first", [&](char* b) { compare(nullptr, b, 4); }, "ptr1"},
        {"MemCmp second", [&](char* b) { compare(b, nullptr, 4); }, "ptr2"},
        {"MemCpyReplicate count 0", [&](char*) { replicate(nullptr, nullptr, 4, 0); }, nullptr},
        {"MemCpyReplicate count 1", [&](char* b) { replicate(nullptr, b, 4, 1); }, "destination"},
        {"MemCpyReplicate count 3", [&](char* b) { replicate(b, nullptr, 4, 3); }, "source"},
        {"MemCpyStride count 0", [&](char*) { stride(nullptr, 4, nullptr, 4, 4, 0); }, nullptr},
        {"MemCpyStride size 0", [&](char*) { stride(nullptr, 4, nullptr, 4, 0, 5); }, nullptr},
        {"MemCpyStride destination", [&](char* b) { stride(nullptr, 4, b, 4, 4, 1); }, "destination"},
    };
    for (const UnsafeNullCase& unsafeCase : cases)
    {
        char buffer[16] = {};
        const std::string raised = RunScript([&] { unsafeCase.call(buffer); });
        if (unsafeCase.parameter == nullptr)
            EXPECT_EQ(raised, "") << unsafeCase.name;
        else
            EXPECT_EQ(raised, std::string("System.ArgumentNullException: Value cannot be null.\nParameter name: ") +
                                  unsafeCase.parameter)
                << unsafeCase.name;
    }
    const std::string negative = RunScript(
        [&]
        {
            char b[4] = {};
            copy(b, b, -1);
        });
    EXPECT_EQ(negative.rfind("System.ArgumentException: ", 0), 0u) << negative;
}

TEST_F(UnsafeUtilityBindingsTest, CopiesReplicateAndStride)
{
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      const uint32_t value = 0xA1B2C3D4u;
                      std::vector<uint32_t> filled(1001, 0);
                      InternalCall<UnsafeReplicateCall>(UNSAFE_UTILITY("MemCpyReplicate"))(filled.data(), &value, 4,
                                                                                           1000);
                      for (size_t i = 0; i < 1000; ++i)
                          ASSERT_EQ(filled[i], value) << i;
                      EXPECT_EQ(filled[1000], 0u);

                      // Every second int of the source into every third of the destination.
                      const int32_t source[8] = {1, -1, 2, -1, 3, -1, 4, -1};
                      int32_t destination[12] = {};
                      InternalCall<UnsafeStrideCall>(UNSAFE_UTILITY("MemCpyStride"))(destination, 12, source, 8, 4, 4);
                      EXPECT_EQ(std::vector<int32_t>(destination, destination + 12),
                                (std::vector<int32_t>{1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0}));

                      char text[] = "abcdef";
                      InternalCall<UnsafeCopyCall>(UNSAFE_UTILITY("MemMove"))(text + 1, text, 4);
                      EXPECT_STREQ(text, "aabcdf");
                      InternalCall<UnsafeSetCall>(UNSAFE_UTILITY("MemSet"))(text, 'z', 2);
                      EXPECT_STREQ(text, "zzbcdf");
                      EXPECT_LT(InternalCall<UnsafeCompareCall>(UNSAFE_UTILITY("MemCmp"))("abc", "abd", 3), 0);
                  }),
              "");
}

class RefusingDSPGraph : public IDSPGraph
{
public:
    void* AllocateArray(size_t) override { return nullptr; }
    bool FreeArray(void*) override { return false; }
};

TEST_F(UnsafeUtilityBindingsTest, AudioKernelMemoryNeedsTheModuleAndItsConsent)
{
    auto* mallocCall = InternalCall<UnsafeMallocCall>(UNSAFE_UTILITY("Malloc"));
    auto* freeCall = InternalCall<UnsafeFreeCall>(UNSAFE_UTILITY("Free"));
    {
        LogCapture log;
        log.Expect(LogType_Error, "DSPGraph module is not loaded");
        log.Expect(LogType_Error, "DSPGraph module is no longer loaded");
        EXPECT_EQ(RunScript(
                      [&]
                      {
                          EXPECT_EQ(mallocCall(64, 16, NativeCollection::kAudioKernel), nullptr);
                          freeCall(nullptr, NativeCollection::kAudioKernel);
                      }),
                  "");
    }
    RefusingDSPGraph graph;
    SetIDSPGraph(&graph);
    const std::string allocating = RunScript([&] { mallocCall(64, 16, NativeCollection::kAudioKernel); });
    const std::string freeing = RunScript([&] { freeCall(&graph, NativeCollection::kAudioKernel); });
    SetIDSPGraph(nullptr);
    EXPECT_EQ(allocating, "System.InvalidOperationException: Invalid context for allocating audio kernel memory");
    EXPECT_EQ(freeing, "System.InvalidOperationException: Invalid context for freeing audio kernel memory");
}

TEST_F(UnsafeUtilityBindingsTest, ObjectAddressesLogsAndTypeQueries)
{
    ScriptingObjectPtr object(reinterpret_cast<NatrunObject*>(ManagedString("pinned")));
    void* slot = nullptr;
    const std::string raised = RunScript(
        [&]
        {
            InternalCall<UnsafeObjectToPtrCall>(UNSAFE_UTILITY("CopyObjectAddressToPtr"))(object.GetBackendPointer(),
                                                                                          &slot);
            InternalCall<UnsafeObjectToPtrCall>(UNSAFE_UTILITY("CopyObjectAddressToPtr"))(object.GetBackendPointer(),
                                                                                          nullptr);
        });
    EXPECT_EQ(raised, "System.ArgumentNullException: Value cannot be null.\nParameter name: dstPtr");
    EXPECT_EQ(slot, object.GetBackendPointer());

    LogCapture log;
    log.Expect(LogType_Error, "script says no");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<UnsafeLogErrorCall>(UNSAFE_UTILITY("LogError"))(ManagedString("script says no"),
                                                                                   ManagedString("Job.cs"), 12);
                  }),
              "");
}
} // namespace
