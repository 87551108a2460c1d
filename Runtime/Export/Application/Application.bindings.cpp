#include "Runtime/Export/Application/Application.bindings.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/Application/ApplicationServices.h"
#include "Runtime/Export/SceneManager/SceneServices.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Utilities/OxlenVersion.h"

namespace
{
using namespace Marshalling;

IApplicationPlatform* PlatformFor(const char* operation, ScriptingExceptionPtr* exception)
{
    IApplicationPlatform* platform = GetIApplicationPlatform();
    if (platform == nullptr)
        *exception = Scripting::CreateUnavailableOperationException(operation);
    return platform;
}

ScriptingStringPtr NewString(const char* text)
{
    return scripting_string_new(text, static_cast<unsigned>(strlen(text)));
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

// static string Application.buildGUID { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropBuildGUID()
{
    OXLEN_SCRIPTING_GUARD("get_buildGUID");
    const core::string guid = Application_Bindings::GetBuildGUID();
    return scripting_string_new(guid.c_str(), static_cast<unsigned>(guid.size())).GetBackendPointer();
}

// static void Application.Internal_ExternalCall(string script)
void Application_CUSTOM_Internal_ExternalCall(ScriptingBackendNativeStringPtrOpaque* script_)
{
    OXLEN_SCRIPTING_GUARD("Internal_ExternalCall");
    StringMarshaller script(script_);
    Application_Bindings::ExternalCall(script.GetString().c_str());
}

// static string Application.oxlenVersion { get; }
ScriptingBackendNativeStringPtrOpaque* Application_Get_Custom_PropOxlenVersion()
{
    OXLEN_SCRIPTING_GUARD("get_oxlenVersion");
    return NewString(Application_Bindings::GetOxlenVersion()).GetBackendPointer();
}

int Application_Get_Custom_PropOxlenVersionVer()
{
    OXLEN_SCRIPTING_GUARD("get_oxlenVersionVer");
    return Application_Bindings::GetOxlenVersionVer();
}

int Application_Get_Custom_PropOxlenVersionMaj()
{
    OXLEN_SCRIPTING_GUARD("get_oxlenVersionMaj");
    return Application_Bindings::GetOxlenVersionMaj();
}

int Application_Get_Custom_PropOxlenVersionMin()
{
    OXLEN_SCRIPTING_GUARD("get_oxlenVersionMin");
    return Application_Bindings::GetOxlenVersionMin();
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
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_buildGUID", Application_Get_Custom_PropBuildGUID),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::Internal_ExternalCall", Application_CUSTOM_Internal_ExternalCall),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_oxlenVersion", Application_Get_Custom_PropOxlenVersion),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_oxlenVersionVer", Application_Get_Custom_PropOxlenVersionVer),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_oxlenVersionMaj", Application_Get_Custom_PropOxlenVersionMaj),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_oxlenVersionMin", Application_Get_Custom_PropOxlenVersionMin),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::SetLogCallbackDefined", Application_CUSTOM_SetLogCallbackDefined),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::get_stackTraceLogType", Application_Get_Custom_PropStackTraceLogType),
    OXLEN_INTERNAL_CALL("OxlenEngine.Application::set_stackTraceLogType", Application_Set_Custom_PropStackTraceLogType),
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
    if (IApplicationPlatform* platform = PlatformFor("Application.Unload", exception))
        platform->RequestUnload();
}

void Quit(int exitCode, ScriptingExceptionPtr* exception)
{
    if (IApplicationPlatform* platform = PlatformFor("Application.Quit", exception))
        platform->RequestQuit(exitCode);
}

void CancelQuit(ScriptingExceptionPtr* exception)
{
    if (IApplicationPlatform* platform = PlatformFor("Application.CancelQuit", exception))
        platform->CancelQuit();
}

core::string GetBuildGUID()
{
    const char* guid = BootConfig::GetValue("build-guid", 0);
    return core::string(guid != nullptr ? guid : "00000000000000000000000000000000");
}

void ExternalCall(const char* text)
{
    const core::string message = Format("External Call: %s", text != nullptr ? text : "");
    DebugStringToFile(message.c_str(), __FILE__, __LINE__, -1, kLogModeLog);
}

const char* GetOxlenVersion()
{
    return OxlenVersion::kCurrentVersionString;
}

int GetOxlenVersionVer()
{
    return static_cast<int>(OxlenVersion::kCurrentVersion.GetField(OxlenVersion::kMajor));
}

int GetOxlenVersionMaj()
{
    return static_cast<int>(OxlenVersion::kCurrentVersion.GetField(OxlenVersion::kMinor));
}

int GetOxlenVersionMin()
{
    return static_cast<int>(OxlenVersion::kCurrentVersion.GetField(OxlenVersion::kRevision));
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
