#include "Runtime/Export/Display/Display.bindings.h"

#include "PlatformDependent/iPhonePlayer/DisplayListCache.h"
#include "PlatformDependent/iPhonePlayer/HostCallouts.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
// The managed RenderBuffer: the render texture's instance id and the native buffer pointer.
struct RenderBuffer__
{
    int32_t m_RenderTextureInstanceID;
    void* m_BufferPtr;
};

void ClearSize(int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
}

void Display_CUSTOM_GetSystemExtImpl(void* display, int32_t* width, int32_t* height)
{
    OXLEN_SCRIPTING_GUARD("GetSystemExtImpl");
    ClearSize(width, height);
    if (display != nullptr)
        OxlenDisplayManager_DisplaySystemResolution(display, width, height);
}

void Display_CUSTOM_GetRenderingExtImpl(void* display, int32_t* width, int32_t* height)
{
    OXLEN_SCRIPTING_GUARD("GetRenderingExtImpl");
    ClearSize(width, height);
    if (display != nullptr)
        OxlenDisplayManager_DisplayRenderingResolution(display, width, height);
}

void Display_CUSTOM_GetRenderingBuffersImpl(void* display, RenderBuffer__* color, RenderBuffer__* depth)
{
    OXLEN_SCRIPTING_GUARD("GetRenderingBuffersImpl");
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    if (display != nullptr)
        OxlenDisplayManager_DisplayRenderingBuffers(display, &colorSurface, &depthSurface);
    color->m_BufferPtr = colorSurface;
    depth->m_BufferPtr = depthSurface;
}

void Display_CUSTOM_SetRenderingResolutionImpl(void* display, int32_t width, int32_t height)
{
    OXLEN_SCRIPTING_GUARD("SetRenderingResolutionImpl");
    if (display != nullptr)
        OxlenDisplayManager_SetRenderingResolution(display, width, height);
}

void Display_CUSTOM_ActivateDisplayImpl_Injected(void* display, int32_t width, int32_t height,
                                                 const RefreshRate& refreshRate)
{
    OXLEN_SCRIPTING_GUARD("ActivateDisplayImpl");
    if (display != nullptr)
        OxlenDisplayManager_ActivateDisplay(display, width, height, int32_t(refreshRate.numerator));
}

void Display_CUSTOM_SetParamsImpl(void* display, int32_t width, int32_t height, int32_t x, int32_t y)
{
    OXLEN_SCRIPTING_GUARD("SetParamsImpl");
    OxlenDisplayManager_SetDisplayParam(display, width, height, x, y);
}

int32_t Display_CUSTOM_RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY)
{
    OXLEN_SCRIPTING_GUARD("RelativeMouseAtImpl");
    return OxlenDisplayManager_RelativeMouseAt(x, y, relativeX, relativeY);
}

bool Display_CUSTOM_GetActiveImpl(void* display)
{
    OXLEN_SCRIPTING_GUARD("GetActiveImpl");
    return display != nullptr && OxlenDisplayManager_DisplayActive(display) != 0;
}

bool Display_CUSTOM_RequiresBlitToBackbufferImpl(void* display)
{
    OXLEN_SCRIPTING_GUARD("RequiresBlitToBackbufferImpl");
    return OxlenDisplayManager_RequiresBlitToBackbuffer(display) != 0;
}

bool Display_CUSTOM_RequiresSrgbBlitToBackbufferImpl(void* display)
{
    OXLEN_SCRIPTING_GUARD("RequiresSrgbBlitToBackbufferImpl");
    return OxlenDisplayManager_RequiresSRGBBlitToBackbuffer(display) != 0;
}

#define OXLEN_DISPLAY_CALL(member) OXLEN_INTERNAL_CALL("OxlenEngine.Display::" #member, Display_CUSTOM_##member)
const InternalCallEntry kDisplayBindings[] = {
    OXLEN_DISPLAY_CALL(GetSystemExtImpl),
    OXLEN_DISPLAY_CALL(GetRenderingExtImpl),
    OXLEN_DISPLAY_CALL(GetRenderingBuffersImpl),
    OXLEN_DISPLAY_CALL(SetRenderingResolutionImpl),
    OXLEN_DISPLAY_CALL(ActivateDisplayImpl_Injected),
    OXLEN_DISPLAY_CALL(SetParamsImpl),
    OXLEN_DISPLAY_CALL(RelativeMouseAtImpl),
    OXLEN_DISPLAY_CALL(GetActiveImpl),
    OXLEN_DISPLAY_CALL(RequiresBlitToBackbufferImpl),
    OXLEN_DISPLAY_CALL(RequiresSrgbBlitToBackbufferImpl),
};
#undef OXLEN_DISPLAY_CALL
} // namespace

InternalCallTable GetDisplayBindings()
{
    return MakeInternalCallTable(kDisplayBindings);
}
