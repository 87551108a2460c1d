#include "Runtime/Export/Application/Application.bindings.h"

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/Application/AdsIdHandler.h"
#include "Runtime/Export/Application/ApplicationServices.h"
#include "Runtime/Export/SceneManager/SceneServices.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerMemoryUsage.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Marshalling/ArrayMarshalling.h"
#include "Runtime/Scripting/Marshalling/ObjectMarshalling.h"
#include "Runtime/Scripting/Marshalling/StringMarshalling.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
using namespace Marshalling;

using StringArrayMarshaller = ArrayMarshaller<StringStructField, core::string, true>;
using StringArrayUnmarshaller = ArrayUnmarshaller<StringStructField, core::string, true>;

IApplicationPlatform* PlatformFor(const char* operation, ScriptingExceptionPtr* exception)
{
    IApplicationPlatform* platform = GetIApplicationPlatform();
    if (platform == nullptr)
        *exception = Scripting::CreateUnavailableOperationException(operation);
    return platform;
}

InputManager* InputManagerFor(const char* operation, ScriptingExceptionPtr* exception)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        *exception = Scripting::CreateUnavailableOperationException(operation);
    return input;
}

// static void Application.Unload()
void Application_CUSTOM_Unload()
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Unload");
    Application_Bindings::Unload(&exception);
    RaiseIfSet(exception);
}

// static void Application.Quit(int exitCode)
void Application_CUSTOM_Quit(int exitCode)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Quit");
    Application_Bindings::Quit(exitCode, &exception);
    RaiseIfSet(exception);
}

// static void Application.CancelQuit()
void Application_CUSTOM_CancelQuit()
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("CancelQuit");
    Application_Bindings::CancelQuit(&exception);
    RaiseIfSet(exception);
}

// static bool Application.isLoadingLevel { get; }
unsigned char Application_Get_Custom_PropIsLoadingLevel()
{
    OXLEN_SCRIPTING_GUARD("get_isLoadingLevel");
    return GetPreloadManager().IsLoadingOrQueued();
}

// static void Application.SimulateMemoryUsage(ApplicationMemoryUsage usage)
void Application_CUSTOM_SimulateMemoryUsage(int usage)
{
    OXLEN_SCRIPTING_GUARD("SimulateMemoryUsage");
    UpdateMemoryUsage(usage, false);
}

// static bool Application.isPlaying { get; }
unsigned char Application_Get_Custom_PropIsPlaying()
{
    OXLEN_SCRIPTING_GUARD("get_isPlaying");
    return IsWorldPlaying();
}

// static bool Application.IsPlaying(Object obj)
unsigned char Application_CUSTOM_IsPlaying(ScriptingBackendNativeObjectPtrOpaque* obj_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("IsPlaying");
    bool result = false;
    {
        EngineObjectHolder<Object> obj(obj_);
        if (Object* object = obj.Resolve())
            result = IsPlaying(*object);
        else
            exception = Scripting::CreateNullExceptionObject(obj.GetReference());
    }
    RaiseIfSet(exception);
    return result;
}

// static bool Application.isFocused { get; }
unsigned char Application_Get_Custom_PropIsFocused()
{
    OXLEN_SCRIPTING_GUARD("get_isFocused");
    return IsPlayerFocused();
}

