#pragma once
// The report of a launch of the player embedded in another application: one usage-analytics event
// with the launch type and the launch's process type. Main thread.

// The analytics event's name.
constexpr const char* kEmbeddedLaunchEventName = "embeddedLaunch";

// False when no analytics object takes the event.
bool SendEmbeddedLaunchEvent(int launchType, int launchProcessType);

extern "C"
{
// The host reports how it launched the player; the process type is always 0 here.
void OxlenSendEmbeddedLaunchEvent(int launchType);
}
