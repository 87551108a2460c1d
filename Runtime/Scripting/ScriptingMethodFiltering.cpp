#include "Runtime/Scripting/ScriptingMethodFiltering.h"

namespace ScriptingMethodFiltering
{
bool MethodDescriptionMatchesSearchFilter(MethodSearchFilter filter, bool isInstance, int parameterCount)
{
    if ((filter & kStaticMethodsOnly) != 0 && isInstance)
        return false;
    if ((filter & kInstanceMethodsOnly) != 0 && !isInstance)
        return false;
    return parameterCount <= 0 || (filter & kMethodsWithoutParametersOnly) == 0;
}

bool FilterOnSignature(MethodSearchFilter filter)
{
    return (filter & (kInstanceMethodsOnly | kStaticMethodsOnly | kMethodsWithoutParametersOnly)) != 0;
}
} // namespace ScriptingMethodFiltering
