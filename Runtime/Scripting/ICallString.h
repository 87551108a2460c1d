#pragma once
// A string argument of an internal call: the managed string (UTF-16), null for a null string,
// converted to the engine's UTF-8 only when native code needs it.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct ICallString
{
    ScriptingStringPtr str;

    // 0 for a null string.
    int Utf16CodeUnits() const;
    // Valid while the string lives; not for a null string.
    const uint16_t* GetRawCharBuffer() const;
    core::string ToUTF8() const;
};
