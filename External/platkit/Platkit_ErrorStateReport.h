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
// `code` with static extra text, and the system's error number unless it is 0.
void Platkit_ErrorState_RaiseStaticText(Platkit_ErrorState* state, Platkit_ErrorCode code, const char* text,
                                        int errorNumber);
// `code` with formatted extra text from the store, e.g. the dynamic loader's message.
void Platkit_ErrorState_RaiseFormattedText(Platkit_ErrorState* state, Platkit_ErrorCode code,
                                           const WithFormattedString& text);
} // namespace OxlenClassic
