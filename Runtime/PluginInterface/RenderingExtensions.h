#pragma once
// The rendering- and shader-compiler-extension callbacks of native plug-ins. The graphics device
// sends its extension events to every registered plug-in and asks them its queries; the values of
// the event and query types are the device's own.
#include <cstdint>

enum OxlenRenderingExtEventType : int32_t
{
};
enum OxlenRenderingExtQueryType : int32_t
{
};
enum OxlenShaderCompilerExtEventType : int32_t
{
};

typedef void (*OxlenRenderingExtEventCallback)(OxlenRenderingExtEventType event, void* data);
typedef bool (*OxlenRenderingExtQueryCallback)(OxlenRenderingExtQueryType query);
typedef void (*OxlenShaderCompilerExtEventCallback)(OxlenShaderCompilerExtEventType event, void* data);

// Either callback may be null. Called by plug-in registration on the main thread.
void OxlenRenderingExtRegisterPlugin(void* library, OxlenRenderingExtEventCallback eventCallback,
                                     OxlenRenderingExtQueryCallback queryCallback);
void OxlenShaderExtRegisterPlugin(void* library, OxlenShaderCompilerExtEventCallback callback);

// Sends the event to every registered plug-in, in registration order.
void OxlenRenderingExtSendEvent(OxlenRenderingExtEventType event, void* data);
// True when a registered plug-in answers the query with true.
bool OxlenRenderingExtQuery(OxlenRenderingExtQueryType query);
void OxlenShaderExtSendEvent(OxlenShaderCompilerExtEventType event, void* data);
