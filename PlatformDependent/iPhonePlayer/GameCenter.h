#pragma once
// Game services (GameKit). Results that end a game-service request are delivered to scripts on the
// main thread, at most one per frame, by the player-loop step PostLateUpdate.ExecuteGameCenterCallbacks.

namespace GameCenter
{
// Delivers the oldest queued result, if any. Main thread only.
void ExecuteGameCenterCallbacks();
} // namespace GameCenter
