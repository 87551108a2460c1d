#pragma once
// Starts a plug-in linked into the host application by the name of its class: the class is sent
// "loadPlugin". The subsystem plug-in registry calls this. Main thread.

// False when the class does not exist or does not answer "loadPlugin" (nothing is called then).
bool PLATFORM_LoadPlugin_IOS(const char* className);
