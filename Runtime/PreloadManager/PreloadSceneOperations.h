#pragma once
// The scene manager's loading machinery: scene loads, scene unloads and asset unloads become
// operations of the preload manager. Installed for the scene manager at engine start, removed at
// shutdown, when the preload manager goes too. Main thread.
void InstallPreloadSceneOperations();
void RemovePreloadSceneOperations();
