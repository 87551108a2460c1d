#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Apple/Bundle.h"
#include "Platform/Apple/SharedApplication.h"
#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include "PlatformDependent/iPhonePlayer/InternetReachability.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "PlatformDependent/iPhonePlayer/SystemInfoDevice.h"
#include "PlatformDependent/iPhonePlayer/Tests/ApplicationInfoTestSupport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/Application/AdsIdHandler.h"
#include "Runtime/Export/Application/Application.bindings.h"
#include "Runtime/Export/Application/ApplicationServices.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Export/SceneManager/SceneServices.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerMemoryUsage.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Marshalling/ArrayMarshalling.h"
#include "Runtime/Scripting/Marshalling/MarshallingCore.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/Argv.h"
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
using AppBoolGetter = unsigned char();
using AppObjectQuery = unsigned char(ScriptingBackendNativeObjectPtrOpaque*);
using AppStringQuery = ScriptingBackendNativeStringPtrOpaque*(ScriptingBackendNativeStringPtrOpaque*);
using AppArrayGetter = ScriptingBackendNativeArrayPtrOpaque*();
using AppArraySetter = void(ScriptingBackendNativeArrayPtrOpaque*);
using AppIntQuery = int(int);
using AppTwoIntSetter = void(int, int);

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
    AsyncOperation* RequestUserAuthorization(int mode) override
    {
        requestedMode = mode;
        return OXLEN_NEW(TestOperation, kMemTempAlloc)();
    }
    int GetAVCapturePermissionMultiple(int mode) override { return mode == 1 ? 1 : 2; }
    core::string GetAdvertisingIdentifier() override { return core::string("ad-1234"); }
    bool IsAdvertisingTrackingEnabled() override { return true; }

    int requestedMode = 0;
};

// What each advertising-identifier delegate was told: the delegate and its three arguments.
struct AdsIdCall
{
    NatrunObject* delegate;
    std::string identifier;
    bool trackingEnabled;
    std::string error;
};
std::vector<AdsIdCall> g_AdsIdCalls;

std::string AdsIdText(void* string)
{
    return string != nullptr ? scripting_cpp_string_for(ScriptingStringPtr(static_cast<NatrunString*>(string))).c_str()
                             : "(null)";
}

NatrunObject* RecordAdsId(const NatrunMethod*, void* self, void** arguments)
{
    g_AdsIdCalls.push_back({static_cast<NatrunObject*>(self), AdsIdText(arguments[0]),
                            *static_cast<const bool*>(arguments[1]), AdsIdText(arguments[2])});
    return nullptr;
}

NatrunObject* ThrowFromAdsIdDelegate(const NatrunMethod* method, void* self, void** arguments)
{
    using namespace NatrunBinding;
    RecordAdsId(method, self, arguments);
    natrun_raise_exception(
        natrun_exception_from_name_msg(natrun_get_corlib(), "System", "InvalidOperationException", "no ads"));
    return nullptr;
}

// A delegate whose Invoke(string, bool, string) runs the body.
NatrunObject* NewAdsIdDelegate(const char* name, NatrunMethodBody body)
{
    using namespace NatrunBinding;
    const NatrunImage* corlib = natrun_get_corlib();
    NatrunClass* klass = natrunbuild_class_new(natrunbuild_image_new(name), "Tests", name,
                                               natrun_class_from_name(corlib, "System", "MulticastDelegate"),
                                               kNatrunTypeAttributePublic);
    const NatrunType* text = natrun_class_get_type(natrun_class_from_name(corlib, "System", "String"));
    const NatrunType* parameters[] = {text, natrun_class_get_type(natrun_class_from_name(corlib, "System", "Boolean")),
                                      text};
    natrunbuild_class_add_method(klass, "Invoke", body, kNatrunMethodAttributePublic, nullptr, 3, parameters, nullptr);
    return scripting_object_new(klass).GetBackendPointer();
}

class RecordingAdsIdListener : public IAdsIdListener
{
public:
    void OnAdsIdReceived(AdsIdHandler& handler, const core::string& identifier, bool trackingEnabled,
                         const core::string& error) override
    {
        heard.push_back(std::string(identifier.c_str()) + (trackingEnabled ? " tracked" : "") + error.c_str());
        EXPECT_EQ(&handler, &GetAdsIdHandler());
    }
    std::vector<std::string> heard;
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
        for (int slot : {int(ManagerContext::kPlayerSettings), int(ManagerContext::kInputManager),
                         int(ManagerContext::kBuildSettings)})
            SetManagerPtrInContext(slot, nullptr);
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

