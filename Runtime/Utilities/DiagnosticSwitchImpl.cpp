#include "Runtime/Utilities/DiagnosticSwitchImpl.h"

#include "Runtime/Utilities/NumberText.h"
#include "Runtime/Utilities/StringComparison.h"
#include "Runtime/Utilities/StringParsing.h"

namespace
{
const char* BoolText(bool value)
{
    return value ? "True" : "False";
}

core::string SwitchState(const char* name, const char* value, const char* defaultValue)
{
    core::string text(kMemTempAlloc);
    text.append(name);
    text.append(": ");
    text.append(value);
    text.append(" (default ");
    text.append(defaultValue);
    text.append(")");
    return text;
}
} // namespace

void DiagnosticSwitchImpl<bool>::SetValueFromString(const char* value)
{
    if (value == nullptr || StrIEquals(value, "yes") || StrIEquals(value, "true") || StrIEquals(value, "on"))
    {
        SetValue(true);
        return;
    }
    if (StrIEquals(value, "no") || StrIEquals(value, "false") || StrIEquals(value, "off"))
    {
        SetValue(false);
        return;
    }
    if (!IsStringNumber(value))
        return;
    const uint32_t number = StringToUInt32(value);
    if (number <= 1)
        SetValue(number == 1);
}

core::string DiagnosticSwitchImpl<bool>::ReportSwitchState() const
{
    return SwitchState(GetName(), BoolText(m_Value), BoolText(m_DefaultValue));
}

void DiagnosticSwitchImpl<unsigned int>::SetValue(unsigned int value)
{
    m_Value = value < m_MinValue ? m_MinValue : (value > m_MaxValue ? m_MaxValue : value);
}

void DiagnosticSwitchImpl<unsigned int>::SetValueFromString(const char* value)
{
    if (value != nullptr)
        SetValue(StringToUInt32(value));
}

core::string DiagnosticSwitchImpl<unsigned int>::ReportSwitchState() const
{
    return SwitchState(GetName(), UnsignedIntToString(m_Value).c_str(), UnsignedIntToString(m_DefaultValue).c_str());
}
