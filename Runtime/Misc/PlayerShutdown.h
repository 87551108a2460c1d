#pragma once
// The engine's teardown when the application quits, the reverse of Player.h: the host calls
// PlayerCleanup, destroys its render surfaces and the graphics device, then calls RuntimeCleanup
// (RuntimeInitialize.h). Main thread only.

// False when the scripts vetoed the quit (and `forceQuit` is false): the player then runs on,
// unpaused. Without a started engine, or once cleaned up, true at once.
bool PlayerCleanup(bool forceQuit);
void CleanupEngine();
// Always true; does nothing unless the engine's graphics were initialised.
bool CleanupEngineGraphics();
// Destroys every object: the scene roots, the scripts' last words, the other objects, the managers
// from the last context slot down to slot 1. The player settings (slot 0) stay.
void CleanupAllObjects();

// Set when the engine without graphics has started, cleared by PlayerCleanup.
void SetPlayerEngineStarted(bool started);
bool IsPlayerEngineStarted();
