#include <pthread.h>
#include <thread>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_Debug.h"
#include "External/platkit/Platkit_TLS.h"
#include "External/platkit/Platkit_Thread.h"

using namespace OxlenClassic;

namespace
{
TEST(TLS, EachThreadSeesItsOwnValue)
{
    const Platkit_TLS_Handle key = Platkit_TLS_Alloc();
    EXPECT_EQ(Platkit_TLS_Get(key), 0u);
    Platkit_TLS_Set(key, 0x1234);

    uintptr_t seenOnOtherThread = 1;
    uintptr_t setOnOtherThread = 0;
    std::thread other(
        [&]
        {
            seenOnOtherThread = Platkit_TLS_Get(key);
            Platkit_TLS_Set(key, 0x5678);
            setOnOtherThread = Platkit_TLS_Get(key);
        });
    other.join();

    EXPECT_EQ(seenOnOtherThread, 0u);
    EXPECT_EQ(setOnOtherThread, 0x5678u);
    EXPECT_EQ(Platkit_TLS_Get(key), 0x1234u);
    Platkit_TLS_Free(key);
}

TEST(Thread, CurrentThreadIdIsTheSystemHandle)
{
    EXPECT_EQ(Platkit_Thread_GetCurrentThreadId(), static_cast<Platkit_Thread_Id>(pthread_self()));
    Platkit_Thread_Id otherId = 0;
    std::thread other([&] { otherId = Platkit_Thread_GetCurrentThreadId(); });
    other.join();
    EXPECT_NE(otherId, Platkit_Thread_GetCurrentThreadId());
    EXPECT_TRUE(Platkit_Thread_SupportsThreads());
}

TEST(Debug, AnswerIsStableWithinTheCache)
{
    const bool first = Platkit_Debug_IsDebuggerAttached();
    EXPECT_EQ(Platkit_Debug_IsDebuggerAttached(), first);
}
} // namespace
