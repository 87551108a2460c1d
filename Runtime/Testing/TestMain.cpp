#include <gtest/gtest.h>

#if defined(OXLEN_ASAN)
// Tests of out-of-memory paths ask for impossible sizes; the engine, not the sanitizer, must answer.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Engine code starts threads; forking a threaded process for death tests is unsafe.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
