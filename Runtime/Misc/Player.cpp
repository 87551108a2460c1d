#include "Runtime/Misc/Player.h"

#include <cstdlib>

#include "Modules/Profiler/Connection/ProfilerConnection.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ManagerLoading.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/BootConfigParameter.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/PlayerApplicationPlatform.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopNativeSteps.h"
#include "Runtime/Misc/PlayerShutdown.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"
#include "Runtime/Scripting/ManagedDebuggerOptions.h"
#include "Runtime/Scripting/ScriptingAssemblies.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/CoreModuleProxies.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/OxlenVersion.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringEditing.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/Managed/ManagedArchiveSystem.h"

namespace
{
profiling::Marker s_InitializePlayerMarker(profiling::kProfilerCategoryLoading, "Initialize Player", 0);
profiling::Marker s_InitializeGraphicsMarker(profiling::kProfilerCategoryRender, "Initialize Graphics", 0);
profiling::Marker s_InitializeEngineGraphicsMarker(profiling::kProfilerCategoryRender, "InitializeEngineGraphics", 0);
profiling::Marker s_LoadFirstSceneMarker(profiling::kProfilerCategoryLoading, "LoadFirstScene", 0);

BootConfig::Parameter<bool> s_WaitForNativeDebugger("wait-for-native-debugger", false);
BootConfig::Parameter<bool> s_WaitForManagedDebugger("wait-for-managed-debugger", false);

bool s_EngineGraphicsInitialized = false;
bool s_AskedForNativeDebugger = false;
bool s_AskedForManagedDebugger = false;
// Freed by the static clean-up below, so that a restarted runtime computes it again.
core::string* s_DataFolder = nullptr;

void StaticInitializePlayer(void*) {}
void StaticCleanupPlayer(void*)
{
    OXLEN_DELETE(s_DataFolder, kMemString);
    s_DataFolder = nullptr;
}
RegisterRuntimeInitializeAndCleanup s_PlayerCleanupRecord(StaticInitializePlayer, StaticCleanupPlayer, 0);

void PrepareManagedFirstSceneLoad(bool async, AsyncOperation*& operation)
{
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr managed =
        Scripting::OxlenEngine::SceneManagement::SceneManagerProxy::LoadFirstScene_Internal(async, &exception);
    if (!async)
        return;
    operation = AsyncOperationOfScriptObject(managed);
    if (operation == nullptr)
    {
        ErrorString("First scene is required to be loaded asynchronously, but no AsyncOperation was returned.");
        return;
    }
    operation->AddRef();
}
} // namespace

bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& applicationPath)
{
    ProfilerMarkerScope sample(s_InitializePlayerMarker);
    GiveDebuggerChanceToAttachIfRequired();
    GetFileSystem().SetCurrentDirectory(dataFolder);
    InitPathNamePersistentManager();
    AddPathRemapsForBuiltinResources(applicationPath);
    if (!InitializeEngineNoGraphics())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // From here on the data folder's reads may come from its archive; nothing read it before.
    GetFileSystem().MountDataFolderFileSystem(dataFolder, AppendPathName(dataFolder, kPlayerDataBundleFilename));
    if (!IsFileCreated(AppendPathName(dataFolder, kGlobalGameManagersPath)))
    {
        printf_console("No GlobalGameManagers file was found at %s, quitting player!\n", dataFolder.c_str());
        return false;
    }
    // The scripts' assembly list, which the script manager loads with the global managers; a game
    // without scripts has none.
    const core::string managed = AppendPathName(dataFolder, "Managed");
    if (IsFileCreated(AppendPathName(managed, "ScriptingAssemblies.json")) && !LoadScriptingAssemblies(managed))
        return false;
    const core::string error = PlayerLoadSettingsAndInput(kGlobalGameManagersPath);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::initializedPreloadedPlugins>::Invoke(
        "initializedPreloadedPlugins.Invoke");
    return true;
}

bool InitializeEngineNoGraphics()
{
    CurrentThread::SetMainThread();
    const core::string dataFolder = SelectDataFolder();
    // The connection exists only when the boot options or the command line ask for it, so that a
    // plain run opens no socket.
    DevConnectionsSetup connection;
    connection.dataFolder = dataFolder;
    connection.enablePlayerConnection = PlayerConnection::IsRequested();
    connection.installLogging = true;
    DevConnectionsInitialize(connection);
    // Also without a connection: it decides the start-up capture of -profiler-log-file.
    ProfilerConnection::Initialize();
    // The frame debugger and the shader live link are left out: the rendering subsystem is not built.
    DevConnectionsPoll(14);
    JobSystem::CreateJobSystem();
    InitializeBatchDelete();
    RegisterAllClasses();
    TypeManager::Get().InitializeAllTypes();
    ExecutionOrderManager::InitializeClass();
    AwakeFromLoadQueue::InitializeClass();
    // The managed attribute manager is left out: the scripting subsystem has no attribute cache yet.
    SerializedFileManager::Initialize();
    InitializeAsyncReadManager();
    // The upload manager is left out with the graphics device's texture uploads.
    InitializedManagedArchiveSystem();
    MessageHandler::Get().Initialize(TypeOf<Object>());
    ManagerContextInitializeClasses();
    // The render buffer manager, the screen and display managers and the floating-point exception
    // setup are left out with the rendering and host-display subsystems.
    ModuleManager::Get().Load();
    ModuleManager::Get().initializeModules.Invoke();
    // Classes register their player-loop steps here.
    TypeManager::Get().CallInitializeTypes();
    InitPlayerLoopCallbacks();
    InstallPlayerApplicationPlatform();
    SetPlayerEngineStarted(true);
    return true;
}

