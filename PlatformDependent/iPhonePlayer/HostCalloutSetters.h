#pragma once
// The exported setters through which a host installs its service call-outs, all 177 of
// HostCallouts.def, including the ones the library only stores. Hosts and tests include this; engine
// code calls the services through HostCallouts.h.
#include "PlatformDependent/iPhonePlayer/HostCalloutTypes.h"

extern "C"
{
#define OXLEN_HOST_CALLOUT(name, result, parameters, arguments, use, neutral) \
    void Set##name##Body(result(*body) parameters);
#define OXLEN_LOCATION_CALLOUT(operation, result, parameters, arguments, use, neutral) \
    void SetLocationService##operation##Body(result(*body) parameters);
#include "PlatformDependent/iPhonePlayer/HostCallouts.def"
}
