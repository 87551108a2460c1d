#pragma once
// What the test plug-in records of the engine's calls; the tests read it through the library's
// "TestPluginGetState".
#include "Runtime/PluginInterface/OxlenGraphics.h"

struct TestPluginDeviceEventRecord
{
    void* nativeDevice;
    int renderer;
    OxlenGfxDeviceEventType event;
};

struct TestPluginState
{
    static constexpr int kMaxRecords = 16;

    int loads;
    IOxlenInterfaces* interfaces;
    int rendererAtLoad;
    int deviceEventCount;
    TestPluginDeviceEventRecord deviceEvents[kMaxRecords];
    int markerCount;
    int markers[kMaxRecords];
    int audioQueries;
};

typedef TestPluginState* TestPluginGetStateFunction();
