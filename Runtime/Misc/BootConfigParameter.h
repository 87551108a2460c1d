#pragma once
// Typed boot options. Each subsystem declares the options it reads as static objects beside its
// code; all of them form one list, so options can be listed by key. Options never cache: every
// read looks the key up again. A value that does not parse is reported and the default used.
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/BootConfigParameterParser.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace BootConfig
{
// A node of the global option list, appended on construction and unlinked on destruction. The
// list is built during static initialisation, before any thread exists, so it takes no lock.
class LinkedParameter
{
public:
    static LinkedParameter* g_FirstParameter;
    static LinkedParameter* g_LastParameter;

    LinkedParameter(const LinkedParameter&) = delete;
    LinkedParameter& operator=(const LinkedParameter&) = delete;

    LinkedParameter* GetNext() const { return m_Next; }

    virtual const char* GetKey() const = 0;
    // Writes the option's current value (its first value, else the default) as text, snprintf style.
    virtual int FormatValue(char* buffer, size_t capacity) const = 0;

protected:
    LinkedParameter();
    ~LinkedParameter();

private:
    LinkedParameter* m_Next = nullptr;
};

// Logs the error that the option `key` refused the value `text`, what it expected and what it does
// instead ("using 16", "it is ignored").
void ReportRefusedValue(const char* key, const char* text, const char* expected, const char* instead);
// The same for an option that reads its default instead, once per text: some options are read every
// frame. `lastRefused` keeps a hash of the text reported last.
void ReportRefusedValueOnce(std::atomic<uint32_t>& lastRefused, const char* key, const char* text, const char* expected,
                            const char* defaultText);

template <typename T>
class ParameterData
{
public:
    ParameterData(const char* key, const Data& config, T defaultValue)
        : m_Key(key), m_Config(&config), m_Default(defaultValue)
    {
    }

    // The key's index-th value, parsed; the default when the key is absent, has no value at the
    // index or has one that does not parse, which is reported.
    T operator[](int index) const
    {
        if (!m_Config->HasKey(m_Key))
            return m_Default;
        const char* text = m_Config->GetValue(m_Key, index);
        if constexpr (std::is_same_v<T, const char*>)
        {
            return text;
        }
        else
        {
            T value = m_Default;
            if (ParameterParser<T>::TryParse(text, value))
                return value;
            // A key given without a value is no mistake: it reads as the default.
            if (text != nullptr && text[0] != '\0')
            {
                char defaultText[32];
                ParameterParser<T>::Format(m_Default, defaultText, sizeof(defaultText));
                ReportRefusedValueOnce(m_LastRefused, m_Key, text, ParameterParser<T>::kExpected, defaultText);
            }
            return m_Default;
        }
    }

    operator T() const { return (*this)[0]; }

    const char* GetKey() const { return m_Key; }

private:
    const char* m_Key;
    const Data* m_Config;
    T m_Default;
    mutable std::atomic<uint32_t> m_LastRefused{0};
};

// An option of the global configuration, declared as a static object by the subsystem that reads it.
template <typename T>
class Parameter final : public LinkedParameter, public ParameterData<T>
{
public:
    Parameter(const char* key, T defaultValue) : ParameterData<T>(key, GetGlobalConfig(), defaultValue) {}

    const char* GetKey() const override { return ParameterData<T>::GetKey(); }

    int FormatValue(char* buffer, size_t capacity) const override
    {
        return ParameterParser<T>::Format((*this)[0], buffer, capacity);
    }
};
} // namespace BootConfig
