#include "Runtime/Interfaces/IAnalytics.h"

namespace
{
constinit IAnalytics* s_Analytics = nullptr;
} // namespace

void SetIAnalytics(IAnalytics* implementation)
{
    s_Analytics = implementation;
}

namespace OxlenEngine::Analytics
{
bool QueueEvent(const char* name, const char* text)
{
    return s_Analytics != nullptr && s_Analytics->QueueEvent(name, text);
}

bool GetUserOptOutStatus()
{
    return s_Analytics != nullptr && s_Analytics->GetUserOptOutStatus();
}

bool SetUserOptOutStatus(bool optOut)
{
    return s_Analytics != nullptr ? s_Analytics->SetUserOptOutStatus(optOut) : optOut;
}
} // namespace OxlenEngine::Analytics
