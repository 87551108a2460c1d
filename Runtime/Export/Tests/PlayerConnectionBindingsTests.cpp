#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Export/Networking/Ping.bindings.h"
#include "Runtime/Export/Networking/PlayerConnection.bindings.h"
#include "Runtime/Export/Networking/PlayerConnectionManaged.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Network/Ping.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Network/PlayerCommunicator/Tests/ConnectionTestSupport.h"
#include "Runtime/Network/Sockets.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Utilities/Tests/CommandLineTestSupport.h"

namespace
{
using ConnectionQueryCall = unsigned char();
using ConnectionVoidCall = void();
using ConnectionIdCall = void(ScriptingBackendNativeStringPtrOpaque*);
using ConnectionSendCall = void(ScriptingBackendNativeStringPtrOpaque*, ScriptingBackendNativeArrayPtrOpaque*, int);
using ConnectionTrySendCall = unsigned char(ScriptingBackendNativeStringPtrOpaque*,
                                            ScriptingBackendNativeArrayPtrOpaque*, int);
using PingCreateCall = void*(ScriptingBackendNativeStringPtrOpaque*);
using PingDestroyCall = void(void*);
using PingIsDoneCall = unsigned char(ScriptingBackendNativeObjectPtrOpaque*);
using PingTimeCall = int(ScriptingBackendNativeObjectPtrOpaque*);
using PingIpCall = ScriptingBackendNativeStringPtrOpaque*(ScriptingBackendNativeObjectPtrOpaque*);

constexpr const char* kScriptMessageId = "00112233445566778899aabbccddeeff";

template <typename Function>
Function* ConnectionCall(const char* member)
{
    return InternalCall<Function>(("OxlenEngine.PlayerConnectionInternal::" + std::string(member)).c_str());
}

NatrunObject* ByteArray(const std::string& bytes)
{
    ScriptingArrayPtr array =
        scripting_array_new(GetCommonScriptingClasses().byte, 1, static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, 1), bytes.data(), bytes.size());
    return array.GetBackendPointer();
}

class PlayerConnectionBindingsTest : public ExportBindingsTest
{
protected:
    void TearDown() override
    {
        m_Tools.clear();
        PlayerConnectionManaged::CleanUp();
        DevConnectionsShutdown();
        BootConfig::Init(nullptr, 0);
        ExportBindingsTest::TearDown();
    }

    // A player connection listening on a free loopback port, without announcements.
    void StartListening()
    {
        m_BootOptions = {"-player-connection-mode",      "listen", "-player-connection-listen-address", ":0",
                         "-player-connection-multicast", "0"};
        BootConfig::Init(m_BootOptions.data(), static_cast<int>(m_BootOptions.size()));
        m_CommandLine.Setup({"oxlen-player"});
        DevConnectionsSetup setup;
        setup.dataFolder = "Data";
        setup.enablePlayerConnection = true;
        ASSERT_TRUE(DevConnectionsInitialize(setup));
        ASSERT_TRUE(PlayerConnection::IsValid());
    }

    // The tool's end of a connection the script's polls accepted.
    conntest::ToolPeer* ConnectTool()
    {
        PlayerConnection& player = PlayerConnection::Get();
        const int before = player.GetConnectionCount();
        const int descriptor = Socket::Connect("127.0.0.1", player.GetListenPort(), 2000, false, true);
        EXPECT_GE(descriptor, 0);
        m_Tools.emplace_back(new conntest::ToolPeer(descriptor));
        EXPECT_TRUE(PollFromScriptUntil([&] { return player.GetConnectionCount() == before + 1; }));
        return m_Tools.back().get();
    }

    template <typename Condition>
    static bool PollFromScriptUntil(Condition done)
    {
        return nettest::WaitUntil(
            [&]
            {
                RunScript([] { ConnectionCall<ConnectionVoidCall>("PollInternal")(); });
                return done();
            });
    }

    // A static of the stand-in's managed PlayerConnection class.
    template <typename T>
    static T ManagedStatic(const char* name)
    {
        ScriptingClassPtr klass = scripting_class_from_fullname(
            "OxlenEngine.CoreModule.dll", "OxlenEngine.Networking.PlayerConnection", "PlayerConnection");
        T value{};
        NatrunBinding::natrun_field_static_get_value(scripting_class_get_field_from_name(klass, name), &value);
        return value;
    }

private:
    std::vector<const char*> m_BootOptions;
    ScopedCommandLine m_CommandLine;
    std::vector<std::unique_ptr<conntest::ToolPeer>> m_Tools;
};