// static string[] Application.GetBuildTags()
ScriptingBackendNativeArrayPtrOpaque* Application_CUSTOM_GetBuildTags()
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetBuildTags");
    ScriptingArrayPtr result;
    {
        dynamic_array<core::string> tags(kMemTempAlloc);
        Application_Bindings::GetBuildTags(tags, &exception);
        if (!exception.IsSet())
            StoreReference(result, StringArrayUnmarshaller::UnmarshalArray(tags));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// static void Application.SetBuildTags(string[] buildTags)
void Application_CUSTOM_SetBuildTags(ScriptingBackendNativeArrayPtrOpaque* buildTags_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("SetBuildTags");
    {
        StringArrayMarshaller buildTags;
        buildTags.Marshal(buildTags_, &exception);
        if (!exception.IsSet())
            Application_Bindings::SetBuildTags(buildTags.GetArray(), &exception);
    }
    RaiseIfSet(exception);
}

// static bool Application.runInBackground { get; set; }
unsigned char Application_Get_Custom_PropRunInBackground()
{
    OXLEN_SCRIPTING_GUARD("get_runInBackground");
    return GetPlayerSettingsRunInBackground();
}

void Application_Set_Custom_PropRunInBackground(unsigned char)
{
    // The player on this platform never runs while in the background: the setting stays.
    OXLEN_SCRIPTING_GUARD("set_runInBackground");
}

// static void Application.Internal_ExternalCall(string script)
void Application_CUSTOM_Internal_ExternalCall(ScriptingBackendNativeStringPtrOpaque* script_)
{
    OXLEN_SCRIPTING_GUARD("Internal_ExternalCall");
    StringMarshaller script(script_);
    Application_Bindings::ExternalCall(script.GetString().c_str());
}

// static int Application.targetFrameRate { get; set; }
int Application_Get_Custom_PropTargetFrameRate()
{
    OXLEN_SCRIPTING_GUARD("get_targetFrameRate");
    return GetTargetFrameRate();
}

void Application_Set_Custom_PropTargetFrameRate(int value)
{
    OXLEN_SCRIPTING_GUARD("set_targetFrameRate");
    SetTargetFrameRate(value);
}

// static void Application.SetLogCallbackDefined(bool defined)
void Application_CUSTOM_SetLogCallbackDefined(unsigned char defined)
{
    OXLEN_SCRIPTING_GUARD("SetLogCallbackDefined");
    Application_Bindings::SetLogCallbackDefined(defined != 0);
}

// static StackTraceLogType Application.stackTraceLogType { get; set; }
int Application_Get_Custom_PropStackTraceLogType()
{
    OXLEN_SCRIPTING_GUARD("get_stackTraceLogType");
    return Application_Bindings::GetStackTraceLogType();
}

void Application_Set_Custom_PropStackTraceLogType(int value)
{
    OXLEN_SCRIPTING_GUARD("set_stackTraceLogType");
    Application_Bindings::SetStackTraceLogType(static_cast<StackTraceLogType>(value));
}

// static StackTraceLogType Application.GetStackTraceLogType(LogType logType)
int Application_CUSTOM_GetStackTraceLogType(int logType)
{
    OXLEN_SCRIPTING_GUARD("GetStackTraceLogType");
    return ::GetStackTraceLogType(static_cast<LogType>(logType));
}

// static void Application.SetStackTraceLogType(LogType logType, StackTraceLogType stackTraceType)
void Application_CUSTOM_SetStackTraceLogType(int logType, int stackTraceType)
{
    OXLEN_SCRIPTING_GUARD("SetStackTraceLogType");
    ::SetStackTraceLogType(static_cast<LogType>(logType), static_cast<StackTraceLogType>(stackTraceType));
}

// static string Application.consoleLogPath { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropConsoleLogPath()
{
    OXLEN_SCRIPTING_GUARD("get_consoleLogPath");
    const char* path = GetConsoleLogPath();
    if (path == nullptr || *path == '\0')
        return nullptr;
    return scripting_string_new(path, static_cast<unsigned>(strlen(path))).GetBackendPointer();
}

// static ThreadPriority Application.backgroundLoadingPriority { get; set; }
int Application_Get_Custom_PropBackgroundLoadingPriority()
{
    OXLEN_SCRIPTING_GUARD("get_backgroundLoadingPriority");
    return GetPreloadManager().GetThreadPriority();
}

void Application_Set_Custom_PropBackgroundLoadingPriority(int value)
{
    OXLEN_SCRIPTING_GUARD("set_backgroundLoadingPriority");
    GetPreloadManager().SetThreadPriority(static_cast<ThreadPriority>(value));
}

// static bool Application.RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback delegateMethod)
unsigned char Application_CUSTOM_RequestAdvertisingIdentifierAsync(ScriptingBackendNativeObjectPtrOpaque* delegateMethod)
{
    OXLEN_SCRIPTING_GUARD("RequestAdvertisingIdentifierAsync");
    return GetAdsIdHandler().RequestAdsIdAsync(ScriptingObjectPtr(delegateMethod));
}

// static AsyncOperation Application.RequestUserAuthorization(UserAuthorization mode)
ScriptingBackendNativeObjectPtrOpaque* Application_CUSTOM_RequestUserAuthorization(int mode)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("RequestUserAuthorization");
    ScriptingObjectPtr result;
    StoreReference(result, Application_Bindings::RequestUserAuthorization(mode, &exception));
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// static bool Application.HasUserAuthorization(UserAuthorization mode)
unsigned char Application_CUSTOM_HasUserAuthorization(int mode)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("HasUserAuthorization");
    const bool result = Application_Bindings::HasUserAuthorization(mode, &exception);
    RaiseIfSet(exception);
    return result;
}

