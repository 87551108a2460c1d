#include "Runtime/Misc/PlayerQuit.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/CoreModuleProxies.h"

namespace
{
const MessageIdentifier kApplicationQuit("OnApplicationQuit", MessageIdentifier::kMessageToScripts);

using Application = Scripting::OxlenEngine::ApplicationProxy;

int32_t s_QuitExitCode = 0;
} // namespace

bool NotifyPlayerQuit(bool forceQuit)
{
    if (GetManagerPtrFromContext(ManagerContext::kPlayerSettings) == nullptr)
        return true;
    InputManager& input = GetInputManager();
    const bool unload = input.IsStopRequested() && !input.IsQuitRequested();
    // The player is leaving now. A code a script's Quit(n) stored is kept: setting 0 here would make
    // every quit exit 0.
    input.RequestQuit(input.GetExitCode());
    // Without scripts nobody can refuse. The script manager has no being-destroyed state yet: it is
    // destroyed only after this point.
    const bool scripts = GetMonoManagerPtr() != nullptr;
    if (scripts && !Application::Internal_ApplicationWantsToQuit(nullptr) && !forceQuit)
        input.ClearStopAndQuit();
    SendMessageToEveryone(kApplicationQuit, MessageData());
    if (!forceQuit && !input.IsStopRequested() && !input.IsQuitRequested())
        return false;
    s_QuitExitCode = input.GetExitCode();
    if (scripts && unload)
        Application::Internal_ApplicationUnload(nullptr);
    else if (scripts)
        Application::Internal_ApplicationQuit(nullptr);
    // The video textures and the cursor are left out with the audio and screen subsystems.
    StopPreloadManager();
    ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::waitForLoadingToComplete>::Invoke(
        "waitForLoadingToComplete.Invoke");
    if (RuntimeSceneManager* scenes = GetSceneManagerPtr())
        scenes->ClearAndUnloadWaitingForLoadingScenes();
    return true;
}

int32_t GetPlayerQuitExitCode()
{
    return s_QuitExitCode;
}
