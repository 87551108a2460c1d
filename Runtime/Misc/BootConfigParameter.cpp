#include "Runtime/Misc/BootConfigParameter.h"

#include "Runtime/Core/Containers/Hash.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstdio>
#include <cstring>

namespace BootConfig
{
LinkedParameter* LinkedParameter::g_FirstParameter = nullptr;
LinkedParameter* LinkedParameter::g_LastParameter = nullptr;

LinkedParameter::LinkedParameter()
{
    if (g_LastParameter != nullptr)
        g_LastParameter->m_Next = this;
    else
        g_FirstParameter = this;
    g_LastParameter = this;
}

LinkedParameter::~LinkedParameter()
{
    LinkedParameter* previous = nullptr;
    LinkedParameter* current = g_FirstParameter;
    while (current != nullptr && current != this)
    {
        previous = current;
        current = current->m_Next;
    }
    if (current == nullptr)
        return;

    if (previous != nullptr)
        previous->m_Next = m_Next;
    else
        g_FirstParameter = m_Next;
    if (g_LastParameter == this)
        g_LastParameter = previous;
}

void ReportRefusedValue(const char* key, const char* text, const char* expected, const char* instead)
{
    ErrorStringMsg("Boot option '%s' refused the value '%s' (expected %s); %s", key, text, expected, instead);
}

void ReportRefusedValueOnce(std::atomic<uint32_t>& lastRefused, const char* key, const char* text, const char* expected,
                            const char* defaultText)
{
    // Never 0, which stands for no text refused yet.
    const uint32_t hash = core::hash_detail::HashBytes(text, std::strlen(text)) | 1u;
    if (lastRefused.exchange(hash, std::memory_order_relaxed) == hash)
        return;
    char instead[48];
    std::snprintf(instead, sizeof(instead), "using %s", defaultText);
    ReportRefusedValue(key, text, expected, instead);
}
} // namespace BootConfig
