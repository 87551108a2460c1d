#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/Application/Application.bindings.h"
#include "Runtime/Export/Application/ApplicationServices.h"
#include "Runtime/Export/SceneManager/SceneServices.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Marshalling/MarshallingCore.h"
#include "Runtime/Utilities/OxlenVersion.h"

namespace
{
using AppStringGetter = ScriptingBackendNativeStringPtrOpaque*();
using AppIntGetter = int();
using AppIntSetter = void(int);
using AppBoolSetter = void(unsigned char);
using AppStringCall = void(ScriptingBackendNativeStringPtrOpaque*);
using AppNoArguments = void();
using AppModeCall = ScriptingBackendNativeObjectPtrOpaque*(int);
using AppModeQuery = unsigned char(int);
using AppLevelQuery = unsigned char(ScriptingBackendNativeStringPtrOpaque*);

// An operation of the tests, counted while alive.
int g_LiveTestOperations = 0;

class TestOperation : public AsyncOperation
{
public:
    TestOperation() : AsyncOperation(kMemTempAlloc) { ++g_LiveTestOperations; }
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }

protected:
    ~TestOperation() override { --g_LiveTestOperations; }
};

class TestPlatform : public IApplicationPlatform
{
public:
    void RequestUnload() override { ++unloads; }
    void RequestQuit(int32_t exitCode) override { quits.push_back(exitCode); }
    void CancelQuit() override { quits.push_back(-1); }
    AsyncOperation* RequestUserAuthorization(int mode) override
    {
        requestedMode = mode;
        return OXLEN_NEW(TestOperation, kMemTempAlloc)();
    }
    int GetAVCapturePermissionMultiple(int mode) override { return mode == 1 ? 1 : 2; }

    int unloads = 0;
    int requestedMode = 0;
    // Each quit's exit code; -1 for a cancellation.
    std::vector<int32_t> quits;
};

class TestBuildSettings : public IBuildSettings
{
public:
    int32_t GetSceneCount() override { return 2; }
    int32_t GetSceneIndex(const core::string& nameOrPath) override
    {
        return nameOrPath == "Menu" || nameOrPath == "Assets/Menu.scene" ? 0 : -1;
    }
    core::string ConvertDisplayScenePathToScenePath(const core::string& path) override { return path; }
    bool GetSceneBuildInfo(const core::string&, int32_t, SceneBuildInfo&) override { return false; }
};

class TestBundleScenes : public ILateBoundScenes
{
public:
    bool GetHasLateBoundSceneFromAssetBundle(const core::string& name, core::string&, core::string&,
                                             core::string&) override
    {
        return name == "Bonus";
    }
};

class ApplicationBindingsTest : public ExportBindingsTest
{
protected:
    void TearDown() override
    {
        Application_Bindings::SetLogCallbackDefined(false);
        SetIApplicationPlatform(nullptr);
        SetIBuildSettings(nullptr);
        SetILateBoundScenes(nullptr);
        BootConfig::GetGlobalConfig().Set("build-guid", nullptr);
        ExportBindingsTest::TearDown();
    }

    static std::string Utf8(ScriptingBackendNativeStringPtrOpaque* string)
    {
        return string != nullptr ? scripting_cpp_string_for(ScriptingStringPtr(string)).c_str() : "(null)";
    }

    // The statics the stand-in's Application.CallLogCallback records into.
    template <typename T>
    static T LogCallbackStatic(const char* name)
    {
        T value{};
        NatrunBinding::natrun_field_static_get_value(
            scripting_class_get_field_from_name(CoreClass("Application"), name), &value);
        return value;
    }
    static int LogCallbackCount() { return LogCallbackStatic<int32_t>("s_LogCallbackCount"); }
};

