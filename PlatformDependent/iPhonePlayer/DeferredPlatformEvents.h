#pragma once
// Platform happenings that are acted on later, at one of two fixed points: each only raises a flag,
// and any number of raises before the delivery make one delivery. The engine-side events (scripting
// messages) go out in the player-loop step EarlyUpdate.DeliverIosPlatformEvents, the host-side ones
// (calls into the host) when the host calls OxlenDeliverUIEvents. Main thread only, without locks.

class MessageIdentifier;

// "OnApplicationPause" with its bool argument: true on a pause, false on a resume.
extern const MessageIdentifier kPlayerPause;

namespace iphone
{
// Delivered by DeliverPlatformEvents.
void ShouldFireDisplaysUpdated();
void ShouldFireWillPause();
void ShouldFireWillResume();
// Delivered by DeliverOxlenUIEvents.
void ShouldFireShowKeyboard();
void HideHomeButtonChanged();
void DeferSystemGesturesChanged();
void ShouldCreateReplayKitOverlay();

// A pause is not scheduled while a resume waits, nor the other way round.
bool IsPauseScheduled();
bool IsResumeScheduled();

// In order: the display list to scripts, then the pause or the resume message to every object.
void DeliverPlatformEvents();
// In order: the keyboard's show, the home-button and the system-gesture notifications, the
// recording overlay. Each flag is cleared after its call-out returns.
void DeliverOxlenUIEvents();
} // namespace iphone

extern "C"
{
// The host asks for the screen recording's overlay window at its next OxlenDeliverUIEvents.
void OxlenShouldCreateReplayKitOverlay();
void OxlenDeliverUIEvents();
}
