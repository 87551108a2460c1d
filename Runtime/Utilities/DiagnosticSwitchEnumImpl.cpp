#include "Runtime/Utilities/DiagnosticSwitchEnumImpl.h"

#include <cstring>

#include "Runtime/Utilities/NumberText.h"
#include "Runtime/Utilities/StringComparison.h"

namespace
{
// The index of the value named by text[0, length), ignoring case; -1 when none is.
int64_t FindName(const EnumTraits::ReflectionInfo& info, const char* text, size_t length)
{
    for (uint64_t i = 0; i < info.count; ++i)
    {
        const char* name = info.names[i];
        if (strlen(name) == length && StrNICmp(name, text, length) == 0)
            return static_cast<int64_t>(i);
    }
    return -1;
}

core::string ValueText(const EnumTraits::ReflectionInfo& info, int32_t value)
{
    for (uint64_t i = 0; i < info.count; ++i)
    {
        if (info.ValueAt(i) == value)
            return core::string(info.names[i], kMemTempAlloc);
    }
    if (info.isFlags && value != 0)
    {
        core::string text(kMemTempAlloc);
        int32_t covered = 0;
        for (uint64_t i = 0; i < info.count; ++i)
        {
            const int32_t bits = info.ValueAt(i);
            if (bits == 0 || (value & bits) != bits)
                continue;
            if (!text.empty())
                text.append(", ");
            text.append(info.names[i]);
            covered |= bits;
        }
        if (covered == value)
            return text;
    }
    return IntToString(value);
}

// Applies the names of `text` to `value`; false when one of them is unknown, after the first
// name's value alone has been applied if that one was known.
bool ReadNames(const EnumTraits::ReflectionInfo& info, const char* text, int32_t& value)
{
    if (!info.isFlags)
    {
        const int64_t index = FindName(info, text, strlen(text));
        if (index < 0)
            return false;
        value = info.ValueAt(static_cast<uint64_t>(index));
        return true;
    }

    int32_t combined = 0;
    int32_t firstValue = 0;
    bool first = true;
    const char* token = text;
    for (;;)
    {
        const char* end = strchr(token, ',');
        if (end == nullptr)
            end = token + strlen(token);
        const char* begin = token;
        while (begin < end && *begin == ' ')
            ++begin;
        const char* last = end;
        while (last > begin && last[-1] == ' ')
            --last;

        const int64_t index = FindName(info, begin, static_cast<size_t>(last - begin));
        if (index < 0)
        {
            if (!first)
                value = firstValue;
            return false;
        }
        if (first)
            firstValue = info.ValueAt(static_cast<uint64_t>(index));
        combined |= info.ValueAt(static_cast<uint64_t>(index));
        first = false;
        if (*end == '\0')
            break;
        token = end + 1;
    }
    value = combined;
    return true;
}

// "None, Basic or Detailed"; for a flags enum, "a comma-separated list of " before the names.
core::string ExpectedNames(const EnumTraits::ReflectionInfo& info)
{
    core::string text(info.isFlags ? "a comma-separated list of " : "", kMemTempAlloc);
    for (uint64_t i = 0; i < info.count; ++i)
    {
        if (i > 0)
            text.append(i + 1 == info.count ? " or " : ", ");
        text.append(info.names[i]);
    }
    return text;
}
} // namespace

void DiagnosticSwitchEnumImplBase::SetValueFromString(const char* value)
{
    if (value != nullptr && !ReadNames(m_Info, value, m_Value))
        ReportRefusedValue(value, ExpectedNames(m_Info).c_str(), ValueText(m_Info, m_Value).c_str());
}

core::string DiagnosticSwitchEnumImplBase::ReportSwitchState() const
{
    core::string text(kMemTempAlloc);
    text.append(GetName());
    text.append(": ");
    text.append(ValueText(m_Info, m_Value));
    text.append(" (default ");
    text.append(ValueText(m_Info, m_DefaultValue));
    text.append(")");
    return text;
}
