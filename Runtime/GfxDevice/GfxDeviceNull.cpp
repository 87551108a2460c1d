#include "Runtime/GfxDevice/GfxDeviceNull.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/ConsoleOutput.h"

GfxDeviceNull::GfxDeviceNull()
{
    m_Renderer = kGfxRendererNull;
    InvalidateState();
}

void GfxDeviceNull::BeginFrame()
{
    m_InsideFrame = true;
    m_StateDirty = true;
}

void GfxDeviceNull::EndFrame()
{
    m_InsideFrame = false;
    m_StateDirty = true;
}

GfxDevice* CreateNullGfxDevice()
{
    // The capability report of the null device; the capability record itself belongs to the graphics
    // capabilities, which are not built.
    printf_console("NullGfxDevice:\n");
    printf_console("    Version:  %s\n", "NULL 1.0 [1.0]");
    printf_console("    Renderer: %s\n", "Null Device");
    printf_console("    Vendor:   %s\n", "Vantrel");
    return OXLEN_NEW_AUTOLABEL_ALIGNED(GfxDeviceNull, kMemGfxDevice, 32, "Rendering", "NullGfxDevice");
}
