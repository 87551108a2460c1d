#include "Runtime/Utilities/DiagnosticSwitchImpl.h"

#include <cstring>

#include "Runtime/Utilities/NumberText.h"
#include "Runtime/Utilities/StringComparison.h"
#include "Runtime/Utilities/StringParsing.h"

namespace
{
const char* BoolText(bool value)
{
    return value ? "True" : "False";
}

// A number counts by the digits before its decimal separator, so that "1.0" reads as 1.
core::string_ref WholePart(const char* number)
{
    return core::string_ref(number, strcspn(number, ".,"));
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
    long long number = -1;
    if (IsStringNumber(value) && TryParseInteger(WholePart(value), number) && (number == 0 || number == 1))
        SetValue(number == 1);
    else
        ReportRefusedValue(value, "yes, true, on, no, false, off, 1 or 0", BoolText(m_Value));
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
    if (value == nullptr)
        return;
    unsigned int number = 0;
    if (TryParseInteger(value, number))
        SetValue(number);
    else
        ReportRefusedValue(value, "a whole number from 0 to 4294967295", UnsignedIntToString(m_Value).c_str());
}

core::string DiagnosticSwitchImpl<unsigned int>::ReportSwitchState() const
{
    return SwitchState(GetName(), UnsignedIntToString(m_Value).c_str(), UnsignedIntToString(m_DefaultValue).c_str());
}
