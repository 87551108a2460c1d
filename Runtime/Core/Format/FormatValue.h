#pragma once
// Value formatters of the composite formatter: each appends one value to out, reading the
// optional format part (the text after the colon of a placeholder) its own way.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Format/FormatArgs.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/OxlenGUID.h"

namespace core
{
// Integers: "" decimal, "Dp" zero-padded, "Fp" fixed, "Ep" scientific, "Xp"/"xp" hexadecimal,
// "P" 16 hexadecimal digits, anything else the general form.
void FormatValueTo(core::string& out, const signed char& value, core::basic_string_ref<char> format);
void FormatValueTo(core::string& out, const unsigned char& value, core::basic_string_ref<char> format);
void FormatValueTo(core::string& out, const short& value, core::basic_string_ref<char> format);
void FormatValueTo(core::string& out, const unsigned short& value, core::basic_string_ref<char> format);
void FormatValueTo(core::string& out, const int& value, core::basic_string_ref<char> format);
void FormatValueTo(core::string& out, const unsigned int& value, core::basic_string_ref<char> format);
void FormatValueTo(core::string& out, const long& value, core::basic_string_ref<char> format);
void FormatValueTo(core::string& out, const unsigned long& value, core::basic_string_ref<char> format);
void FormatValueTo(core::string& out, const long long& value, core::basic_string_ref<char> format);
void FormatValueTo(core::string& out, const unsigned long long& value, core::basic_string_ref<char> format);
// Printed as an unsigned 64-bit integer.
void FormatValueTo(core::string& out, void* const& value, core::basic_string_ref<char> format);

// Reals: "Ep" scientific, "Fp" fixed, anything else the general form. A float is widened first.
void FormatValueTo(core::string& out, const float& value, core::basic_string_ref<char> format);
void FormatValueTo(core::string& out, const double& value, core::basic_string_ref<char> format);

// These ignore the format part.
void FormatValueTo(core::string& out, const bool& value, core::basic_string_ref<char> format);
void FormatValueTo(core::string& out, const char* const& value, core::basic_string_ref<char> format);
void FormatValueTo(core::string& out, const core::string& value, core::basic_string_ref<char> format);
void FormatValueTo(core::string& out, const core::basic_string_ref<char>& value, core::basic_string_ref<char> format);

// A value with a name, selected by "{name}". The wrapped value follows the slot rule of its type,
// so an object wrapped by pointer must outlive the formatting call.
struct NamedFormatArg
{
    FormatArgSlot value;
    FormatArgFormatterFunction formatter;
    const Oxlen::Type* type;
    const char* name;

    template <typename T>
    NamedFormatArg(const char* argName, const T& argValue)
        : value(FormatArgMapTypeHelper<FormatArgStoredType<T>>::ToSlot(argValue)),
          formatter(&FormatArgMapTypeHelper<FormatArgStoredType<T>>::FormatArgFormatter),
          type(TypeOf<FormatArgStoredType<T>>()), name(argName)
    {
    }
};

// Applies the wrapped value's own formatter with the placeholder's format part.
void FormatValueTo(core::string& out, const NamedFormatArg& value, core::basic_string_ref<char> format);

// Their 32-digit lower-case text forms; the format part is ignored.
void FormatValueTo(core::string& out, const Hash128& value, core::basic_string_ref<char> format);
void FormatValueTo(core::string& out, const OxlenGUID& value, core::basic_string_ref<char> format);

OXLEN_FORMAT_ARG_BY_VALUE(signed char);
OXLEN_FORMAT_ARG_BY_VALUE(unsigned char);
OXLEN_FORMAT_ARG_BY_VALUE(short);
OXLEN_FORMAT_ARG_BY_VALUE(unsigned short);
OXLEN_FORMAT_ARG_BY_VALUE(int);
OXLEN_FORMAT_ARG_BY_VALUE(unsigned int);
OXLEN_FORMAT_ARG_BY_VALUE(long);
OXLEN_FORMAT_ARG_BY_VALUE(unsigned long);
OXLEN_FORMAT_ARG_BY_VALUE(long long);
OXLEN_FORMAT_ARG_BY_VALUE(unsigned long long);
OXLEN_FORMAT_ARG_BY_VALUE(void*);
OXLEN_FORMAT_ARG_BY_VALUE(float);
OXLEN_FORMAT_ARG_BY_VALUE(double);
OXLEN_FORMAT_ARG_BY_VALUE(bool);
OXLEN_FORMAT_ARG_BY_VALUE(const char*);
OXLEN_FORMAT_ARG_BY_VALUE(const Oxlen::Type*);
OXLEN_FORMAT_ARG_BY_POINTER(core::string);
OXLEN_FORMAT_ARG_BY_POINTER(core::basic_string_ref<char>);
OXLEN_FORMAT_ARG_BY_POINTER(NamedFormatArg);
OXLEN_FORMAT_ARG_BY_POINTER(Hash128);
OXLEN_FORMAT_ARG_BY_POINTER(OxlenGUID);

inline const NamedFormatArg* FormatArgs::GetAsNamedArgument(int i) const
{
    if ((info->namedMask & (1u << i)) == 0)
        return nullptr;
    const NamedFormatArg* named;
    memcpy(&named, &values[i], sizeof(named));
    return named;
}

inline const Oxlen::Type* FormatArgs::GetType(int i) const
{
    const NamedFormatArg* named = GetAsNamedArgument(i);
    return named != nullptr ? named->type : info->entries[i].type;
}
} // namespace core

namespace Oxlen
{
// The type's full name ("Namespace::Class"), or "<null type>"; the format part is ignored.
void FormatValueTo(core::string& out, const Type* const& type, core::basic_string_ref<char> format);
} // namespace Oxlen