    template <typename T>
    T* MakeManager(int slot)
    {
        T* manager = Make<T>();
        SetManagerPtrInContext(slot, manager);
        return manager;
    }

    // The script run on a thread of its own that the managed runtime knows; what it raised.
    static std::string RunScriptOnWorkerThread(const std::function<void()>& script)
    {
        std::string raised;
        std::thread(
            [&]
            {
                ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
                raised = RunScript(script);
                scripting_thread_detach(thread);
            })
            .join();
        return raised;
    }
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

// The folders of the installed game, the version and the platform are fixed at start-up: a script
// thread reads them as the main thread does.
TEST_F(ApplicationBindingsTest, TheFixedFactsAreReadFromAnyThread)
{
    std::string dataPath, streamingAssetsPath, version;
    int numbers[3] = {};
    int platform = -1;
    EXPECT_EQ(RunScriptOnWorkerThread(
                  [&]
                  {
                      dataPath = Utf8(InternalCall<AppStringGetter>("OxlenEngine.Application::get_dataPath")());
                      streamingAssetsPath =
                          Utf8(InternalCall<AppStringGetter>("OxlenEngine.Application::get_streamingAssetsPath")());
                      version = Utf8(InternalCall<AppStringGetter>("OxlenEngine.Application::get_oxlenVersion")());
                      numbers[0] = InternalCall<AppIntGetter>("OxlenEngine.Application::get_oxlenVersionVer")();
                      numbers[1] = InternalCall<AppIntGetter>("OxlenEngine.Application::get_oxlenVersionMaj")();
                      numbers[2] = InternalCall<AppIntGetter>("OxlenEngine.Application::get_oxlenVersionMin")();
                      platform = InternalCall<AppIntGetter>("OxlenEngine.Application::get_platform")();
                  }),
              "");
    EXPECT_EQ(dataPath, GetAppDataPath().c_str());
    ASSERT_GE(dataPath.size(), 4u);
    EXPECT_EQ(dataPath.substr(dataPath.size() - 4), "Data");
    EXPECT_EQ(streamingAssetsPath, dataPath + "/Raw");
    EXPECT_EQ(version, OxlenVersion::kCurrentVersionString);
    EXPECT_EQ(numbers[0], int(OxlenVersion::kCurrentVersion.GetField(OxlenVersion::kMajor)));
    EXPECT_EQ(numbers[1], int(OxlenVersion::kCurrentVersion.GetField(OxlenVersion::kMinor)));
    EXPECT_EQ(numbers[2], int(OxlenVersion::kCurrentVersion.GetField(OxlenVersion::kRevision)));
    EXPECT_EQ(platform, systeminfo::GetRuntimePlatform());
}

TEST_F(ApplicationBindingsTest, EverythingElseIsRefusedOffTheMainThread)
{
    const std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"get_persistentDataPath",
         [] { InternalCall<AppStringGetter>("OxlenEngine.Application::get_persistentDataPath")(); }},
        {"get_buildGUID", [] { InternalCall<AppStringGetter>("OxlenEngine.Application::get_buildGUID")(); }},
        {"get_productName", [] { InternalCall<AppStringGetter>("OxlenEngine.Application::get_productName")(); }},
        {"Quit", [] { InternalCall<AppIntSetter>("OxlenEngine.Application::Quit")(1); }},
        {"get_isPlaying", [] { InternalCall<AppBoolGetter>("OxlenEngine.Application::get_isPlaying")(); }},
        {"SimulateMemoryUsage", [] { InternalCall<AppIntSetter>("OxlenEngine.Application::SimulateMemoryUsage")(2); }},
        {"set_targetFrameRate", [] { InternalCall<AppIntSetter>("OxlenEngine.Application::set_targetFrameRate")(30); }},
        {"HasARGV", [] { InternalCall<AppLevelQuery>("OxlenEngine.Application::HasARGV")(ManagedString("x")); }},
        {"get_version", [] { InternalCall<AppStringGetter>("OxlenEngine.Application::get_version")(); }},
        {"get_installMode", [] { InternalCall<AppIntGetter>("OxlenEngine.Application::get_installMode")(); }},
        {"OpenURL", [] { InternalCall<AppStringCall>("OxlenEngine.Application::OpenURL")(ManagedString("a:b")); }},
    };
    for (const auto& [member, call] : calls)
    {
        const std::string raised = RunScriptOnWorkerThread(call);
        EXPECT_EQ(raised.rfind("OxlenEngine.OxlenException: " + member + " can only be called from the main thread.", 0),
                  0u)
            << raised;
    }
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

