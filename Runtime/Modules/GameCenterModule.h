#pragma once
// The game-services module's initialisation work: the player-loop step that delivers queued
// game-service results. Run once, from InitializeModule_GameCenter.

// Fills the native slot of PostLateUpdate.ExecuteGameCenterCallbacks.
void InstallGameCenterPlayerLoopStep();
