#pragma once
// The switch kinds of plain values: DiagnosticSwitchImpl<bool> and DiagnosticSwitchImpl<unsigned int>.
//
// Command-line values: a boolean switch becomes true with no value, "yes", "true", "on" (any case) or
// a number whose value is 1, and false with "no", "false", "off" or a number whose value is 0. An
// unsigned switch takes a whole decimal number of 32 bits, clamped into its range; without a value
// it stays unchanged. Any other text is reported and leaves the switch unchanged.
#include "Runtime/Utilities/DiagnosticSwitch.h"

template <typename T>
class DiagnosticSwitchImplPrimitiveBase : public DiagnosticSwitch
{
public:
    const T& GetValue() const { return m_Value; }
    const T& GetDefaultValue() const { return m_DefaultValue; }
    virtual void SetValue(T value) { m_Value = value; }

    bool IsModified() const override { return m_Value != m_DefaultValue; }
    void Reset() override { SetValue(m_DefaultValue); }

protected:
    DiagnosticSwitchImplPrimitiveBase(const char* variableName, const char* commandLineArgument,
                                      const char* description, const char* owningModule, uint32_t flags, T defaultValue)
        : DiagnosticSwitch(variableName, commandLineArgument, description, owningModule, flags), m_Value(defaultValue),
          m_DefaultValue(defaultValue)
    {
    }
    ~DiagnosticSwitchImplPrimitiveBase() = default;

    T m_Value;
    T m_DefaultValue;
};

template <typename T>
class DiagnosticSwitchImpl;

template <>
class DiagnosticSwitchImpl<bool> final : public DiagnosticSwitchImplPrimitiveBase<bool>
{
public:
    DiagnosticSwitchImpl(const char* variableName, const char* commandLineArgument, const char* description,
                         const char* owningModule, uint32_t flags, bool defaultValue)
        : DiagnosticSwitchImplPrimitiveBase(variableName, commandLineArgument, description, owningModule, flags,
                                            defaultValue)
    {
    }

    void SetValueFromString(const char* value) override;
    core::string ReportSwitchState() const override;
};

template <>
class DiagnosticSwitchImpl<unsigned int> final : public DiagnosticSwitchImplPrimitiveBase<unsigned int>
{
public:
    DiagnosticSwitchImpl(const char* variableName, const char* commandLineArgument, const char* description,
                         const char* owningModule, uint32_t flags, unsigned int defaultValue, unsigned int minValue,
                         unsigned int maxValue)
        : DiagnosticSwitchImplPrimitiveBase(variableName, commandLineArgument, description, owningModule, flags,
                                            defaultValue),
          m_MinValue(minValue), m_MaxValue(maxValue)
    {
    }

    unsigned int GetMinValue() const { return m_MinValue; }
    unsigned int GetMaxValue() const { return m_MaxValue; }

    // Clamped into [minimum, maximum].
    void SetValue(unsigned int value) override;
    void SetValueFromString(const char* value) override;
    core::string ReportSwitchState() const override;

private:
    unsigned int m_MinValue;
    unsigned int m_MaxValue;
};
