// Value formatters of the types that ignore the format part.
#include "Runtime/Core/Format/FormatValue.h"

namespace core
{
void FormatValueTo(core::string& out, const bool& value, core::basic_string_ref<char> format)
{
    out.append(value ? "True" : "False");
}

void FormatValueTo(core::string& out, const char* const& value, core::basic_string_ref<char> format)
{
    out.append(value);
}

void FormatValueTo(core::string& out, const core::string& value, core::basic_string_ref<char> format)
{
    out.append(value.data(), value.size());
}

void FormatValueTo(core::string& out, const core::basic_string_ref<char>& value, core::basic_string_ref<char> format)
{
    out.append(value.data(), value.size());
}

void FormatValueTo(core::string& out, const NamedFormatArg& value, core::basic_string_ref<char> format)
{
    value.formatter(out, format, &value.value);
}

void FormatValueTo(core::string& out, const Hash128& value, core::basic_string_ref<char> format)
{
    out.append(Hash128ToString(value, kMemTempAlloc));
}

void FormatValueTo(core::string& out, const OxlenGUID& value, core::basic_string_ref<char> format)
{
    out.append(GUIDToString(value, kMemTempAlloc));
}
} // namespace core

namespace Oxlen
{
void FormatValueTo(core::string& out, const Type* const& type, core::basic_string_ref<char> format)
{
    if (type == nullptr)
        out.append("<null type>");
    else
        out.append(type->GetFullName());
}
} // namespace Oxlen
