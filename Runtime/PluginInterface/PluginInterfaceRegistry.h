#pragma once
// The engine's side of the plug-in interface registry: the one IOxlenInterfaces that plug-ins
// receive, with the engine's own interfaces published in it. Safe from any thread: plug-ins may
// look interfaces up from their own threads.
struct IOxlenInterfaces;

IOxlenInterfaces* GetOxlenInterfaces();

// The renderer identifier the graphics interface reports; PluginsSetGraphicsDevice stores it when a
// device initialises. Initially 4.
int GetCurrentPluginRenderer();
void SetCurrentPluginRenderer(int renderer);
