#pragma once
// Native mirrors of core-module value types that the scripting layer's own bindings pass.
#include "Runtime/Math/Vector3.h"

struct Vector3__
{
    float x;
    float y;
    float z;

    static constexpr const char* kAssembly = "OxlenEngine.CoreModule.dll";
    static constexpr const char* kNamespace = "OxlenEngine";
    static constexpr const char* kName = "Vector3";
};
static_assert(sizeof(Vector3__) == sizeof(Vector3f));
