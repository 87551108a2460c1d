#include "PlatformDependent/iPhonePlayer/DeferredPlatformEvents.h"

#include "PlatformDependent/iPhonePlayer/DisplayListCache.h"
#include "PlatformDependent/iPhonePlayer/HostCallouts.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Misc/GameObjectUtility.h"

const MessageIdentifier kPlayerPause("OnApplicationPause", MessageIdentifier::kMessageToScripts, TypeOf<bool>());

namespace
{
bool _DisplaysUpdated = false;
bool _WillPause = false;
bool _WillResume = false;
bool _KeyboardShouldShow = false;
bool s_HideHomeButtonChanged = false;
bool s_DeferSystemGesturesChanged = false;
bool _ShouldCreateReplayKitOverlay = false;

void SendPauseMessage(bool paused)
{
    MessageData data;
    data.SetData(paused, TypeOf<bool>());
    SendMessageToEveryone(kPlayerPause, data);
}

void DeliverToHost(bool& flag, void (*callout)())
{
    if (!flag)
        return;
    callout();
    flag = false;
}
} // namespace

namespace iphone
{
void ShouldFireDisplaysUpdated()
{
    _DisplaysUpdated = true;
}

void ShouldFireWillPause()
{
    _WillPause = true;
}

void ShouldFireWillResume()
{
    _WillResume = true;
}

void ShouldFireShowKeyboard()
{
    _KeyboardShouldShow = true;
}

void HideHomeButtonChanged()
{
    s_HideHomeButtonChanged = true;
}

void DeferSystemGesturesChanged()
{
    s_DeferSystemGesturesChanged = true;
}

void ShouldCreateReplayKitOverlay()
{
    _ShouldCreateReplayKitOverlay = true;
}

bool IsPauseScheduled()
{
    return _WillPause;
}

bool IsResumeScheduled()
{
    return _WillResume;
}

void DeliverPlatformEvents()
{
    if (_DisplaysUpdated)
    {
        FireDisplaysUpdated();
        _DisplaysUpdated = false;
    }
    if (_WillPause)
    {
        SendPauseMessage(true);
        _WillPause = false;
    }
    if (_WillResume)
    {
        SendPauseMessage(false);
        _WillResume = false;
    }
}

void DeliverOxlenUIEvents()
{
    DeliverToHost(_KeyboardShouldShow, &OxlenKeyboard_Show);
    DeliverToHost(s_HideHomeButtonChanged, &OxlenNotifyHideHomeButtonChange);
    DeliverToHost(s_DeferSystemGesturesChanged, &OxlenNotifyDeferSystemGesturesChange);
    DeliverToHost(_ShouldCreateReplayKitOverlay, &OxlenReplayKitCreateOverlayWindow);
}
} // namespace iphone

void OxlenShouldCreateReplayKitOverlay()
{
    iphone::ShouldCreateReplayKitOverlay();
}

void OxlenDeliverUIEvents()
{
    iphone::DeliverOxlenUIEvents();
}
