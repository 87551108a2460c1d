#include "Modules/Profiler/MemorySnapshot/ProfilingScreenshotOperation.h"

#include "Modules/Profiler/MemorySnapshot/MemorySnapshotScriptCallbacks.h"
#include "Runtime/Logging/LogAssert.h"

namespace profiling::debug
{
namespace
{
constexpr int32_t kLastTextureFormat = 74;

// The screen as an image. Reading it needs the graphics device's back buffer (or an XR capture);
// without a graphics device there is nothing to read.
bool GetScreenshotAsImage(dynamic_array<uint8_t>&, int32_t&, int32_t&, int32_t&)
{
    return false;
}
} // namespace

ProfilingScreenshotOperation::ProfilingScreenshotOperation(const core::string& path, const MemLabelId& pixelLabel)
    : m_Path(path, pixelLabel), m_PixelLabel(pixelLabel), m_Pixels(pixelLabel)
{
}

void ProfilingScreenshotOperation::Start()
{
    if (m_State != kStatePending)
    {
        ErrorString("Operation was already started");
        return;
    }
    m_State = kStateStarted;
}

bool ProfilingScreenshotOperation::CaptureScreenshot()
{
    if (m_State != kStateStarted)
    {
        ErrorString("A capture was attemptted, on a non finalized operation.");
        return false;
    }
    int32_t channels = 0;
    if (!GetScreenshotAsImage(m_Pixels, m_Width, m_Height, channels))
    {
        ErrorString("Failed to capture screenshot, was ProfilingScreenhotOperation::CaptureScreenshot() called before "
                    "the end of the frame?");
        return false;
    }
    m_Size = channels * m_Width * m_Height;
    m_State = kStateCaptured;
    return true;
}

void ProfilingScreenshotOperation::Finalize()
{
    if (m_State != kStateCaptured)
    {
        ErrorString("Attempted to finalize operation while it is missing data or has already been finalized/aborted.");
        return;
    }
    m_State = kStateFinalized;
    if (!m_Path.empty())
        profiling::memory::SaveScreenshotToDisk(m_Path, true, m_Pixels.data(), static_cast<uint32_t>(m_Size),
                                                m_TextureFormat, m_Width, m_Height);
    m_Pixels.clear_dealloc();
}

void ProfilingScreenshotOperation::Abort()
{
    m_Pixels.clear_dealloc();
    m_State = kStateAborted;
    // The pixels are gone: no size goes with them.
    if (!m_Path.empty())
        profiling::memory::SaveScreenshotToDisk(m_Path, false, nullptr, 0, m_TextureFormat, m_Width, m_Height);
}

bool ProfilingScreenshotOperation::GetHeader(Header& header) const
{
    if (m_Width <= 0 || m_Height <= 0 || m_TextureFormat < 1 || m_TextureFormat > kLastTextureFormat || m_Size <= 0)
        return false;
    header = {m_Width, m_Height, m_Size, m_TextureFormat};
    return true;
}
} // namespace profiling::debug
