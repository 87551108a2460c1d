#pragma once
// One profiling screenshot: requested by the tool or with a local snapshot, captured at the end of
// the next completed frame, then sent to the tool or handed to managed code with its path.
// States: pending (1) -> started (2) -> captured (4) -> finalized (0); any state -> aborted (-1).
// Main thread only.
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace profiling::debug
{
class ProfilingScreenshotOperation
{
public:
    enum State : int32_t
    {
        kStateAborted = -1,
        kStateFinalized = 0,
        kStatePending = 1,
        kStateStarted = 2,
        kStateCaptured = 4,
    };

    // As sent to the tool.
    struct Header
    {
        int32_t width;
        int32_t height;
        int32_t size;
        int32_t textureFormat;
    };
    static_assert(sizeof(Header) == 16);

    // `path` may be empty (a screenshot for the tool); the pixels live under `pixelLabel`.
    ProfilingScreenshotOperation(const core::string& path, const MemLabelId& pixelLabel);

    void Start();
    // Reads the screen; false (logged) when it cannot be read or the operation is not started.
    bool CaptureScreenshot();
    void Finalize();
    void Abort();

    // False unless width and height are positive, the format is 1 to 74 and the size is positive.
    bool GetHeader(Header& header) const;
    const uint8_t* GetImageRawData() const { return m_Pixels.data(); }
    State GetState() const { return m_State; }

private:
    core::string m_Path;
    MemLabelId m_PixelLabel;
    dynamic_array<uint8_t> m_Pixels;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Size = 0;
    int32_t m_TextureFormat = 0;
    State m_State = kStatePending;
};
} // namespace profiling::debug