TEST_F(ApplicationBindingsTest, TheBuildGuidIsTheBootValueOr32Zeros)
{
    std::string guid;
    auto get = InternalCall<AppStringGetter>("OxlenEngine.Application::get_buildGUID");
    EXPECT_EQ(RunScript([&] { guid = Utf8(get()); }), "");
    EXPECT_EQ(guid, "00000000000000000000000000000000");
    BootConfig::GetGlobalConfig().Set("build-guid", "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(RunScript([&] { guid = Utf8(get()); }), "");
    EXPECT_EQ(guid, "0123456789abcdef0123456789abcdef");
}

TEST_F(ApplicationBindingsTest, TheVersionIsTheEnginesOwn)
{
    std::string version;
    int numbers[3] = {};
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      version = Utf8(InternalCall<AppStringGetter>("OxlenEngine.Application::get_oxlenVersion")());
                      numbers[0] = InternalCall<AppIntGetter>("OxlenEngine.Application::get_oxlenVersionVer")();
                      numbers[1] = InternalCall<AppIntGetter>("OxlenEngine.Application::get_oxlenVersionMaj")();
                      numbers[2] = InternalCall<AppIntGetter>("OxlenEngine.Application::get_oxlenVersionMin")();
                  }),
              "");
    EXPECT_EQ(version, OxlenVersion::kCurrentVersionString);
    EXPECT_EQ(numbers[0], int(OxlenVersion::kCurrentVersion.GetField(OxlenVersion::kMajor)));
    EXPECT_EQ(numbers[1], int(OxlenVersion::kCurrentVersion.GetField(OxlenVersion::kMinor)));
    EXPECT_EQ(numbers[2], int(OxlenVersion::kCurrentVersion.GetField(OxlenVersion::kRevision)));
}

TEST_F(ApplicationBindingsTest, AnExternalCallIsOnlyLogged)
{
    LogCapture log;
    EXPECT_EQ(RunScript(
                  [&] {
                      InternalCall<AppStringCall>("OxlenEngine.Application::Internal_ExternalCall")(
                          ManagedString("openWindow(%d)"));
                  }),
              "");
    ASSERT_EQ(log.Count(LogType_Log), 1u);
    EXPECT_TRUE(log.Contains(LogType_Log, "External Call: openWindow(%d)"));
}

TEST_F(ApplicationBindingsTest, TheStackTraceSettingIsThatOfPlainLogs)
{
    const StackTraceLogType before = GetStackTraceLogType(LogType_Log);
    int read = -1;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<AppIntSetter>("OxlenEngine.Application::set_stackTraceLogType")(kStackTraceLogFull);
                      read = InternalCall<AppIntGetter>("OxlenEngine.Application::get_stackTraceLogType")();
                  }),
              "");
    EXPECT_EQ(read, kStackTraceLogFull);
    EXPECT_EQ(GetStackTraceLogType(LogType_Log), kStackTraceLogFull);
    EXPECT_NE(GetStackTraceLogType(LogType_Warning), kStackTraceLogFull);
    SetStackTraceLogType(LogType_Log, before);
}

TEST_F(ApplicationBindingsTest, TheScriptLogCallbackIsRegisteredOnceAndGetsEachMessage)
{
    auto define = InternalCall<AppBoolSetter>("OxlenEngine.Application::SetLogCallbackDefined");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      define(0); // not registered: nothing
                      define(1);
                      define(1);
                  }),
              "");
    EXPECT_TRUE(GlobalCallbacks::Get().logCallback.IsRegistered(&Application_Bindings::LogCallbackImplementation));
    const int before = LogCallbackCount();
    {
        LogCapture log;
        DebugStringToFile("Scripts hear this", __FILE__, __LINE__, -1, kLogModeLog);
    }
    EXPECT_EQ(LogCallbackCount(), before + 1) << "one registration";
    NatrunString* message = LogCallbackStatic<NatrunString*>("s_LastLogString");
    EXPECT_EQ(Utf8(message), "Scripts hear this");
    EXPECT_EQ(LogCallbackStatic<int32_t>("s_LastLogType"), int32_t(LogType_Log));
    EXPECT_TRUE(LogCallbackStatic<bool>("s_LastInvokedOnMainThread"));

    EXPECT_EQ(RunScript([&] { define(0); }), "");
    {
        LogCapture log;
        DebugStringToFile("Nobody hears this", __FILE__, __LINE__, -1, kLogModeLog);
    }
    EXPECT_EQ(LogCallbackCount(), before + 1);
}

TEST_F(ApplicationBindingsTest, AMessageFromAThreadTheRuntimeDoesNotKnowReachesNoScript)
{
    Application_Bindings::SetLogCallbackDefined(true);
    const int before = LogCallbackCount();
    {
        LogCapture log;
        std::thread([] { DebugStringToFile("From a stranger", __FILE__, __LINE__, -1, kLogModeLog); }).join();
    }
    EXPECT_EQ(LogCallbackCount(), before);
}

