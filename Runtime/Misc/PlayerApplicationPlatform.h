#pragma once
// What scripts' application requests reach of the platform while the player runs: the camera and
// microphone authorization and the advertising identifier, which belong to the host interface, not
// built yet: nothing is granted and there is no identifier.
// Installed by the engine start-up, removed by its clean-up. Main thread.

void InstallPlayerApplicationPlatform();
void RemovePlayerApplicationPlatform();