// static bool Application.CanStreamedLevelBeLoaded(string levelName)
unsigned char Application_CUSTOM_CanStreamedLevelBeLoaded(ScriptingBackendNativeStringPtrOpaque* levelName_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("CanStreamedLevelBeLoaded");
    bool result = false;
    {
        StringMarshaller levelName(levelName_);
        result = Application_Bindings::CanStreamedLevelBeLoaded(levelName.GetString(), &exception);
    }
    RaiseIfSet(exception);
    return result;
}

const InternalCallEntry kApplicationBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::Unload", Application_CUSTOM_Unload),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::Quit", Application_CUSTOM_Quit),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::CancelQuit", Application_CUSTOM_CancelQuit),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_isLoadingLevel", Application_Get_Custom_PropIsLoadingLevel),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::SimulateMemoryUsage", Application_CUSTOM_SimulateMemoryUsage),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_isPlaying", Application_Get_Custom_PropIsPlaying),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::IsPlaying", Application_CUSTOM_IsPlaying),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_isFocused", Application_Get_Custom_PropIsFocused),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::GetBuildTags", Application_CUSTOM_GetBuildTags),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::SetBuildTags", Application_CUSTOM_SetBuildTags),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_runInBackground", Application_Get_Custom_PropRunInBackground),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::set_runInBackground", Application_Set_Custom_PropRunInBackground),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::Internal_ExternalCall", Application_CUSTOM_Internal_ExternalCall),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_targetFrameRate", Application_Get_Custom_PropTargetFrameRate),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::set_targetFrameRate", Application_Set_Custom_PropTargetFrameRate),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::SetLogCallbackDefined", Application_CUSTOM_SetLogCallbackDefined),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_stackTraceLogType", Application_Get_Custom_PropStackTraceLogType),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::set_stackTraceLogType", Application_Set_Custom_PropStackTraceLogType),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::GetStackTraceLogType", Application_CUSTOM_GetStackTraceLogType),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::SetStackTraceLogType", Application_CUSTOM_SetStackTraceLogType),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_consoleLogPath", Application_Get_Custom_PropConsoleLogPath),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_backgroundLoadingPriority",
                        Application_Get_Custom_PropBackgroundLoadingPriority),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::set_backgroundLoadingPriority",
                        Application_Set_Custom_PropBackgroundLoadingPriority),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::RequestAdvertisingIdentifierAsync",
                        Application_CUSTOM_RequestAdvertisingIdentifierAsync),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::RequestUserAuthorization",
                        Application_CUSTOM_RequestUserAuthorization),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::HasUserAuthorization", Application_CUSTOM_HasUserAuthorization),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::CanStreamedLevelBeLoaded",
                        Application_CUSTOM_CanStreamedLevelBeLoaded),
};
} // namespace

