#include "Modules/ContentLoad/ContentLoadModule.h"

#include "Modules/ContentLoad/ContentLoadFrontend.h"
#include "Runtime/Core/Callbacks/CallbacksProfiler.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"

namespace
{
struct EarlyUpdateUpdateContentLoadingRegistrator
{
    static void Forward()
    {
        profiling::CallbacksProfiler<&Forward> sample("EarlyUpdate.UpdateContentLoading");
        if (ContentLoadFrontend* frontend = GetContentLoadFrontend())
            frontend->UpdatePreloading();
    }
};

void WaitForAllContentLoadOperations()
{
    profiling::CallbacksProfiler<&WaitForAllContentLoadOperations> sample("ContentLoad.WaitForAllOperations");
    if (ContentLoadFrontend* frontend = GetContentLoadFrontend())
        frontend->WaitForAllOperations();
}
} // namespace

void InitializeContentLoadModule()
{
    gPlayerLoopCallbacks.EarlyUpdate.UpdateContentLoading = &EarlyUpdateUpdateContentLoadingRegistrator::Forward;
    CallbackArray& quitWaits = GlobalCallbacks::Get().waitForLoadingToComplete;
    if (!quitWaits.IsRegistered(&WaitForAllContentLoadOperations))
        quitWaits.Register(&WaitForAllContentLoadOperations);
}

void CleanupContentLoadModule()
{
    gPlayerLoopCallbacks.EarlyUpdate.UpdateContentLoading = nullptr;
}
