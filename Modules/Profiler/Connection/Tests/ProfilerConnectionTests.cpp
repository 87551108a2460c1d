#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Modules/Profiler/Connection/AllProfilerStats.h"
#include "Modules/Profiler/Connection/ProfilerConnection.h"
#include "Modules/Profiler/Connection/Tests/ProfilerConnectionTestSupport.h"
#include "Modules/Profiler/Dispatch/Dispatcher.h"
#include "Modules/Profiler/ObjectMemoryProfiler/ObjectMemoryProfiler.h"
#include "Modules/Profiler/Public/Profiler.h"
#include "Modules/Profiler/Tests/CaptureReader.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/OxlenVersion.h"
#include "Runtime/Utilities/Tests/CommandLineTestSupport.h"

namespace
{
using profiling::Profiler;
using proftest::FakeTool;
using proftest::ReadLE32;
using proftest::Word;

constexpr std::chrono::seconds kDeadline(90);
constexpr double kWaitSeconds = 30.0;
constexpr profiling::ProfilerModes kCpuAndMemoryModes = 0x1 | kProfilerModeMemory;

// Each test body runs on a thread of its own under a deadline. That thread creates the profiler
// and the player connection, so it is their main thread: it polls and runs the frames.
class ProfilerConnectionTest : public testing::Test
{
protected:
    void TearDown() override { BootConfig::Init(nullptr, 0); }

    // A listening player on a free port of the default (loopback) address, without announcements.
    void Configure(std::vector<const char*> more = {})
    {
        m_BootOptions = {"-player-connection-mode",      "listen", "-player-connection-listen-address", ":0",
                         "-player-connection-multicast", "0"};
        m_BootOptions.insert(m_BootOptions.end(), more.begin(), more.end());
        BootConfig::Init(m_BootOptions.data(), int(m_BootOptions.size()));
        m_CommandLine.Setup({"oxlen-tests"});
    }

    // Profiler, player connection and (unless `withConnection` is false) the profiler connection
    // around the body, shut down in the player's order afterwards.
    void Run(const std::function<void()>& body, bool withConnection = true)
    {
        RunWithDeadline(kDeadline,
                        [&]
                        {
                            profiling::ProfilerManager::Initialize();
                            Profiler::Initialize(false, 1 << 26);
                            DevConnectionsSetup setup;
                            setup.enablePlayerConnection = true;
                            DevConnectionsInitialize(setup);
                            if (withConnection)
                                ProfilerConnection::Initialize();
                            body();
                            ProfilerConnection::Cleanup();
                            DevConnectionsShutdown();
                            m_Tools.clear();
                            Profiler::Shutdown();
                            profiling::ProfilerManager::Shutdown();
                        });
        EXPECT_EQ(ProfilerConnection::Get(), nullptr);
    }

    static Profiler& TheProfiler() { return *Profiler::s_ProfilerInstance.load(); }
    static ProfilerConnection& Connection() { return *ProfilerConnection::Get(); }
    static PlayerConnection& Player() { return PlayerConnection::Get(); }

    template <typename Condition>
    static bool PollUntil(Condition done)
    {
        return nettest::WaitUntil(
            [&]
            {
                DevConnectionsPoll(14);
                return done();
            },
            kWaitSeconds);
    }

    // One player frame: the profiler's frame, its counter flush and the connection's poll.
    template <typename Condition>
    static bool RunFramesUntil(Condition done)
    {
        return nettest::WaitUntil(
            [&]
            {
                profiler_start_new_frame();
                profiler_flush_counters();
                DevConnectionsPoll(14);
                return done();
            },
            kWaitSeconds);
    }

    // A tool that connects to the player and is accepted.
    FakeTool& ConnectTool()
    {
        const int before = Player().GetConnectionCount();
        const int descriptor = Socket::Connect("127.0.0.1", Player().GetListenPort(), 2000, false, true);
        EXPECT_GE(descriptor, 0);
        m_Tools.emplace_back(new FakeTool(descriptor));
        EXPECT_TRUE(PollUntil([&] { return Player().GetConnectionCount() == before + 1; }));
        return *m_Tools.back();
    }