bool InitializeEngineGraphics(bool /*batchMode*/)
{
    if (s_EngineGraphicsInitialized)
        return true;
    ProfilerMarkerScope sample(s_InitializeEngineGraphicsMarker);
    printf_console("Initialize engine version: %s\n", OxlenVersion::kCurrentVersionString);
    // The scalable buffers, shader variants and passes are left out with the shader subsystem.
    // The classes' message callbacks are all registered: the dispatch tables are final.
    TypeManager::Get().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
    if (BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr())
        builtins->InitializeAllResources();
    // The mesh vertex formats and the default shaders are left out with the rendering subsystem; so
    // are the graphics settings' shader warm-up and defines, and the renderer scene's clean-up on
    // leaving play mode.
    s_EngineGraphicsInitialized = true;
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::initializedEngineGraphics>::Invoke(
        "initializedEngineGraphics.Invoke");
    return true;
}

bool IsEngineGraphicsInitialized()
{
    return s_EngineGraphicsInitialized;
}

void ClearEngineGraphicsInitialized()
{
    s_EngineGraphicsInitialized = false;
}

bool PlayerInitEngineGraphics(bool batchMode)
{
    ProfilerMarkerScope sample(s_InitializeGraphicsMarker);
    if (!InitializeEngineGraphics(batchMode))
    {
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    // The GPU support check is left out with the graphics capabilities: the null device supports all.
    GiveManagedDebuggerChanceToAttachIfRequired();
    const core::string error = PlayerLoadGlobalManagers(kGlobalGameManagersPath, kGlobalGameManagersAssetPath, ~0u);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // The loop's phases and steps are the script manager's classes, known from here on.
    if (!CheckPlayerLoopScriptingClasses())
        return false;
    // The global shader properties and the device's sRGB write are left out with the shader subsystem.
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::doneInitializingEngineGraphics>::Invoke(
        "doneInitializingEngineGraphics.Invoke");
    return true;
}

AsyncOperation* PlayerLoadFirstScene(bool async)
{
    ProfilerMarkerScope sample(s_LoadFirstSceneMarker);
    GetSceneManager().PrepareNewBootstrapScene();
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::playerLoadFirstScenePreAwake>::Invoke(
        "playerLoadFirstScenePreAwake.Invoke");
    // The XR splash screen is left out with the XR subsystem: the first scene starts at once.
    return PlayerStartFirstScene(async);
}

AsyncOperation* PlayerStartFirstScene(bool async)
{
    GetSceneManager().GetDontDestroyOnLoadScene().ClearRoots();
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime(true);
    core::string path;
    if (GetBuildSettingsPtr() == nullptr || !GetBuildSettings().GetPlayerFirstScene(path))
    {
        AsyncOperation* operation = nullptr;
        PrepareManagedFirstSceneLoad(async, operation);
        return operation;
    }
    InternalLoadSceneParameters parameters;
    parameters.loadingMode = kSceneLoadFirstScene;
    if (!async)
    {
        parameters.mustCompleteNextFrame = true;
        GetSceneManager().LoadScene(path, "level0", "sharedassets0.assets", OxlenGUID(), 0, parameters);
        return nullptr;
    }
    OxlenScene* scene = nullptr;
    return GetSceneManager().LoadSceneAsync(path, "level0", "sharedassets0.assets", OxlenGUID(), 0, parameters, scene);
}

core::string SelectDataFolder()
{
    if (s_DataFolder == nullptr)
        s_DataFolder = OXLEN_NEW(core::string, kMemString)(AppendPathName(GetFileSystem().GetApplicationPath(), "Data"));
    return *s_DataFolder;
}

void AddPathRemapsForBuiltinResources(const core::string& applicationPath)
{
    GetPersistentManager().SetPathRemap("library/oxlen default resources",
                                        AppendPathName(applicationPath, kDefaultResourcePath));
    GetPersistentManager().SetPathRemap(ToLower(core::string_ref("Resources/oxlen_builtin_extra")),
                                        "Resources/oxlen_builtin_extra");
}

void GiveDebuggerChanceToAttachIfRequired()
{
    if (s_AskedForNativeDebugger || !s_WaitForNativeDebugger)
        return;
    s_AskedForNativeDebugger = true;
    // The host's blocking dialog is left out with the host interface; the console says what it would.
    printf_console("You can attach a native debugger now if you want\n");
}

void GiveManagedDebuggerChanceToAttachIfRequired()
{
    if (s_AskedForManagedDebugger)
        return;
    if (std::getenv("OXLEN_GIVE_CHANCE_TO_ATTACH_DEBUGGER") == nullptr && !s_WaitForManagedDebugger)
        return;
    s_AskedForManagedDebugger = true;
    // The host's blocking dialog is left out with the host interface; the console says what it would.
    printf_console("You can attach a managed debugger now if you want. Debugger is using port: %d\n",
                   GetDebuggerPort());
}