TEST_F(PlayerConnectionBindingsTest, WithoutAPlayerConnectionEveryMemberIsNeutral)
{
    ASSERT_FALSE(PlayerConnection::IsValid());
    unsigned char connected = 2, sent = 2;
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      ConnectionCall<ConnectionVoidCall>("Initialize")();
                      ConnectionCall<ConnectionIdCall>("RegisterInternal")(ManagedString(kScriptMessageId));
                      ConnectionCall<ConnectionSendCall>("SendMessage")(ManagedString(kScriptMessageId),
                                                                        ByteArray("abc"), 0);
                      sent = ConnectionCall<ConnectionTrySendCall>("TrySendMessage")(ManagedString(kScriptMessageId),
                                                                                     ByteArray("abc"), 0);
                      connected = ConnectionCall<ConnectionQueryCall>("IsConnected")();
                      ConnectionCall<ConnectionVoidCall>("PollInternal")();
                      ConnectionCall<ConnectionVoidCall>("DisconnectAll")();
                  }),
              "");
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(PlayerConnectionManaged::GetIfExists(), nullptr);
}

TEST_F(PlayerConnectionBindingsTest, ASubscribedMessageReachesTheManagedClassOnce)
{
    StartListening();
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      ConnectionCall<ConnectionVoidCall>("Initialize")();
                      ConnectionCall<ConnectionIdCall>("RegisterInternal")(ManagedString(kScriptMessageId));
                  }),
              "");
    const int connectedBefore = ManagedStatic<int32_t>("s_ConnectedCount");
    const int messagesBefore = ManagedStatic<int32_t>("s_MessageCount");
    conntest::ToolPeer* tool = ConnectTool();
    EXPECT_EQ(ManagedStatic<int32_t>("s_ConnectedCount"), connectedBefore + 1);
    const uint64_t playerId = ManagedStatic<uint64_t>("s_LastConnected");

    unsigned char connected = 0;
    RunScript([&] { connected = ConnectionCall<ConnectionQueryCall>("IsConnected")(); });
    EXPECT_EQ(connected, 1);

    tool->SendFrame(StringToGUID(kScriptMessageId), "Zbody");
    ASSERT_TRUE(PollFromScriptUntil([&] { return ManagedStatic<int32_t>("s_MessageCount") != messagesBefore; }));
    EXPECT_EQ(ManagedStatic<int32_t>("s_MessageCount"), messagesBefore + 1);
    EXPECT_EQ(ManagedStatic<uint64_t>("s_LastMessageSize"), 5u);
    EXPECT_EQ(ManagedStatic<int32_t>("s_LastMessageFirstByte"), 'Z');
    EXPECT_EQ(ManagedStatic<uint64_t>("s_LastMessagePlayer"), playerId);
    EXPECT_EQ(TextOf(ManagedStatic<NatrunString*>("s_LastMessageId")), kScriptMessageId);

    ASSERT_EQ(RunScript(
                  [&] {
                      ConnectionCall<ConnectionSendCall>("SendMessage")(ManagedString(kScriptMessageId),
                                                                        ByteArray("reply"), 0);
                  }),
              "");
    conntest::Frame frame;
    ASSERT_TRUE(tool->ReadFrameWithId(StringToGUID(kScriptMessageId), frame));
    EXPECT_EQ(frame.Text(), "reply");

    RunScript([] { ConnectionCall<ConnectionIdCall>("UnregisterInternal")(ManagedString(kScriptMessageId)); });
    EXPECT_EQ(PlayerConnectionManaged::GetIfExists()->GetSubscriptionCount(), 0u);
}

