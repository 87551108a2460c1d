#pragma once
// The libFuzzer initialisation of a target that needs nothing but a silent engine log. Included by
// the one source of such a target.
#include "Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    return 0;
}
