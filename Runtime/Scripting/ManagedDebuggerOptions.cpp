#include "Runtime/Scripting/ManagedDebuggerOptions.h"

#include <arpa/inet.h>

#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfigParameter.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

namespace
{
constexpr int kDebuggerPort = 56000;
// Only this machine may attach unless the boot options open the agent wider.
const char kDefaultAgentAddress[] = "127.0.0.1";
const char kAddressKey[] = "player-connection-debug-address";

core::string AgentAddress()
{
    const char* address = BootConfig::GetValue(kAddressKey, 0);
    if (address == nullptr || *address == '\0')
        return core::string(kDefaultAgentAddress, kMemTempAlloc);
    in_addr parsed;
    if (inet_pton(AF_INET, address, &parsed) != 1)
    {
        WarningStringMsg("The boot option %s names '%s', which is not an IPv4 address: the managed debugger "
                         "listens on %s",
                         kAddressKey, address, kDefaultAgentAddress);
        return core::string(kDefaultAgentAddress, kMemTempAlloc);
    }
    return core::string(address, kMemTempAlloc);
}
} // namespace

int GetDebuggerPort()
{
    return kDebuggerPort;
}

core::string GetMonoDebuggerAgentOptions(bool flag)
{
    core::string options("--debugger-agent=transport=dt_socket,embedding=1", kMemTempAlloc);
    options.append(",server=y,suspend=n");
    // Only a connection the boot options ask for, and one that exists already keeps its logging as it
    // is: asking for the options opens no development connection of its own.
    if (PlayerConnection::IsRequested() && !PlayerConnection::IsValid())
    {
        DevConnectionsSetup setup;
        setup.dataFolder = GetFileSystem().LocalFileSystem()->GetApplicationContentsPath();
        setup.debug = flag;
        setup.enablePlayerConnection = true;
        setup.installLogging = false;
        DevConnectionsInitialize(setup);
    }
    const bool debugging =
        BootConfig::ParameterData<bool>("player-connection-debug", BootConfig::GetGlobalConfig(), false)[0];
    if (!debugging)
        return core::string(kMemTempAlloc);
    const unsigned port = static_cast<unsigned>(GetDebuggerPort());
    options.append(Format(",address=%s:%u", AgentAddress().c_str(), port));
    printf_console("Starting managed debugger on port %u\n", port);
    return options;
}
