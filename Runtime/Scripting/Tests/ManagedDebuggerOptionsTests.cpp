#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Scripting/ManagedDebuggerOptions.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class ManagedDebuggerOptions : public ::testing::Test
{
protected:
    void TearDown() override { BootConfig::Init(nullptr, 0); }

    static void SetBootOptions(std::vector<const char*> arguments)
    {
        BootConfig::Init(arguments.data(), static_cast<int>(arguments.size()));
    }
};

TEST_F(ManagedDebuggerOptions, WithoutDebuggingThereIsNoAgentAndNothingIsPrinted)
{
    SetBootOptions({});
    LogCapture log;
    EXPECT_STREQ(GetMonoDebuggerAgentOptions(false).c_str(), "");
    EXPECT_EQ(log.Entries().size(), 0u);
    EXPECT_EQ(GetDebuggerPort(), 56000);
}

TEST_F(ManagedDebuggerOptions, TheAgentListensOnThisMachineUnlessTheBootOptionsNameAnotherAddress)
{
    const std::string prefix = "--debugger-agent=transport=dt_socket,embedding=1,server=y,suspend=n,address=";
    const struct
    {
        std::vector<const char*> arguments;
        std::string address;
    } cases[] = {
        {{"-player-connection-debug", "1"}, "127.0.0.1"},
        {{"-player-connection-debug", "1", "-player-connection-debug-address", "0.0.0.0"}, "0.0.0.0"},
        {{"-player-connection-debug", "1", "-player-connection-debug-address", "10.1.2.3"}, "10.1.2.3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.address);
        SetBootOptions(c.arguments);
        LogCapture log;
        EXPECT_EQ(std::string(GetMonoDebuggerAgentOptions(false).c_str()), prefix + c.address + ":56000");
        EXPECT_EQ(log.Texts(LogType_Debug), std::vector<std::string>{"Starting managed debugger on port 56000\n"});
    }
}

TEST_F(ManagedDebuggerOptions, AnAddressThatIsNoIPv4AddressIsRefused)
{
    SetBootOptions({"-player-connection-debug", "1", "-player-connection-debug-address", "0.0.0.0:1;rm"});
    LogCapture log;
    log.Expect(LogType_Warning, "The boot option player-connection-debug-address names '0.0.0.0:1;rm', which is not an "
                                "IPv4 address: the managed debugger listens on 127.0.0.1");
    const std::string options = GetMonoDebuggerAgentOptions(false).c_str();
    EXPECT_NE(options.find(",address=127.0.0.1:56000"), std::string::npos) << options;
}
} // namespace
