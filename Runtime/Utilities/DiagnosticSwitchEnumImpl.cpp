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
} // namespace

void DiagnosticSwitchEnumImplBase::SetValueFromString(const char* value)
{
    if (value == nullptr)
        return;
    if (!m_Info.isFlags)
    {
        const int64_t index = FindName(m_Info, value, strlen(value));
        if (index >= 0)
            m_Value = m_Info.ValueAt(static_cast<uint64_t>(index));
        return;
    }

    int32_t combined = 0;
    int32_t firstValue = 0;
    bool first = true;
    const char* token = value;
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

        const int64_t index = FindName(m_Info, begin, static_cast<size_t>(last - begin));
        if (index < 0)
        {
            if (!first)
                m_Value = firstValue;
            return;
        }
        if (first)
            firstValue = m_Info.ValueAt(static_cast<uint64_t>(index));
        combined |= m_Info.ValueAt(static_cast<uint64_t>(index));
        first = false;
        if (*end == '\0')
            break;
        token = end + 1;
    }
    m_Value = combined;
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
