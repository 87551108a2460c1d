#pragma once
// How the library's functions record their failures: the first error recorded wins.
#include "External/platkit/Platkit_ErrorState.h"

namespace OxlenClassic
{
inline bool Platkit_ErrorState_HasError(const Platkit_ErrorState* state)
{
    return state->code != Platkit_ErrorCode::Success;
}

// Stores `code` without native error or extra information, unless an error is stored already.
void Platkit_ErrorState_RaiseError(Platkit_ErrorState* state, Platkit_ErrorCode code);
// A failed argument check: InvalidArgument with Platkit_StrippedArgumentName.
void Platkit_ErrorState_RaiseInvalidArgument(Platkit_ErrorState* state);
// A failed system call: `code` with the system's error number.
void Platkit_ErrorState_RaiseErrno(Platkit_ErrorState* state, Platkit_ErrorCode code, int errorNumber);
} // namespace OxlenClassic
