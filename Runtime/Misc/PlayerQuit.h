#pragma once
// The player's answer to a request to quit or unload. A script's Quit, Unload and CancelQuit only
// set the input manager's flags; the host reads them after the frame and then cleans up, which asks
// the scripts here whether they let the player go. Main thread only.
#include <cstdint>

// True when the player leaves (always before the engine has started); false when the scripts
// vetoed the quit and `forceQuit` is false.
bool NotifyPlayerQuit(bool forceQuit);
// The exit code the last accepted quit kept (a script's Quit(n) before or during the quit), for the
// host after clean-up; 0 when none was asked for.
int32_t GetPlayerQuitExitCode();