TEST_F(ApplicationBindingsTest, PlatformCallsRaiseAnUnavailableOperationUntilThePlatformIsInstalled)
{
    const std::string tail = " is not available: its subsystem is not part of this runtime yet.";
    EXPECT_EQ(RunScript([] { InternalCall<AppNoArguments>("OxlenEngine.Application::Unload")(); }),
              "System.InvalidOperationException: Application.Unload" + tail);
    EXPECT_EQ(RunScript([] { InternalCall<AppIntSetter>("OxlenEngine.Application::Quit")(3); }),
              "System.InvalidOperationException: Application.Quit" + tail);
    EXPECT_EQ(RunScript([] { InternalCall<AppNoArguments>("OxlenEngine.Application::CancelQuit")(); }),
              "System.InvalidOperationException: Application.CancelQuit" + tail);
    EXPECT_EQ(RunScript([] { InternalCall<AppModeCall>("OxlenEngine.Application::RequestUserAuthorization")(1); }),
              "System.InvalidOperationException: Application.RequestUserAuthorization" + tail);
    EXPECT_EQ(RunScript([] { InternalCall<AppModeQuery>("OxlenEngine.Application::HasUserAuthorization")(1); }),
              "System.InvalidOperationException: Application.HasUserAuthorization" + tail);
    EXPECT_EQ(RunScript(
                  [] {
                      InternalCall<AppLevelQuery>("OxlenEngine.Application::CanStreamedLevelBeLoaded")(
                          ManagedString("Menu"));
                  }),
              "System.InvalidOperationException: Application.CanStreamedLevelBeLoaded" + tail);
}

TEST_F(ApplicationBindingsTest, PlatformCallsReachTheInstalledPlatform)
{
    TestPlatform platform;
    SetIApplicationPlatform(&platform);
    bool granted = false;
    bool refused = true;
    NatrunObject* request = nullptr;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<AppNoArguments>("OxlenEngine.Application::Unload")();
                      InternalCall<AppIntSetter>("OxlenEngine.Application::Quit")(3);
                      InternalCall<AppNoArguments>("OxlenEngine.Application::CancelQuit")();
                      granted = InternalCall<AppModeQuery>("OxlenEngine.Application::HasUserAuthorization")(1);
                      refused = InternalCall<AppModeQuery>("OxlenEngine.Application::HasUserAuthorization")(2);
                      request = InternalCall<AppModeCall>("OxlenEngine.Application::RequestUserAuthorization")(3);
                  }),
              "");
    EXPECT_EQ(platform.unloads, 1);
    EXPECT_EQ(platform.quits, (std::vector<int32_t>{3, -1}));
    EXPECT_TRUE(granted);
    EXPECT_FALSE(refused);
    EXPECT_EQ(platform.requestedMode, 3);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(scripting_object_get_class(ScriptingObjectPtr(request)), GetCoreScriptingClasses().asyncOperation);
    AsyncOperation* operation =
        static_cast<AsyncOperation*>(Marshalling::IntPtrObjectPointer(ScriptingObjectPtr(request)));
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operation->GetCachedScriptingObject().GetBackendPointer(), request);
    EXPECT_EQ(g_LiveTestOperations, 1);
    ReleaseAsyncOperationFromScripts(operation);
    EXPECT_EQ(g_LiveTestOperations, 0);
}

TEST_F(ApplicationBindingsTest, AStreamedLevelIsKnownToTheBuildSettingsOrABundle)
{
    TestBuildSettings settings;
    SetIBuildSettings(&settings);
    auto query = InternalCall<AppLevelQuery>("OxlenEngine.Application::CanStreamedLevelBeLoaded");
    bool menu = false;
    bool bonus = true;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      menu = query(ManagedString("Menu"));
                      bonus = query(ManagedString("Bonus"));
                  }),
              "");
    EXPECT_TRUE(menu) << "no bundle is needed";
    EXPECT_FALSE(bonus);
    TestBundleScenes bundles;
    SetILateBoundScenes(&bundles);
    EXPECT_EQ(RunScript([&] { bonus = query(ManagedString("Bonus")); }), "");
    EXPECT_TRUE(bonus);
}
} // namespace
