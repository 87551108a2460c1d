#pragma once
// What scripts' application requests reach while the player runs: quit, unload and their
// cancellation set the input manager's flags, which the host reads after the frame. The camera and
// microphone authorization belongs to the host interface, not built yet: nothing is granted.
// Installed by the engine start-up, removed by its clean-up. Main thread.

void InstallPlayerApplicationPlatform();
void RemovePlayerApplicationPlatform();
