#include "PlatformDependent/iPhonePlayer/HostCallouts.h"

#include <atomic>

#include "PlatformDependent/iPhonePlayer/HostCalloutSetters.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// A host that skips a call-out it should have installed would otherwise make the library jump
// through a null pointer. Reported once per call-out: a thunk polled every frame would flood the log.
void ReportMissingCallout(std::atomic<bool>& reported, const char* name)
{
    if (!reported.exchange(true, std::memory_order_relaxed))
        ErrorStringMsg("host call-out %s is not installed", name);
}

#define OXLEN_HOST_CALLOUT(name, result, parameters, arguments, use, neutral) \
    result(*gPtr##name) parameters = nullptr;
#define OXLEN_LOCATION_CALLOUT(operation, result, parameters, arguments, use, neutral) \
    result(*gPtrLocationService##operation) parameters = nullptr;
#include "PlatformDependent/iPhonePlayer/HostCallouts.def"
} // namespace

const char* const* OxlenNoFontFallbacks()
{
    static const char* const s_None = nullptr;
    return &s_None;
}

extern "C"
{
#define OXLEN_HOST_CALLOUT(name, result, parameters, arguments, use, neutral) \
    void Set##name##Body(result(*body) parameters)                            \
    {                                                                         \
        gPtr##name = body;                                                    \
    }
#define OXLEN_LOCATION_CALLOUT(operation, result, parameters, arguments, use, neutral) \
    void SetLocationService##operation##Body(result(*body) parameters)                 \
    {                                                                                  \
        gPtrLocationService##operation = body;                                         \
    }
#include "PlatformDependent/iPhonePlayer/HostCallouts.def"
}

#define OXLEN_CALLOUT_THUNK_Called(...) __VA_ARGS__
#define OXLEN_CALLOUT_THUNK_StoredOnly(...)

#define OXLEN_HOST_CALLOUT(name, result, parameters, arguments, use, neutral) \
    OXLEN_CALLOUT_THUNK_##use(result name parameters {                        \
        if (gPtr##name == nullptr)                                            \
        {                                                                     \
            static std::atomic<bool> s_Reported;                              \
            ReportMissingCallout(s_Reported, #name);                          \
            return neutral;                                                   \
        }                                                                     \
        return gPtr##name arguments;                                          \
    })
#define OXLEN_LOCATION_CALLOUT(operation, result, parameters, arguments, use, neutral) \
    OXLEN_CALLOUT_THUNK_##use(result LocationService::operation parameters {           \
        if (gPtrLocationService##operation == nullptr)                                 \
        {                                                                              \
            static std::atomic<bool> s_Reported;                                       \
            ReportMissingCallout(s_Reported, "LocationService::" #operation);          \
            return neutral;                                                            \
        }                                                                              \
        return gPtrLocationService##operation arguments;                               \
    })
#include "PlatformDependent/iPhonePlayer/HostCallouts.def"
