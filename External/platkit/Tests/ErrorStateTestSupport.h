#pragma once
// The text of a platform error state, for test messages and assertions.
#include <string>

#include "External/platkit/Platkit_ErrorState.h"

inline std::string Explain(const OxlenClassic::Platkit_ErrorState& state)
{
    char text[2048];
    OxlenClassic::Platkit_ErrorState_Explain(&state, text, sizeof(text),
                                             OxlenClassic::Platkit_ErrorState_ExplainVerbosity::ErrorType);
    return text;
}
