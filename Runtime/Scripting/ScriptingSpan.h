#pragma once
// Views of managed arrays that scripts hand to internal calls: the first element and the element
// count. Nothing is copied; the view is valid for the duration of the call.
#include <cstdint>

template <typename T>
struct ScriptingReadOnlySpan
{
    const T* data;
    int32_t length;
};

template <typename T>
struct ScriptingSpan
{
    T* data;
    int32_t length;
};
