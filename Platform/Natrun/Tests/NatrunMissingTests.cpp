// Linked against the runtime built without natrun_init and natrun_set_default_thread_affinity:
// the bind reports both, in the order of the list, and start-up stops before calling through a
// missing function.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/NatrunStartup.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
int s_LoadedCallbackCalls = 0;

void CountLoadedCallback()
{
    ++s_LoadedCallbackCalls;
}

TEST(NatrunMissingFunctions, StartUpReportsEachInListOrderAndStops)
{
    GlobalCallbacks::Get().loadedScriptingRuntime.Register(CountLoadedCallback);
    LogCapture log;
    log.Expect(LogType_Error, "Could not load symbol natrun_init");
    log.Expect(LogType_Error, "Could not load symbol natrun_set_default_thread_affinity");
    EXPECT_FALSE(LoadAndInitializeNatrun(core::string("/nonexistent/Data")));
    // The console lines: one per missing function, then the start-up's own.
    EXPECT_EQ(log.Texts(LogType_Debug), (std::vector<std::string>{
                                            "natrun: function natrun_init not found\n",
                                            "natrun: function natrun_set_default_thread_affinity not found\n",
                                            "   NATRUN initialization failed\n",
                                        }));
    EXPECT_FALSE(IsNatrunBound());
    EXPECT_EQ(gNatrunModule, nullptr);
    EXPECT_EQ(s_LoadedCallbackCalls, 0);
    // The functions that were found stay bound; the missing ones are null.
    EXPECT_EQ(NatrunBinding::natrun_init, nullptr);
    EXPECT_EQ(NatrunBinding::natrun_set_default_thread_affinity, nullptr);
    EXPECT_NE(NatrunBinding::natrun_shutdown, nullptr);
    GlobalCallbacks::Get().loadedScriptingRuntime.Unregister(CountLoadedCallback);
}

TEST(NatrunMissingFunctions, StartingAnUnboundRuntimeIsRefused)
{
    LogCapture log;
    log.Expect(LogType_Error, "The managed runtime is not bound: it cannot be started");
    const char* arguments[] = {""};
    EXPECT_FALSE(InitializeNatrunFromMain(core::string(), core::string(), 1, arguments, false));
    CleanupNatrun();
}
} // namespace