TEST_F(PlayerConnectionBindingsTest, AfterDisconnectAllNoConnectionIsAccepted)
{
    StartListening();
    ASSERT_EQ(RunScript([] { ConnectionCall<ConnectionVoidCall>("Initialize")(); }), "");
    ConnectTool();
    const int disconnectedBefore = ManagedStatic<int32_t>("s_DisconnectedCount");
    ASSERT_EQ(RunScript([] { ConnectionCall<ConnectionVoidCall>("DisconnectAll")(); }), "");
    EXPECT_FALSE(PlayerConnection::Get().IsEnabled());
    EXPECT_EQ(ManagedStatic<int32_t>("s_DisconnectedCount"), disconnectedBefore + 1);
    const int connectedBefore = ManagedStatic<int32_t>("s_ConnectedCount");
    const int connectionsBefore = PlayerConnection::Get().GetConnectionCount();
    const int descriptor = Socket::Connect("127.0.0.1", PlayerConnection::Get().GetListenPort(), 500, false, false);
    for (int i = 0; i < 20; ++i)
        RunScript([] { ConnectionCall<ConnectionVoidCall>("PollInternal")(); });
    EXPECT_EQ(PlayerConnection::Get().GetConnectionCount(), connectionsBefore);
    EXPECT_EQ(ManagedStatic<int32_t>("s_ConnectedCount"), connectedBefore);
    if (descriptor >= 0)
        Socket::Close(descriptor);
}

TEST_F(PlayerConnectionBindingsTest, APingWithoutAddressStaysNotDone)
{
    ASSERT_EQ(GetBackgroundJobQueue(), nullptr) << "the ping would run";
    void* native = nullptr;
    ASSERT_EQ(
        RunScript([&]
                  { native = InternalCall<PingCreateCall>("OxlenEngine.Ping::Internal_Create")(ManagedString("")); }),
        "");
    NatrunObject* ping = scripting_object_new(CoreClass("Ping")).GetBackendPointer();
    std::memcpy(reinterpret_cast<char*>(ping) + scripting_object_header_size(), &native, sizeof(native));
    unsigned char done = 2;
    int time = 0;
    std::string ip = "unset";
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      done = InternalCall<PingIsDoneCall>("OxlenEngine.Ping::Internal_IsDone")(ping);
                      time = InternalCall<PingTimeCall>("OxlenEngine.Ping::get_time")(ping);
                      ip = TextOf(InternalCall<PingIpCall>("OxlenEngine.Ping::get_ip")(ping));
                  }),
              "");
    EXPECT_EQ(done, 0);
    EXPECT_EQ(time, -1);
    EXPECT_EQ(ip, "");
    InternalCall<PingDestroyCall>("OxlenEngine.Ping::Internal_Destroy")(native);
    InternalCall<PingDestroyCall>("OxlenEngine.Ping::Internal_Destroy")(nullptr);

    NatrunObject* empty = scripting_object_new(CoreClass("Ping")).GetBackendPointer();
    const std::string refusal = RunScript([&] { InternalCall<PingTimeCall>("OxlenEngine.Ping::get_time")(empty); });
    EXPECT_EQ(refusal.rfind("System.ArgumentNullException", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("_oxlen_self"), std::string::npos);
}

TEST_F(PlayerConnectionBindingsTest, MembersAreMainThreadOnlyButTheFinalizersCall)
{
    const CallFamily calls = {
        {"IsConnected", [](NatrunObject*) { ConnectionCall<ConnectionQueryCall>("IsConnected")(); }},
        {"Initialize", [](NatrunObject*) { ConnectionCall<ConnectionVoidCall>("Initialize")(); }},
        {"RegisterInternal",
         [](NatrunObject*) { ConnectionCall<ConnectionIdCall>("RegisterInternal")(ManagedString(kScriptMessageId)); }},
        {"PollInternal", [](NatrunObject*) { ConnectionCall<ConnectionVoidCall>("PollInternal")(); }},
        {"DisconnectAll", [](NatrunObject*) { ConnectionCall<ConnectionVoidCall>("DisconnectAll")(); }},
        {"Internal_Create",
         [](NatrunObject*) { InternalCall<PingCreateCall>("OxlenEngine.Ping::Internal_Create")(ManagedString("")); }},
    };
    ExpectEachRefusedOffTheMainThread(calls, nullptr);
    Ping* ping = Ping::Create("");
    std::string raised = "unset";
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            raised = RunScript([&] { InternalCall<PingDestroyCall>("OxlenEngine.Ping::Internal_Destroy")(ping); });
            scripting_thread_detach(thread);
        })
        .join();
    EXPECT_EQ(raised, "");
}
} // namespace