TEST_F(ApplicationBindingsTest, CallsRaiseAnUnavailableOperationWhileWhatTheyNeedIsMissing)
{
    const std::string tail = " is not available: its subsystem is not part of this runtime yet.";
    auto tags = InternalCall<AppArraySetter>("OxlenEngine.Application::SetBuildTags");
    const std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"Unload", [] { InternalCall<AppNoArguments>("OxlenEngine.Application::Unload")(); }},
        {"Quit", [] { InternalCall<AppIntSetter>("OxlenEngine.Application::Quit")(3); }},
        {"CancelQuit", [] { InternalCall<AppNoArguments>("OxlenEngine.Application::CancelQuit")(); }},
        {"GetBuildTags", [] { InternalCall<AppArrayGetter>("OxlenEngine.Application::GetBuildTags")(); }},
        {"SetBuildTags", [&] { tags(nullptr); }},
        {"RequestUserAuthorization",
         [] { InternalCall<AppModeCall>("OxlenEngine.Application::RequestUserAuthorization")(1); }},
        {"HasUserAuthorization", [] { InternalCall<AppModeQuery>("OxlenEngine.Application::HasUserAuthorization")(1); }},
        {"CanStreamedLevelBeLoaded",
         [] {
             InternalCall<AppLevelQuery>("OxlenEngine.Application::CanStreamedLevelBeLoaded")(ManagedString("Menu"));
         }},
    };
    for (const auto& [member, call] : calls)
        EXPECT_EQ(RunScript(call), "System.InvalidOperationException: Application." + member + tail);
}

// Quit, Unload and CancelQuit only set the input manager's flags, which the host reads after the
// frame: both flags mean quit, the leave flag alone unload.
TEST_F(ApplicationBindingsTest, QuitUnloadAndCancelSetTheInputManagersFlags)
{
    InputManager* input = MakeManager<InputManager>(ManagerContext::kInputManager);
    auto quit = InternalCall<AppIntSetter>("OxlenEngine.Application::Quit");
    auto unload = InternalCall<AppNoArguments>("OxlenEngine.Application::Unload");
    auto cancel = InternalCall<AppNoArguments>("OxlenEngine.Application::CancelQuit");
    struct Case
    {
        const char* name;
        std::function<void()> script;
        bool leave;
        bool quit;
        int32_t exitCode;
    };
    const Case cases[] = {
        {"Quit(3)", [&] { quit(3); }, true, true, 3},
        {"Quit(3), CancelQuit()", [&] { quit(3); cancel(); }, false, false, 0},
        {"Quit(1), Unload()", [&] { quit(1); unload(); }, true, true, 1},
        {"Unload()", [&] { unload(); }, true, false, 0},
        {"Unload(), CancelQuit()", [&] { unload(); cancel(); }, false, false, 0},
    };
    for (const Case& entry : cases)
    {
        input->ClearStopAndQuit();
        EXPECT_EQ(RunScript(entry.script), "") << entry.name;
        EXPECT_EQ(input->IsStopRequested(), entry.leave) << entry.name;
        EXPECT_EQ(input->IsQuitRequested(), entry.quit) << entry.name;
        EXPECT_EQ(input->GetExitCode(), entry.exitCode) << entry.name;
    }
}

TEST_F(ApplicationBindingsTest, ThePlayStateIsTheWorldsAndADestroyedObjectRaises)
{
    GameObject* live = MakeGameObject("Live", true);
    GameObject* destroyed = MakeGameObject("Destroyed", true);
    NatrunObject* destroyedWrapper = WrapperOf(destroyed);
    DestroySingleObject(destroyed);
    auto isPlaying = InternalCall<AppObjectQuery>("OxlenEngine.Application::IsPlaying");
    bool playing = false, objectPlaying = false, focused = false, loading = true;
    NatrunString* consoleLogPath = ManagedString("unchanged");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      playing = InternalCall<AppBoolGetter>("OxlenEngine.Application::get_isPlaying")();
                      objectPlaying = isPlaying(WrapperOf(live));
                      focused = InternalCall<AppBoolGetter>("OxlenEngine.Application::get_isFocused")();
                      loading = InternalCall<AppBoolGetter>("OxlenEngine.Application::get_isLoadingLevel")();
                      consoleLogPath = InternalCall<AppStringGetter>("OxlenEngine.Application::get_consoleLogPath")();
                  }),
              "");
    EXPECT_TRUE(playing);
    EXPECT_TRUE(objectPlaying);
    EXPECT_TRUE(focused);
    EXPECT_FALSE(loading);
    EXPECT_EQ(consoleLogPath, nullptr) << "this platform keeps no console log";
    EXPECT_EQ(RunScript([&] { isPlaying(destroyedWrapper); }), "System.NullReferenceException: ");
    EXPECT_EQ(RunScript([&] { isPlaying(nullptr); }), "System.NullReferenceException: ");
}

