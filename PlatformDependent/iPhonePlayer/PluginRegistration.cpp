#include "PlatformDependent/iPhonePlayer/PluginRegistration.h"

extern "C"
{
void OxlenRegisterRenderingPlugin(decltype(OxlenPluginFunctions::deviceEvent) deviceEvent,
                                  decltype(OxlenPluginFunctions::renderMarker) renderMarker)
{
    OxlenPluginFunctions functions{};
    functions.deviceEvent = deviceEvent;
    functions.renderMarker = renderMarker;
    RegisterPlugin(nullptr, functions);
}

void OxlenRegisterRenderingPluginV5(decltype(OxlenPluginFunctions::pluginLoad) load,
                                    decltype(OxlenPluginFunctions::pluginUnload) unload)
{
    OxlenPluginFunctions functions{};
    functions.pluginLoad = load;
    functions.pluginUnload = unload;
    RegisterPlugin(nullptr, functions);
}

void OxlenRegisterAudioPlugin(decltype(OxlenPluginFunctions::getAudioEffectDefinitions) getAudioEffectDefinitions)
{
    OxlenPluginFunctions functions{};
    functions.getAudioEffectDefinitions = getAudioEffectDefinitions;
    RegisterPlugin(nullptr, functions);
}
}
