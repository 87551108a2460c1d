#pragma once
// Engine strings as standard strings, for comparisons and messages in tests.
#include <string>

#include "Runtime/Core/Containers/StringRef.h"

inline std::string Text(core::string_ref s)
{
    return std::string(s.data(), s.size());
}
