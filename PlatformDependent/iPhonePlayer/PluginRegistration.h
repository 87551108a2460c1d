#pragma once
// The host's announcement of the native plug-ins it links: each function registers one plug-in
// whose other entry points are null. Called on the main thread after the runtime has started.
#include "Runtime/Misc/Plugins.h"

extern "C"
{
void OxlenRegisterRenderingPlugin(decltype(OxlenPluginFunctions::deviceEvent) deviceEvent,
                                  decltype(OxlenPluginFunctions::renderMarker) renderMarker);
void OxlenRegisterRenderingPluginV5(decltype(OxlenPluginFunctions::pluginLoad) load,
                                    decltype(OxlenPluginFunctions::pluginUnload) unload);
void OxlenRegisterAudioPlugin(decltype(OxlenPluginFunctions::getAudioEffectDefinitions) getAudioEffectDefinitions);
}
