#pragma once
// Joining text: every result is sized once before it is written.
#include <concepts>
#include <cstddef>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace core
{
// The elements with `separator` between neighbours, labelled kMemTempAlloc.
template <typename Element>
string JoinArray(const dynamic_array<Element>& parts, string_ref separator)
{
    string result(kMemTempAlloc);
    if (parts.empty())
        return result;
    size_t total = separator.size() * (parts.size() - 1);
    for (const Element& part : parts)
        total += string_ref(part).size();
    result.reserve(total);
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i != 0)
            result.append(separator);
        result.append(string_ref(parts[i]));
    }
    return result;
}

// The concatenation of views, strings, C strings and character arrays under `label`.
template <typename... Parts>
string Join(const MemLabelId& label, const Parts&... parts)
{
    const string_ref views[] = {string_ref(parts)...};
    size_t total = 0;
    for (const string_ref& view : views)
        total += view.size();
    string result(label);
    result.reserve(total);
    for (const string_ref& view : views)
        result.append(view);
    return result;
}

// The same, labelled kMemTempAlloc.
template <typename First, typename... Parts>
requires(!std::convertible_to<First, const MemLabelId&>) string Join(const First& first, const Parts&... parts)
{
    return Join(kMemTempAlloc, first, parts...);
}
} // namespace core

// `out` = a + separator + b when both are non-empty, otherwise a + b.
void ConcatWithSeparatorImpl(core::string_ref a, core::string_ref separator, core::string_ref b, core::string& out);