TEST_F(ApplicationBindingsTest, TheIdentityComesFromThePlayerSettings)
{
    auto text = [](const char* member) { return Utf8(InternalCall<AppStringGetter>(member)()); };
    auto flag = [](const char* member) { return InternalCall<AppBoolGetter>(member)() != 0; };
    const char* const strings[] = {"OxlenEngine.Application::get_productName", "OxlenEngine.Application::get_companyName",
                                   "OxlenEngine.Application::get_cloudProjectId",
                                   "OxlenEngine.Application::get_absoluteURL"};
    std::vector<std::string> read;
    bool analytics = true, background = true;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      for (const char* member : strings)
                          read.push_back(text(member));
                      analytics = flag("OxlenEngine.Application::get_submitAnalytics");
                      background = flag("OxlenEngine.Application::get_runInBackground");
                  }),
              "");
    EXPECT_EQ(read, (std::vector<std::string>{"", "", "", ""})) << "no player settings yet";
    EXPECT_FALSE(analytics);
    EXPECT_FALSE(background);

    PlayerSettings* settings = MakeManager<PlayerSettings>(ManagerContext::kPlayerSettings);
    settings->productName = "Spinner";
    settings->companyName = "Oxlen Samples";
    settings->cloudProjectId = "cloud-7";
    settings->SetAbsoluteURL("oxlen://open");
    settings->submitAnalytics = true;
    settings->runInBackground = true;
    read.clear();
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      for (const char* member : strings)
                          read.push_back(text(member));
                      analytics = flag("OxlenEngine.Application::get_submitAnalytics");
                      InternalCall<AppBoolSetter>("OxlenEngine.Application::set_runInBackground")(0);
                      background = flag("OxlenEngine.Application::get_runInBackground");
                  }),
              "");
    EXPECT_EQ(read, (std::vector<std::string>{"Spinner", "Oxlen Samples", "cloud-7", "oxlen://open"}));
    EXPECT_TRUE(analytics);
    EXPECT_TRUE(background) << "the setter does nothing on this platform";
}

TEST_F(ApplicationBindingsTest, TheBuildTagsAreReplacedAsAWhole)
{
    BuildSettings* settings = MakeManager<BuildSettings>(ManagerContext::kBuildSettings);
    settings->buildTags.push_back(core::string("old"));
    using Strings = Marshalling::ArrayUnmarshaller<Marshalling::StringStructField, core::string, true>;
    dynamic_array<core::string> tags(kMemTempAlloc);
    tags.push_back(core::string("beta"));
    tags.push_back(core::string("ios"));
    std::vector<std::string> before, after;
    auto get = [](std::vector<std::string>& out)
    {
        Marshalling::ArrayMarshaller<Marshalling::StringStructField, core::string, true> read;
        ScriptingExceptionPtr exception;
        read.Marshal(InternalCall<AppArrayGetter>("OxlenEngine.Application::GetBuildTags")(), &exception);
        for (const core::string& tag : read.GetArray())
            out.push_back(tag.c_str());
    };
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      get(before);
                      InternalCall<AppArraySetter>("OxlenEngine.Application::SetBuildTags")(
                          Strings::UnmarshalArray(tags).GetBackendPointer());
                      get(after);
                  }),
              "");
    EXPECT_EQ(before, std::vector<std::string>{"old"});
    EXPECT_EQ(after, (std::vector<std::string>{"beta", "ios"}));
    ASSERT_EQ(settings->buildTags.size(), 2u);
    EXPECT_EQ(settings->buildTags[1], "ios");
    EXPECT_EQ(RunScript([] { InternalCall<AppArraySetter>("OxlenEngine.Application::SetBuildTags")(nullptr); }), "");
    EXPECT_TRUE(settings->buildTags.empty()) << "a null array is an empty list";
}

