#pragma once
// The switch kind of enumerations, described by EnumTraits. The command-line value is a value name,
// compared ignoring ASCII case; a flags enum also takes a comma-separated list of names, combined
// with OR. An unknown name is reported: as the first name it changes nothing; after a known first
// name it leaves the first name's value alone.
#include <cstdint>

#include "Runtime/Utilities/DiagnosticSwitch.h"
#include "Runtime/Utilities/EnumTraits.h"

// The part that does not depend on the enum type: values are kept as 32-bit integers.
class DiagnosticSwitchEnumImplBase : public DiagnosticSwitch
{
public:
    int32_t GetIntValue() const { return m_Value; }
    int32_t GetIntDefaultValue() const { return m_DefaultValue; }
    const EnumTraits::ReflectionInfo& GetEnumInfo() const { return m_Info; }
    void SetIntValue(int32_t value) { m_Value = value; }

    void SetValueFromString(const char* value) override;
    bool IsModified() const override { return m_Value != m_DefaultValue; }
    void Reset() override { m_Value = m_DefaultValue; }
    // Values by their names (a flags combination as its names joined with ", "), else as numbers.
    core::string ReportSwitchState() const override;

protected:
    DiagnosticSwitchEnumImplBase(const char* variableName, const char* commandLineArgument, const char* description,
                                 const char* owningModule, uint32_t flags, int32_t defaultValue,
                                 const EnumTraits::ReflectionInfo& info)
        : DiagnosticSwitch(variableName, commandLineArgument, description, owningModule, flags), m_Value(defaultValue),
          m_DefaultValue(defaultValue), m_Info(info)
    {
    }
    ~DiagnosticSwitchEnumImplBase() = default;

private:
    int32_t m_Value;
    int32_t m_DefaultValue;
    const EnumTraits::ReflectionInfo& m_Info;
};

template <typename E>
class DiagnosticSwitchEnumImpl final : public DiagnosticSwitchEnumImplBase
{
public:
    DiagnosticSwitchEnumImpl(const char* variableName, const char* commandLineArgument, const char* description,
                             const char* owningModule, uint32_t flags, E defaultValue)
        : DiagnosticSwitchEnumImplBase(variableName, commandLineArgument, description, owningModule, flags,
                                       static_cast<int32_t>(defaultValue), EnumTraits::GetReflectionInfo<E>())
    {
    }

    E GetValue() const { return static_cast<E>(GetIntValue()); }
    E GetDefaultValue() const { return static_cast<E>(GetIntDefaultValue()); }
    void SetValue(E value) { SetIntValue(static_cast<int32_t>(value)); }
};
