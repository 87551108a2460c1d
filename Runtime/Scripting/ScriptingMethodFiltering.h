#pragma once
// Whether a method found by name also passes a search filter on static or instance and on
// parameters (the method lookup of the scripting layer).
#include <cstdint>

namespace ScriptingMethodFiltering
{
enum MethodSearchFilter : uint32_t
{
    kAnyMethod = 0,
    kInstanceMethodsOnly = 1,
    kStaticMethodsOnly = 2,
    kMethodsWithoutParametersOnly = 4,
    // Read by the method lookup itself: the base classes are not searched.
    kDontSearchBaseClasses = 8,
};

bool MethodDescriptionMatchesSearchFilter(MethodSearchFilter filter, bool isInstance, int parameterCount);
// Whether the filter checks the signature at all (any of bits 1, 2 and 4).
bool FilterOnSignature(MethodSearchFilter filter);
} // namespace ScriptingMethodFiltering
