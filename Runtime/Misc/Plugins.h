#pragma once
// The registry of native plug-ins the host announces, and what they are told: the interface
// registry when they register, the graphics device's initialisation and shutdown, and render
// markers. Beside it, the helpers that open optional libraries by path.
//
// One recursive mutex guards the registry; plug-ins are called while it is held, so a plug-in may
// register another from a callback. Registration and device events run on the main thread, render
// markers on the thread that executes the device's commands.
#include <cstdint>

#include "Runtime/PluginInterface/OxlenGraphics.h"
#include "Runtime/PluginInterface/RenderingExtensions.h"

struct IOxlenInterfaces;
struct OxlenAudioEffectDefinition;

// A plug-in's entry points, each may be null, in this order.
struct OxlenPluginFunctions
{
    void (*deviceEvent)(void* nativeDevice, int renderer, OxlenGfxDeviceEventType event);
    void (*renderMarker)(int eventId);
    int (*getAudioEffectDefinitions)(OxlenAudioEffectDefinition*** definitions);
    void (*pluginLoad)(IOxlenInterfaces* interfaces);
    void (*pluginUnload)();
    OxlenRenderingExtEventCallback renderingExtEvent;
    OxlenRenderingExtQueryCallback renderingExtQuery;
    OxlenShaderCompilerExtEventCallback shaderCompilerExtEvent;
};

// Appends the plug-in (library handle null for plug-ins linked into the host) and tells it what it
// needs to know: the interface registry, and the device's initialisation when a device exists.
void RegisterPlugin(void* library, const OxlenPluginFunctions& functions);
// The device event to the engine's listeners, then to every plug-in in registration order.
void PluginsSetGraphicsDevice(void* nativeDevice, int renderer, OxlenGfxDeviceEventType event);
// Every plug-in's render marker, bracketed by the real device; nothing without a device.
void PluginsRenderMarker(int eventId);
int PluginsGetCount();
// The index-th plug-in's audio effects; 0 for an index out of range or a plug-in without any.
int GetAudioEffectDefinitions(int index, OxlenAudioEffectDefinition*** definitions);

// Opens a library with immediate binding; null on failure, with the warning
// "Plugins: Couldn't open %s, error: %s" when asked. Only libraries inside the application's
// folder are opened: the paths come from data (boot options, the compiled job code), and opening a
// library runs its code. A refused path always gets the warning.
void* LoadPluginExecutable(const char* path, bool reportErrors);
// The function of a name, or null.
void* LoadPluginFunction(void* library, const char* name);
void UnloadPluginExecutable(void* library);
