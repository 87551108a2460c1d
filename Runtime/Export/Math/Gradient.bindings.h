#pragma once
// The native side of the script class OxlenEngine.Gradient, whose instances own a native Gradient
// through their first field: creating and freeing it, evaluating it, and the key arrays converted
// between the managed key structures and the native keys. The argument checks and their messages
// are GradientBindings' (Runtime/Math). No thread check: gradients are plain values, made by their
// constructor while script data is read and freed by the managed finalizer (Cleanup).
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Gradient;

// Native mirrors of the managed key structures.
struct Color__
{
    float r;
    float g;
    float b;
    float a;

    static constexpr const char* kAssembly = "OxlenEngine.CoreModule.dll";
    static constexpr const char* kNamespace = "OxlenEngine";
    static constexpr const char* kName = "Color";
};

struct GradientColorKey__
{
    Color__ color;
    float time;

    static constexpr const char* kAssembly = "OxlenEngine.CoreModule.dll";
    static constexpr const char* kNamespace = "OxlenEngine";
    static constexpr const char* kName = "GradientColorKey";
};

struct GradientAlphaKey__
{
    float alpha;
    float time;

    static constexpr const char* kAssembly = "OxlenEngine.CoreModule.dll";
    static constexpr const char* kNamespace = "OxlenEngine";
    static constexpr const char* kName = "GradientAlphaKey";
};

namespace Gradient_Bindings
{
// A new default gradient (label kMemMath); the managed object keeps its pointer.
Gradient* Init();
// Null is ignored.
void Cleanup(Gradient* gradient);
ColorRGBAf Evaluate(const Gradient& gradient, float time);
// Exactly the key counts; colour keys read back with alpha 1.
ScriptingArrayPtr GetColorKeys(const Gradient& gradient);
ScriptingArrayPtr GetAlphaKeys(const Gradient& gradient);
// A refused array (null, or more than 8 keys) is logged and leaves the gradient unchanged.
void SetColorKeys(Gradient& gradient, ScriptingArrayPtr keys);
void SetAlphaKeys(Gradient& gradient, ScriptingArrayPtr keys);
void SetKeys(Gradient& gradient, ScriptingArrayPtr colorKeys, ScriptingArrayPtr alphaKeys);
bool Internal_Equals(const Gradient* gradient, const Gradient* other);
} // namespace Gradient_Bindings

InternalCallTable GetGradientBindings();
