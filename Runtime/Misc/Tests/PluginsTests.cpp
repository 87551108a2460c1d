#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/HostFolders.h"
#include "PlatformDependent/iPhonePlayer/PluginRegistration.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Misc/Tests/Fixtures/TestPluginState.h"
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestEnvironment.h"

namespace
{
// A device that announces itself to plug-ins as the Metal device does, and counts what plug-ins
// make it do.
class PluginsTestDevice final : public GfxDevice
{
public:
    PluginsTestDevice()
    {
        m_Renderer = kGfxRendererMetal;
        SetGfxDevice(this);
        PluginsSetGraphicsDevice(GetNativeGfxDevice(), kGfxRendererMetal, kOxlenGfxDeviceEventInitialize);
    }
    ~PluginsTestDevice() override
    {
        PluginsSetGraphicsDevice(nullptr, kGfxRendererMetal, kOxlenGfxDeviceEventShutdown);
        SetGfxDevice(nullptr);
    }

    void* GetNativeGfxDevice() override { return &m_Native; }
    void AcquireThreadOwnership() override { ++acquired; }
    void ReleaseThreadOwnership() override { ++released; }
    void BeforePluginRender() override { ++beforeRender; }
    void AfterPluginRender() override { ++afterRender; }

    int GetPresentMode() override { return 1; }
    void BeginFrame() override {}
    void EndFrame() override {}
    void PresentFrame(int) override {}
    void FinishRendering() override {}
    void SetInvertProjectionMatrix(bool) override {}
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }

    int acquired = 0;
    int released = 0;
    int beforeRender = 0;
    int afterRender = 0;

private:
    int m_Native = 0;
};

std::string TestPluginPath()
{
    return TestEnvironmentPath("OXLEN_TEST_PLUGIN_PATH");
}

// The application whose "Frameworks" folder holds the test plug-in.
std::string TestPluginApplication()
{
    const std::string path = TestPluginPath();
    const std::string frameworks = path.substr(0, path.rfind('/'));
    return frameworks.substr(0, frameworks.rfind('/'));
}

// The test plug-in, opened as the application's own library, with its recorded state cleared. It
// stays open: registered plug-ins are never removed.
class PluginsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetHostFolders(TestPluginApplication().c_str(), nullptr, nullptr, nullptr));
        m_Library = LoadPluginExecutable(TestPluginPath().c_str(), true);
        ASSERT_NE(m_Library, nullptr);
        state = Function<TestPluginGetStateFunction>("TestPluginGetState")();
        *state = TestPluginState{};
    }
    void TearDown() override { SetHostFolders(nullptr, nullptr, nullptr, nullptr); }

    template <typename F>
    F* Function(const char* name)
    {
        return reinterpret_cast<F*>(LoadPluginFunction(m_Library, name));
    }

    TestPluginState* state = nullptr;

private:
    void* m_Library = nullptr;
};

// Registrations last for the process, so one scenario covers the three kinds of host plug-in in
// order: each later step would otherwise also reach the plug-ins of earlier tests.
TEST_F(PluginsTest, HostAnnouncedPluginsHearWhatTheirSlotsAskFor)
{
    // An audio plug-in answers for its effects and hears nothing of the device.
    OxlenRegisterAudioPlugin(Function<int(OxlenAudioEffectDefinition***)>("TestPluginGetAudioEffectDefinitions"));
    const int audioIndex = PluginsGetCount() - 1;
    {
        PluginsTestDevice device;
        PluginsRenderMarker(3);
    }
    EXPECT_EQ(state->deviceEventCount, 0);
    EXPECT_EQ(state->markerCount, 0);
    OxlenAudioEffectDefinition** definitions = nullptr;
    EXPECT_EQ(GetAudioEffectDefinitions(audioIndex, &definitions), 2);
    EXPECT_EQ(GetAudioEffectDefinitions(PluginsGetCount(), &definitions), 0);
    EXPECT_EQ(GetAudioEffectDefinitions(-1, &definitions), 0);
    EXPECT_EQ(state->audioQueries, 1) << "an index out of range calls nothing";

    // A rendering plug-in registered after the device hears its initialisation once, its markers and
    // its shutdown.
    {
        PluginsTestDevice device;
        OxlenRegisterRenderingPlugin(Function<void(void*, int, OxlenGfxDeviceEventType)>("TestPluginDeviceEvent"),
                                     Function<void(int)>("TestPluginRenderMarker"));
        ASSERT_EQ(state->deviceEventCount, 1) << "one initialisation at registration";
        EXPECT_EQ(state->deviceEvents[0].nativeDevice, device.GetNativeGfxDevice());
        EXPECT_EQ(state->deviceEvents[0].renderer, 16);
        EXPECT_EQ(state->deviceEvents[0].event, kOxlenGfxDeviceEventInitialize);

        // A marker inserted through the device reaches the plug-in.
        device.InsertCustomMarker(7);
        ASSERT_EQ(state->markerCount, 1);
        EXPECT_EQ(state->markers[0], 7);
        EXPECT_EQ(device.beforeRender, 1);
        EXPECT_EQ(device.afterRender, 1);
        EXPECT_EQ(device.acquired, 0) << "the main thread owns the device";
    }
    ASSERT_EQ(state->deviceEventCount, 2);
    EXPECT_EQ(state->deviceEvents[1].nativeDevice, nullptr);
    EXPECT_EQ(state->deviceEvents[1].event, kOxlenGfxDeviceEventShutdown);
    PluginsRenderMarker(8);
    EXPECT_EQ(state->markerCount, 1) << "without a device markers reach nobody";

    // A loading plug-in gets the interface registry; registered from a thread that does not own the
    // device, its load runs with ownership taken.
    PluginsTestDevice device;
    std::thread([&] { OxlenRegisterRenderingPluginV5(Function<void(IOxlenInterfaces*)>("TestPluginLoad"),
                                                     Function<void()>("TestPluginUnload")); })
        .join();
    EXPECT_EQ(state->loads, 1);
    EXPECT_EQ(state->interfaces, GetOxlenInterfaces());
    EXPECT_EQ(state->rendererAtLoad, 16) << "the graphics interface reports the device's renderer";
    EXPECT_EQ(device.acquired, 1);
    EXPECT_EQ(device.released, 1);
}

