#pragma once
// Typed boot options. Each subsystem declares the options it reads as static objects beside its
// code; all of them form one list, so options can be listed by key. Options never cache: every
// read looks the key up again.
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/BootConfigParameterParser.h"

#include <cstddef>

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

template <typename T>
class ParameterData
{
public:
    ParameterData(const char* key, const Data& config, T defaultValue)
        : m_Key(key), m_Config(&config), m_Default(defaultValue)
    {
    }

    // The key's index-th value, parsed; the default when the key is absent.
    T operator[](int index) const
    {
        if (!m_Config->HasKey(m_Key))
            return m_Default;
        return ParameterParser<T>::Parse(m_Config->GetValue(m_Key, index), m_Default);
    }

    operator T() const { return (*this)[0]; }

    const char* GetKey() const { return m_Key; }

private:
    const char* m_Key;
    const Data* m_Config;
    T m_Default;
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
