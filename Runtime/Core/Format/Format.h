#pragma once
// The composite formatter: "{0}" or "{name}", optionally ",width" (negative: left-aligned) and
// ":format" (read by the argument's value formatter). "{{" and "}}" stand for braces; a
// placeholder that cannot be resolved is copied unchanged. Formatting never fails.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Format/FormatArgs.h"
#include "Runtime/Core/Format/FormatValue.h"

namespace core
{
namespace detail
{
// Labelled kMemTempAlloc joined to the current allocation root.
core::string FormatInternal(core::basic_string_ref<char> format, const FormatArgs& args);
// Appends the expansion to out; never clears it.
void FormatToInternal(core::string& out, core::basic_string_ref<char> format, const FormatArgs& args);
} // namespace detail

template <typename... Ts>
core::string Format(core::basic_string_ref<char> format, const Ts&... args)
{
    const FormatArgSlot slots[sizeof...(Ts) + 1] = {FormatArgMapTypeHelper<FormatArgStoredType<Ts>>::ToSlot(args)...,
                                                    0};
    const FormatArgs formatArgs = {&FormatArgTypeInfos<FormatArgStoredType<Ts>...>::info, slots};
    return detail::FormatInternal(format, formatArgs);
}

template <typename... Ts>
void FormatTo(core::string& out, core::basic_string_ref<char> format, const Ts&... args)
{
    const FormatArgSlot slots[sizeof...(Ts) + 1] = {FormatArgMapTypeHelper<FormatArgStoredType<Ts>>::ToSlot(args)...,
                                                    0};
    const FormatArgs formatArgs = {&FormatArgTypeInfos<FormatArgStoredType<Ts>...>::info, slots};
    detail::FormatToInternal(out, format, formatArgs);
}
} // namespace core
