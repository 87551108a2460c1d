#include "Runtime/Modules/GameCenterModule.h"

#include "PlatformDependent/iPhonePlayer/GameCenter.h"
#include "Runtime/Core/Callbacks/CallbacksProfiler.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"

namespace
{
struct PostLateUpdateExecuteGameCenterCallbacksRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("PostLateUpdate.ExecuteGameCenterCallbacks");
        GameCenter::ExecuteGameCenterCallbacks();
    }
};
} // namespace

// The slot stays filled after the module's clean-up: the step only drains a queue that outlives the
// module, so a late frame delivers nothing harmful.
void InstallGameCenterPlayerLoopStep()
{
    gPlayerLoopCallbacks.PostLateUpdate.ExecuteGameCenterCallbacks =
        &PostLateUpdateExecuteGameCenterCallbacksRegistrator::Forward;
}