    void Disconnect(FakeTool& tool)
    {
        const int before = Player().GetConnectionCount();
        for (auto it = m_Tools.begin(); it != m_Tools.end(); ++it)
        {
            if (it->get() == &tool)
            {
                m_Tools.erase(it);
                break;
            }
        }
        EXPECT_TRUE(PollUntil([&] { return Player().GetConnectionCount() == before - 1; }));
    }

    // Messages from one connection are handled in order: once the answer to a callee query arrives,
    // everything the tool sent before it was handled.
    static void SendBarrier(FakeTool& sender, FakeTool& receiver)
    {
        const size_t before = receiver.FramesWithId(ProfilerConnection::kProfilerFunctionsDataMessage).size();
        sender.Send(ProfilerConnection::kProfilerQueryFunctionCallees);
        EXPECT_TRUE(PollUntil(
            [&] { return receiver.FramesWithId(ProfilerConnection::kProfilerFunctionsDataMessage).size() > before; }));
    }

    static void EnableCapture(FakeTool& tool, profiling::ProfilerModes modes)
    {
        tool.Send(ProfilerConnection::kProfilerEnableCaptureMessage, Word(modes));
        SendBarrier(tool, tool);
    }

    static bool CategoryEnabled(uint16_t id)
    {
        const profiling::Category* category = profiling::GetProfilerManagerPtr()->GetCategory(id);
        return category != nullptr && category->IsEnabled();
    }