// Each setting written through its setter reads back through its getter and lands in the engine.
TEST_F(ApplicationBindingsTest, SettingsWrittenByScriptsReachTheEngine)
{
    const int frameRate = GetTargetFrameRate();
    const ThreadPriority priority = GetPreloadManager().GetThreadPriority();
    const StackTraceLogType warnings = GetStackTraceLogType(LogType_Warning);
    int readFrameRate = 0, readPriority = 0, readWarnings = -1, readInvalid = -1;
    LogCapture log;
    log.Expect(LogType_Error, "Invalid log type 17 for the stack trace setting.");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<AppIntSetter>("OxlenEngine.Application::set_targetFrameRate")(30);
                      readFrameRate = InternalCall<AppIntGetter>("OxlenEngine.Application::get_targetFrameRate")();
                      InternalCall<AppIntSetter>("OxlenEngine.Application::set_backgroundLoadingPriority")(4);
                      readPriority =
                          InternalCall<AppIntGetter>("OxlenEngine.Application::get_backgroundLoadingPriority")();
                      InternalCall<AppTwoIntSetter>("OxlenEngine.Application::SetStackTraceLogType")(
                          LogType_Warning, kStackTraceLogFull);
                      readWarnings =
                          InternalCall<AppIntQuery>("OxlenEngine.Application::GetStackTraceLogType")(LogType_Warning);
                      readInvalid = InternalCall<AppIntQuery>("OxlenEngine.Application::GetStackTraceLogType")(17);
                      InternalCall<AppIntSetter>("OxlenEngine.Application::SimulateMemoryUsage")(3);
                  }),
              "");
    EXPECT_EQ(readFrameRate, 30);
    EXPECT_EQ(GetTargetFrameRate(), 30);
    EXPECT_EQ(readPriority, 4);
    EXPECT_EQ(GetPreloadManager().GetThreadPriority(), kHighPriority);
    EXPECT_EQ(readWarnings, kStackTraceLogFull);
    EXPECT_EQ(GetStackTraceLogType(LogType_Warning), kStackTraceLogFull);
    EXPECT_EQ(readInvalid, kStackTraceLogNone) << "a log type outside the list";
    EXPECT_EQ(GetMemoryUsage(), 3);
    SetTargetFrameRate(frameRate);
    GetPreloadManager().SetThreadPriority(priority);
    SetStackTraceLogType(LogType_Warning, warnings);
    UpdateMemoryUsage(0, false);
    NotifyPlayerMemoryUsageIfChanged();
}

TEST_F(ApplicationBindingsTest, TheCommandLineIsTheOneKeptAtStartUp)
{
    const int argc = GetArgc();
    const char** argv = GetArgv();
    const char* arguments[] = {"oxlen-player", "-batchmode", "-level", "5"};
    SetupArgv(4, arguments);
    auto has = InternalCall<AppLevelQuery>("OxlenEngine.Application::HasARGV");
    auto value = InternalCall<AppStringQuery>("OxlenEngine.Application::GetValueForARGV");
    bool hasLevel = false, hasOther = true, batch = false, human = true;
    std::string level, other;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      hasLevel = has(ManagedString("level"));
                      hasOther = has(ManagedString("other"));
                      level = Utf8(value(ManagedString("level")));
                      other = Utf8(value(ManagedString("other")));
                      batch = InternalCall<AppBoolGetter>("OxlenEngine.Application::get_isBatchMode")();
                      human = InternalCall<AppBoolGetter>("OxlenEngine.Application::get_isHumanControllingUs")();
                  }),
              "");
    SetupArgv(argc, argv);
    EXPECT_TRUE(hasLevel);
    EXPECT_FALSE(hasOther);
    EXPECT_EQ(level, "5");
    EXPECT_EQ(other, "");
    EXPECT_TRUE(batch);
    EXPECT_FALSE(human) << "nobody controls a batch-mode run";
}

TEST_F(ApplicationBindingsTest, AuthorizationCallsReachTheInstalledPlatform)
{
    TestPlatform platform;
    SetIApplicationPlatform(&platform);
    bool granted = false;
    bool refused = true;
    NatrunObject* request = nullptr;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      granted = InternalCall<AppModeQuery>("OxlenEngine.Application::HasUserAuthorization")(1);
                      refused = InternalCall<AppModeQuery>("OxlenEngine.Application::HasUserAuthorization")(2);
                      request = InternalCall<AppModeCall>("OxlenEngine.Application::RequestUserAuthorization")(3);
                  }),
              "");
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