int s_EngineDeviceEvents = 0;
void CountEngineDeviceEvent(OxlenGfxDeviceEventType)
{
    ++s_EngineDeviceEvents;
}

TEST_F(PluginsTest, EngineListenersHearDeviceEventsThroughTheGraphicsInterface)
{
    auto* graphics = reinterpret_cast<IOxlenGraphics*>(GetOxlenInterfaces()->GetInterface(kOxlenGraphicsGUID));
    ASSERT_NE(graphics, nullptr);
    s_EngineDeviceEvents = 0;
    graphics->RegisterDeviceEventCallback(&CountEngineDeviceEvent);
    {
        PluginsTestDevice device;
    }
    graphics->UnregisterDeviceEventCallback(&CountEngineDeviceEvent);
    EXPECT_EQ(s_EngineDeviceEvents, 2);
    EXPECT_FALSE(GlobalCallbacks::Get().pluginGraphicsDeviceEvent.IsRegistered(&CountEngineDeviceEvent));
}

TEST(PluginInterfaceRegistry, PublishesReplacesAndWithdrawsInterfaces)
{
    IOxlenInterfaces* interfaces = GetOxlenInterfaces();
    const OxlenInterfaceGUID guid{0x1234, 0x5678};
    IOxlenInterface first;
    IOxlenInterface second;
    EXPECT_EQ(interfaces->GetInterface(guid), nullptr);
    interfaces->RegisterInterface(guid, &first);
    EXPECT_EQ(interfaces->GetInterfaceSplit(0x1234, 0x5678), &first);
    interfaces->RegisterInterfaceSplit(0x1234, 0x5678, &second);
    EXPECT_EQ(interfaces->GetInterface(guid), &second);
    interfaces->RegisterInterface(guid, nullptr);
    EXPECT_EQ(interfaces->GetInterface(guid), nullptr);
}

// Opening libraries by path: only the application's own, and failures reported only when asked
// (a refusal always).
TEST(PluginLibraries, OpenOnlyTheApplicationsOwnLibraries)
{
    const std::string plugin = TestPluginPath();
    const std::string application = TestPluginApplication();
    const std::string missing = application + "/Frameworks/Missing.so";
    // The test program beside the application.
    const std::string escaping = application + "/Frameworks/../../Tests.Plugins";
    const std::string notALibrary = application + "/Frameworks/NotALibrary.so";
    // Bound at once, a library that lacks a function fails to open instead of at its first call.
    const std::string unresolved = application + "/Frameworks/libOxlenTestPluginUnresolved.so";
    const std::string refusal = "libraries are opened only from inside the application's folder";
    const struct
    {
        const char* folder;
        std::string path;
        bool report;
        std::string warning;
    } cases[] = {
        {application.c_str(), missing, false, ""},
        {application.c_str(), missing, true,
         "Plugins: Couldn't open " + missing + ", error: No such file or directory"},
        {application.c_str(), "", true, "Plugins: Couldn't open , error: no path given"},
        {application.c_str(), notALibrary, false, ""},
        {application.c_str(), notALibrary, true, "Plugins: Couldn't open " + notALibrary + ", error: "},
        {application.c_str(), unresolved, true, "undefined symbol: OxlenTestPluginFunctionNobodyDefines"},
        // The same library seen from another application, and a path that climbs out of this one.
        {"/nonexistent", plugin, false, "Plugins: Couldn't open " + plugin + ", error: " + refusal},
        {application.c_str(), "/proc/self/exe", false, refusal},
        {application.c_str(), escaping, false, refusal},
    };
    for (const auto& entry : cases)
    {
        ASSERT_TRUE(SetHostFolders(entry.folder, nullptr, nullptr, nullptr));
        LogCapture log;
        EXPECT_EQ(LoadPluginExecutable(entry.path.c_str(), entry.report), nullptr) << entry.path;
        const auto warnings = log.Texts(LogType_Warning);
        if (entry.warning.empty())
            EXPECT_TRUE(warnings.empty()) << entry.path << ": " << (warnings.empty() ? "" : warnings[0]);
        else
            EXPECT_TRUE(warnings.size() == 1 && warnings[0].find(entry.warning) != std::string::npos)
                << entry.path << ": " << (warnings.empty() ? "none" : warnings[0]);
    }
    SetHostFolders(nullptr, nullptr, nullptr, nullptr);
}

TEST(PluginLibraries, MissingFunctionsAndNullLibrariesGiveNull)
{
    EXPECT_EQ(LoadPluginFunction(nullptr, "TestPluginLoad"), nullptr);
    ASSERT_TRUE(SetHostFolders(TestPluginApplication().c_str(), nullptr, nullptr, nullptr));
    void* library = LoadPluginExecutable(TestPluginPath().c_str(), false);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(LoadPluginFunction(library, "NoSuchFunction"), nullptr);
    EXPECT_NE(LoadPluginFunction(library, "TestPluginLoad"), nullptr);
    UnloadPluginExecutable(library);
    UnloadPluginExecutable(nullptr);
    SetHostFolders(nullptr, nullptr, nullptr, nullptr);
}
} // namespace