namespace Application_Bindings
{
void Unload(ScriptingExceptionPtr* exception)
{
    if (InputManager* input = InputManagerFor("Application.Unload", exception))
        input->RequestStop();
}

void Quit(int exitCode, ScriptingExceptionPtr* exception)
{
    if (InputManager* input = InputManagerFor("Application.Quit", exception))
        input->RequestQuit(exitCode);
}

void CancelQuit(ScriptingExceptionPtr* exception)
{
    if (InputManager* input = InputManagerFor("Application.CancelQuit", exception))
        input->ClearStopAndQuit();
}

void GetBuildTags(dynamic_array<core::string>& tags, ScriptingExceptionPtr* exception)
{
    if (BuildSettings* settings = GetBuildSettingsPtr())
        tags = settings->buildTags;
    else
        *exception = Scripting::CreateUnavailableOperationException("Application.GetBuildTags");
}

void SetBuildTags(const dynamic_array<core::string>& tags, ScriptingExceptionPtr* exception)
{
    if (BuildSettings* settings = GetBuildSettingsPtr())
        settings->buildTags = tags;
    else
        *exception = Scripting::CreateUnavailableOperationException("Application.SetBuildTags");
}

void ExternalCall(const char* text)
{
    const core::string message = Format("External Call: %s", text != nullptr ? text : "");
    DebugStringToFile(message.c_str(), __FILE__, __LINE__, -1, kLogModeLog);
}

void SetLogCallbackDefined(bool defined)
{
    auto& callbacks = GlobalCallbacks::Get().logCallback;
    if (defined)
    {
        if (!callbacks.IsRegistered(&LogCallbackImplementation))
            callbacks.Register(&LogCallbackImplementation);
    }
    else
    {
        callbacks.Unregister(&LogCallbackImplementation);
    }
}

StackTraceLogType GetStackTraceLogType()
{
    return ::GetStackTraceLogType(LogType_Log);
}

void SetStackTraceLogType(StackTraceLogType type)
{
    ::SetStackTraceLogType(LogType_Log, type);
}

ScriptingObjectPtr RequestUserAuthorization(int mode, ScriptingExceptionPtr* exception)
{
    IApplicationPlatform* platform = PlatformFor("Application.RequestUserAuthorization", exception);
    if (platform == nullptr)
        return ScriptingObjectPtr();
    AsyncOperation* operation = platform->RequestUserAuthorization(mode);
    ScriptingObjectPtr managed = WrapAsyncOperationForScripts(operation, GetCoreScriptingClasses().asyncOperation);
    // Without a managed object nobody would release the operation.
    if (managed == nullptr && operation != nullptr)
        operation->Release();
    return managed;
}

bool HasUserAuthorization(int mode, ScriptingExceptionPtr* exception)
{
    IApplicationPlatform* platform = PlatformFor("Application.HasUserAuthorization", exception);
    return platform != nullptr && platform->GetAVCapturePermissionMultiple(mode) == 1;
}

bool CanStreamedLevelBeLoaded(const core::string& levelName, ScriptingExceptionPtr* exception)
{
    IBuildSettings* settings = GetIBuildSettings();
    if (settings == nullptr)
    {
        *exception = Scripting::CreateUnavailableOperationException("Application.CanStreamedLevelBeLoaded");
        return false;
    }
    if (settings->GetSceneIndex(levelName) != -1)
        return true;
    ILateBoundScenes* bundles = GetILateBoundScenes();
    core::string path, bundle, extra;
    return bundles != nullptr && bundles->GetHasLateBoundSceneFromAssetBundle(levelName, path, bundle, extra);
}

void LogCallbackImplementation(const DebugStringToFileData& data, LogType type, bool invokedOnMainThread)
{
    if (GetScriptingManager() == nullptr || !scripting_thread_is_attached())
        return;
    ScriptingMethodPtr method = GetCoreScriptingClasses().applicationCallLogCallback;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddString(data.message != nullptr ? data.message : "");
    invocation.Arguments().AddString(data.callbackStackTrace != nullptr ? data.callbackStackTrace : "");
    invocation.Arguments().AddInt(static_cast<int>(type));
    invocation.Arguments().AddBoolean(invokedOnMainThread);
    ScriptingExceptionPtr exception;
    invocation.Invoke(&exception);
    if (exception.IsSet())
        Scripting::LogException(exception, 0, nullptr, false);
}
} // namespace Application_Bindings

InternalCallTable GetApplicationBindings()
{
    return MakeInternalCallTable(kApplicationBindings);
}
