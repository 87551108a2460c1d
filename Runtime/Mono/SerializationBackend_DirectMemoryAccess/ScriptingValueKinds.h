#pragma once
// The built-in value types that command groups serialize, in the order the visitors' traits list
// them, and the one place that decides which of them a runtime provides: a struct of the engine's
// module only when its managed layout is the stored one; the wrappers of native values (curve,
// gradient) whenever their class is there. Each visitor gives the functions of a kind.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"

enum ScriptingValueKind : int32_t
{
    kValueInt32,
    kValueBoolean,
    kValueSingle,
    kValueString,
    kValueVector3,
    kValueVector3Int,
    kValueVector2,
    kValueVector2Int,
    kValueQuaternion,
    kValueColor,
    kValueBounds,
    kValueBoundsInt,
    kValueByte,
    kValueInt16,
    kValueInt64,
    kValueChar,
    kValueVector4,
    kValueRect,
    kValueRectInt,
    kValueMatrix4x4,
    kValueColor32,
    kValueLayerMask,
    kValuePropertyName,
    kValueSphericalHarmonicsL2,
    kValueHash128,
    kValueAnimationCurve,
    kValueGradient,
    kValueSByte,
    kValueUInt16,
    kValueUInt32,
    kValueUInt64,
    kValueDouble,
};

// The visitor's functions of a kind; the class and the group meta flags are filled in by the caller.
typedef TransferFunctionScriptingTraits::CommandGroup (*CommandGroupForKind)(ScriptingValueKind kind);

// The visitor's functions besides the value groups: single and array forms.
struct VisitorCommandFunctions
{
    SerializationCommandFunction invoke;
    SerializationCommandFunction linearCollection;
    SerializationCommandFunction managedObject[2];
    SerializationCommandFunction managedReference[2];
    SerializationCommandFunction engineObject[2];
    SerializationCommandFunction assetReference[2];
};

// Fills the traits: one group per kind the runtime provides, in kind order, then the others.
void FillScriptingTraits(TransferFunctionScriptingTraits& traits, CommandGroupForKind groupFor,
                         const VisitorCommandFunctions& functions);
