// A native plug-in as a host would link one: entry points that record what the engine tells them.
#include "Runtime/Misc/Tests/Fixtures/TestPluginState.h"

#define TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

struct OxlenAudioEffectDefinition;

namespace
{
TestPluginState s_State;
}

TEST_PLUGIN_EXPORT TestPluginState* TestPluginGetState()
{
    return &s_State;
}

TEST_PLUGIN_EXPORT void TestPluginLoad(IOxlenInterfaces* interfaces)
{
    ++s_State.loads;
    s_State.interfaces = interfaces;
    auto* graphics = reinterpret_cast<IOxlenGraphics*>(
        interfaces->GetInterfaceSplit(kOxlenGraphicsGUID.high, kOxlenGraphicsGUID.low));
    s_State.rendererAtLoad = graphics != nullptr ? graphics->GetRenderer() : -1;
}

TEST_PLUGIN_EXPORT void TestPluginUnload()
{
}

TEST_PLUGIN_EXPORT void TestPluginDeviceEvent(void* nativeDevice, int renderer, OxlenGfxDeviceEventType event)
{
    if (s_State.deviceEventCount < TestPluginState::kMaxRecords)
        s_State.deviceEvents[s_State.deviceEventCount++] = TestPluginDeviceEventRecord{nativeDevice, renderer, event};
}

TEST_PLUGIN_EXPORT void TestPluginRenderMarker(int eventId)
{
    if (s_State.markerCount < TestPluginState::kMaxRecords)
        s_State.markers[s_State.markerCount++] = eventId;
}

TEST_PLUGIN_EXPORT int TestPluginGetAudioEffectDefinitions(OxlenAudioEffectDefinition*** definitions)
{
    ++s_State.audioQueries;
    *definitions = nullptr;
    return 2;
}
