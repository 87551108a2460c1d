#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "External/platkit/Platkit_ErrorState.h"
#include "External/platkit/Platkit_Memory.h"
#include "External/platkit/Platkit_Socket.h"
#include "External/platkit/Platkit_TLS.h"
#include "External/platkit/Platkit_Timer.h"
#include "Runtime/Export/Platkit/Platkit.bindings.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"

namespace
{
using namespace OxlenClassic;

#define PLATKIT_BINDING(function) "Oxlen.Platkit.LowLevel.Binding::" function

using PlatkitSocketCreateCall = void(Platkit_NetworkAddress_Family, Platkit_Socket_Protocol, Platkit_ErrorState*,
                                     Platkit_Socket_Handle*);
using PlatkitSocketListenCall = void(const Platkit_Socket_Handle*, Platkit_ErrorState*);
using PlatkitSocketCloseCall = void(const Platkit_Socket_Handle*);
using PlatkitAllocatePagesCall = void(uint64_t, uint64_t, uint64_t, Platkit_Memory_PageState, Platkit_ErrorState*,
                                      Platkit_Memory_PageAllocation*);
using PlatkitReleasePagesCall = void(const Platkit_Memory_PageAllocation*, Platkit_ErrorState*);
using PlatkitRatioCall = void(Platkit_Timer_TickToNanosecondConversionRatio*);
using PlatkitTlsSetCall = void(Platkit_TLS_Handle, uintptr_t);
using PlatkitTlsGetCall = uintptr_t(Platkit_TLS_Handle);
using PlatkitTlsAllocCall = Platkit_TLS_Handle();
using PlatkitTlsFreeCall = void(Platkit_TLS_Handle);

using PlatkitBindingsTest = ExportBindingsTest;

TEST_F(PlatkitBindingsTest, EveryLibraryFunctionIsRegisteredInDeclarationOrder)
{
    const InternalCallTable table = GetPlatkitBindings();
    ASSERT_EQ(table.count, 74u);
    EXPECT_STREQ(table.entries[0].name, PLATKIT_BINDING("Platkit_DynamicLibrary_OpenUtf8_Injected"));
    EXPECT_STREQ(table.entries[6].name, PLATKIT_BINDING("Platkit_ErrorState_Explain"));
    EXPECT_STREQ(table.entries[52].name, PLATKIT_BINDING("Platkit_Socket_Create_Injected"));
    EXPECT_STREQ(table.entries[73].name, PLATKIT_BINDING("Platkit_Timer_GetTimeSinceStartupInSeconds"));
    for (size_t i = 0; i < table.count; ++i)
        EXPECT_EQ(natrunbuild_internal_call(table.entries[i].name), table.entries[i].function) << table.entries[i].name;
}

TEST_F(PlatkitBindingsTest, RecordsTravelByReferenceAndErrorsInTheErrorState)
{
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      Platkit_ErrorState error{};
                      Platkit_Socket_Handle socket = 0;
                      InternalCall<PlatkitSocketCreateCall>(PLATKIT_BINDING("Platkit_Socket_Create_Injected"))(
                          static_cast<Platkit_NetworkAddress_Family>(3), Platkit_Socket_Protocol::UDP, &error, &socket);
                      EXPECT_EQ(error.code, Platkit_ErrorCode::InvalidArgument);
                      EXPECT_EQ(socket, Platkit_Socket_Handle_Invalid);

                      Platkit_ErrorState pagesError{};
                      Platkit_Memory_PageAllocation pages{};
                      InternalCall<PlatkitAllocatePagesCall>(PLATKIT_BINDING("Platkit_Memory_AllocatePages_Injected"))(
                          4096, 2, 1, Platkit_Memory_PageState::ReadWrite, &pagesError, &pages);
                      EXPECT_EQ(pagesError.code, Platkit_ErrorCode::Success);
                      ASSERT_NE(pages.ptr, nullptr);
                      EXPECT_EQ(pages.pageCount, 2u);
                      static_cast<char*>(pages.ptr)[8191] = 1;
                      InternalCall<PlatkitReleasePagesCall>(PLATKIT_BINDING("Platkit_Memory_ReleasePages_Injected"))(
                          &pages, &pagesError);
                      EXPECT_EQ(pagesError.code, Platkit_ErrorCode::Success);

                      Platkit_Timer_TickToNanosecondConversionRatio ratio{};
                      InternalCall<PlatkitRatioCall>(
                          PLATKIT_BINDING("Platkit_Timer_GetTicksToNanosecondsConversionRatio_Injected"))(&ratio);
                      EXPECT_EQ(ratio.ticksToNanosecondsNumerator, 1u);
                      EXPECT_EQ(ratio.ticksToNanosecondsDenominator, 1u);
                  }),
              "");
}

TEST_F(PlatkitBindingsTest, MissingRecordsAreInvalidArgumentsNotCrashes)
{
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      Platkit_ErrorState error{};
                      InternalCall<PlatkitSocketCreateCall>(PLATKIT_BINDING("Platkit_Socket_Create_Injected"))(
                          Platkit_NetworkAddress_Family::IPv4, Platkit_Socket_Protocol::UDP, &error, nullptr);
                      EXPECT_EQ(error.code, Platkit_ErrorCode::InvalidArgument);

                      Platkit_ErrorState listenError{};
                      InternalCall<PlatkitSocketListenCall>(PLATKIT_BINDING("Platkit_Socket_TCP_Listen_Injected"))(
                          nullptr, &listenError);
                      EXPECT_EQ(listenError.code, Platkit_ErrorCode::InvalidArgument);

                      // Without an error state nothing is called and nothing is written.
                      Platkit_Socket_Handle socket = 7;
                      InternalCall<PlatkitSocketCreateCall>(PLATKIT_BINDING("Platkit_Socket_Create_Injected"))(
                          Platkit_NetworkAddress_Family::IPv4, Platkit_Socket_Protocol::UDP, nullptr, &socket);
                      EXPECT_EQ(socket, 7);
                      InternalCall<PlatkitSocketCloseCall>(PLATKIT_BINDING("Platkit_Socket_Close_Injected"))(nullptr);
                      InternalCall<PlatkitRatioCall>(
                          PLATKIT_BINDING("Platkit_Timer_GetTicksToNanosecondsConversionRatio_Injected"))(nullptr);
                  }),
              "");
}

TEST_F(PlatkitBindingsTest, ThreadSpecificValuesArePerThread)
{
    Platkit_TLS_Handle key = 0;
    uintptr_t otherBefore = 1;
    uintptr_t otherAfter = 0;
    uintptr_t mine = 0;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      key = InternalCall<PlatkitTlsAllocCall>(PLATKIT_BINDING("Platkit_TLS_Alloc"))();
                      auto* set = InternalCall<PlatkitTlsSetCall>(PLATKIT_BINDING("Platkit_TLS_Set"));
                      auto* get = InternalCall<PlatkitTlsGetCall>(PLATKIT_BINDING("Platkit_TLS_Get"));
                      set(key, 0x1234);
                      std::thread other(
                          [&]
                          {
                              otherBefore = get(key);
                              set(key, 0x5678);
                              otherAfter = get(key);
                          });
                      other.join();
                      mine = get(key);
                      InternalCall<PlatkitTlsFreeCall>(PLATKIT_BINDING("Platkit_TLS_Free"))(key);
                  }),
              "");
    EXPECT_EQ(otherBefore, 0u);
    EXPECT_EQ(otherAfter, 0x5678u);
    EXPECT_EQ(mine, 0x1234u);
}
} // namespace
