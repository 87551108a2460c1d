#pragma once
// The native side of the script value type OxlenEngine.Bounds (containment, distance, ray entry
// and closest point: plain value functions callable from any thread) and of the script class
// OxlenEngine.GeometryUtility (plane tests, frustum planes and point bounds over managed arrays:
// main thread).
#include "Runtime/Scripting/InternalCallTable.h"

// Native mirror of the managed plane struct, in the native Plane layout.
struct Plane__
{
    float normal[3];
    float distance;

    static constexpr const char* kAssembly = "OxlenEngine.CoreModule.dll";
    static constexpr const char* kNamespace = "OxlenEngine";
    static constexpr const char* kName = "Plane";
};

InternalCallTable GetBoundsBindings();
InternalCallTable GetGeometryUtilityBindings();
