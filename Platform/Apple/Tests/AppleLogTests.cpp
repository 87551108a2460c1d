#include <cerrno>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "Platform/Apple/AppleLog.h"

TEST(AppleLog, WritesOneLineNamedAfterTheProcess)
{
    const std::string prefix = std::string(program_invocation_short_name) + "[" + std::to_string(getpid()) + "] ";
    testing::internal::CaptureStderr();
    apple::Log("Nr %d: %s", 2, "first");
    apple::Log("ends its own line\n");
    apple::Log("%s", "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              prefix + "Nr 2: first\n" + prefix + "ends its own line\n" + prefix + "\n");
}
