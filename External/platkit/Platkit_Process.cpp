#include <cstdlib>

#include "External/platkit/Platkit_ErrorState.h"

namespace OxlenClassic
{
namespace
{
// Installed during set-up, before other threads report fatal errors.
Platkit_Process_AbortShim s_AbortShim = nullptr;
void* s_AbortShimUserData = nullptr;
} // namespace

void Platkit_Process_Abort(Platkit_ErrorCode)
{
    abort();
}

void Platkit_Process_SetAbortShim(Platkit_Process_AbortShim shim, void* userData)
{
    s_AbortShim = shim;
    s_AbortShimUserData = userData;
}

void ShimmableAbort(Platkit_ErrorCode code)
{
    if (s_AbortShim != nullptr && s_AbortShim(code, s_AbortShimUserData))
        return;
    Platkit_Process_Abort(code);
}
} // namespace OxlenClassic