    // Every test starts from the initial category states.
    BuiltinCategoryFlagsScope m_BuiltinCategoryFlags;
    std::vector<const char*> m_BootOptions;
    ScopedCommandLine m_CommandLine;
    std::vector<std::unique_ptr<FakeTool>> m_Tools;
};

TEST_F(ProfilerConnectionTest, ANewToolReceivesThePlayerInfoFirst)
{
    Configure();
    Run(
        [&]
        {
            EXPECT_FALSE(Connection().IsConnected());
            EXPECT_EQ(Connection().GetConnectedProfiler(), ProfilerConnection::kNoConnectedProfiler);
            FakeTool& tool = ConnectTool();
            ASSERT_TRUE(nettest::WaitUntil([&] { return !tool.Frames().empty(); }, kWaitSeconds));
            const conntest::Frame info = tool.Frames().front();
            EXPECT_EQ(info.id, ProfilerConnection::kProfilerPlayerInfoMessage);
            ASSERT_EQ(info.body.size(), 31u);
            EXPECT_EQ(ReadLE32(&info.body[0]), 2u) << "payload version";
            EXPECT_EQ(info.body[4], 0) << "no scripting profiler: no deep profiling";
            EXPECT_EQ(info.body[5], 0);
            EXPECT_EQ(info.body[6], 0);
            EXPECT_EQ(ReadLE32(&info.body[7]), uint32_t(systeminfo::GetRuntimePlatform()));
            for (int field = 0; field < OxlenVersion::kFieldCount; ++field)
                EXPECT_EQ(ReadLE32(&info.body[11 + 4 * field]),
                          OxlenVersion::kCurrentVersion.GetField(static_cast<OxlenVersion::Field>(field)));
            EXPECT_TRUE(Connection().IsConnected());
        });
}

TEST_F(ProfilerConnectionTest, AToolRecordsAndStopsACaptureOverTheConnection)
{
    Configure();
    Run(
        [&]
        {
            Profiler& profiler = TheProfiler();
            FakeTool& tool = ConnectTool();
            EXPECT_FALSE(profiler.IsEnabled());
            EXPECT_FALSE(profiler.IsProfilerConnectionStreamEnabled());

            EnableCapture(tool, kCpuAndMemoryModes);
            EXPECT_TRUE(profiler.IsEnabled());
            EXPECT_TRUE(profiler.IsProfilerConnectionStreamEnabled());
            EXPECT_TRUE(CategoryEnabled(profiling::kProfilerCategoryScripts)) << "area 0 of the modes";

            // Frames until the stream holds the legacy statistics of a frame.
            capture::Capture received;
            EXPECT_TRUE(RunFramesUntil(
                [&]
                {
                    received = capture::Read(tool.CaptureStream());
                    return received.ok() && !received.All(profiling::proto::kMessageAllProfilerStats).empty() &&
                           received.Of(received.ThreadNamed("Main Thread"), profiling::proto::kMessageFrame).size() >=
                               2;
                }));
            ASSERT_TRUE(received.ok()) << received.error;
            const std::vector<conntest::Frame> data = tool.FramesWithId(ProfilerConnection::kProfilerDataMessage);
            ASSERT_GE(data.size(), 2u);
            EXPECT_EQ(data[0].body.size(), sizeof(profiling::proto::Header)) << "the header is a message of its own";
            EXPECT_EQ(std::string(data[0].body.begin(), data[0].body.begin() + 4), "QF7K");
            const std::vector<capture::Message> stats = received.All(profiling::proto::kMessageAllProfilerStats);
            EXPECT_EQ(stats.front().flags, uint32_t(kProfilerModeMemory)) << "the modes actually collected";
            ASSERT_EQ(stats.front().words.size(), 316u);
            EXPECT_EQ(stats.front().words[183], systeminfo::GetRuntimePlatform()) << "DebugStats, position 184";
            const std::vector<capture::Message> states =
                received.Of(profiling::proto::BlockHeader::kGlobalThreadId, profiling::proto::kMessageProfilerState);
            ASSERT_FALSE(states.empty());
            EXPECT_EQ(states.front().enabled, 1u);

            EnableCapture(tool, 0);
            EXPECT_FALSE(profiler.IsEnabled());
            EXPECT_FALSE(profiler.IsProfilerConnectionStreamEnabled());
            // Removing the output while recording announced the stop to the tool.
            EXPECT_TRUE(nettest::WaitUntil(
                [&]
                {
                    received = capture::Read(tool.CaptureStream());
                    const std::vector<capture::Message> all = received.Of(
                        profiling::proto::BlockHeader::kGlobalThreadId, profiling::proto::kMessageProfilerState);
                    return received.ok() && !all.empty() && all.back().enabled == 0;
                },
                kWaitSeconds));
        });
}

TEST_F(ProfilerConnectionTest, TheAudioFrameTravelsAsOneMessageOfWordArraysAndNames)
{
    Configure();
    Run(
        [&]
        {
            FakeTool& tool = ConnectTool();
            EnableCapture(tool, 1);
            std::vector<uint32_t> groups(16), dsps(2 * 14), clips(12);
            for (size_t i = 0; i < dsps.size(); ++i)
                dsps[i] = uint32_t(100 + i);
            groups[15] = 7;
            clips[0] = 9;
            const uint8_t names[] = {'M', 'a', 's', 't', 'e', 'r', 0};
            Profiler::EmitAudioInstanceData(groups.data(), groups.size(), dsps.data(), dsps.size(), clips.data(),
                                            clips.size(), names, sizeof(names));
            std::vector<capture::Message> audio;
            EXPECT_TRUE(RunFramesUntil(
                [&]
                {
                    audio = capture::Read(tool.CaptureStream()).All(profiling::proto::kMessageAudioInstanceData);
                    return !audio.empty();
                }));
            ASSERT_EQ(audio.size(), 1u);
            ASSERT_EQ(audio[0].wordArrays.size(), 3u);
            EXPECT_EQ(audio[0].wordArrays[0].size(), 16u);
            EXPECT_EQ(audio[0].wordArrays[0][15], 7);
            ASSERT_EQ(audio[0].wordArrays[1].size(), 28u);
            EXPECT_EQ(audio[0].wordArrays[1][27], 127);
            EXPECT_EQ(audio[0].wordArrays[2].size(), 12u);
            EXPECT_EQ(audio[0].wordArrays[2][0], 9);
            EXPECT_EQ(audio[0].name, std::string("Master\0", 7));
        });
}

TEST_F(ProfilerConnectionTest, EnabledCategoriesAreExactlyTheNamedOnesAndUnknownNamesAreCreated)
{
    Configure();
    Run(
        [&]
        {
            FakeTool& tool = ConnectTool();
            EnableCapture(tool, 0xFFFF);
            const std::string names("Render\0Scripts\0", 15);
            tool.Send(ProfilerConnection::kProfilerSetEnabledCategoriesMessage, names);
            SendBarrier(tool, tool);
            for (uint16_t id = 0; id < profiling::kCategoriesCount; ++id)
                EXPECT_EQ(CategoryEnabled(id),
                          id == profiling::kProfilerCategoryRender || id == profiling::kProfilerCategoryScripts)
                    << id;

            // An unknown name becomes a category; a last name without terminator is incomplete.
            const std::string more("Scripts\0Tool.Custom\0\0Tool.Partial", 33);
            tool.Send(ProfilerConnection::kProfilerSetEnabledCategoriesMessage, more);
            SendBarrier(tool, tool);
            profiling::ProfilerManager& manager = *profiling::GetProfilerManagerPtr();
            const profiling::Category* custom = manager.GetCategory(core::string_ref("Tool.Custom"));
            ASSERT_NE(custom, nullptr);
            EXPECT_EQ(custom->flags.load(), profiling::Category::kEnabled | profiling::Category::kPlaceholder);
            EXPECT_EQ(manager.GetCategory(core::string_ref("Tool.Partial")), nullptr);
            EXPECT_EQ(manager.GetCategory(core::string_ref("")), nullptr) << "empty names are skipped";
            EXPECT_FALSE(CategoryEnabled(profiling::kProfilerCategoryRender));
            EXPECT_TRUE(CategoryEnabled(profiling::kProfilerCategoryScripts));
        });
}

TEST_F(ProfilerConnectionTest, UnknownNamesPastTheLastCategoryIdAreRefusedWithOneError)
{
    Configure();
    Run(
        [&]
        {
            profiling::ProfilerManager& manager = *profiling::GetProfilerManagerPtr();
            // Every category id but one is taken.
            for (int i = profiling::kCategoriesCount; i < profiling::kProfilerCategoryAny - 1; ++i)
                ASSERT_NE(manager.GetOrCreateCategory(("Test.Fill" + std::to_string(i)).c_str(), 1, 0), nullptr);
            FakeTool& tool = ConnectTool();
            LogCapture log;
            log.Expect(LogType_Error, "was not created: all 65535 category ids are in use.");
            const std::string names("Tool.First\0Tool.Second\0Tool.Third\0", 34);
            tool.Send(ProfilerConnection::kProfilerSetEnabledCategoriesMessage, names);
            SendBarrier(tool, tool);
            EXPECT_EQ(log.Count(LogType_Error), 1u);
            int created = 0;
            for (const char* name : {"Tool.First", "Tool.Second", "Tool.Third"})
                created += manager.GetCategory(core::string_ref(name)) != nullptr ? 1 : 0;
            EXPECT_EQ(created, 1);
        });
}

TEST_F(ProfilerConnectionTest, OnlyTheLastToolControlsCaptureAndOnlyItsDisconnectionStopsIt)
{
    Configure();
    Run(
        [&]
        {
            Profiler& profiler = TheProfiler();
            FakeTool& first = ConnectTool();
            const uint32_t firstId = Connection().GetConnectedProfiler();
            FakeTool& second = ConnectTool();
            EXPECT_NE(Connection().GetConnectedProfiler(), firstId) << "the last tool to connect wins";

            first.Send(ProfilerConnection::kProfilerEnableCaptureMessage, Word(1));
            first.Send(ProfilerConnection::kProfilerSetEnabledCategoriesMessage, std::string("Scripts\0", 8));
            SendBarrier(first, second);
            EXPECT_FALSE(profiler.IsEnabled()) << "a tool that is not the connected one is ignored";
            EXPECT_FALSE(CategoryEnabled(profiling::kProfilerCategoryScripts));

            EnableCapture(second, 1);
            ASSERT_TRUE(profiler.IsEnabled());
            const uint32_t secondId = Connection().GetConnectedProfiler();
            Disconnect(first);
            EXPECT_EQ(Connection().GetConnectedProfiler(), secondId);
            EXPECT_TRUE(profiler.IsEnabled());
            EXPECT_TRUE(profiler.IsProfilerConnectionStreamEnabled());
            EXPECT_TRUE(CategoryEnabled(profiling::kProfilerCategoryScripts));

            Disconnect(second);
            EXPECT_FALSE(Connection().IsConnected());
            EXPECT_FALSE(profiler.IsProfilerConnectionStreamEnabled());
            EXPECT_FALSE(profiler.IsEnabled()) << "no output remained";
            for (uint16_t id = 0; id < profiling::kCategoriesCount; ++id)
                EXPECT_FALSE(CategoryEnabled(id)) << id;
        });
}

TEST_F(ProfilerConnectionTest, PayloadsTooShortForTheirValueAreIgnoredWithAWarning)
{
    Configure();
    Run(
        [&]
        {
            LogCapture log;
            FakeTool& tool = ConnectTool();
            struct Case
            {
                const OxlenGUID* id;
                size_t size;
                const char* name;
            };
            const Case cases[] = {
                {&ProfilerConnection::kProfilerEnableCaptureMessage, 2, "profiler enable-capture"},
                {&ProfilerConnection::kProfilerSetDeepProfilerModeMessage, 1, "deep-profiler mode"},
                {&ProfilerConnection::kProfilerSetMemoryRecordMode, 3, "memory record mode"},
                {&ProfilerConnection::kProfilerSetAudioCaptureFlags, 0, "audio capture flags"},
                {&ProfilerConnection::kObjectMemoryProfileSnapshot, 2, "object memory profile"},
            };
            for (const Case& c : cases)
            {
                tool.Send(*c.id, std::string(c.size, '\x01'));
                SendBarrier(tool, tool);
                EXPECT_TRUE(log.Contains(LogType_Warning, std::string("ignored a ") + c.name + " message of " +
                                                              std::to_string(c.size) + " bytes from connection"))
                    << c.name;
            }
            EXPECT_FALSE(TheProfiler().IsEnabled());
            EXPECT_EQ(g_ProfilerMemoryRecordMode, 0);
            EXPECT_TRUE(tool.FramesWithId(ProfilerConnection::kObjectMemoryProfileDataMessage).empty());

            tool.Send(ProfilerConnection::kProfilerSetMemoryRecordMode, Word(3));
            SendBarrier(tool, tool);
            EXPECT_EQ(g_ProfilerMemoryRecordMode, 3);
            profiler_set_memory_record_mode(0);
        });
}

TEST_F(ProfilerConnectionTest, TheMarkerFilterNameEndsAtItsZeroByteOrThePayloadEnd)
{
    Configure();
    Run(
        [&]
        {
            profiling::GetProfilerManagerPtr()->CreateMarker(profiling::kProfilerCategoryOther, "Test.FilterMarker", 0);
            Profiler& profiler = TheProfiler();
            FakeTool& tool = ConnectTool();
            EnableCapture(tool, 1);

            // A filter set on a known marker stops recording at the next frame (the filter marker
            // switches it back on inside itself).
            struct Case
            {
                std::string payload;
                bool filters;
            };
            const Case cases[] = {
                {"Test.FilterMarke", false},
                {std::string("Test.FilterMarker\0tail", 22), true},
                {"", false},
                {"Test.FilterMarker", true},
            };
            for (const Case& c : cases)
            {
                tool.Send(ProfilerConnection::kProfilerSetMarkerFiltering, c.payload);
                SendBarrier(tool, tool);
                profiler_start_new_frame();
                EXPECT_EQ(profiler.IsEnabled(), !c.filters) << c.payload;
                // Clears the filter and records again for the next case.
                tool.Send(ProfilerConnection::kProfilerSetMarkerFiltering);
                EnableCapture(tool, 0);
                EnableCapture(tool, 1);
            }
        });
}

TEST_F(ProfilerConnectionTest, AnswersObjectMemoryProfileAndFunctionQueries)
{
    Configure();
    Run(
        [&]
        {
            FakeTool& tool = ConnectTool();
            tool.Send(ProfilerConnection::kObjectMemoryProfileSnapshot);
            tool.Send(ProfilerConnection::kObjectMemoryProfileSnapshot, Word(0));
            tool.Send(ProfilerConnection::kProfilerQueryInstrumentableFunctions);
            ASSERT_TRUE(PollUntil(
                [&]
                {
                    return tool.FramesWithId(ProfilerConnection::kObjectMemoryProfileDataMessage).size() == 2 &&
                           !tool.FramesWithId(ProfilerConnection::kProfilerFunctionsDataMessage).empty();
                }));
            for (const conntest::Frame& profile :
                 tool.FramesWithId(ProfilerConnection::kObjectMemoryProfileDataMessage))
            {
                ASSERT_GE(profile.body.size(), 5 * 4u);
                ASSERT_EQ(profile.body.size() % 4, 0u);
                EXPECT_EQ(ReadLE32(&profile.body[0]), 1u);
                EXPECT_EQ(ReadLE32(&profile.body[4]), 2u);
                EXPECT_EQ(ReadLE32(&profile.body[8]), 0u) << "an empty reference list";
                EXPECT_EQ(ReadLE32(&profile.body[profile.body.size() - 4]), ObjectMemoryProfiler::kEndMarker);
            }
            EXPECT_TRUE(tool.FramesWithId(ProfilerConnection::kProfilerFunctionsDataMessage).front().body.empty());
        });
}

TEST_F(ProfilerConnectionTest, TheDefaultListenerIsLoopbackOnly)
{
    Configure();
    Run(
        [&]
        {
            EXPECT_EQ(std::string(Player().GetListenAddress().c_str()), "127.0.0.1");
            ASSERT_TRUE(Player().IsListening());
            // Another address of the loopback range reaches a socket bound to every address, but not
            // one bound to 127.0.0.1 alone.
            const int other = Socket::Connect("127.0.0.2", Player().GetListenPort(), 2000, false, false);
            EXPECT_LT(other, 0);
            if (other >= 0)
                close(other);
            ConnectTool();
            EXPECT_TRUE(Connection().IsConnected());
        });
}

TEST_F(ProfilerConnectionTest, WithoutAToolDataIsRefusedAndStartupRecordingIsDropped)
{
    Configure();
    Run(
        [&]
        {
            Profiler& profiler = TheProfiler();
            // What profiler start-up does when it is asked to profile without a capture file.
            profiler.SetProfilerConnectionStreamEnabled(true);
            profiler_set_enabled(true);
            ProfilerConnection::Initialize();
            EXPECT_FALSE(profiler.IsEnabled());
            EXPECT_FALSE(profiler.IsProfilerConnectionStreamEnabled());
            const char block[] = "block";
            EXPECT_FALSE(Connection().SendFrameDataToEditor(block, sizeof(block)));
        },
        false);
}

TEST_F(ProfilerConnectionTest, AToolConnectedAtStartupReceivesTheStartupCaptureWhenProfilingIsRequested)
{
    Configure({"-profiler-enable"});
    Run(
        [&]
        {
            Profiler& profiler = TheProfiler();
            profiler.SetProfilerConnectionStreamEnabled(true);
            profiler_set_enabled(true);
            profiling::SetModesCategoriesState(1, true);
            FakeTool& tool = ConnectTool();
            profiler_start_new_frame();
            ProfilerConnection::Initialize();
            EXPECT_TRUE(profiler.IsEnabled());
            EXPECT_TRUE(profiler.IsProfilerConnectionStreamEnabled());

            capture::Capture received;
            std::vector<capture::Message> frames;
            EXPECT_TRUE(RunFramesUntil(
                [&]
                {
                    received = capture::Read(tool.CaptureStream());
                    frames = received.Of(received.ThreadNamed("Main Thread"), profiling::proto::kMessageFrame);
                    return received.ok() && frames.size() >= 2;
                }));
            ASSERT_FALSE(tool.Frames().empty());
            EXPECT_EQ(tool.Frames().front().id, ProfilerConnection::kProfilerPlayerInfoMessage);
            ASSERT_FALSE(frames.empty());
            EXPECT_EQ(frames.front().frameIndex, 1u) << "the frame recorded before the tool was known";
        },
        false);
}
} // namespace
