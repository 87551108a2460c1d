#pragma once
// The host's services as the library calls them: one thunk per call-out the library uses, named
// like the service and with its signature (HostCallouts.def). A thunk passes the call to the body
// the host installed through the exported Set<Name>Body setter (HostCalloutSetters.h); when none was
// installed it logs "host call-out <name> is not installed" once and gives the service's neutral
// answer. Setters and thunks take no lock: a host installs its bodies on its main thread before it
// starts the library, and a call-out runs on its caller's thread.
#include "PlatformDependent/iPhonePlayer/HostCalloutTypes.h"

#define OXLEN_CALLOUT_THUNK_Called(...) __VA_ARGS__
#define OXLEN_CALLOUT_THUNK_StoredOnly(...)

#define OXLEN_HOST_CALLOUT(name, result, parameters, arguments, use, neutral) \
    OXLEN_CALLOUT_THUNK_##use(result name parameters;)
#define OXLEN_LOCATION_CALLOUT(operation, result, parameters, arguments, use, neutral)
#include "PlatformDependent/iPhonePlayer/HostCallouts.def"

// The location family's call-outs are static members of the location service.
struct LocationService
{
#define OXLEN_HOST_CALLOUT(name, result, parameters, arguments, use, neutral)
#define OXLEN_LOCATION_CALLOUT(operation, result, parameters, arguments, use, neutral) \
    OXLEN_CALLOUT_THUNK_##use(static result operation parameters;)
#include "PlatformDependent/iPhonePlayer/HostCallouts.def"
};

#undef OXLEN_CALLOUT_THUNK_Called
#undef OXLEN_CALLOUT_THUNK_StoredOnly