TEST_F(ApplicationBindingsTest, EachIdentifierRequestInvokesItsOwnDelegateOnce)
{
    TestPlatform platform;
    SetIApplicationPlatform(&platform);
    g_AdsIdCalls.clear();
    NatrunObject* first = NewAdsIdDelegate("FirstAdsIdCallback", &RecordAdsId);
    NatrunObject* throwing = NewAdsIdDelegate("ThrowingAdsIdCallback", &ThrowFromAdsIdDelegate);
    NatrunObject* second = NewAdsIdDelegate("SecondAdsIdCallback", &RecordAdsId);
    auto request = InternalCall<AppObjectQuery>("OxlenEngine.Application::RequestAdvertisingIdentifierAsync");
    bool accepted[3] = {};
    LogCapture log;
    log.Expect(LogType_Error, "InvalidOperationException: no ads");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      accepted[0] = request(first);
                      accepted[1] = request(throwing);
                      accepted[2] = request(second);
                  }),
              "");
    EXPECT_TRUE(accepted[0] && accepted[1] && accepted[2]);
    ASSERT_EQ(g_AdsIdCalls.size(), 3u);
    const NatrunObject* order[] = {first, throwing, second};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(g_AdsIdCalls[i].delegate, order[i]) << i;
        EXPECT_EQ(g_AdsIdCalls[i].identifier, "ad-1234");
        EXPECT_TRUE(g_AdsIdCalls[i].trackingEnabled);
        EXPECT_EQ(g_AdsIdCalls[i].error, "");
    }

    RecordingAdsIdListener early, late;
    GetAdsIdHandler().RequestAdsIdAsync(&early);
    GetAdsIdHandler().RequestAdsIdAsync(&late);
    EXPECT_EQ(early.heard, std::vector<std::string>{"ad-1234 tracked"}) << "told once, then forgotten";
    EXPECT_EQ(late.heard, std::vector<std::string>{"ad-1234 tracked"});
    SetIApplicationPlatform(nullptr);
    GetAdsIdHandler().FetchAdsId();
    EXPECT_EQ(GetAdsIdHandler().GetAdsId(), "") << "no identifier without the host";
    EXPECT_FALSE(GetAdsIdHandler().IsTrackingEnabled());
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

// The bundle's facts, the system language and reachability come from the platform layer; an address
// goes to the platform's application object.
TEST_F(ApplicationBindingsTest, TheBundleFactsComeFromTheMainBundle)
{
    // No version in the bundle: the player settings' bundle version stands in.
    TestApplicationBundle bundle("<key>CFBundleIdentifier</key><string>com.example.spinner</string>");
    MakeManager<PlayerSettings>(ManagerContext::kPlayerSettings)->bundleVersion = "7.1";
    bundle.AddProfile("<key>ProvisionsAllDevices</key><true/>");
    apple::Bundle::SetMainBundlePath(bundle.Path().c_str());
    std::vector<std::string> opened;
    apple::SetOpenURLHandler([&](const std::string& url) { opened.push_back(url); });

    auto text = [](const char* member) { return Utf8(InternalCall<AppStringGetter>(member)()); };
    auto number = [](const char* member) { return InternalCall<AppIntGetter>(member)(); };
    std::vector<std::string> strings;
    std::vector<int> numbers;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      for (const char* member :
                           {"OxlenEngine.Application::get_version", "OxlenEngine.Application::get_identifier",
                            "OxlenEngine.Application::get_installerName"})
                          strings.push_back(text(member));
                      for (const char* member :
                           {"OxlenEngine.Application::get_installMode", "OxlenEngine.Application::get_sandboxType",
                            "OxlenEngine.Application::get_systemLanguage",
                            "OxlenEngine.Application::get_internetReachability"})
                          numbers.push_back(number(member));
                      InternalCall<AppStringCall>("OxlenEngine.Application::OpenURL")(
                          ManagedString("https://example.com/store"));
                  }),
              "");
    apple::SetOpenURLHandler(nullptr);
    apple::Bundle::SetMainBundlePath(nullptr);
    EXPECT_EQ(strings, (std::vector<std::string>{"7.1", "com.example.spinner", ""}));
    EXPECT_EQ(numbers, (std::vector<int>{4, ProbeSandboxType(""), systeminfo::GetSystemLanguage(),
                                         GetInternetReachability()}));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/store"});
}
