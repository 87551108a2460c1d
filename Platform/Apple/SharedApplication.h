#pragma once
// The pieces of the platform's application object and device that the engine reaches: the idle
// timer, opening addresses and system sounds. The host may install handlers for addresses and
// sounds; without them an address is written to the platform log and a sound is silent. Any
// thread; handlers run on the caller's thread.
#include <cstdint>
#include <functional>
#include <string>

namespace apple
{
// Whether the screen stays lit without user activity; false at start.
bool IsIdleTimerDisabled();
void SetIdleTimerDisabled(bool disabled);

using OpenURLHandler = std::function<void(const std::string& url)>;
// An empty handler goes back to logging.
void SetOpenURLHandler(OpenURLHandler handler);
// Opens an address of the form "<scheme>:<rest>"; false for text that is no such address, which
// reaches no handler.
bool OpenURL(const std::string& url);

using SystemSoundHandler = std::function<void(uint32_t soundId)>;
void SetSystemSoundHandler(SystemSoundHandler handler);
void PlaySystemSound(uint32_t soundId);
} // namespace apple
