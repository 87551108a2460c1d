#include "PlatformDependent/iPhonePlayer/EmbeddedLaunch.h"

#include <cstdio>

#include "Runtime/Interfaces/IAnalytics.h"

bool SendEmbeddedLaunchEvent(int launchType, int launchProcessType)
{
    char text[96];
    snprintf(text, sizeof(text), "{ \"launch_type\": %d, \"launch_process_type\": %d }", launchType,
             launchProcessType);
    return OxlenEngine::Analytics::QueueEvent(kEmbeddedLaunchEventName, text);
}

extern "C" void OxlenSendEmbeddedLaunchEvent(int launchType)
{
    SendEmbeddedLaunchEvent(launchType, 0);
}
